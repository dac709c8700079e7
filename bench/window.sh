#!/usr/bin/env bash
# The window program's bars, measured on the real window. Run from anywhere:
#
#   bench/window.sh [--runs N] [--dir FOLDER] [--idle-seconds S] [--large-only]
#
#   --runs N           timed runs per case and program (default 5)
#   --dir FOLDER       where the trees, destinations and results go (default
#                      /tmp/tessivar-bench, shared with engine.sh); the trees are reused
#   --idle-seconds S   how long the idle program is watched (default 60)
#   --large-only       the 2 GiB tree alone, not the 100,000 small files as well
#
# Cases and bars (medians of the timed runs):
#   the window's event loop during a full backup (longest gap of a 10 ms timer)  < 100 ms
#   a full backup started from the window against quillmere-cli run     <= 1.05 x command line
#   the event loop from a stop at half-way of the 2 GiB run to its end   < 100 ms
#   the event loop from the exit command at half-way to the program's quit  < 100 ms
#   the window's estimate of the time left at half-way of a second run of an unchanged tree
#   (the 100,000 files; the 2 GiB tree with --large-only), |estimated - real| / real  < 20 %
#   the idle window program's processor time over S seconds             < 0.5 % of a core
#   the window's event loop while the log viewer opens a 200 MB run log  < 100 ms
#
# Exit status: 0 every bar met, 1 a bar missed, 2 bad usage, 3 the benchmark could not run.
set -euo pipefail

cd "$(dirname "$0")/.."
script=window.sh
usage_lines=4,10
takes_cli=0
source bench/options.sh
idle_seconds=60
large_only=0
script_option() {
    case $1 in
    --idle-seconds)
        [[ $# -ge 2 && $2 =~ ^[1-9][0-9]*$ ]] || usage
        idle_seconds=$2
        taken=2
        ;;
    --large-only)
        large_only=1
        taken=1
        ;;
    esac
}
parse_options "$@"
bin=$dir/window-bin          # our own copies of the three programs
app=$dir/window-app          # the application folder of the timed runs
dst=$dir/window-dst          # their destination
idle_app=$dir/window-idle    # the application folder of the idle program
results=$dir/window-results
trees_py=(python3 "$repo/bench/make_trees.py")

# --- tools, build, trees -----------------------------------------------------------

