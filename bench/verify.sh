#!/usr/bin/env bash
# Times `quillmere-cli verify --content` against `diff -r` on the same two trees, in the same
# hyperfine run, and measures peak memory with GNU time. Run from anywhere:
#
#   bench/verify.sh [--runs N] [--dir FOLDER] [--cli PATH]
#
#   --runs N       timed runs per command (default 5)
#   --dir FOLDER   where the trees and results go (default /tmp/tessivar-bench, shared with
#                  bench/engine.sh); the source tree is built once and reused
#   --cli PATH     time this quillmere-cli instead of building build/bench's
#
# Case and bars (medians of the timed runs):
#   verify --content, 100,000 files (1.6 GiB) against a complete backup   <= 1.0 x diff -r
#   peak memory of that verification                                        < 16 MiB
#
# Exit status: 0 every bar met, 1 a bar missed, 2 bad usage, 3 the benchmark could not run.
set -euo pipefail

cd "$(dirname "$0")/.."
script=verify.sh
usage_lines=5,10
takes_cli=1
source bench/options.sh
parse_options "$@"
for tool in hyperfine /usr/bin/time python3 diff; do
    command -v "$tool" >/dev/null 2>&1 || die "$tool is missing (bench/engine.sh installs the tools)"
done
app=$dir/verify-app           # the application folder: quillmere-cli, Backup.rtm, Log/
backup=$dir/verify-dst        # the backup of the small tree, made by a run of quillmere-cli
results=$dir/verify-results
cli=${cli_given:-$repo/build/bench/bin/quillmere-cli}

if [[ -z $cli_given ]]; then
    echo "Building quillmere-cli (bench preset)"
    log=$( (cmake --preset bench >/dev/null && cmake --build --preset bench --target quillmere-cli) 2>&1) ||
        { echo "$log" >&2; die "quillmere-cli did not build"; }
fi

python3 "$repo/bench/make_trees.py" small "$dir"

# A full job of the small tree; its backup made by the job itself.
rm -rf "$app" "$backup" "$results"
mkdir -p "$app" "$backup" "$results"
cp "$cli" "$app/quillmere-cli"
printf '%s\t' 0 small 1 0 "$dir/small/" "$backup/" 0 '*.*' 2030/1/1 0 0 1 0 0 0 0 '' >"$app/Backup.rtm"
printf '\r\n' >>"$app/Backup.rtm"
echo "Backing up $dir/small into $backup"
"$app/quillmere-cli" run small >/dev/null || die "the backup run failed"
diff -r "$dir/small" "$backup/small" >/dev/null || die "the backup differs from its source"

echo "Reading both trees into the page cache"
find "$dir/small" "$backup/small" -type f -print0 | xargs -0 cat >/dev/null

verify_command="$app/quillmere-cli verify small --content >/dev/null"
diff_command="diff -r $dir/small $backup/small >/dev/null"
hyperfine=(hyperfine --runs "$runs" --warmup 1 --export-json "$results/verify.json"
    --command-name Tessivar --prepare "rm -rf $app/Log" "$verify_command"
    --command-name "diff -r" "$diff_command")
{
    echo "# verify --content against diff -r"
    printf '%q ' "${hyperfine[@]}"
    echo
} >"$results/commands.txt"
"${hyperfine[@]}"

/usr/bin/time -f %M -o "$results/tessivar.kib" sh -c "exec $verify_command"
/usr/bin/time -f %M -o "$results/diff.kib" sh -c "exec $diff_command"
echo "peak memory: /usr/bin/time -f %M sh -c 'exec COMMAND'" >>"$results/commands.txt"

python3 - "$results" "$runs" "$repo/bench" <<'PY'
import json, statistics, sys
sys.path.insert(0, sys.argv[-1])
from report_table import write_report
results, runs = sys.argv[1], sys.argv[2]
timings = json.load(open(f"{results}/verify.json"))["results"]
median = {r["command"]: statistics.median(r["times"]) for r in timings}
ratio = median["Tessivar"] / median["diff -r"]
kib = {name: int(open(f"{results}/{name}.kib").read().split()[-1]) for name in ("tessivar", "diff")}
rows = [
    ["case", "Tessivar", "diff -r", "ratio", "bar", "result"],
    ["verify --content, 100,000 files (1.6 GiB)", f"{median['Tessivar']:.3f} s",
     f"{median['diff -r']:.3f} s", f"{ratio:.2f} x diff -r", "<= 1.0 x diff -r",
     "pass" if ratio <= 1.0 else "FAIL"],
    ["peak memory", f"{kib['tessivar'] / 1024:.1f} MiB", f"{kib['diff'] / 1024:.1f} MiB", "-",
     "< 16 MiB", "pass" if kib["tessivar"] < 16 * 1024 else "FAIL"],
]
write_report(results, rows)
print(f"(medians of {runs} runs; peak memory from one run each; commands in {results}/commands.txt)")
PY
if grep -q $'\tFAIL$' "$results/report.tsv"; then
    exit 1
fi
