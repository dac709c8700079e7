#include "app/job_file_transfer.h"

#include <QFile>
#include <QStandardPaths>
#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <vector>

#include "engine/disk_wait.h"
#include "jobs/job_file.h"
#include "platform/path_rules.h"
#include "platform/text_file.h"

namespace tessivar::app {

namespace {

constexpr std::string_view kExtension = ".Rtm";
constexpr std::string_view kDoubled = ".Rtm.Rtm";

bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (lower(a[i]) != lower(b[i])) {
            return false;
        }
    }
    return true;
}

// A directory entry of that name, a dangling link included.
bool EntryExists(const std::string& path) {
    std::error_code error;
    return std::filesystem::symlink_status(path, error).type() !=
           std::filesystem::file_type::not_found;
}

// A message of the core in a box with the error icon; nothing when it is empty.
void ShowError(MessageService& messages, QWidget* parent, const std::string& utf8) {
    if (utf8.empty()) {
        return;
    }
    QString message = QString::fromStdString(utf8);
    message.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    messages.Error(parent, message);
}

// The end of a message about a failed read or write: nothing changed, and the system's
// reason as the job file's messages give it.
QString UnchangedBecause(int errorCode) {
    return QStringLiteral("原有的備份設定沒有變更。錯誤的原因如下：\n\n%1 ( %2 )")
        .arg(errorCode)
        .arg(QString::fromStdString(ErrorText(errorCode)));
}

// Whether the loader takes at least one job from the text that is a job: a NUL byte
// (a file in UTF-16, a binary file whose TABs happen to make a line long enough) never
// belongs to a name or a path.
bool HoldsAJob(std::string_view text, const Clock& clock) {
    JobTable jobs;
    LoadJobsFromBytes(jobs, text, clock);
    return std::any_of(jobs.Jobs.begin(), jobs.Jobs.end(), [](const JobRecord& job) {
        const std::string_view nul("\0", 1);
        for (const std::string* text : {&job.Name, &job.Source.Path, &job.Destination.Path}) {
            if (text->find(nul) != std::string::npos) {
                return false;
            }
        }
        return true;
    });
}

QString DisplayPath(const std::string& path) {
    return QFile::decodeName(QByteArray::fromStdString(path));
}

}  // namespace

QString ImportDoneMessage(std::size_t jobs, bool previousKept) {
    QString message = QStringLiteral("已匯入 %1 個備份專案。").arg(jobs);
    if (previousKept) {
        message +=
            QStringLiteral("原有的備份設定已保存為「%1%2」。")
                .arg(QString::fromUtf8(kJobFileName), QString::fromUtf8(kJobFileBackupSuffix));
    }
    return message + QStringLiteral("\n\n") + QString::fromUtf8(kImportDoneMessage);
}

QString ImportRefusedMessage(const QString& chosen) {
    return QStringLiteral("「%1」裡沒有可以匯入的備份專案，").arg(chosen) +
           QStringLiteral("請確認它是匯出的備份設定檔案。原有的備份設定沒有變更。");
}

QString ImportReadFailedMessage(const QString& path, int errorCode) {
    return QStringLiteral("無法讀取「%1」，").arg(path) + UnchangedBecause(errorCode);
}

QString ImportWriteFailedMessage(const QString& path, int errorCode) {
    return QStringLiteral("無法寫入「%1」，").arg(path) + UnchangedBecause(errorCode);
}

std::vector<std::string> ImportedLines(std::string_view bytes) {
    std::vector<std::string> lines;
    std::string line;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        if (c != '\r' && c != '\n') {
            line += c;
            continue;
        }
        if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') {
            ++i;
        }
        lines.push_back(std::move(line));
        line.clear();
    }
    if (!line.empty()) {
        lines.push_back(std::move(line));
    }
    return lines;
}

std::string ExportFileName(std::string_view chosen) {
    const std::size_t slash = chosen.rfind('/');
    const std::size_t nameStart = slash == std::string_view::npos ? 0 : slash + 1;
    const std::string name = std::string(chosen.substr(nameStart)) + std::string(kExtension);
    std::string result(chosen.substr(0, nameStart));
    for (std::size_t i = 0; i < name.size();) {
        if (EqualsIgnoringAsciiCase(std::string_view(name).substr(i, kDoubled.size()), kDoubled)) {
            result += kExtension;
            i += kDoubled.size();
        } else {
            result += name[i];
            ++i;
        }
    }
    return result;
}

