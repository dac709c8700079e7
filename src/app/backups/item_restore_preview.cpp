/*
 * Words the question asked before an in-place restore. It runs the restore's dry run with a sink
 * that keeps the first kPreviewLinesInQuestion listed items as lines and counts the rest. It then
 * appends a count of the remaining items and the totals taken from the result's stats.
 */
#include "app/backups/item_restore_preview.h"

#include <vector>

#include "engine/preview_text.h"
#include "engine/run_preview.h"
#include "engine/summary.h"

namespace tessivar::app {
namespace {

struct FirstLines final : ItemSink {
    void OnItem(const ItemReport& report) override {
        // Items the preview does not list are neither kept as lines nor counted in more.
        if (!PreviewListsItem(report)) {
            return;
        }
        if (lines.size() < kPreviewLinesInQuestion) {
            lines.push_back(PreviewItemLine(report));
        } else {
            ++more;
        }
    }
    bool TakesUnchanged() const override { return false; }
    std::vector<std::string> lines;
    std::size_t more = 0;
};

}  // namespace

std::string ItemRestorePreviewText(const JobRecord& job, const ItemRestoreRequest& request,
                                   const Clock& clock) {
    // The flag stays false, so nothing from this side stops the dry run.
    const StopFlag stop{false};
    FirstLines sink;
    const PreviewResult result =
        PreviewItemRestore(job, request, PreviewEnvironment{clock, stop, &sink});
    std::string text = "預覽：";
    // The "預覽：" heading stays even when nothing is listed, followed by the no-files phrase.
    if (sink.lines.empty()) {
        text += "沒有需要還原的檔案";
    }
    for (const std::string& line : sink.lines) {
        text += "\r\n" + line;
    }
    // With 15 listed items, 12 lines are kept and "另有 3 個項目" follows.
    if (sink.more > 0) {
        text += "\r\n……另有 " + GroupedNumber(static_cast<std::int64_t>(sink.more)) + " 個項目";
    }
    for (const SummaryLine& line : RestorePreviewTotals(result.Stats)) {
        text += "\r\n" + std::string(line.Label) + line.Value;
    }
    return text;
}

}  // namespace tessivar::app
