/*
 * Prints previews of job runs and of item restores. Each preview hands its items to a
 * PrintingSink, which prints the items the preview lists and counts them. The totals are then
 * printed from the preview's statistics. The StopFlag passed in is never set, so each preview runs
 * to its end.
 */
#include "cli/dry_run.h"

#include <algorithm>
#include <cstdio>

#include "engine/preview_text.h"
#include "engine/run_preview.h"

namespace tessivar::cli {
namespace {

// Prints each listed item as the preview finds it.
class PrintingSink final : public ItemSink {
public:
    void OnItem(const ItemReport& report) override {
        if (PreviewListsItem(report)) {
            std::printf("%s\n", PreviewItemLine(report).c_str());
            ++listed_;
        }
    }
    bool TakesUnchanged() const override { return false; }
    int Listed() const { return listed_; }

private:
    int listed_ = 0;
};

void PrintCounts(const std::vector<SummaryLine>& totals) {
    for (const SummaryLine& line : totals) {
        std::printf("%.*s%s\n", static_cast<int>(line.Label.size()), line.Label.data(),
                    line.Value.c_str());
    }
    // A blank line separates one block from the next, and the flush pushes each finished block out
    // before the next preview starts.
    std::putchar('\n');
    std::fflush(stdout);
}

}  // namespace

bool TakeDryRunFlag(std::vector<std::string_view>& args) {
    // std::remove moves the other arguments forward in order, and end differs from args.end() only
    // if at least one --dry-run was there. For example, {x, --dry-run, y} becomes {x, y} and
    // returns true.
    const auto end = std::remove(args.begin(), args.end(), std::string_view("--dry-run"));
    const bool found = end != args.end();
    args.erase(end, args.end());
    return found;
}

bool PreviewJobs(const JobTable& table, const std::vector<std::size_t>& indexes,
                 const Clock& clock) {
    // A preview writes nothing, so an interrupt may simply end the process.
    const StopFlag stop{false};
    bool anyFailed = false;
    for (const std::size_t index : indexes) {
        const JobRecord& job = table.Jobs[index];
        std::printf("預覽備份「%s」（不會寫入任何檔案）...\n", job.Name.c_str());
        PrintingSink sink;
        const PreviewResult result = PreviewJob(job, PreviewEnvironment{clock, stop, &sink});
        // When the sink listed nothing, a line says so, so the heading is never followed directly
        // by the totals.
        if (sink.Listed() == 0) {
            std::puts("沒有需要備份或刪除的項目");
        }
        std::printf("備份專案名稱　　　：%s\n", job.Name.c_str());
        std::printf("目標存放資料夾　　：%s\n", result.BackupFolder.c_str());
        PrintCounts(PreviewTotals(result.Stats));
        // Failure accumulates across jobs: one job with an unreadable item, or one stopped
        // preview, makes the result true even when later jobs succeed.
        anyFailed = anyFailed || result.Stats.FilesFailed > 0 || result.Stopped;
    }
    return anyFailed;
}

bool PreviewItemRestoreJob(const JobRecord& job, const ItemRestoreRequest& request,
                           const Clock& clock) {
    const StopFlag stop{false};
    std::printf("預覽還原「%s」的 %s（不會寫入任何檔案）...\n", job.Name.c_str(),
                request.Item.c_str());
    PrintingSink sink;
    const PreviewResult result =
        PreviewItemRestore(job, request, PreviewEnvironment{clock, stop, &sink});
    if (sink.Listed() == 0) {
        std::puts("沒有需要還原的檔案");
    }
    std::printf("還原來源　　　　　：%s\n", ItemInBackup(request).c_str());
    std::printf("還原目標　　　　　：%s\n", result.BackupFolder.c_str());
    PrintCounts(RestorePreviewTotals(result.Stats));
    // Only unreadable items count here; the result's Stopped flag is not read.
    return result.Stats.FilesFailed > 0;
}

}  // namespace tessivar::cli
