#include "jobs/job_file_transfer.h"

#include <algorithm>
#include <cerrno>

#include "jobs/job_file.h"
#include "platform/text_file.h"

namespace tessivar {

namespace {

// The end of a message about a failed read or write: nothing changed, and the system's
// reason as the job file's messages give it.
std::string UnchangedBecause(int errorCode) {
    return "原有的備份設定沒有變更。錯誤的原因如下：\n\n" + std::to_string(errorCode) + " ( " +
           ErrorText(errorCode) + " )";
}

}  // namespace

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

// A NUL byte (a file in UTF-16, a binary file whose TABs happen to make a line long
// enough) never belongs to a name or a path.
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

ImportResult ImportJobFile(const std::string& appFolder, const std::string& chosen,
                           const Clock& clock) {
    ImportResult result;
    const auto failed = [&result](ImportStatus status, int error, const std::string& path) {
        result.Status = status;
        result.ErrorCode = error;
        result.FailedPath = path;
        return result;
    };
    std::string bytes;
    if (const int error = ReadFileBytes(chosen, bytes); error != 0) {
        return failed(ImportStatus::ReadFailed, error, chosen);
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
    if (!HoldsAJob(text, clock)) {
        result.Status = ImportStatus::Refused;
        return result;
    }
    // The previous job file is kept beside it, so that a wrong choice can be undone.
    const std::string jobFile = JobFilePath(appFolder);
    const std::string kept = jobFile + kJobFileBackupSuffix;
    std::string previous;
    const int readError = ReadFileBytes(jobFile, previous);
    if (readError != 0 && readError != ENOENT) {
        return failed(ImportStatus::ReadFailed, readError, jobFile);
    }
    result.PreviousKept = readError == 0;
    if (result.PreviousKept) {
        if (const int error = WriteFileAtomically(kept, previous); error != 0) {
            result.PreviousKept = false;
            return failed(ImportStatus::WriteFailed, error, kept);
        }
    }
    if (const int error = WriteFileAtomically(jobFile, text); error != 0) {
        return failed(ImportStatus::WriteFailed, error, jobFile);
    }
    return result;
}

std::string ImportCountText(std::size_t jobs, bool previousKept) {
    std::string message = "已匯入 " + std::to_string(jobs) + " 個備份專案。";
    if (previousKept) {
        message +=
            std::string("原有的備份設定已保存為「") + kJobFileName + kJobFileBackupSuffix + "」。";
    }
    return message;
}

std::string ImportDoneText(std::size_t jobs, bool previousKept) {
    return ImportCountText(jobs, previousKept) + "\n\n" + kImportDoneMessage;
}

std::string ImportRefusedText(const std::string& chosen) {
    return "「" + chosen + "」裡沒有可以匯入的備份專案，" +
           "請確認它是匯出的備份設定檔案。原有的備份設定沒有變更。";
}

std::string ImportReadFailedText(const std::string& path, int errorCode) {
    return "無法讀取「" + path + "」，" + UnchangedBecause(errorCode);
}

std::string ImportWriteFailedText(const std::string& path, int errorCode) {
    return "無法寫入「" + path + "」，" + UnchangedBecause(errorCode);
}

}  // namespace tessivar
