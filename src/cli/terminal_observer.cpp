/*
 * Turns run events into terminal output: each job prints a start line, file and copy events update
 * counters and redraw one throttled status line on standard error, and the job's end erases that
 * line before printing its summary on standard output. lineShown_ records whether a status line is
 * on screen and needs erasing.
 */
#include "cli/terminal_observer.h"

#include <cstdio>

#include "engine/summary.h"

namespace tessivar::cli {
namespace {

// At most one redraw per 100 ms; events arriving in between only update the counters.
constexpr std::chrono::milliseconds kProgressInterval{100};

// Drops every carriage return, so CRLF line ends print as plain line feeds instead of moving the
// cursor back to the line's start.
std::string WithLineFeeds(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        if (c != '\r') {
            out += c;
        }
    }
    return out;
}

}  // namespace

void TerminalObserver::OnJobStarted(const JobRecord& job) {
    jobName_ = job.Name;
    filesDone_ = 0;
    filesFailed_ = 0;
    copyDone_ = copyTotal_ = 0;
    std::printf("開始備份「%s」...\n", job.Name.c_str());
    std::fflush(stdout);
}

void TerminalObserver::OnFileDone(FileOutcome outcome, std::string_view, std::string_view,
                                  std::string_view) {
    ++filesDone_;
    if (outcome == FileOutcome::Failed || outcome == FileOutcome::RestoreFailed) {
        ++filesFailed_;
    }
    // Zeroing both copy counters drops the copying part from the line until the next file's
    // progress arrives.
    copyDone_ = copyTotal_ = 0;
    ShowProgress(false);
}

void TerminalObserver::OnCopyProgress(std::int64_t, std::int64_t, std::int64_t bytesDone,
                                      std::int64_t totalBytes) {
    copyDone_ = bytesDone;
    copyTotal_ = totalBytes;
    ShowProgress(false);
}

void TerminalObserver::ShowProgress(bool force) {
    if (!showProgress_) {
        return;
    }
    const auto now = std::chrono::steady_clock::now();
    if (!force && now - lastShown_ < kProgressInterval) {
        return;
    }
    lastShown_ = now;
    // The carriage return and erase-to-end sequence make each redraw overwrite the previous line
    // in place.
    std::string line = "\r\033[K" + jobName_ + "：已處理 " + GroupedNumber(filesDone_) + " 個檔案";
    if (filesFailed_ > 0) {
        line += "，失敗 " + GroupedNumber(filesFailed_) + " 個";
    }
    if (copyTotal_ > 0) {
        line += "，複製中 " + SizeText(copyDone_, SizeTextMode::Plain) + " / " +
                SizeText(copyTotal_, SizeTextMode::Plain);
    }
    std::fputs(line.c_str(), stderr);
    lineShown_ = true;
}

void TerminalObserver::ClearProgress() {
    if (lineShown_) {
        std::fputs("\r\033[K", stderr);
        lineShown_ = false;
    }
}

void TerminalObserver::OnJobEnded(const JobRecord& job, const LogRow&,
                                  const std::string& summaryBlock) {
    ClearProgress();
    if (job.FilesFailed > 0) {
        anyFailed_ = true;
    }
    std::printf("%s\n\n", WithLineFeeds(summaryBlock).c_str());
    std::fflush(stdout);
}

}  // namespace tessivar::cli
