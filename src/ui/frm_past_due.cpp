#include "ui/frm_past_due.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

namespace tessivar::ui {

namespace {

QFont BoldFont(QFont font) {
    font.setBold(true);
    return font;
}

}  // namespace

FrmPastDue::FrmPastDue(const MissedRunQuestion& question, QWidget* parent,
                       std::chrono::milliseconds tickInterval)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      defLater_(question.DefLater),
      countdown_(question.DefActionDesc),
      lblMsg_(new QLabel(QString::fromStdString(question.Message), this)),
      btnNow_(new QPushButton(QStringLiteral("立即備份"), this)),
      btnLater_(new QPushButton(QStringLiteral("稍後備份"), this)),
      timDelay_(new QTimer(this)) {
    setObjectName(QStringLiteral("FrmPastDue"));
    setWindowTitle(QString::fromStdString(countdown_.Title()));
    setModal(true);

    lblMsg_->setObjectName(QStringLiteral("lblMsg"));
    // The message holds a job name as the user typed it: never read as markup.
    lblMsg_->setTextFormat(Qt::PlainText);
    lblMsg_->setFont(BoldFont(lblMsg_->font()));
    lblMsg_->setWordWrap(true);
    lblMsg_->setMinimumWidth(360);

    for (QPushButton* button : {btnNow_, btnLater_}) {
        button->setFont(BoldFont(button->font()));
        button->setAutoDefault(false);
        button->setMinimumWidth(110);
    }
    btnNow_->setObjectName(QStringLiteral("btnNow"));
    btnLater_->setObjectName(QStringLiteral("btnLater"));
    DefaultButton()->setDefault(true);
    connect(btnNow_, &QPushButton::clicked, this, [this] { Answer(false); });
    connect(btnLater_, &QPushButton::clicked, this, [this] { Answer(true); });

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnNow_);
    buttons->addStretch();
    buttons->addWidget(btnLater_);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(18, 18, 18, 14);
    layout->setSpacing(16);
    layout->addWidget(lblMsg_);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    timDelay_->setObjectName(QStringLiteral("timDelay"));
    timDelay_->setInterval(tickInterval);
    connect(timDelay_, &QTimer::timeout, this, &FrmPastDue::OnTick);
}

QPushButton* FrmPastDue::DefaultButton() const {
    return defLater_ ? btnLater_ : btnNow_;
}

void FrmPastDue::OnTick() {
    const bool expired = countdown_.Tick();
    setWindowTitle(QString::fromStdString(countdown_.Title()));
    if (expired) {
        timDelay_->stop();
        timeOut_ = true;
        DefaultButton()->click();
    }
}

void FrmPastDue::Answer(bool later) {
    if (answered_) {
        return;
    }
    answered_ = true;
    later_ = later;
    timDelay_->stop();
    done(later ? QDialog::Rejected : QDialog::Accepted);
}

void FrmPastDue::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (const QScreen* shown = screen() != nullptr ? screen() : QGuiApplication::primaryScreen()) {
        QRect frame = frameGeometry();
        frame.moveCenter(shown->availableGeometry().center());
        move(frame.topLeft());
    }
    DefaultButton()->setFocus();
    if (!answered_ && !countdown_.Frozen() && !countdown_.Expired()) {
        timDelay_->start();
    }
}

void FrmPastDue::closeEvent(QCloseEvent* event) {
    if (!answered_) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void FrmPastDue::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        btnLater_->click();
        return;
    }
    QDialog::keyPressEvent(event);
}

void FrmPastDue::mousePressEvent(QMouseEvent* event) {
    // A press that a child ignored (the label's) arrives here too; only the bare
    // background stops the countdown.
    if (childAt(event->position().toPoint()) == nullptr) {
        countdown_.Freeze();
        timDelay_->stop();
    }
    QDialog::mousePressEvent(event);
}

void FrmPastDue::reject() {}

}  // namespace tessivar::ui
