#!/usr/bin/env bash
# Takes docs/main-window.png: the main window of build/default/bin/quillmere under Xvfb on a
# 1366x768 screen, filling it, during a run of three jobs, with the one Chinese font the
# tests use (fonts-wqy-microhei).
#
#   scripts/screenshot.sh [PATH-OF-quillmere] [OUTPUT.png]
#
# The jobs back up a tree of 60,000 small files made in a temporary folder, so that the run
# lasts a few seconds; the picture is taken once the progress bar moves. The
# window is watched through the accessibility bus (tests/smoke/window_atspi.py).
set -euo pipefail

cd "$(dirname "$0")/.."
repo=$(pwd)
exe=$(readlink -f "${1:-build/default/bin/quillmere}")
output=$(readlink -f "${2:-docs/main-window.png}")
driver=$repo/tests/smoke/window_atspi.py
# The laptop screen the window must fit.
width=1366
height=768

if [[ -z ${TESSIVAR_SCREENSHOT_SESSION:-} ]]; then
    scripts/install-deps.sh
    if ! command -v import >/dev/null 2>&1 || ! command -v xdotool >/dev/null 2>&1; then
        sudo=""
        [[ $(id -u) -eq 0 ]] || sudo=sudo
        echo "Installing: imagemagick xdotool"
        $sudo apt-get update -qq
        DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends \
            imagemagick xdotool >/dev/null
    fi
    [[ -x $exe ]] || { echo "no program at $exe: build it first (scripts/run.sh)" >&2; exit 1; }
    TESSIVAR_SCREENSHOT_SESSION=1 exec xvfb-run -a -s "-screen 0 ${width}x${height}x24" \
        dbus-run-session -- "$repo/scripts/screenshot.sh" "$exe" "$output"
fi

export QT_QPA_PLATFORM=xcb QT_ACCESSIBILITY=1 QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
export TESSIVAR_ATSPI_TIMEOUT=60

source "$repo/scripts/screenshot-common.sh"
screenshot_folder /tmp/tessivar-screenshot
export XDG_CONFIG_HOME=$folder/config XDG_RUNTIME_DIR=$folder/runtime
mkdir -p "$XDG_CONFIG_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"

# Three source trees: 60 folders of 1,000 files of 4 KiB for the first, a few files for
# the others.
python3 - "$folder" <<'EOF'
import os, sys
root = sys.argv[1]
block = os.urandom(4096)
for top in range(60):
    folder = os.path.join(root, "文件", f"第{top:02d}冊")
    os.makedirs(folder)
    for index in range(1000):
        with open(os.path.join(folder, f"頁{index:04d}.txt"), "wb") as out:
            out.write(block)
for name in ("相片", "專案原始碼"):
    os.makedirs(os.path.join(root, name))
    for index in range(20):
        with open(os.path.join(root, name, f"{index:02d}.dat"), "wb") as out:
            out.write(block)
EOF

app=$folder/app
mkdir -p "$app" "$folder/備份"
cp "$exe" "$app/quillmere"
# Job lines as the job file holds them: code page 950, fields ending in TAB, CR LF.
job() {
    local name=$1 source=$2 flags=$3 interval=$4
    printf '0\t%s\t1\t0\t%s/%s/\t%s/備份/\t%s\t*.*\t2030/1/1\t0\t0\t%s\t0\t0\t0\t0\t\t\r\n' \
        "$name" "$folder" "$source" "$folder" "$flags" "$interval"
}
{
    job 文件備份 文件 0 1
    job 相片備份 相片 1 7
    job 專案原始碼 專案原始碼 1 1
} | iconv -f UTF-8 -t CP950 >"$app/Backup.rtm"

"$app/quillmere" >"$folder/program.log" 2>&1 &
program=$!
"$driver" wait-ready
# No window manager runs under Xvfb: the window is given the whole screen directly.
main=$(xdotool search --all --onlyvisible --pid "$program" --name 'Tessivar' | head -n 1)
xdotool windowmove --sync "$main" 0 0 windowsize --sync "$main" "$width" "$height"
geometry=$("$driver" geometry)
"$driver" press 備份所有的專案
"$driver" wait-running >/dev/null
sleep 0.5
import -window root -crop "$geometry" +repage "$output"
"$driver" wait-idle
echo "$output: $(identify -format '%wx%h' "$output"), the window at $geometry"
