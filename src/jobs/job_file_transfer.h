// Exporting and importing the job file. An export is a file in exactly the job file's
// format. An import: the chosen file's lines become the job file, byte for byte with
// CR LF line ends, once the file is known to hold a job; the previous job file is kept
// beside it. The window's import and the command line's do the same steps and say the
// same.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/clock.h"

namespace tessivar {

// The job file as it was before the last import, beside it.
inline constexpr const char* kJobFileBackupSuffix = ".bak";
inline constexpr const char* kOverwriteQuestion = "檔案已存在，您要覆蓋它嗎？";
inline constexpr const char* kImportDoneMessage = "請重新啟動本軟體以檢查相關備份設定的完整性。";

// The lines of a file to import: CR LF, LF and a CR alone each end a line (no stored field
// holds a CR); a last line without its end counts too.
std::vector<std::string> ImportedLines(std::string_view bytes);

// Whether the loader takes at least one job from the text that is a job.
bool HoldsAJob(std::string_view text, const Clock& clock);

enum class ImportStatus { Done, Refused, ReadFailed, WriteFailed };

struct ImportResult {
    ImportStatus Status = ImportStatus::Done;
    int ErrorCode = 0;          // errno of a failed read or write
    std::string FailedPath;     // the file that could not be read or written
    bool PreviousKept = false;  // the previous job file is now Backup.rtm.bak
};

// Reads the file and, when it holds a job, keeps the application folder's job file as
// Backup.rtm.bak and writes the file's lines over it (both written atomically). A file
// without a job, or a read or write that fails, changes nothing.
ImportResult ImportJobFile(const std::string& appFolder, const std::string& chosen,
                           const Clock& clock);

// The messages of an import; paths as they are to be shown.
// How many jobs came in and where the previous job file was kept (when there was one).
std::string ImportCountText(std::size_t jobs, bool previousKept);
// That, and the reminder to check the jobs.
std::string ImportDoneText(std::size_t jobs, bool previousKept);
std::string ImportRefusedText(const std::string& chosen);
std::string ImportReadFailedText(const std::string& path, int errorCode);
std::string ImportWriteFailedText(const std::string& path, int errorCode);

}  // namespace tessivar
