// Export and import of the job file (toolbar buttons 9 and 10): ".Rtm" files in exactly
// the format of Backup.rtm, chosen in a file dialog that starts in the desktop folder.
#pragma once

#include <QString>
#include <QStringList>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "app/seams/file_dialog_service.h"
#include "app/seams/message_service.h"
#include "engine/job_session.h"
#include "jobs/job_file_transfer.h"
#include "jobs/missed_run_prompt.h"

namespace tessivar::app {

inline constexpr const char* kJobFileFilterDescription = "備份設定檔案";
inline constexpr const char* kJobFileFilterPattern = "*.Rtm";

// Said after an import: how many jobs came in, where the previous job file was kept (when
// there was one), and the reminder to check them.
QString ImportDoneMessage(std::size_t jobs, bool previousKept);
// Said when the chosen file holds no job line that the loader accepts; nothing changed.
QString ImportRefusedMessage(const QString& chosen);
// Said when a file of the import cannot be read or written; nothing changed.
QString ImportReadFailedMessage(const QString& path, int errorCode);
QString ImportWriteFailedMessage(const QString& path, int errorCode);

// The file an export writes: ".Rtm" appended to the chosen file name, then every
// ".Rtm.Rtm" in that name, in any letter case, made ".Rtm", from left to right without
// overlapping ("x" and "x.rtm" both give "x.Rtm"). The folders of the path stay as chosen.
std::string ExportFileName(std::string_view chosen);

using tessivar::ImportedLines;

// The name an export suggests.
inline constexpr const char* kExportFileName = "備份設定.Rtm";

// The folders the dialog may start in, most wanted first: for an import the desktop, for an
// export the documents folder; then the home folder.
QStringList JobFileFolders(bool open);

// The dialog both commands show: open-file or save-file for "備份設定檔案" (*.Rtm), in the
// first of these folders that exists (none: the dialog's own default). A save-file dialog
// suggests kExportFileName there.
FileDialogRequest JobFileDialogRequest(bool open, const QStringList& folders);
inline FileDialogRequest JobFileDialogRequest(bool open) {
    return JobFileDialogRequest(open, JobFileFolders(open));
}

enum class TransferOutcome {
    NothingToExport,  // the job list is empty: not even the dialog
    Cancelled,        // the dialog was cancelled
    Declined,         // the user would not overwrite the existing file
    Refused,          // the chosen file holds no job: the job file stays as it was
    Failed,           // a read or write failed
    Done,
};

// What an import does to the window once the new job file is written.
struct ImportTarget {
    MissedRunPrompt& Prompt;  // asks about missed runs while the new file loads
    std::function<void()> FillJobList;
    std::function<void(bool on)> EnableScheduler;
};

// Both commands work on the session's jobs and job file.
class JobFileTransfer {
public:
    JobFileTransfer(JobSession& session, MessageService& messages, FileDialogService& dialogs)
        : session_(session), messages_(messages), dialogs_(dialogs) {}

    // Writes every job that is not Deleted to a file the user chooses, as the job file
    // holds it (names and paths trimmed in the records too). The job file is not written.
    // A job that cannot be written, or a file that cannot, is said in a message box.
    TransferOutcome Export(QWidget* parent);

    // Replaces the job file with the lines of a file the user chooses, byte for byte with
    // CR LF line ends, loads it into the session as at start-up (asking about missed runs,
    // each job given its identity), refills the job list, restarts
    // the scheduler and says how many jobs came. The file is read and checked first: one
    // without a job the loader accepts is refused and the job file stays; otherwise the
    // previous job file is kept as Backup.rtm.bak before it is replaced. A read or write
    // that fails is said and changes nothing. The scheduler rests while the new table
    // loads. What the loader refused, and a failed save of a "later" answer, are said.
    TransferOutcome Import(QWidget* parent, const ImportTarget& target);

private:
    JobSession& session_;
    MessageService& messages_;
    FileDialogService& dialogs_;
};

}  // namespace tessivar::app
