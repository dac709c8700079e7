// What a preview shows of its items and its counts, for the command line and the window
// alike: one line per item that a run would act on, and the totals in the form of the run
// summary.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/item_outcome.h"
#include "engine/run_stats.h"
#include "engine/summary.h"

namespace tessivar {

// "新檔案", "時間不同", "大小不同", "較新", "完整備份"; empty for None.
std::string_view CopyReasonText(CopyReason reason);

// Whether a preview lists the item: everything but the files that stay as they are.
bool PreviewListsItem(const ItemReport& item);

// What becomes of the item: the reason of a copy, "刪除", "移到資源回收筒", or the failure.
std::string_view PreviewItemText(const ItemReport& item);

// The item the line names: the source of what is copied or cannot be read, the
// destination of what is removed; a sync that removes nothing adds why.
std::string PreviewItemSubject(const ItemReport& item);

// "新檔案：/home/u/Docs/a.txt".
std::string PreviewItemLine(const ItemReport& item);

// The counts of a preview, labelled like the lines of the run summary.
std::vector<SummaryLine> PreviewTotals(const RunStats& stats);
// Those of a restore's preview, which neither backs up nor removes anything.
std::vector<SummaryLine> RestorePreviewTotals(const RunStats& stats);

}  // namespace tessivar
