/*
 * Loads a run log into a QTextDocument and answers searches and copies against that text. Open
 * reads a whole file: Start clears the text, checks the file against the application folder and
 * opens a RunLogChunks reader, and Append adds each piece at the end. A caller that streams the
 * pieces itself calls Start, then Append for each piece, then ReadFailed on a later read error.
 * document_ is shared by every method: it is the viewer's own document until ShowIn names another,
 * and then the viewer's own is freed.
 */
#include "app/logs/log_viewer.h"

#include <QFileInfo>
#include <QTextCursor>
#include <optional>
#include <utility>

#include "app/logs/log_list_model.h"
#include "platform/text_file.h"

namespace tessivar::app {

namespace {

// Joins the path and the text ErrorText gives for the code into one message, used both when
// opening fails and when a later read fails.
QString ReadError(const std::string& path, int errorCode) {
    return QStringLiteral("無法讀取紀錄檔 ") + QString::fromStdString(path) + QStringLiteral("：") +
           QString::fromStdString(ErrorText(errorCode));
}

}  // namespace

LogViewer::LogViewer(std::string appFolder)
    : appFolder_(std::move(appFolder)), ownDocument_(std::make_unique<QTextDocument>()) {
    // The viewer has a document from the start, so Append, the searches and Text never meet a null
    // document_ before the window's document is given.
    ShowIn(ownDocument_.get());
}

void LogViewer::ShowIn(QTextDocument* document) {
    document_ = document;
    // A long log is large enough without a copy of every piece for undoing.
    document_->setUndoRedoEnabled(false);
    // Only a different document frees the viewer's own; passing the own document again keeps it
    // alive.
    if (document_ != ownDocument_.get()) {
        ownDocument_.reset();
    }
}

void LogViewer::Append(const QString& piece) {
    QTextCursor end(document_);
    end.movePosition(QTextCursor::End);
    end.insertText(piece);
}

bool LogViewer::Open(const std::string& file) {
    const std::unique_ptr<RunLogChunks> chunks = Start(file);
    if (!chunks) {
        return false;
    }
    std::string piece;
    while (chunks->Next(piece)) {
        Append(QString::fromStdString(piece));
    }
    // Next gives false both at the end and on a failed read, so the error code tells them apart;
    // on failure the partly read text and the path are dropped, leaving the text empty.
    if (chunks->ErrorCode() != 0) {
        ReadFailed(chunks->ErrorCode());
        document_->clear();
        path_.clear();
        return false;
    }
    return true;
}

std::unique_ptr<RunLogChunks> LogViewer::Start(const std::string& file) {
    // Cleared first, so a refused file leaves no earlier log or path behind; fileName_ is set even
    // when the file is then refused.
    document_->clear();
    path_.clear();
    fileName_ = QFileInfo(QString::fromStdString(file)).fileName();
    const std::optional<std::string> openable = OpenableLogFile(file, appFolder_);
    if (!openable) {
        error_ =
            QStringLiteral("只能開啟備份紀錄資料夾中的紀錄檔：") + QString::fromStdString(file);
        return nullptr;
    }
    auto chunks = std::make_unique<RunLogChunks>();
    if (const int error = chunks->Open(*openable); error != 0) {
        error_ = ReadError(*openable, error);
        return nullptr;
    }
    // error_ and path_ are set only on success, so Error() is empty and Path() names the opened
    // file.
    error_.clear();
    path_ = *openable;
    return chunks;
}

void LogViewer::ReadFailed(int errorCode) {
    error_ = ReadError(path_, errorCode);
}

int LogViewer::FindNext(const QString& what, int from) const {
    if (what.isEmpty()) {
        return -1;
    }
    // The document looks line by line: no copy of the whole text is made for a search.
    QTextCursor found = document_->find(what, from);
    // No match from `from` onward: the search wraps to the start.
    if (found.isNull()) {
        found = document_->find(what, 0);
    }
    return found.isNull() ? -1 : found.selectionStart();
}

int LogViewer::FindPrevious(const QString& what, int from) const {
    if (what.isEmpty()) {
        return -1;
    }
    // At position 0 nothing lies behind, so the backward search goes straight to the wrap from the
    // end.
    QTextCursor found =
        from > 0 ? document_->find(what, from, QTextDocument::FindBackward) : QTextCursor();
    if (found.isNull()) {
        found = document_->find(what, document_->characterCount(), QTextDocument::FindBackward);
    }
    return found.isNull() ? -1 : found.selectionStart();
}

QString LogViewer::TextToCopy(const QString& selection) const {
    if (selection.isEmpty()) {
        return Text();
    }
    // A QTextEdit selection separates its lines with U+2029.
    QString text = selection;
    text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    return text;
}

}  // namespace tessivar::app
