// How long catching up takes for a job whose NextRun was never set (day 0, 1899-12-30),
// measured against a date in 2026.
#include <benchmark/benchmark.h>

#include "schedule/next_run.h"

namespace tessivar {
namespace {

constexpr std::int32_t kWeekend = (1 << 1) | (1 << 7);  // Sunday and Saturday

const DateTime kNow = DateTime::FromCivil(2026, 3, 6, 12, 34, 56).value();

void Run(benchmark::State& state, const Schedule& schedule) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(CatchUpNextRun(schedule, kNow));
    }
}

void BM_CatchUpEveryMinuteFromZero(benchmark::State& state) {
    Schedule schedule;
    schedule.IntervalMinutes = 1;
    Run(state, schedule);
}

void BM_CatchUpMonthlyFromZero(benchmark::State& state) {
    Schedule schedule;
    schedule.IntervalMonths = 1;
    Run(state, schedule);
}

void BM_CatchUpWeekdaysFromZero(benchmark::State& state) {
    Schedule schedule;
    schedule.NextRun = DateTime::FromSeconds(9 * 3600);
    schedule.IntervalDays = 1;
    schedule.ExcludedWeekdays = kWeekend;
    Run(state, schedule);
}

BENCHMARK(BM_CatchUpEveryMinuteFromZero)->Unit(benchmark::kNanosecond);
BENCHMARK(BM_CatchUpMonthlyFromZero)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CatchUpWeekdaysFromZero)->Unit(benchmark::kNanosecond);

}  // namespace
}  // namespace tessivar

BENCHMARK_MAIN();
