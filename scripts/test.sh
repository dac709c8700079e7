#!/usr/bin/env bash
# Installs what is missing, then builds and runs every test: the normal build, the
# sanitizer build (AddressSanitizer and UBSan), the build without Qt that proves the core
# and the command line need none, and a short run of every fuzz target.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh

jobs=$(nproc)

step() { printf '\n=== %s ===\n' "$*"; }

step "default build"
cmake --preset default >/dev/null
cmake --build --preset default -j "$jobs"
ctest --preset default -j "$jobs"

step "build without Qt"
cmake --preset cli-only >/dev/null
cmake --build --preset cli-only -j "$jobs"
ctest --preset cli-only -j "$jobs"

step "sanitizer build"
cmake --preset asan >/dev/null
cmake --build --preset asan -j "$jobs"
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    ctest --preset asan -j "$jobs"

step "fuzz targets (short run)"
fuzz/run.sh 20

step "all tests passed"
