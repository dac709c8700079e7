/*
 * Runs the export and import commands. Each reads exactly one file path from its arguments, and
 * export also accepts --yes; a relative path is taken against the working folder. Export loads the
 * job file read-only through a JobSession and writes its table with SaveJobsToFile. Import hands
 * the whole replacement to ImportJobFile, then loads the new job file to report how many jobs it
 * holds. Every outcome maps to a JobCommandStatus exit value.
 */
#include "cli/job_file_commands.h"

#include <sys/stat.h>

#include <cstdio>

#include "cli/confirm.h"
#include "cli/job_file_session.h"
#include "jobs/job_file_transfer.h"
#include "platform/path_rules.h"

namespace tessivar::cli {

namespace {

// Valid false marks a usage error; the empty {} returned by ReadFileArgument carries Valid false.
struct FileArgument {
    std::string Path;
    bool Yes = false;
    bool Valid = false;
};

// Takes one path and, only when yesAllowed, --yes, in any order. A second path, an empty argument,
// any other "--" word, or --yes where it is not allowed gives an invalid result. For example,
// ["a.rtm", "--yes"] with working folder "/home/u" gives the path AddBackslash("/home/u") +
// "a.rtm" and Yes true.
FileArgument ReadFileArgument(const std::vector<std::string_view>& args, bool yesAllowed,
                              const std::string& workingFolder) {
    FileArgument file;
    for (const std::string_view arg : args) {
        if (arg == "--yes" && yesAllowed) {
            file.Yes = true;
        } else if (file.Path.empty() && !arg.empty() && arg.rfind("--", 0) != 0) {
            // Said and read where the command was given.
            file.Path = arg.front() == '/' || workingFolder.empty()
                            ? std::string(arg)
                            : AddBackslash(workingFolder) + std::string(arg);
        } else {
            return {};
        }
    }
    // With no path at all, such as no arguments or only --yes, the result stays invalid.
    file.Valid = !file.Path.empty();
    return file;
}

// An entry of that name, a dangling link included.
bool EntryExists(const std::string& path) {
    struct stat status {};
    // lstat rather than stat, so a link whose target is gone still counts and still triggers the
    // overwrite question.
    return ::lstat(path.c_str(), &status) == 0;
}

}  // namespace

int ExportJobs(const std::string& appFolder, const std::vector<std::string_view>& args,
               const std::string& workingFolder) {
    const FileArgument file = ReadFileArgument(args, true, workingFolder);
    if (!file.Valid) {
        std::fputs("用法：quillmere-cli export 檔案 [--yes]\n", stderr);
        return kJobRefused;
    }
    SystemClock clock;
    JobSession session(appFolder, clock);
    if (!LoadJobFile(session)) {
        return kJobFileFailed;
    }
    // An empty table counts as a file failure (status 1), not as bad usage, and nothing is
    // written.
    if (session.Jobs().Jobs.empty()) {
        std::fputs("沒有可以匯出的備份專案\n", stderr);
        return kJobFileFailed;
    }
    // The question is asked only when an entry exists and --yes was not given; with nobody to ask,
    // the command refuses and suggests --yes.
    if (EntryExists(file.Path) && !file.Yes) {
        switch (AskOnTerminal(kOverwriteQuestion)) {
            case Answer::Yes:
                break;
            case Answer::No:
                return kJobRefused;
            case Answer::NobodyToAsk:
                std::fprintf(stderr, "%s 已存在；要覆蓋它請加上 --yes\n", file.Path.c_str());
                return kJobRefused;
        }
    }
    // As the job file is saved: bytes kept from a file that did not decode go back as they were.
    const JobFileSaveResult saved = SaveJobsToFile(session.Jobs(), file.Path);
    if (!saved.Ok()) {
        PrintCoreMessage(saved.Message);
        return kJobFileFailed;
    }
    std::printf("已匯出 %zu 個備份專案到 %s\n", session.Jobs().Jobs.size(), file.Path.c_str());
    return kJobDone;
}

int ImportJobs(const std::string& appFolder, const std::vector<std::string_view>& args,
               const std::string& workingFolder) {
    const FileArgument file = ReadFileArgument(args, false, workingFolder);
    if (!file.Valid) {
        std::fputs("用法：quillmere-cli import 檔案\n", stderr);
        return kJobRefused;
    }
    SystemClock clock;
    // ImportJobFile does the reading, checking and replacing. A refusal maps to status 2, and a
    // read or write failure maps to status 1 with the failing path and error code.
    const ImportResult imported = ImportJobFile(appFolder, file.Path, clock);
    switch (imported.Status) {
        case ImportStatus::Refused:
            PrintCoreMessage(ImportRefusedText(file.Path));
            return kJobRefused;
        case ImportStatus::ReadFailed:
            PrintCoreMessage(ImportReadFailedText(imported.FailedPath, imported.ErrorCode));
            return kJobFileFailed;
        case ImportStatus::WriteFailed:
            PrintCoreMessage(ImportWriteFailedText(imported.FailedPath, imported.ErrorCode));
            return kJobFileFailed;
        case ImportStatus::Done:
            break;
    }
    // Loaded to count the jobs and say what the loader refuses; a missed run stays due.
    JobSession session(appFolder, clock);
    if (!LoadJobFile(session)) {
        return kJobFileFailed;
    }
    std::printf("%s\n", ImportCountText(session.Jobs().Jobs.size(), imported.PreviousKept).c_str());
    return kJobDone;
}

}  // namespace tessivar::cli
