#!/usr/bin/env bash
# Times `quillmere-cli run --dry-run` against the real run on the nothing-changed pass over
# the 100,000-file tree, in the same hyperfine run. Run from anywhere:
#
#   bench/dry_run.sh [--runs N] [--dir FOLDER] [--cli PATH]
#
#   --runs N       timed runs per command (default 5)
#   --dir FOLDER   where the trees are (built by make_trees.py when missing; default
#                  /tmp/tessivar-bench); this script's own application folder, backup and
#                  results go to FOLDER/dry-run
#   --cli PATH     time this quillmere-cli instead of building the bench preset's
#
# Case and bar (medians of the timed runs):
#   nothing changed, 100,000 files: run --dry-run <= 1.0 x run
#
# Exit status: 0 the bar met, 1 the bar missed, 2 bad usage, 3 the benchmark could not run.
set -euo pipefail

cd "$(dirname "$0")/.."
script=dry_run.sh
usage_lines=5,12
takes_cli=1
source bench/options.sh
parse_options "$@"
for tool in hyperfine python3; do
    command -v "$tool" >/dev/null 2>&1 || die "$tool is missing (bench/engine.sh installs it)"
done
work=$dir/dry-run
app=$work/app
dst=$work/dst
results=$work/results

if [[ -z $cli_given ]]; then
    echo "Building quillmere-cli (bench preset)"
    if ! log=$( (cmake --preset bench >/dev/null && cmake --build --preset bench --target quillmere-cli) 2>&1); then
        echo "$log" >&2
        die "quillmere-cli did not build"
    fi
    cli_given=$repo/build/bench/bin/quillmere-cli
fi

[[ -d $dir/small ]] || python3 "$repo/bench/make_trees.py" small "$dir"
echo "Reading the tree into the page cache"
find "$dir/small" -type f -print0 | xargs -0 cat >/dev/null

# The job as bench/engine.sh writes it: incremental by time, the small tree into $dst.
rm -rf "$work"
mkdir -p "$app" "$dst" "$results"
cp "$cli_given" "$app/quillmere-cli"
printf '%s\t' 0 inc 1 0 "$dir/small/" "$dst/" 1 '*.*' 2030/1/1 0 0 1 0 0 0 0 '' >"$app/Backup.rtm"
printf '\r\n' >>"$app/Backup.rtm"

echo "Preparing the backup (a first full run)"
"$app/quillmere-cli" run inc >/dev/null || die "the first run of job inc failed"
[[ $(find "$dir/small" -type f | wc -l) == $(find "$dst/small" -type f | wc -l) ]] ||
    die "the first run did not copy every file"

# The dry run of the nothing-changed pass lists nothing and writes nothing.
rm -rf "$app/Log"
"$app/quillmere-cli" run --dry-run inc >"$results/dry-run.txt" || die "the dry run failed"
grep -q '^需要備份檔案總計　：0$' "$results/dry-run.txt" || die "the dry run found work to do: see $results/dry-run.txt"
[[ ! -e $app/Log ]] || die "the dry run wrote a run log"

cli=$(printf '%q' "$app/quillmere-cli")
hyperfine=(hyperfine --runs "$runs" --warmup 1 --export-json "$results/dry-run.json"
    --command-name run --prepare "rm -rf $(printf '%q' "$app/Log") && sync"
    --command-name "run --dry-run" --prepare sync
    "$cli run inc >/dev/null" "$cli run --dry-run inc >/dev/null")
echo
echo "== nothing changed, 100,000 files: run --dry-run against run"
printf '%q ' "${hyperfine[@]}" | tee "$results/commands.txt"
echo
"${hyperfine[@]}"

python3 - "$results/dry-run.json" <<'PY'
import json, statistics, sys
results = json.load(open(sys.argv[1]))["results"]
run, dry = (statistics.median(r["times"]) for r in results)
ratio = dry / run
print()
print(f"run            {run:.3f} s (median)")
print(f"run --dry-run  {dry:.3f} s (median)")
print(f"ratio          {ratio:.2f} x run   bar <= 1.0 x run   {'pass' if ratio <= 1.0 else 'FAIL'}")
sys.exit(0 if ratio <= 1.0 else 1)
PY
