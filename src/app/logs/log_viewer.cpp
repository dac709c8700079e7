#include "app/logs/log_viewer.h"

#include <QFileInfo>
#include <optional>
#include <utility>

#include "app/logs/log_list_model.h"
#include "platform/text_file.h"

namespace tessivar::app {

namespace {

QString ReadError(const std::string& path, int errorCode) {
    return QStringLiteral("無法讀取紀錄檔 ") + QString::fromStdString(path) + QStringLiteral("：") +
           QString::fromStdString(ErrorText(errorCode));
}

}  // namespace

LogViewer::LogViewer(std::string appFolder) : appFolder_(std::move(appFolder)) {}

bool LogViewer::Open(const std::string& file) {
    const std::unique_ptr<RunLogChunks> chunks = Start(file);
    if (!chunks) {
        return false;
    }
    std::string piece;
    while (chunks->Next(piece)) {
        Append(QString::fromStdString(piece));
    }
    if (chunks->ErrorCode() != 0) {
        ReadFailed(chunks->ErrorCode());
        text_.clear();
        path_.clear();
        return false;
    }
    return true;
}

std::unique_ptr<RunLogChunks> LogViewer::Start(const std::string& file) {
    text_.clear();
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
    const int found = static_cast<int>(text_.indexOf(what, from, Qt::CaseInsensitive));
    return found >= 0 ? found : static_cast<int>(text_.indexOf(what, 0, Qt::CaseInsensitive));
}

int LogViewer::FindPrevious(const QString& what, int from) const {
    if (what.isEmpty()) {
        return -1;
    }
    const int found =
        from > 0 ? static_cast<int>(text_.lastIndexOf(what, from - 1, Qt::CaseInsensitive)) : -1;
    return found >= 0 ? found : static_cast<int>(text_.lastIndexOf(what, -1, Qt::CaseInsensitive));
}

QString LogViewer::TextToCopy(const QString& selection) const {
    if (selection.isEmpty()) {
        return text_;
    }
    // A QTextEdit selection separates its lines with U+2029.
    QString text = selection;
    text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    return text;
}

}  // namespace tessivar::app
