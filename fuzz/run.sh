#!/usr/bin/env bash
# Builds the fuzz targets (clang, libFuzzer, AddressSanitizer and UBSan) and runs each
# for the given number of seconds (default 600), starting from the seed corpora.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-600}

cmake --preset fuzz >/dev/null
cmake --build --preset fuzz

for target in job_file_fuzz date_parser_fuzz path_template_fuzz log_index_fuzz filter_sets_fuzz; do
    corpus=$(mktemp -d)
    cp fuzz/corpus/"${target%_fuzz}"/* "$corpus"/ 2>/dev/null || true
    echo "--- $target for ${seconds}s"
    log=$(mktemp)
    status=0
    build/fuzz/fuzz/$target -max_total_time="$seconds" -max_len=4096 -print_final_stats=1 \
        "$corpus" >"$log" 2>&1 || status=$?
    grep -E '^(#[0-9]+.*DONE|stat::number_of_executed_units|==[0-9]+==ERROR|SUMMARY)' "$log" || true
    if [[ $status -ne 0 ]]; then
        tail -n 60 "$log" >&2
        echo "$target failed (status $status)" >&2
        rm -rf "$corpus" "$log"
        exit 1
    fi
    rm -rf "$corpus" "$log"
done