install_tools() {
    local missing=()
    command -v python3 >/dev/null 2>&1 || missing+=(python3)
    command -v xvfb-run >/dev/null 2>&1 || missing+=(xvfb xauth)
    if ((${#missing[@]} > 0)); then
        local sudo=""
        [[ $(id -u) -eq 0 ]] || sudo=sudo
        echo "Installing: ${missing[*]}"
        $sudo apt-get update -qq
        DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends \
            "${missing[@]}" >/dev/null
    fi
    scripts/install-deps.sh
}

build() {
    local log
    echo "Building quillmere, quillmere-cli and the probes (bench-window preset, Release)"
    if ! log=$( (cmake --preset bench-window >/dev/null &&
        cmake --build --preset bench-window -j2 --target quillmere quillmere-cli window_probe \
            log_view_probe) 2>&1); then
        echo "$log" >&2
        die "the programs did not build"
    fi
    # Our own copies: a rebuild in the work tree during the timings changes nothing.
    rm -rf "$bin"
    mkdir -p "$bin"
    cp build/bench-window/bin/quillmere build/bench-window/bin/quillmere-cli \
        build/bench-window/bench/window_probe build/bench-window/bench/log_view_probe "$bin/"
}

check_space() {
    local need=0 free
    [[ -d $dir/large ]] || need=$((need + 2200000))
    ((large_only)) || [[ -d $dir/small ]] || need=$((need + 2000000))
    # One destination at a time, the largest 2.1 GiB, the 200 MB log, and 1 GiB to spare.
    need=$((need + 2200000 + 204800 + 1048576))
    free=$(df -Pk "$dir" | awk 'NR == 2 { print $4 }')
    ((free >= need)) || die "not enough disk space in $dir: $((need / 1048576 + 1)) GiB needed," \
        "$((free / 1048576)) GiB free. Free some space or pass --dir."
}

make_trees() {
    "${trees_py[@]}" large "$dir"
    ((large_only)) || "${trees_py[@]}" small "$dir"
    echo "Reading the trees into the page cache"
    find "$dir/large" $( ((large_only)) || echo "$dir/small") -type f -print0 | xargs -0 cat >/dev/null
}

# Fails when the copy lacks a file or has one of another size or time; "content" compares
# the bytes as well.
check_copy() {
    local source=$1 copy=$2 what=${3:-}
    python3 - "$source" "$copy" <<'EOF' || die "$copy is not a copy of $source"
import os, sys
source, copy = sys.argv[1:3]
def listing(root):
    found = {}
    for folder, _, files in os.walk(root):
        for name in files:
            if ".quillmere-partial" in folder:
                continue
            st = os.stat(os.path.join(folder, name))
            found[os.path.relpath(os.path.join(folder, name), root)] = (st.st_size, st.st_mtime)
    return found
a, b = listing(source), listing(copy)
bad = [p for p in a if p not in b or a[p][0] != b[p][0] or abs(a[p][1] - b[p][1]) > 1]
if bad or len(b) != len(a):
    print(f"{copy}: {len(bad)} files missing or different, {len(b) - len(a) + len(bad)} extra",
          file=sys.stderr)
    sys.exit(1)
EOF
    if [[ $what == content ]]; then
        diff -rq "$source" "$copy" >/dev/null || die "$copy differs in content from $source"
    fi
}

# --- one run of each -----------------------------------------------------------------

# The probe writes the job file (job "window-bench"); the command line runs the same file.
setup_app() {
    local tree=$1
    rm -rf "$app" "$dst"
    mkdir -p "$app" "$dst"
    cp "$bin/quillmere-cli" "$app/"
}

prepare() {
    rm -rf "$dst"/* "$app/Log"
    sync
}

# Prints the JSON line of one run from the window.
window_run() {
    local tree=$1 line
    prepare
    line=$(QT_QPA_PLATFORM=offscreen "$bin/window_probe" "$app" "$dir/$tree" "$dst" 2>"$results/probe.err") ||
        die "the run from the window failed: $line $(cat "$results/probe.err")"
    echo "$line"
}

# Prints one run of the command line as JSON: its wall time and processor time (user and
# system, from wait4), in seconds.
cli_run() {
    prepare
    python3 - "$app/quillmere-cli" <<'EOF' || die "quillmere-cli run window-bench failed"
import json, os, subprocess, sys, time
start = time.monotonic()
child = subprocess.Popen([sys.argv[1], "run", "window-bench"], stdout=subprocess.DEVNULL)
_, status, usage = os.wait4(child.pid, 0)
wall = time.monotonic() - start
print(json.dumps({"run_seconds": round(wall, 6), "cpu_seconds": round(usage.ru_utime + usage.ru_stime, 6)}))
sys.exit(os.waitstatus_to_exitcode(status) != 0)
EOF
}

# A run on a tiny tree first: the probe must copy it all and report it.
probe_check() {
    local probe=$dir/window-probe-check line
    rm -rf "$probe"
    mkdir -p "$probe/app" "$probe/src/sub" "$probe/out"
    echo one >"$probe/src/a.txt"
    echo two >"$probe/src/sub/b.txt"
    line=$(QT_QPA_PLATFORM=offscreen "$bin/window_probe" "$probe/app" "$probe/src" "$probe/out") ||
        die "window_probe failed on a two-file tree: $line"
    python3 -c 'import json, sys; r = json.loads(sys.argv[1]); sys.exit(r["files_copied"] != 2 or r["log_rows"] != 1)' \
        "$line" || die "window_probe reported a wrong run on a two-file tree: $line"
    check_copy "$probe/src" "$probe/out/src" content
    rm -rf "$probe"
}

# --- the cases ----------------------------------------------------------------------

# run_case TREE FILES TITLE: N runs from the window and N from the command line, taking
# turns (which goes first alternates), after one warm-up run of each.
run_case() {
    local tree=$1 files=$2 title=$3 i line cli
    echo
    echo "== full backup of $title"
    setup_app "$tree"
    window_run "$tree" >/dev/null # writes the job file the command line runs too
    cli_run >/dev/null
    for ((i = 1; i <= runs; i++)); do
        if ((i % 2)); then
            line=$(window_run "$tree")
            cli=$(cli_run)
        else
            cli=$(cli_run)
            line=$(window_run "$tree")
        fi
        printf '%s\twindow\t%s\n' "$tree" "$line" >>"$results/runs.tsv"
        printf '%s\tcli\t%s\n' "$tree" "$cli" >>"$results/runs.tsv"
        python3 - "$line" "$cli" "$i" "$files" <<'EOF' || die "a run from the window went wrong: $line"
import json, sys
w, c = json.loads(sys.argv[1]), json.loads(sys.argv[2])
print(f"  run {sys.argv[3]}: window {w['run_seconds']:.3f} s ({w['cpu_seconds']:.3f} s processor;"
      f" longest event-loop gap {w['longest_gap_ms']:.1f} ms, ending {w['longest_gap_end_s']:.3f} s"
      f" after the click), command line {c['run_seconds']:.3f} s ({c['cpu_seconds']:.3f} s processor)")
sys.exit(w["files_copied"] != int(sys.argv[4]) or w["files_failed"] != 0 or w["log_rows"] != 1)
EOF
    done
    check_copy "$dir/$tree" "$dst/$tree" "$([[ $tree == large ]] && echo content)"
    echo "window: $(command_line QT_QPA_PLATFORM=offscreen "$bin/window_probe" "$app" "$dir/$tree" "$dst")" >>"$results/commands.txt"
    echo "command line: $(command_line "$app/quillmere-cli" run window-bench)" >>"$results/commands.txt"
    python3 - "$results/runs.tsv" "$tree" "$title" >>"$results/report.tsv" <<'EOF'
import json, statistics, sys
path, tree, title = sys.argv[1:]
window, cli = [], []
for line in open(path):
    name, who, value = line.rstrip("\n").split("\t", 2)
    if name == tree:
        (window if who == "window" else cli).append(json.loads(value))
median = lambda runs, key: statistics.median(r[key] for r in runs)
gap = median(window, "longest_gap_ms")
worst = max(r["longest_gap_ms"] for r in window)
print("\t".join([f"event loop, longest wait, {title}", f"{gap:.1f} ms (worst {worst:.1f})", "-",
                 "-", "< 100 ms", "pass" if gap < 100 else "FAIL"]))
w, c = median(window, "run_seconds"), median(cli, "run_seconds")
print("\t".join([f"run time, {title}", f"{w:.3f} s", f"{c:.3f} s", f"{w / c:.3f} x cli",
                 "<= 1.05 x cli", "pass" if w / c <= 1.05 else "FAIL"]))
w, c = median(window, "cpu_seconds"), median(cli, "cpu_seconds")
print("\t".join([f"processor time, {title}", f"{w:.3f} s", f"{c:.3f} s", f"{w / c:.3f} x cli",
                 "-", "-"]))
EOF
    rm -rf "$dst"
}

# probe_case CASE TREE: the probe with --CASE on the tree, N times into an emptied destination;
# each run's JSON line goes to runs.tsv as "CASE<TAB>TREE<TAB>JSON".
probe_case() {
    local what=$1 tree=$2 i line
    mkdir -p "$app" "$dst"
    for ((i = 1; i <= runs; i++)); do
        prepare
        line=$(QT_QPA_PLATFORM=offscreen "$bin/window_probe" "--$what" "$app" "$dir/$tree" "$dst" \
            2>"$results/probe.err") || die "window_probe --$what failed: $line $(cat "$results/probe.err")"
        printf '%s\t%s\t%s\n' "$what" "$tree" "$line" >>"$results/runs.tsv"
        python3 - "$what" "$line" "$i" <<'EOF'
import json, sys
what, r, i = sys.argv[1], json.loads(sys.argv[2]), sys.argv[3]
if what == "estimate":
    print(f"  run {i}: at {r['files_at_half']} of {r['expected_files']} files ({r['half_s']:.3f} s)"
          f" the window said {r['estimated_left_s']} s left, the run took {r['real_left_s']:.3f} s"
          f" more: error {r['estimate_error'] * 100:.1f} %")
else:
    print(f"  run {i}: {what} after {r['files_at_' + what]} files took {r[what + '_seconds']:.3f} s,"
          f" longest event-loop gap since {r[what + '_gap_ms']:.1f} ms")
EOF
    done
    echo "$what: $(command_line QT_QPA_PLATFORM=offscreen "$bin/window_probe" "--$what" "$app" "$dir/$tree" "$dst")" >>"$results/commands.txt"
}

# A stop and an exit at half-way of a window run: the longest wait of the event loop from
# then until the run has ended (the stop) or the program quits (the exit).
case_stop_exit() {
    local tree=$1 title=$2 what
    for what in stop exit; do
        echo
        echo "== the $what command at half-way of a full backup of $title"
        probe_case "$what" "$tree"
    done
    python3 - "$results/runs.tsv" "$tree" "$title" >>"$results/report.tsv" <<'EOF'
import json, statistics, sys
path, tree, title = sys.argv[1:]
for what, until in (("stop", "the run's end"), ("exit", "the quit")):
    runs = [json.loads(line.rstrip("\n").split("\t", 2)[2]) for line in open(path)
            if line.startswith(f"{what}\t{tree}\t")]
    gap = statistics.median(r[f"{what}_gap_ms"] for r in runs)
    worst = max(r[f"{what}_gap_ms"] for r in runs)
    print("\t".join([f"event loop, longest wait, {what} at half-way to {until}, {title}",
                     f"{gap:.1f} ms (worst {worst:.1f})", "-", "-", "< 100 ms",
                     "pass" if gap < 100 else "FAIL"]))
    took = statistics.median(r[f"{what}_seconds"] for r in runs)
    print("\t".join([f"(no bar) {what} command to {until}, {title}", f"{took:.3f} s", "-", "-",
                     "-", "-"]))
EOF
}

# The window's estimate of the time left, read when the files done of a second run over the
# same tree first reach half of the first run's, against the time the run then really took.
case_estimate() {
    local tree=$1 title=$2
    echo
    echo "== the estimate of the time left at half-way, second full backup of $title"
    probe_case estimate "$tree"
    python3 - "$results/runs.tsv" "$tree" "$title" >>"$results/report.tsv" <<'EOF'
import json, statistics, sys
path, tree, title = sys.argv[1:]
runs = [json.loads(line.rstrip("\n").split("\t", 2)[2]) for line in open(path)
        if line.startswith(f"estimate\t{tree}\t")]
error = statistics.median(r["estimate_error"] for r in runs) * 100
worst = max(r["estimate_error"] for r in runs) * 100
print("\t".join([f"time left at half-way, |estimated - real| / real, {title}",
                 f"{error:.1f} % (worst {worst:.1f})", "-", "-", "< 20 %",
                 "pass" if error < 20 else "FAIL"]))
EOF
}

# The real program, idle with one job, on an X display (Xvfb) when there is one; its
# processor time (user + system, all threads) from /proc over the watched seconds.
case_idle() {
    local platform pidfile=$idle_app/pid pid before after ticks i
    echo
    echo "== the idle window program over $idle_seconds s"
    rm -rf "$idle_app"
    mkdir -p "$idle_app"
    cp "$bin/quillmere" "$idle_app/"
    cp "$app/Backup.rtm" "$idle_app/"
    local start=(sh -c 'echo $$ >"$0"; exec "$1"' "$pidfile" "$idle_app/quillmere")
    if command -v xvfb-run >/dev/null 2>&1; then
        platform="xcb (Xvfb)"
        QT_QPA_PLATFORM=xcb xvfb-run -a -s '-screen 0 1280x800x24' "${start[@]}" \
            >"$idle_app/program.log" 2>&1 &
    else
        platform=offscreen
        QT_QPA_PLATFORM=offscreen "${start[@]}" >"$idle_app/program.log" 2>&1 &
    fi
    local launcher=$!
    for ((i = 0; i < 200; i++)); do
        [[ -s $pidfile && -e $idle_app/.quillmere.lock ]] && break
        sleep 0.1
    done
    pid=$(cat "$pidfile" 2>/dev/null) || die "the window program did not start: $(cat "$idle_app/program.log")"
    sleep 5 # start-up is over
    cpu_ticks() { awk '{ sub(/^.*\) /, ""); print $12 + $13 }' "/proc/$pid/stat"; }
    before=$(cpu_ticks) || die "the window program ended: $(cat "$idle_app/program.log")"
    sleep "$idle_seconds"
    after=$(cpu_ticks) || die "the window program ended while watched: $(cat "$idle_app/program.log")"
    kill -TERM "$pid"
    wait "$launcher" 2>/dev/null || true
    ticks=$((after - before))
    echo "idle: $(command_line QT_QPA_PLATFORM="${platform%% *}" "$idle_app/quillmere") ($platform)," \
        "/proc/PID/stat utime+stime over $idle_seconds s" >>"$results/commands.txt"
    python3 - "$ticks" "$(getconf CLK_TCK)" "$idle_seconds" "$platform" >>"$results/report.tsv" <<'EOF'
import sys
ticks, per_second, seconds, platform = int(sys.argv[1]), int(sys.argv[2]), int(sys.argv[3]), sys.argv[4]
share = ticks / per_second / seconds * 100
print("\t".join([f"idle program, {seconds} s, {platform}", f"{share:.3f} % of a core ({ticks} ticks)",
                 "-", "-", "< 0.5 %", "pass" if share < 0.5 else "FAIL"]))
EOF
}

# A run log of 200 MB in the code page of the program's logs, as a run of some 2,000,000
# files writes it: an action line per file, made once and reused.
make_large_log() {
    local folder=$dir/window-log/Log
    log_file=$folder/2026年12月14日09時30分.Txt
    [[ -s $log_file ]] && return
    echo "Writing a 200 MB run log"
    mkdir -p "$folder"
    python3 - "$log_file" <<'EOF'
import sys
line = "2026/12/14 上午 09:30:{:02d} 備份檔案 (成功)：/home/使用者/文件/專案/報告-{:07d}.txt\r\n"
header = "################### - 開始時間：2026 年 12 月 14 日 - 上午 09 時 30 分 00 秒 - ###################\r\n"
with open(sys.argv[1], "wb") as out:
    out.write(header.encode("cp950"))
    written, n = 0, 0
    while written < 200 * 1000 * 1000:
        chunk = "".join(line.format(i % 60, n + i) for i in range(10000)).encode("cp950")
        out.write(chunk)
        written += len(chunk)
        n += 10000
EOF
}

# N openings of the large log in the viewer; the longest wait of the event loop in each.
case_log_view() {
    local i line
    echo
    echo "== the log viewer opening a 200 MB run log"
    make_large_log
    cat "$log_file" >/dev/null
    for ((i = 1; i <= runs; i++)); do
        line=$(QT_QPA_PLATFORM=offscreen "$bin/log_view_probe" "$dir/window-log" "$log_file" \
            2>"$results/probe.err") || die "the log viewer failed: $line $(cat "$results/probe.err")"
        printf 'log\tviewer\t%s\n' "$line" >>"$results/runs.tsv"
        python3 - "$line" "$i" <<'EOF'
import json, sys
r = json.loads(sys.argv[1])
print(f"  opening {sys.argv[2]}: {r['load_seconds']:.3f} s to the last line,"
      f" longest event-loop gap {r['longest_gap_ms']:.1f} ms, peak memory {r['peak_rss_mib']:.0f} MiB")
EOF
    done
    echo "log viewer: $(command_line QT_QPA_PLATFORM=offscreen "$bin/log_view_probe" "$dir/window-log" "$log_file")" >>"$results/commands.txt"
    python3 - "$results/runs.tsv" >>"$results/report.tsv" <<'EOF'
import json, statistics, sys
runs = [json.loads(line.rstrip("\n").split("\t", 2)[2]) for line in open(sys.argv[1])
        if line.startswith("log\tviewer\t")]
gap = statistics.median(r["longest_gap_ms"] for r in runs)
worst = max(r["longest_gap_ms"] for r in runs)
print("\t".join(["event loop, longest wait, opening a 200 MB log", f"{gap:.1f} ms (worst {worst:.1f})",
                 "-", "-", "< 100 ms", "pass" if gap < 100 else "FAIL"]))
rss = statistics.median(r["peak_rss_mib"] for r in runs)
print("\t".join(["(no bar) peak memory, opening a 200 MB log", f"{rss:.0f} MiB", "-", "-", "-", "-"]))
EOF
}

# --- the report ---------------------------------------------------------------------

q() {
    if [[ $1 =~ ^[A-Za-z0-9_./:=%@+,-]+$ ]]; then
        printf '%s' "$1"
    else
        printf "'%s'" "${1//\'/\'\\\'\'}"
    fi
}

command_line() {
    local word line=""
    for word in "$@"; do
        line+="${line:+ }$(q "$word")"
    done
    printf '%s\n' "$line"
}

print_report() {
    echo
    echo "Commands (also in $results/commands.txt):"
    sed 's/^/  /' "$results/commands.txt"
    echo
    python3 - "$results/report.tsv" <<'EOF'
import sys
header = ["case", "window", "command line", "ratio", "bar", "result"]
rows = [header] + [line.rstrip("\n").split("\t") for line in open(sys.argv[1]) if line.strip()]
widths = [max(len(row[i]) for row in rows) for i in range(len(header))]
for n, row in enumerate(rows):
    print("  ".join(cell.ljust(width) for cell, width in zip(row, widths)).rstrip())
    if n == 0:
        print("  ".join("-" * width for width in widths))
EOF
    echo "(medians of $runs runs; every run in $results/runs.tsv, the table in $results/report.tsv)"
}

main() {
    install_tools
    rm -rf "$results" "$dst" "$app" "$idle_app"
    mkdir -p "$results"
    check_space
    build
    probe_check
    make_trees
    run_case large 200 "200 files (2 GiB)"
    ((large_only)) || run_case small 100000 "100,000 files (1.6 GiB)"
    case_stop_exit large "200 files (2 GiB)"
    if ((large_only)); then
        case_estimate large "200 files (2 GiB)"
    else
        case_estimate small "100,000 files (1.6 GiB)"
    fi
    case_idle
    case_log_view
    print_report
    if grep -q $'\tFAIL$' "$results/report.tsv"; then
        exit 1
    fi
}

main
