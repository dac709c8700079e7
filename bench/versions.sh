#!/usr/bin/env bash
# Times versioned backups of quillmere-cli against rsync --link-dest and cp -al on the same
# tree of 100,000 small files (bench/make_trees.py small), in the same run, and measures the
# disk a version takes and the peak memory of a run. Run from anywhere:
#
#   bench/versions.sh [--runs N] [--dir FOLDER] [--cli PATH]
#
#   --runs N      timed runs per command (default 5)
#   --dir FOLDER  where the tree, the versions and the results go (default
#                 /tmp/tessivar-bench); the tree (a tree of its own, as the 1 % case changes
#                 it and puts it back) is built once and reused
#   --cli PATH    time this quillmere-cli instead of building build/default's
#
# Cases and bars (medians of the timed runs):
#   a version, nothing changed    Tessivar <= 1.5 x (cp -al PREVIOUS NEW + the nothing-changed
#                                 pass) and <= 0.25 x rsync -a --link-dest=PREVIOUS
#   a version, 1 % changed        Tessivar <= 0.3 x rsync -a --link-dest=PREVIOUS; the new
#                                 version occupies at most the changed bytes + 16 MiB
#   removing 20 versions by the keep rules    Tessivar <= 1.0 x rm -rf of 20 such folders
#   peak memory of a versioned run            < 16 MiB
#
# Exit status: 0 every bar met, 1 a bar missed, 2 bad usage, 3 the benchmark could not run.
set -euo pipefail

cd "$(dirname "$0")/.."
script=versions.sh
usage_lines=5,10
takes_cli=1
source bench/options.sh
parse_options "$@"
cli_build=${cli_given:-$repo/build/default/bin/quillmere-cli}
app=$dir/versions-app
out=$dir/versions
results=$dir/versions-results
trees=$dir/versions-tree
tree=$trees/small
missed=0

for tool in rsync hyperfine python3 /usr/bin/time; do
    command -v "$tool" >/dev/null 2>&1 || die "$tool is missing (scripts/install-deps.sh installs it)"
done
if [[ -z $cli_given ]]; then
    (cmake --preset default >/dev/null && cmake --build --preset default --target quillmere-cli >/dev/null) ||
        die "quillmere-cli did not build"
fi
mkdir -p "$trees"
python3 bench/make_trees.py small "$trees" >/dev/null
rm -rf "$app" "$out" "$results"
mkdir -p "$app" "$out/rsync" "$out/cp" "$results"
cp "$cli_build" "$app/quillmere-cli"
cli=("$app/quillmere-cli")
"${cli[@]}" add ver --source "$tree" --destination "$out/tessivar/<yyyy>-<mm>-<dd>-<hh>-<nn>-<ss>/" \
    --mode incremental --sub-folders --versions on --keep-last none --keep-days none --keep-weeks none \
    --keep-months none --keep-years none >/dev/null
"${cli[@]}" add pass --source "$tree" --destination "$out/pass/" --mode incremental --sub-folders >/dev/null

median() { python3 -c "import json,statistics,sys; print(statistics.median(json.load(open(sys.argv[1]))['results'][${2:-0}]['times']))" "$1"; }
# bar NAME VALUE LIMIT: prints the row and counts a miss.
bar() {
    local verdict=pass
    python3 -c "import sys; sys.exit(0 if float(sys.argv[1]) <= float(sys.argv[2]) else 1)" "$2" "$3" ||
        { verdict=FAIL; missed=1; }
    printf '%-62s %8.3f  (bar %s)  %s\n' "$1" "$2" "$3" "$verdict" | tee -a "$results/report.txt"
}
newest() { ls -d "$out/tessivar/"*/ | sort | tail -n 1; }

echo "Seeding: a first version, a first rsync copy, the nothing-changed pass's copy"
"${cli[@]}" run ver >/dev/null
"${cli[@]}" run pass >/dev/null
rsync -a "$tree/" "$out/rsync/base/"
sync

