#!/usr/bin/env bash
# Installs what is missing, then builds and runs every test: the normal build, the
# sanitizer build (AddressSanitizer and UBSan), the threaded tests under ThreadSanitizer, the
# build without Qt that proves the core and the command line need none, and a short run of
# every fuzz target.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh

jobs=$(nproc)

step() { printf '\n=== %s ===\n' "$*"; }

# ctest, with its counts added up for the closing line.
passed=0
failed=0
run_ctest() {
    local log
    log=$(mktemp)
    local status=0
    ctest "$@" 2>&1 | tee "$log" || status=$?
    local total
    total=$(sed -n 's/.*tests passed, \([0-9]*\) tests failed out of \([0-9]*\).*/\1 \2/p' "$log" | tail -n 1)
    rm -f "$log"
    if [[ -n $total ]]; then
        failed=$((failed + ${total% *}))
        passed=$((passed + ${total#* } - ${total% *}))
    fi
    return "$status"
}

# The tests whose code runs on more than one thread: the engine's tree scanner under runs,
# previews and verifications, the window's controller over the runs' worker, and the
# preview worker.
tsan_tests='^(gui\.|app\.|Damage/)?(TerminalProgressTest|MainWindowRunsTest|MainWindowControllerTest|PreviewWindowTest|EngineTest|FaultTest|PreviewTest|SyncTest|RestoreTest|VerifyTest|VerifyDamageTest|DestinationTest)\.'

step "default build"
cmake --preset default >/dev/null
cmake --build --preset default -j "$jobs"
run_ctest --preset default -j "$jobs"

step "build without Qt"
cmake --preset cli-only >/dev/null
cmake --build --preset cli-only -j "$jobs"
run_ctest --preset cli-only -j "$jobs"

step "sanitizer build"
cmake --preset asan >/dev/null
cmake --build --preset asan -j "$jobs"
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    run_ctest --preset asan -j "$jobs"

step "thread sanitizer (the tests that run work on threads of their own)"
# Only the binaries and tests where a second thread runs (tsan_tests above).
cmake --preset tsan >/dev/null
cmake --build --preset tsan -j "$jobs" --target tessivar_core_tests tessivar_app_tests \
    tessivar_gui_tests
TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 suppressions=$PWD/tests/tsan.supp" \
    run_ctest --preset tsan -j "$jobs" -R "$tsan_tests"

step "fuzz targets (short run)"
fuzz/run.sh 20

step "all tests passed"
echo "tests: $passed passed, $failed failed"
