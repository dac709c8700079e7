#!/usr/bin/env bash
# The backup browser's bar, measured on the real dialog. Run from anywhere:
#
#   bench/browse.sh [--runs N] [--dir FOLDER]
#
#   --runs N       timed runs (default 5)
#   --dir FOLDER   where the backup tree goes (default /tmp/tessivar-bench)
#
# Case and bar (median of the timed runs):
#   the dialog's event loop while it shows a folder of 10,000 files
#   (longest gap of a 10 ms timer)                                        < 100 ms
#
# Exit status: 0 the bar met, 1 missed, 2 bad usage, 3 the benchmark could not run.
set -uo pipefail

cd "$(dirname "$0")/.."
runs=5
dir=/tmp/tessivar-bench
while (($# > 0)); do
    case $1 in
    --runs) [[ $# -ge 2 && $2 =~ ^[1-9][0-9]*$ ]] || { sed -n 4,7p "$0" >&2; exit 2; }; runs=$2; shift 2 ;;
    --dir) [[ $# -ge 2 ]] || { sed -n 4,7p "$0" >&2; exit 2; }; dir=$2; shift 2 ;;
    *) sed -n 4,7p "$0" >&2; exit 2 ;;
    esac
done
die() { echo "browse.sh: $*" >&2; exit 3; }

echo "Building browse_probe (bench-window preset, Release)"
log=$( (cmake --preset bench-window >/dev/null &&
    cmake --build --preset bench-window -j2 --target browse_probe) 2>&1) || { echo "$log" >&2; die "the probe did not build"; }
probe=build/bench-window/bench/browse_probe

backup=$dir/browse-backup
if [[ ! -d $backup/big || $(find "$backup/big" -maxdepth 1 -type f | wc -l) -ne 10000 ]]; then
    rm -rf "$backup"
    mkdir -p "$backup/big" || die "cannot make $backup"
    (cd "$backup/big" && seq -f 'file %05g.txt' 1 10000 | xargs -d '\n' touch) || die "cannot fill $backup/big"
fi

gaps=()
for ((i = 1; i <= runs; i++)); do
    line=$(QT_QPA_PLATFORM=offscreen "$probe" "$backup" big) || die "run $i failed: $line"
    [[ $line == *'"rows":10000,'* ]] || die "run $i did not show the 10,000 rows: $line"
    echo "run $i: $line"
    gaps+=("$(sed 's/.*"longest_gap_ms":\([0-9]*\).*/\1/' <<<"$line")")
done
median=$(printf '%s\n' "${gaps[@]}" | sort -n | sed -n "$(((runs + 1) / 2))p")
if ((median < 100)); then
    echo "PASS longest gap of the event loop, median of $runs: $median ms (bar < 100 ms)"
else
    echo "FAIL longest gap of the event loop, median of $runs: $median ms (bar < 100 ms)"
    exit 1
fi
