// The job-file loader over arbitrary bytes, missed-run prompts answered in turn; the
// file's bytes must come back unchanged through its decoder and encoder.
#include <cstddef>
#include <cstdint>

#include "jobs/job_file.h"
#include "platform/clock.h"
#include "platform/cp950.h"

namespace {

class AlternatingPrompt final : public tessivar::MissedRunPrompt {
public:
    tessivar::MissedRunAnswer Ask(const tessivar::MissedRunQuestion&) override {
        later_ = !later_;
        return tessivar::MissedRunAnswer{later_, false};
    }

private:
    bool later_ = false;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const tessivar::FixedClock clock(*tessivar::DateTime::FromCivil(2026, 12, 13, 9, 30, 0));
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    if (tessivar::EncodeCp950Lossless(tessivar::DecodeCp950Lossless(bytes)) != bytes) {
        __builtin_trap();
    }
    AlternatingPrompt prompt;
    tessivar::JobTable table;
    const tessivar::JobFileLoadResult result = tessivar::LoadJobsFromBytes(table, bytes, clock);
    for (const tessivar::MissedRun& missed : result.MissedRuns) {
        if (missed.JobIndex >= table.Jobs.size()) {
            __builtin_trap();
        }
    }
    tessivar::AskMissedRuns(table, result.MissedRuns, prompt);
    for (const tessivar::JobRecord& job : table.Jobs) {
        // No accepted text may hold what separates fields and lines.
        for (const std::string* text :
             {&job.Name, &job.Source.Path, &job.Destination.Path, &job.Filter}) {
            if (text->find_first_of("\t\r\n") != std::string::npos) {
                __builtin_trap();
            }
        }
        // Whatever was accepted must write back to a line that reads back the same.
        const std::string line = tessivar::FormatJobLine(job);
        const std::optional<tessivar::JobRecord> again = tessivar::ParseJobLine(line);
        if (!again || tessivar::FormatJobLine(*again) != line) {
            __builtin_trap();
        }
    }
    return 0;
}
