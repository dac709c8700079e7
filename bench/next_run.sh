#!/usr/bin/env bash
# Builds the benchmarks and times catching up a schedule from NextRun 0 (1899) to 2026.
# The bar: under 1 ms for a one-minute step. Run from the repository root.
#
# The build goes to the bench preset's folder; set BENCH_BUILD_DIR to use another one.
set -euo pipefail

cd "$(dirname "$0")/.."

configure=(cmake --preset bench)
build=(cmake --build --preset bench --target next_run_bench)
binary_dir=build/bench
if [[ -n "${BENCH_BUILD_DIR:-}" ]]; then
    configure+=(-B "$BENCH_BUILD_DIR")
    build=(cmake --build "$BENCH_BUILD_DIR" --target next_run_bench)
    binary_dir=$BENCH_BUILD_DIR
fi

# Quiet unless something fails.
if ! log=$("${configure[@]}" 2>&1 && "${build[@]}" 2>&1); then
    echo "$log" >&2
    echo "The benchmark did not build." >&2
    exit 1
fi

output=$("$binary_dir/bench/next_run_bench" --benchmark_repetitions=10 \
    --benchmark_report_aggregates_only=true --benchmark_color=false 2>/dev/null)

echo "Medians of 10 repetitions (wall time):"
echo "$output" | awk '$1 ~ /_median$/ { printf "  %-40s %10s %s\n", $1, $2, $3 }'

# The report gives each time with its own unit; bring the one-minute case to µs.
echo "$output" | awk '
    $1 == "BM_CatchUpEveryMinuteFromZero_median" {
        found = 1
        scale["ns"] = 0.001; scale["us"] = 1; scale["ms"] = 1000; scale["s"] = 1000000
        us = $2 * scale[$3]
        if (us < 1000) {
            printf "One-minute step from NextRun 0: %.3f us, under the 1 ms bar\n", us
        } else {
            printf "One-minute step from NextRun 0: %.3f us, NOT under the 1 ms bar\n", us
            exit 1
        }
    }
    END { if (!found) { print "No result for the one-minute case"; exit 1 } }'
