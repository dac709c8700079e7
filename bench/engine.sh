#!/usr/bin/env bash
# Times the copy engine of quillmere-cli against rsync -a and cp -a on the same trees, in
# the same hyperfine runs, and measures peak memory with GNU time. Run from anywhere:
#
#   bench/engine.sh [--runs N] [--dir FOLDER] [--cli PATH | --reference-only]
#
#   --runs N           timed runs per command (default 5)
#   --dir FOLDER       where the trees, destinations and results go (default
#                      /tmp/tessivar-bench); the trees are built once and reused
#   --cli PATH         time this quillmere-cli instead of building build/default's
#   --reference-only   time rsync and cp alone, without building or running quillmere-cli
#
# Cases and bars (medians of the timed runs):
#   incremental pass, nothing changed, 100,000 files   Tessivar <= 0.7 x rsync -a
#   incremental pass, 1 % of the files changed         Tessivar <= 0.7 x rsync -a
#   full backup, 100,000 files (1.6 GiB)               Tessivar <= 1.0 x (cp -a && sync)
#   full backup, 200 files (2 GiB)                     Tessivar <= 1.1 x (cp -a && sync)
#   peak memory of the nothing-changed and full small-file runs   Tessivar < 16 MiB
# A backup flushes what it wrote before it reports its end, so the full cases hold it to
# cp -a followed by sync, timed in the same runs; plain cp -a is still shown beside it.
#
# Exit status: 0 every bar met (or --reference-only), 1 a bar missed, 2 bad usage,
# 3 the benchmark could not run (tools, disk space, build, quillmere-cli without `run`).
set -euo pipefail

cd "$(dirname "$0")/.."
script=engine.sh
usage_lines=5,11
takes_cli=1
source bench/options.sh
reference_only=0
script_option() {
    if [[ $1 == --reference-only ]]; then
        reference_only=1
        taken=1
    fi
}
parse_options "$@"
app=$dir/app        # the application folder: quillmere-cli, Backup.rtm, Log/
dst=$dir/dst        # every destination; rebuilt on each run of this script
results=$dir/results
trees_py=(python3 "$repo/bench/make_trees.py")
cli_build=${cli_given:-$repo/build/default/bin/quillmere-cli}

# --- tools -------------------------------------------------------------------------