echo "== a version, nothing changed"
# Each Tessivar run makes a version of a second of its own.
hyperfine --runs "$runs" --export-json "$results/unchanged.json" \
    --command-name Tessivar --prepare 'sleep 1; sync' "$(printf '%q ' "${cli[@]}") run ver >/dev/null" \
    --command-name 'cp -al' --prepare "rm -rf $out/cp/new; sync" "cp -al $out/rsync/base $out/cp/new" \
    --command-name 'nothing-changed pass' --prepare sync "$(printf '%q ' "${cli[@]}") run pass >/dev/null" \
    --command-name 'rsync --link-dest' --prepare "rm -rf $out/rsync/new; sync" \
    "rsync -a --link-dest=$out/rsync/base $tree/ $out/rsync/new/"
tess=$(median "$results/unchanged.json" 0)
floor=$(python3 -c "print($(median "$results/unchanged.json" 1) + $(median "$results/unchanged.json" 2))")
rsync_time=$(median "$results/unchanged.json" 3)
bar "nothing changed: Tessivar / (cp -al + nothing-changed pass)" "$(python3 -c "print($tess / $floor)")" 1.5
bar "nothing changed: Tessivar / rsync --link-dest" "$(python3 -c "print($tess / $rsync_time)")" 0.25

echo "== a version, 1 % changed"
python3 bench/make_trees.py touch "$trees" >/dev/null
changed_kib=$(du -sk "$trees/touch-old" | cut -f1)
sleep 1
sync
hyperfine --runs 1 --export-json "$results/changed.json" \
    --command-name Tessivar "$(printf '%q ' "${cli[@]}") run ver >/dev/null" \
    --command-name 'rsync --link-dest' --prepare "rm -rf $out/rsync/new; sync" \
    "rsync -a --link-dest=$out/rsync/base $tree/ $out/rsync/new/"
bar "1 % changed: Tessivar / rsync --link-dest" \
    "$(python3 -c "print($(median "$results/changed.json" 0) / $(median "$results/changed.json" 1))")" 0.3
previous=$(ls -d "$out/tessivar/"*/ | sort | tail -n 2 | head -n 1)
# du counts a file with several names once: the second folder's figure is what it adds.
own_kib=$(du -sk "$previous" "$(newest)" | tail -n 1 | cut -f1)
bar "1 % changed: the new version's own disk / (changed + 16 MiB)" \
    "$(python3 -c "print($own_kib / ($changed_kib + 16 * 1024))")" 1.0
# The tree as it was, for the next run of this script.
python3 bench/make_trees.py restore "$trees" "$tree" >/dev/null
rm -rf "$trees/touch-old" "$trees/touch-list.txt" "$trees/touch.done"

echo "== peak memory of a versioned run"
sleep 1
/usr/bin/time -f %M -o "$results/memory" "${cli[@]}" run ver >/dev/null
bar "peak memory of a versioned run (MiB) / 16" "$(python3 -c "print($(cat "$results/memory") / 1024 / 16)")" 1.0

echo "== removing 20 versions by the keep rules"
while (($(ls -d "$out/tessivar/"*/ | wc -l) < 21)); do
    sleep 1
    "${cli[@]}" run ver >/dev/null
done
for n in $(seq 1 20); do cp -al "$out/rsync/base" "$out/cp/remove-$n"; done
sync
"${cli[@]}" set ver --keep-last 1 >/dev/null
start=$(date +%s.%N)
"${cli[@]}" prune ver >/dev/null
sync
prune_time=$(python3 -c "print($(date +%s.%N) - $start)")
start=$(date +%s.%N)
rm -rf "$out/cp/remove-"*
sync
rm_time=$(python3 -c "print($(date +%s.%N) - $start)")
printf 'prune %.3f s, rm -rf %.3f s\n' "$prune_time" "$rm_time"
bar "removing 20 versions: Tessivar prune / rm -rf" "$(python3 -c "print($prune_time / $rm_time)")" 1.0

echo
cat "$results/report.txt"
exit "$missed"
