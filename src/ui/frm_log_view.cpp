/*
 * Builds a window that shows one run log, read-only, and binds it to app::LogViewer, which keeps
 * the text in the plain-text box's document and answers find and copy. Open asks the viewer for
 * the file's chunks, then starts a LogLoader owned by the window. The loader's signals append each
 * piece, move to the run's first line once it is found, and report the end or a read error in the
 * status label. The find buttons and Return pass the current selection's bounds to the viewer and
 * select whatever match it returns.
 */
#include "ui/frm_log_view.h"

#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QVBoxLayout>
#include <utility>

#include "app/main_window/program_title.h"

namespace tessivar::ui {

namespace {

// Auto-default is off so Return in the find box is not taken by a button; it reaches FindNext
// through returnPressed.
QPushButton* Button(const QString& caption, const QString& name, const QString& spoken,
                    QWidget* parent) {
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(name);
    button->setAccessibleName(spoken);
    button->setAutoDefault(false);
    return button;
}

}  // namespace

FrmLogView::FrmLogView(std::string appFolder, QWidget* parent)
    : QDialog(parent), viewer_(std::move(appFolder)) {
    setObjectName(QStringLiteral("frmLogView"));
    // Closing destroys the window, and with it the loader, which is its child.
    setAttribute(Qt::WA_DeleteOnClose);

    auto* findLabel = new QLabel(QStringLiteral("尋找(&F)："), this);
    findEdit_ = new QLineEdit(this);
    findEdit_->setObjectName(QStringLiteral("txtFind"));
    findEdit_->setAccessibleName(QStringLiteral("尋找"));
    findLabel->setBuddy(findEdit_);
    QPushButton* next = Button(QStringLiteral("下一個(&N)"), QStringLiteral("btnFindNext"),
                               QStringLiteral("找下一個"), this);
    QPushButton* previous = Button(QStringLiteral("上一個(&P)"), QStringLiteral("btnFindPrevious"),
                                   QStringLiteral("找上一個"), this);
    QPushButton* copy =
        Button(QStringLiteral("複製(&C)"), QStringLiteral("btnCopy"), QStringLiteral("複製"), this);
    copy->setToolTip(QStringLiteral("複製選取的文字；沒有選取時複製整份紀錄"));
    QPushButton* close = Button(QStringLiteral("關閉(&X)"), QStringLiteral("btnClose"),
                                QStringLiteral("關閉"), this);

    logText_ = new QPlainTextEdit(this);
    logText_->setObjectName(QStringLiteral("txtLog"));
    logText_->setAccessibleName(QStringLiteral("備份紀錄內容"));
    logText_->setReadOnly(true);
    // Without wrapping, each text block is exactly one screen line, which ShowLine relies on when
    // it scrolls by line number.
    logText_->setLineWrapMode(QPlainTextEdit::NoWrap);
    // Read-only, yet the keyboard can move through it and select.
    logText_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    // The viewer keeps the log's text in the box's own document only.
    viewer_.ShowIn(logText_->document());
    loadState_ = new QLabel(this);
    loadState_->setObjectName(QStringLiteral("lblLoadState"));
    loadState_->setAccessibleName(QStringLiteral("讀取狀態"));
    loadState_->setTextFormat(Qt::PlainText);

    auto* findRow = new QHBoxLayout;
    findRow->addWidget(findLabel);
    findRow->addWidget(findEdit_, 1);
    findRow->addWidget(next);
    findRow->addWidget(previous);
    findRow->addWidget(copy);
    auto* bottomRow = new QHBoxLayout;
    bottomRow->addWidget(loadState_, 1);
    bottomRow->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(findRow);
    layout->addWidget(logText_, 1);
    layout->addLayout(bottomRow);

    connect(next, &QPushButton::clicked, this, &FrmLogView::FindNext);
    connect(previous, &QPushButton::clicked, this, &FrmLogView::FindPrevious);
    connect(findEdit_, &QLineEdit::returnPressed, this, &FrmLogView::FindNext);
    connect(copy, &QPushButton::clicked, this, &FrmLogView::CopyText);
    connect(close, &QPushButton::clicked, this, &QDialog::close);

    resize(760, 520);
}

bool FrmLogView::Open(const std::string& file, std::optional<RunSectionKey> run) {
    // Once a loader has been made, every later Open is refused.
    if (loader_ != nullptr) {
        return false;  // a window shows one log
    }
    std::unique_ptr<RunLogChunks> chunks = viewer_.Start(file);
    // A refusal by the viewer leaves loader_ null, so a later Open may still try.
    if (!chunks) {
        return false;
    }
    setWindowTitle(viewer_.FileName() + QStringLiteral(" - ") +
                   QString::fromUtf8(app::kProgramTitle));
    setAccessibleName(windowTitle());
    loadState_->setText(QStringLiteral("正在讀取紀錄..."));
    loader_ = new app::LogLoader(this);
    connect(loader_, &app::LogLoader::chunkRead, this, &FrmLogView::AppendPiece);
    connect(loader_, &app::LogLoader::sectionFound, this, &FrmLogView::ShowLine);
    connect(loader_, &app::LogLoader::finished, this, &FrmLogView::LoadEnded);
    // The signals are connected before Start, so nothing the loader sends from its start is
    // missed.
    loader_->Start(std::move(chunks), std::move(run));
    return true;
}

bool FrmLogView::Loading() const {
    // False before Open has succeeded and once the loader reports it is no longer reading.
    return loader_ != nullptr && loader_->Loading();
}

void FrmLogView::AppendPiece(const QString& piece) {
    // Added through a cursor of the viewer's own: the reader's place and selection stay.
    viewer_.Append(piece);
}

void FrmLogView::ShowLine(int line) {
    const QTextBlock block = logText_->document()->findBlockByNumber(line);
    // An invalid block means the line lies beyond the text read so far; the view is then left as
    // it is.
    if (!block.isValid()) {
        return;
    }
    logText_->setTextCursor(QTextCursor(block));
    // Without wrapping, the scroll bar counts lines: the run's first line goes to the top.
    logText_->verticalScrollBar()->setValue(line);
}

void FrmLogView::LoadEnded(int errorCode) {
    // Zero means the whole file was read: the "reading" notice is cleared. Any other code shows
    // the viewer's error text.
    if (errorCode == 0) {
        loadState_->clear();
        return;
    }
    viewer_.ReadFailed(errorCode);
    loadState_->setText(viewer_.Error());
}

void FrmLogView::FindNext() {
    // Searching from the selection's end skips the match already selected. FindPrevious starts
    // from the selection's start for the same reason.
    SelectMatch(viewer_.FindNext(findEdit_->text(), logText_->textCursor().selectionEnd()));
}

void FrmLogView::FindPrevious() {
    SelectMatch(viewer_.FindPrevious(findEdit_->text(), logText_->textCursor().selectionStart()));
}

void FrmLogView::CopyText() {
    QApplication::clipboard()->setText(viewer_.TextToCopy(logText_->textCursor().selectedText()));
}

void FrmLogView::SelectMatch(int position) {
    // A negative position means no match: the window beeps and the selection stays as it was.
    if (position < 0) {
        QApplication::beep();
        return;
    }
    QTextCursor cursor = logText_->textCursor();
    cursor.setPosition(position);
    // The selection spans the find text's length. For example, "error" matched at 120 selects 120
    // to 125; ensureCursorVisible then scrolls the selection into view.
    cursor.setPosition(position + static_cast<int>(findEdit_->text().size()),
                       QTextCursor::KeepAnchor);
    logText_->setTextCursor(cursor);
    logText_->ensureCursorVisible();
}

}  // namespace tessivar::ui
