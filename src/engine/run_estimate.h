// How far a run is: the files done of the files expected, the share done and the time left.
// The expectation is the file count of the job's previous complete run, corrected as the walk
// goes (a tree that grew raises it); the time left follows from this run's pace so far.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/progress_snapshot.h"
#include "log/log_index.h"
#include "platform/date_time.h"

namespace tessivar {

struct RunEstimate {
    std::int64_t FilesDone = 0;
    std::int64_t FilesExpected = 0;  // 0: no previous complete run, so no estimate
    int Percent = -1;                // -1: not known
    std::int64_t SecondsLeft = -1;   // -1: not known yet
};

// The files (copied, unchanged and failed) of the newest complete backup among the job's
// rows of the list of runs, newest first; 0 when none went through.
std::int64_t PreviousRunFiles(const std::vector<LogRow>& jobRowsNewestFirst);

RunEstimate EstimateRun(const ProgressState& progress, DateTime now);

// "已處理 1,234 / 5,000 個檔案 (24%)，剩餘約 3 分 20 秒", or without an estimate
// "已處理 1,234 個檔案，12.50 MB".
std::string RunEstimateText(const RunEstimate& estimate, std::int64_t bytesCopied);

}  // namespace tessivar
