/*
 * A modal prompt about a missed run with two answers, back up now or back up later, and a
 * countdown that gives the default answer on its own. showEvent centres the dialog and starts the
 * timer. Each OnTick advances the PastDueCountdown and shows it in the title, and when it runs out
 * OnTick clicks the default button. Both buttons end in Answer, which keeps the first answer and
 * ends the dialog: Accepted for now, Rejected for later. A close request is refused until there is
 * an answer, Esc answers later, and a press on the bare background freezes the countdown.
 */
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

#include "ui/keyboard_access.h"

namespace tessivar::ui {

namespace {

// Works on a copy, so a widget's font only changes when the result is passed back through setFont.
QFont BoldFont(QFont font) {
    font.setBold(true);
    return font;
}

}  // namespace

// CustomizeWindowHint with only WindowTitleHint gives a title bar without system buttons, so the
// dialog can only be left through its buttons or the countdown. The countdown is built from the
// question's DefActionDesc, and its title is shown before the first tick.
FrmPastDue::FrmPastDue(const MissedRunQuestion& question, QWidget* parent,
                       std::chrono::milliseconds tickInterval)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      laterIsDefault_(question.DefLater),
      countdown_(question.DefActionDesc),
      messageLabel_(new QLabel(QString::fromStdString(question.Message), this)),
      runNowButton_(new QPushButton(WithAccessKey(QStringLiteral("立即備份"), 'N'), this)),
      laterButton_(new QPushButton(WithAccessKey(QStringLiteral("稍後備份"), 'L'), this)),
      countdownTimer_(new QTimer(this)) {
    setObjectName(QStringLiteral("FrmPastDue"));
    setWindowTitle(QString::fromStdString(countdown_.Title()));
    setModal(true);

    messageLabel_->setObjectName(QStringLiteral("lblMsg"));
    // The message holds a job name as the user typed it: never read as markup.
    messageLabel_->setTextFormat(Qt::PlainText);
    messageLabel_->setFont(BoldFont(messageLabel_->font()));
    messageLabel_->setWordWrap(true);
    messageLabel_->setMinimumWidth(360);

    // Auto-default is off, so moving the focus to the other button does not make it the default.
    // Enter then gives the same answer as the countdown would.
    for (QPushButton* button : {runNowButton_, laterButton_}) {
        button->setFont(BoldFont(button->font()));
        button->setAutoDefault(false);
        button->setMinimumWidth(110);
    }
    runNowButton_->setObjectName(QStringLiteral("btnNow"));
    laterButton_->setObjectName(QStringLiteral("btnLater"));
    DefaultButton()->setDefault(true);
    // The run-now button answers "not later", which ends the dialog as Accepted; the later button
    // ends it as Rejected.
    connect(runNowButton_, &QPushButton::clicked, this, [this] { Answer(false); });
    connect(laterButton_, &QPushButton::clicked, this, [this] { Answer(true); });

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(runNowButton_);
    buttons->addStretch();
    buttons->addWidget(laterButton_);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(18, 18, 18, 14);
    layout->setSpacing(16);
    layout->addWidget(messageLabel_);
    layout->addLayout(buttons);
    // The dialog takes its layout's size hint and cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    countdownTimer_->setObjectName(QStringLiteral("timDelay"));
    // The tick length comes from the constructor argument, which is kTickInterval (one second)
    // unless a caller passes another.
    countdownTimer_->setInterval(tickInterval);
    connect(countdownTimer_, &QTimer::timeout, this, &FrmPastDue::OnTick);
}

QPushButton* FrmPastDue::DefaultButton() const {
    return laterIsDefault_ ? laterButton_ : runNowButton_;
}

// Tick reports whether the countdown has just run out. The title is refreshed on every tick so it
// shows what is left. timeOut_ is set before the click, so TimeOut() is already true when Answer
// records the default answer.
void FrmPastDue::OnTick() {
    const bool expired = countdown_.Tick();
    setWindowTitle(QString::fromStdString(countdown_.Title()));
    if (expired) {
        countdownTimer_->stop();
        timeOut_ = true;
        DefaultButton()->click();
    }
}

// The first answer wins. A timeout click and a user click that arrive together end the dialog only
// once, and the first one's later_ stays.
void FrmPastDue::Answer(bool later) {
    if (answered_) {
        return;
    }
    answered_ = true;
    later_ = later;
    countdownTimer_->stop();
    done(later ? QDialog::Rejected : QDialog::Accepted);
}

// The dialog is centred on the usable area of its own screen, or of the primary screen when it has
// none. The timer starts only if there is no answer yet and the countdown is neither frozen nor
// expired, so showing the dialog again never restarts a frozen countdown.
void FrmPastDue::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (const QScreen* shown = screen() != nullptr ? screen() : QGuiApplication::primaryScreen()) {
        QRect frame = frameGeometry();
        frame.moveCenter(shown->availableGeometry().center());
        move(frame.topLeft());
    }
    DefaultButton()->setFocus();
    if (!answered_ && !countdown_.Frozen() && !countdown_.Expired()) {
        countdownTimer_->start();
    }
}

// Until Answer has run, every close request is refused, including a close from the window manager.
void FrmPastDue::closeEvent(QCloseEvent* event) {
    if (!answered_) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

// Esc without modifiers goes through the later button's click, so it ends in Answer(true) like a
// mouse click. Esc with modifiers goes on to QDialog, whose reject does nothing here.
void FrmPastDue::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        laterButton_->click();
        return;
    }
    QDialog::keyPressEvent(event);
}

void FrmPastDue::mousePressEvent(QMouseEvent* event) {
    // A press that a child ignored (the label's) arrives here too; only the bare
    // background stops the countdown.
    if (childAt(event->position().toPoint()) == nullptr) {
        // Freezing is final: the timer stops now, and showEvent will not start it again for a
        // frozen countdown.
        countdown_.Freeze();
        countdownTimer_->stop();
    }
    QDialog::mousePressEvent(event);
}

void FrmPastDue::reject() {}

}  // namespace tessivar::ui