install_tools() {
    local -A wanted=([rsync]=rsync [hyperfine]=hyperfine [/usr/bin/time]=time [python3]=python3)
    local missing=() tool
    for tool in "${!wanted[@]}"; do
        command -v "$tool" >/dev/null 2>&1 || missing+=("${wanted[$tool]}")
    done
    if ((${#missing[@]} > 0)); then
        local sudo=""
        [[ $(id -u) -eq 0 ]] || sudo=sudo
        echo "Installing: ${missing[*]}"
        $sudo apt-get update -qq
        DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends \
            "${missing[@]}" >/dev/null
    fi
    if ((!reference_only)) && [[ -z $cli_given ]]; then
        scripts/install-deps.sh
    fi
}

build_cli() {
    local log
    echo "Building quillmere-cli"
    if ! log=$( (cmake --preset default >/dev/null && cmake --build --preset default --target quillmere-cli) 2>&1); then
        echo "$log" >&2
        die "quillmere-cli did not build"
    fi
}

# --- disk and trees ----------------------------------------------------------------

gib_to_kib() { python3 -c "print(int($1 * 1024 * 1024))"; }

check_space() {
    # On-disk sizes, with room for block rounding: the small tree, the large tree.
    local small large need=0 free
    small=$(gib_to_kib 1.9)
    large=$(gib_to_kib 2.1)
    [[ -d $dir/small ]] || need=$((need + small))
    [[ -d $dir/large ]] || need=$((need + large))
    # Two incremental destinations, one full destination at a time, 1 GiB to spare.
    need=$((need + 2 * small + large + $(gib_to_kib 1)))
    free=$(df -Pk "$dir" | awk 'NR == 2 { print $4 }')
    if ((free < need)); then
        die "$(printf 'not enough disk space in %s: %.1f GiB needed, %.1f GiB free.' \
            "$dir" "$(bc_div "$need")" "$(bc_div "$free")") Free some space or pass --dir."
    fi
    printf 'Disk: %.1f GiB needed, %.1f GiB free in %s\n' "$(bc_div "$need")" "$(bc_div "$free")" "$dir"
}

bc_div() { python3 -c "print($1 / 1024 / 1024)"; }

make_trees() {
    "${trees_py[@]}" small "$dir"
    "${trees_py[@]}" large "$dir"
    "${trees_py[@]}" touch "$dir"
}

warm_cache() {
    echo "Reading the trees into the page cache"
    find "$dir/small" "$dir/large" -type f -print0 | xargs -0 cat >/dev/null
    local available
    available=$(awk '/^MemAvailable:/ { print int($2 / 1024 / 1024) }' /proc/meminfo)
    if ((available < 10)); then
        echo "Warning: only ${available} GiB of memory available; the trees and destinations" \
            "(about 9 GiB) will not all stay in the page cache, so disk reads enter the timings."
    fi
}

# Fails when the copy is missing a file or has one of another size or time (one second of
# tolerance); with "content", compares the bytes too.
check_copy() {
    local source=$1 copy=$2 what=${3:-}
    python3 - "$source" "$copy" <<'EOF' || die "$copy is not a copy of $source"
import os, sys
source, copy = sys.argv[1:3]
def listing(root):
    found = {}
    for folder, _, files in os.walk(root):
        for name in files:
            st = os.stat(os.path.join(folder, name))
            found[os.path.relpath(os.path.join(folder, name), root)] = (st.st_size, st.st_mtime)
    return found
a, b = listing(source), listing(copy)
missing = a.keys() - b.keys()
extra = b.keys() - a.keys()
different = [p for p in a.keys() & b.keys()
             if a[p][0] != b[p][0] or abs(a[p][1] - b[p][1]) > 1]
for label, paths in (("missing", missing), ("extra", extra), ("different", different)):
    if paths:
        print(f"{copy}: {len(paths)} {label}, e.g. {sorted(paths)[0]}", file=sys.stderr)
sys.exit(1 if missing or extra or different else 0)
EOF
    if [[ $what == content ]]; then
        diff -rq "$source" "$copy" >/dev/null || die "$copy differs in content from $source"
    fi
}

# --- quillmere-cli -----------------------------------------------------------------

# One line of Backup.rtm: each field followed by a TAB, CR LF at the end.
#   write_job FILE NAME COMPARE_FLAGS SOURCE_FOLDER DESTINATION_FOLDER
# Fields: sync 0, name, sub-folders 1, recycle 0, source/, destination/, compare flags
# (0 full, 1 by time), filter, next run (far ahead, so nothing is missed), interval
# minutes/hours/days/weeks/months, exclude filter 0, excluded weekdays 0, last run "".
write_job() {
    local file=$1 name=$2 flags=$3 source=${4%/}/ destination=${5%/}/
    printf '%s\t' 0 "$name" 1 0 "$source" "$destination" "$flags" '*.*' 2030/1/1 \
        0 0 1 0 0 0 0 '' >>"$file"
    printf '\r\n' >>"$file"
}

# A run into a tiny tree before anything large: quillmere-cli must have a `run` command
# that copies into destination + the source folder's name and keeps modification times.
probe_cli() {
    local probe=$dir/probe status=0 stderr
    rm -rf "$probe"
    mkdir -p "$probe/app" "$probe/src/sub" "$probe/out"
    cp "$cli_build" "$probe/app/quillmere-cli"
    echo one >"$probe/src/a.txt"
    echo two >"$probe/src/sub/b.txt"
    touch -d '2020-01-01 10:00:00' "$probe/src/a.txt" "$probe/src/sub/b.txt"
    write_job "$probe/app/Backup.rtm" probe 1 "$probe/src" "$probe/out"
    stderr=$("$probe/app/quillmere-cli" run probe 2>&1 >/dev/null) || status=$?
    if ((status == 2)) && ! grep -q 'quillmere-cli run' <<<"$stderr"; then
        echo "$stderr" >&2
        die "this quillmere-cli has no 'run' command yet (it answered with its usage, exit 2)." \
            "Use --reference-only to time rsync and cp alone."
    fi
    if ((status != 0)); then
        echo "$stderr" >&2
        die "quillmere-cli run probe failed with exit status $status"
    fi
    check_copy "$probe/src" "$probe/out/src" content
    rm -rf "$probe"
}

setup_app() {
    rm -rf "$app"
    mkdir -p "$app"
    cp "$cli_build" "$app/quillmere-cli"
    write_job "$app/Backup.rtm" inc 1 "$dir/small" "$dst/tessivar-inc"
    write_job "$app/Backup.rtm" full-small 0 "$dir/small" "$dst/full"
    write_job "$app/Backup.rtm" full-large 0 "$dir/large" "$dst/full"
}

# --- timing and the report ---------------------------------------------------------

# The commands of a case, filled in by each case before calling run_case.
labels=()
commands=()
prepares=()

add_command() {
    labels+=("$1")
    commands+=("$2")
    prepares+=("$3")
}

clear_commands() {
    labels=()
    commands=()
    prepares=()
}

# Quotes one word for sh: as it is when plain, otherwise in single quotes.
q() {
    if [[ $1 =~ ^[A-Za-z0-9_./:=%@+,-]+$ ]]; then
        printf '%s' "$1"
    else
        printf "'%s'" "${1//\'/\'\\\'\'}"
    fi
}

# The words as one sh command line.
command_line() {
    local word line=""
    for word in "$@"; do
        line+="${line:+ }$(q "$word")"
    done
    printf '%s\n' "$line"
}

# run_case ID TITLE WARMUP REFERENCE BAR: times the added commands in one hyperfine run and
# adds a row (medians, ratio of Tessivar to REFERENCE, bar) to the report.
run_case() {
    local id=$1 title=$2 warmup=$3 reference=$4 bar=$5 i
    local hyperfine=(hyperfine --runs "$runs" --warmup "$warmup" --export-json "$results/$id.json")
    for i in "${!labels[@]}"; do
        hyperfine+=(--command-name "${labels[i]}" --prepare "${prepares[i]}")
    done
    hyperfine+=("${commands[@]}")
    echo
    echo "== $title"
    {
        echo "# $title"
        command_line "${hyperfine[@]}"
    } >>"$results/commands.txt"
    command_line "${hyperfine[@]}"
    "${hyperfine[@]}"
    python3 - "$results/$id.json" "$title" "$reference" "$bar" "${labels[@]}" \
        >>"$results/report.tsv" <<'EOF'
import json, statistics, sys
path, title, reference, bar, *labels = sys.argv[1:]
with open(path) as f:
    results = json.load(f)["results"]
median = {label: statistics.median(r["times"]) for label, r in zip(labels, results)}
cell = lambda label: f"{median[label]:.3f} s" if label in median else "-"
ratio = verdict = "-"
if "Tessivar" in median and reference in median:
    value = median["Tessivar"] / median[reference]
    ratio = f"{value:.2f} x {reference}"
    verdict = "pass" if value <= float(bar) else "FAIL"
print("\t".join([title, cell("Tessivar"), cell("rsync"), cell("cp"), cell("cp+sync"), ratio,
                 f"<= {bar} x {reference}", verdict]))
EOF
}

# peak_memory LABEL PREPARE COMMAND: one run under GNU time; prints the peak resident set in
# KiB. The shell execs the command, so the figure is the command's own.
peak_memory() {
    local label=$1 prepare=$2 command=$3 out=$results/memory.tmp
    sh -c "$prepare"
    /usr/bin/time -f %M -o "$out" sh -c "exec $command"
    echo "$label: $(command_line /usr/bin/time -f %M sh -c "exec $command")" >>"$results/commands.txt"
    tail -n 1 "$out"
}

memory_row() {
    local title=$1 tessivar=$2 rsync=$3 cp=$4
    python3 - "$title" "$tessivar" "$rsync" "$cp" >>"$results/report.tsv" <<'EOF'
import sys
title, *kib = sys.argv[1:]
cells = [f"{int(v) / 1024:.1f} MiB" if v != "-" else "-" for v in kib]
verdict = "-" if kib[0] == "-" else ("pass" if int(kib[0]) < 16 * 1024 else "FAIL")
print("\t".join([title, *cells, "-", "-", "< 16 MiB", verdict]))
EOF
}

print_report() {
    echo
    echo "Commands (also in $results/commands.txt):"
    sed 's/^/  /' "$results/commands.txt"
    echo
    python3 - "$results/report.tsv" <<'EOF'
import sys
header = ["case", "Tessivar", "rsync", "cp", "cp+sync", "ratio", "bar", "result"]
rows = [header] + [line.rstrip("\n").split("\t") for line in open(sys.argv[1]) if line.strip()]
widths = [max(len(row[i]) for row in rows) for i in range(len(header))]
for n, row in enumerate(rows):
    print("  ".join(cell.ljust(width) for cell, width in zip(row, widths)).rstrip())
    if n == 0:
        print("  ".join("-" * width for width in widths))
EOF
    echo "(medians of $runs runs; peak memory from one run each; table in $results/report.tsv)"
}

# --- the cases ---------------------------------------------------------------------
#
# Every preparation ends in sync, so that no timed run pays for writing back what the run
# or the preparation before it left in the page cache.

tessivar_run() { echo "$(q "$app/quillmere-cli") run $1 >/dev/null"; }
clear_log() { echo "rm -rf $(q "$app/Log")"; }

# Each tool's incremental destination starts as that tool's own full copy of the tree.
seed_incremental_destinations() {
    echo "Preparing the incremental destinations (a first full run of each tool)"
    mkdir -p "$dst/rsync-inc" "$dst/tessivar-inc" "$dst/full"
    rsync -a "$dir/small/" "$dst/rsync-inc/small/"
    check_copy "$dir/small" "$dst/rsync-inc/small"
    if ((!reference_only)); then
        "$app/quillmere-cli" run inc >/dev/null || die "the first run of job inc failed"
        check_copy "$dir/small" "$dst/tessivar-inc/small" content
    fi
}

# Counts the files under FOLDER whose inode changed after MARKER (a rewrite or new times).
files_changed_since() { find "$1" -type f -cnewer "$2" | wc -l; }

case_nothing_changed() {
    local marker=$results/unchanged.marker tessivar_kib=- rsync_kib rewritten
    clear_commands
    ((reference_only)) || add_command Tessivar "$(tessivar_run inc)" "$(clear_log) && sync"
    add_command rsync "rsync -a $(q "$dir/small/") $(q "$dst/rsync-inc/small/") >/dev/null" sync
    touch "$marker"
    run_case unchanged "incremental, nothing changed (100,000 files)" 1 rsync 0.7
    for folder in "$dst/rsync-inc" "$dst/tessivar-inc"; do
        [[ -d $folder/small ]] || continue
        rewritten=$(files_changed_since "$folder/small" "$marker")
        ((rewritten == 0)) || echo "Warning: $rewritten files in $folder were rewritten in a pass with nothing to do"
    done
    ((reference_only)) || tessivar_kib=$(peak_memory Tessivar "${prepares[0]}" "${commands[0]}")
    rsync_kib=$(peak_memory rsync "${prepares[-1]}" "${commands[-1]}")
    memory_row "peak memory, nothing changed" "$tessivar_kib" "$rsync_kib" -
}

case_one_percent_changed() {
    local restore
    restore="python3 $(q "$repo/bench/make_trees.py") restore $(q "$dir")"
    clear_commands
    ((reference_only)) || add_command Tessivar "$(tessivar_run inc)" \
        "$restore $(q "$dst/tessivar-inc/small") && $(clear_log) && sync"
    add_command rsync "rsync -a $(q "$dir/small/") $(q "$dst/rsync-inc/small/") >/dev/null" \
        "$restore $(q "$dst/rsync-inc/small") && sync"
    run_case changed "incremental, 1 % changed (1,000 of 100,000 files)" 1 rsync 0.7
    check_copy "$dir/small" "$dst/rsync-inc/small"
    ((reference_only)) || check_copy "$dir/small" "$dst/tessivar-inc/small" content
}

# full_case ID TITLE TREE JOB BAR: a backup into an emptied destination.
full_case() {
    local id=$1 title=$2 tree=$3 job=$4 bar=$5
    local target=$dst/full/$tree
    local empty
    empty="rm -rf $(q "$target")"
    clear_commands
    ((reference_only)) || add_command Tessivar "$(tessivar_run "$job")" "$empty && $(clear_log) && sync"
    add_command cp "cp -a $(q "$dir/$tree") $(q "$dst/full/")" "$empty && sync"
    add_command rsync "rsync -a $(q "$dir/$tree/") $(q "$target/") >/dev/null" "$empty && sync"
    # The run flushes its copies before it ends: the fair reference waits for them too.
    add_command cp+sync "cp -a $(q "$dir/$tree") $(q "$dst/full/") && sync" "$empty && sync"
    # The warm-up run matters here too: without it the first command's first run is slow.
    run_case "$id" "$title" 1 cp+sync "$bar"
    if ((!reference_only)); then
        sh -c "${prepares[0]}"
        "$app/quillmere-cli" run "$job" >/dev/null || die "job $job failed"
        check_copy "$dir/$tree" "$target" content
    fi
}

case_full_small() {
    full_case full-small "full backup, 100,000 files (1.6 GiB)" small full-small 1.0
    local tessivar_kib=- cp_kib rsync_kib offset=0
    if ((!reference_only)); then
        tessivar_kib=$(peak_memory Tessivar "${prepares[0]}" "${commands[0]}")
        offset=1
    fi
    cp_kib=$(peak_memory cp "${prepares[offset]}" "${commands[offset]}")
    rsync_kib=$(peak_memory rsync "${prepares[offset + 1]}" "${commands[offset + 1]}")
    memory_row "peak memory, full backup 100,000 files" "$tessivar_kib" "$rsync_kib" "$cp_kib"
    rm -rf "$dst/full/small"
}

case_full_large() {
    full_case full-large "full backup, 200 files (2 GiB)" large full-large 1.1
    rm -rf "$dst/full/large"
}

# --- main --------------------------------------------------------------------------

main() {
    install_tools
    # Destinations and the application folder are always made afresh.
    rm -rf "$dst" "$app" "$results" "$dir"/*.partial "$dir/quillmere-cli"
    mkdir -p "$results"
    check_space
    if ((!reference_only)); then
        [[ -n $cli_given ]] || build_cli
        # Our own copy: a rebuild in the work tree during the timings changes nothing.
        cp "$cli_build" "$dir/quillmere-cli"
        cli_build=$dir/quillmere-cli
        probe_cli
    fi
    make_trees
    warm_cache
    ((reference_only)) || setup_app
    seed_incremental_destinations

    case_nothing_changed
    case_one_percent_changed
    case_full_small
    case_full_large

    print_report
    if grep -q $'\tFAIL$' "$results/report.tsv"; then
        exit 1
    fi
}

main