FileDialogRequest JobFileDialogRequest(bool open) {
    FileDialogRequest request;
    request.Open = open;
    request.InitialFolder = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    request.FilterDescription = QString::fromUtf8(kJobFileFilterDescription);
    request.FilterPattern = QString::fromLatin1(kJobFileFilterPattern);
    return request;
}

TransferOutcome JobFileTransfer::Export(QWidget* parent, JobTable& jobs) {
    if (jobs.Jobs.empty()) {
        return TransferOutcome::NothingToExport;
    }
    const QString chosen = dialogs_.Choose(parent, JobFileDialogRequest(false));
    if (chosen.isEmpty()) {
        return TransferOutcome::Cancelled;
    }
    const std::string path = ExportFileName(QFile::encodeName(chosen).toStdString());
    if (EntryExists(path) && !messages_.Question(parent, QString::fromUtf8(kOverwriteQuestion))) {
        return TransferOutcome::Declined;
    }
    // As the job file is saved: bytes kept from a file that did not decode go back as they were.
    const JobFileSaveResult saved = SaveJobsToFile(jobs, path);
    if (!saved.Ok()) {
        ShowError(messages_, parent, saved.Message);
        return TransferOutcome::Failed;
    }
    return TransferOutcome::Done;
}

TransferOutcome JobFileTransfer::Import(QWidget* parent, const ImportTarget& target) {
    const QString chosen = dialogs_.Choose(parent, JobFileDialogRequest(true));
    if (chosen.isEmpty()) {
        return TransferOutcome::Cancelled;
    }
    std::string bytes;
    if (const int error = ReadFileBytes(QFile::encodeName(chosen).toStdString(), bytes);
        error != 0) {
        messages_.Error(parent, ImportReadFailedMessage(chosen, error));
        return TransferOutcome::Failed;
    }
    // Code page 950 never uses the bytes of CR and LF inside a character: the lines are
    // split and copied without being decoded.
    std::string text;
    for (const std::string& line : ImportedLines(bytes)) {
        text += line;
        text += "\r\n";
    }
    // A file of another kind (a picture, a text in another encoding, an empty file) would
    // leave no job: the jobs the user has stay.
    if (!HoldsAJob(text, clock_)) {
        messages_.Error(parent, ImportRefusedMessage(chosen));
        return TransferOutcome::Refused;
    }
    // The previous job file is kept beside it, so that a wrong choice can be undone.
    const std::string jobFile = JobFilePath(appFolder_);
    const std::string kept = jobFile + kJobFileBackupSuffix;
    std::string previous;
    const int readError = ReadFileBytes(jobFile, previous);
    if (readError != 0 && readError != ENOENT) {
        messages_.Error(parent, ImportReadFailedMessage(DisplayPath(jobFile), readError));
        return TransferOutcome::Failed;
    }
    const bool previousKept = readError == 0;
    if (previousKept) {
        if (const int error = WriteFileAtomically(kept, previous); error != 0) {
            messages_.Error(parent, ImportWriteFailedMessage(DisplayPath(kept), error));
            return TransferOutcome::Failed;
        }
    }
    if (const int error = WriteFileAtomically(jobFile, text); error != 0) {
        messages_.Error(parent, ImportWriteFailedMessage(DisplayPath(jobFile), error));
        return TransferOutcome::Failed;
    }

    // No scheduler tick may look at the table while it is rebuilt behind a missed-run
    // prompt.
    target.EnableScheduler(false);
    const JobFileLoadResult loaded = LoadJobFile(target.Jobs, appFolder_, clock_);
    ShowError(messages_, parent, loaded.ErrorMessage);
    ShowError(messages_, parent, loaded.RefusedMessage);
    // A "later" answer moves a schedule, which the job file must keep.
    if (AskMissedRuns(target.Jobs,
                      MissedRunsToAsk(target.Jobs, loaded.MissedRuns, clock_, target.Mounts),
                      target.Prompt)) {
        ShowError(messages_, parent, SaveJobFile(target.Jobs, appFolder_).Message);
    }
    // Also when nothing was loaded: the list never shows a row without its job.
    target.FillJobList();
    target.EnableScheduler(true);
    if (loaded.ErrorCode != 0) {
        return TransferOutcome::Failed;
    }
    messages_.Information(parent, ImportDoneMessage(target.Jobs.Jobs.size(), previousKept));
    return TransferOutcome::Done;
}

}  // namespace tessivar::app
