#include "app/job_file_transfer.h"

#include <QFile>
#include <QStandardPaths>
#include <filesystem>
#include <vector>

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

}  // namespace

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
    std::vector<std::string> lines;
    for (JobRecord& job : jobs.Jobs) {
        if (job.Deleted) {
            continue;
        }
        job.Name = TrimBlanks(job.Name);
        job.Source.Path = TrimBlanks(job.Source.Path);
        job.Destination.Path = TrimBlanks(job.Destination.Path);
        lines.push_back(FormatJobLine(job));
    }
    return WriteTextFileLines(path, lines, true).Ok() ? TransferOutcome::Done
                                                      : TransferOutcome::Failed;
}

TransferOutcome JobFileTransfer::Import(QWidget* parent, const ImportTarget& target) {
    const QString chosen = dialogs_.Choose(parent, JobFileDialogRequest(true));
    if (chosen.isEmpty()) {
        return TransferOutcome::Cancelled;
    }
    std::string bytes;
    if (ReadFileBytes(QFile::encodeName(chosen).toStdString(), bytes) != 0) {
        return TransferOutcome::Failed;
    }
    // Code page 950 never uses the bytes of CR and LF inside a character: the lines are
    // split and copied without being decoded.
    std::string text;
    for (const std::string& line : SplitTextLines(bytes)) {
        text += line;
        text += "\r\n";
    }
    if (WriteFileAtomically(JobFilePath(appFolder_), text) != 0) {
        return TransferOutcome::Failed;
    }

    // No scheduler tick may look at the table while it is rebuilt behind a missed-run
    // prompt.
    target.EnableScheduler(false);
    const JobFileLoadResult loaded = LoadJobFile(target.Jobs, appFolder_, clock_);
    // A "later" answer moves a schedule, which the job file must keep.
    if (AskMissedRuns(target.Jobs, loaded.MissedRuns, target.Prompt)) {
        SaveJobFile(target.Jobs, appFolder_);
    }
    // Also when nothing was loaded: the list never shows a row without its job.
    target.FillJobList();
    target.EnableScheduler(true);
    if (loaded.ErrorCode != 0) {
        return TransferOutcome::Failed;
    }
    messages_.Information(parent, QString::fromUtf8(kImportDoneMessage));
    return TransferOutcome::Done;
}

}  // namespace tessivar::app
