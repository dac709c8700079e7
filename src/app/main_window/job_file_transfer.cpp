/*
 * Runs the export and import of the job file from the window. A file dialog picks the path, the
 * session writes or reads the file, and message boxes report the outcome. Export builds its path
 * with ExportFileName and asks before replacing any existing entry. Import lets the session check
 * and copy the chosen file, then maps each ImportStatus to a message and an outcome. After a
 * successful copy it pauses the scheduler, reloads the session, refills the job list and resumes
 * the scheduler, in that order. The message builders turn the texts of the jobs layer into
 * QStrings.
 */
#include "app/main_window/job_file_transfer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <filesystem>

#include "jobs/job_file_transfer.h"
#include "platform/path_rules.h"

namespace tessivar::app {

namespace {

constexpr std::string_view kExtension = ".Rtm";
constexpr std::string_view kDoubled = ".Rtm.Rtm";

// Only ASCII letters are folded, by adding 32 ('R' 82 becomes 'r' 114); every other byte, UTF-8
// ones included, must match exactly.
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
    // symlink_status does not follow links, and the error_code overload does not throw; a failure
    // other than a missing entry gives a type other than not_found, so the entry counts as
    // existing.
    std::error_code error;
    return std::filesystem::symlink_status(path, error).type() !=
           std::filesystem::file_type::not_found;
}

QString DisplayPath(const std::string& path) {
    // The inverse of the encodeName used on the dialog's choice: turns local 8-bit bytes back into
    // text for a message.
    return QFile::decodeName(QByteArray::fromStdString(path));
}

}  // namespace

QString ImportDoneMessage(std::size_t jobs, bool previousKept) {
    return QString::fromStdString(ImportDoneText(jobs, previousKept));
}

QString ImportRefusedMessage(const QString& chosen) {
    return QString::fromStdString(ImportRefusedText(chosen.toStdString()));
}

QString ImportReadFailedMessage(const QString& path, int errorCode) {
    return QString::fromStdString(ImportReadFailedText(path.toStdString(), errorCode));
}

QString ImportWriteFailedMessage(const QString& path, int errorCode) {
    return QString::fromStdString(ImportWriteFailedText(path.toStdString(), errorCode));
}

std::string ExportFileName(std::string_view chosen) {
    const std::size_t slash = chosen.rfind('/');
    const std::size_t nameStart = slash == std::string_view::npos ? 0 : slash + 1;
    const std::string name = std::string(chosen.substr(nameStart)) + std::string(kExtension);
    std::string result(chosen.substr(0, nameStart));
    // Example: "/home/a/x.rtm" gives nameStart 8 and name "x.rtm.Rtm"; at i 1 the scan matches
    // ".rtm.Rtm", writes ".Rtm" and jumps to 9, giving "/home/a/x.Rtm". Near the end substr yields
    // fewer than eight characters, which the size check rejects.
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

QStringList JobFileFolders(bool open) {
    // The XDG names of these folders are what user-dirs says, whether or not they were ever
    // made: the request checks them.
    return {QStandardPaths::writableLocation(open ? QStandardPaths::DesktopLocation
                                                  : QStandardPaths::DocumentsLocation),
            QDir::homePath()};
}

FileDialogRequest JobFileDialogRequest(bool open, const QStringList& folders) {
    FileDialogRequest request;
    request.Open = open;
    for (const QString& folder : folders) {
        if (!folder.isEmpty() && QFileInfo(folder).isDir()) {
            request.InitialFolder = folder;
            break;
        }
    }
    if (!open) {
        const QString name = QString::fromUtf8(kExportFileName);
        // Without an existing folder the bare name is suggested.
        request.FileName =
            request.InitialFolder.isEmpty() ? name : QDir(request.InitialFolder).filePath(name);
    }
    request.FilterDescription = QString::fromUtf8(kJobFileFilterDescription);
    request.FilterPattern = QString::fromLatin1(kJobFileFilterPattern);
    return request;
}

TransferOutcome JobFileTransfer::Export(QWidget* parent) {
    if (session_.Jobs().Jobs.empty()) {
        return TransferOutcome::NothingToExport;
    }
    const QString chosen = dialogs_.Choose(parent, JobFileDialogRequest(false));
    if (chosen.isEmpty()) {
        return TransferOutcome::Cancelled;
    }
    // The choice is turned into local 8-bit bytes before the extension rule, and the rewritten
    // path, not the chosen one, is what is checked and written.
    const std::string path = ExportFileName(QFile::encodeName(chosen).toStdString());
    // EntryExists also counts a dangling link, so the question comes before any entry of that name
    // is replaced; a declined answer writes nothing.
    if (EntryExists(path) &&
        !messages_.DiscardQuestion(parent, QString::fromUtf8(kOverwriteQuestion))) {
        return TransferOutcome::Declined;
    }
    // As the job file is saved: bytes kept from a file that did not decode go back as they were.
    const JobFileSaveResult saved = session_.ExportJobs(path);
    if (!saved.Ok()) {
        ShowCoreError(messages_, parent, saved.Message);
        return TransferOutcome::Failed;
    }
    return TransferOutcome::Done;
}

TransferOutcome JobFileTransfer::Import(QWidget* parent, const ImportTarget& target) {
    const QString chosen = dialogs_.Choose(parent, JobFileDialogRequest(true));
    if (chosen.isEmpty()) {
        return TransferOutcome::Cancelled;
    }
    const std::string chosenPath = QFile::encodeName(chosen).toStdString();
    const ImportResult imported = session_.ImportJobFile(chosenPath);
    // The chosen file is named as the dialog gave it.
    const QString failedPath =
        imported.FailedPath == chosenPath ? chosen : DisplayPath(imported.FailedPath);
    switch (imported.Status) {
        case ImportStatus::Refused:
            messages_.Error(parent, ImportRefusedMessage(chosen));
            return TransferOutcome::Refused;
        case ImportStatus::ReadFailed:
            messages_.Error(parent, ImportReadFailedMessage(failedPath, imported.ErrorCode));
            return TransferOutcome::Failed;
        case ImportStatus::WriteFailed:
            messages_.Error(parent, ImportWriteFailedMessage(failedPath, imported.ErrorCode));
            return TransferOutcome::Failed;
        case ImportStatus::Done:
            break;
    }

    // No scheduler tick may look at the table while it is rebuilt behind a missed-run
    // prompt.
    target.EnableScheduler(false);
    const SessionLoad loaded = session_.Load(target.Prompt);
    for (const std::string& message : loaded.Messages) {
        ShowCoreError(messages_, parent, message);
    }
    // Also when nothing was loaded: the list never shows a row without its job.
    target.FillJobList();
    target.EnableScheduler(true);
    // Checked only after the scheduler is back on, so a failed load never leaves it paused; the
    // count message comes only on success.
    if (loaded.ErrorCode != 0) {
        return TransferOutcome::Failed;
    }
    messages_.Information(parent,
                          ImportDoneMessage(session_.Jobs().Jobs.size(), imported.PreviousKept));
    return TransferOutcome::Done;
}

}  // namespace tessivar::app
