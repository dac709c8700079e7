// The cost of one action line in the run log: a run writes one line per file, and the
// logging of 100,000 files should stay near a tenth of a second. The log writes into a real
// file in a temporary folder, through the system clock, as a run does.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "log/log_index.h"
#include "log/run_log.h"
#include "platform/clock.h"

namespace tessivar {
namespace {

// The application folder of the benchmark, with its Log folder; removed at the end.
class BenchFolder {
public:
    BenchFolder() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "tessivar-bench-XXXXXX").string();
        if (::mkdtemp(pattern.data()) != nullptr) {
            path_ = pattern;
            MakeFolderPath(LogFolderPath(path_));
        }
    }
    ~BenchFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    BenchFolder(const BenchFolder&) = delete;
    BenchFolder& operator=(const BenchFolder&) = delete;

    const std::string& Path() const { return path_; }

private:
    std::string path_;
};

// Lines between two fresh log files, so that the benchmark does not fill the disk.
constexpr std::int64_t kLinesPerFile = 1 << 18;

void AddActions(benchmark::State& state, const std::string& path) {
    BenchFolder folder;
    SystemClock clock;
    RunLog log(folder.Path(), clock);
    log.Open();
    std::int64_t lines = 0;
    for (auto _ : state) {
        log.AddAction(": 備份檔案 (成功)：", path);
        if (++lines % kLinesPerFile == 0) {
            state.PauseTiming();
            log.Close();
            ::unlink(log.Path().c_str());
            log.Open();
            state.ResumeTiming();
        }
    }
    log.Close();
    state.SetItemsProcessed(state.iterations());
}

void BM_AddActionAsciiPath(benchmark::State& state) {
    AddActions(state, "/home/user/Documents/projects/tessivar/src/engine/file_000123.cpp");
}

void BM_AddActionChinesePath(benchmark::State& state) {
    AddActions(state, "/home/user/文件/備份專案/原始碼/引擎/檔案_000123.cpp");
}

BENCHMARK(BM_AddActionAsciiPath)->Unit(benchmark::kNanosecond);
BENCHMARK(BM_AddActionChinesePath)->Unit(benchmark::kNanosecond);

}  // namespace
}  // namespace tessivar

BENCHMARK_MAIN();
