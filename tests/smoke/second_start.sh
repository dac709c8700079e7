#!/usr/bin/env bash
# The window program waits hidden in the tray (trayer on Xvfb, started hidden); a second
# start brings its window forward and ends with status 0. Prints "skipped:" and passes
# where Xvfb, trayer or xdotool is missing.
set -uo pipefail

fail() { echo "FAIL: $*" >&2; exit 1; }

[[ $# -eq 1 && -x $1 ]] || fail "usage: $0 PATH-OF-quillmere"
exe=$(readlink -f "$1")
script=$(readlink -f "$0")
here=$(dirname "$script")
source "$here/x_server.sh"

if [[ -z ${TESSIVAR_SMOKE_DISPLAY:-} ]]; then
    for tool in Xvfb trayer xdotool; do
        command -v "$tool" >/dev/null || { echo "skipped: no $tool"; exit 0; }
    done
    TESSIVAR_SMOKE_DISPLAY=xvfb exec "$here/with_xvfb.sh" "$script" "$exe"
fi
export QT_QPA_PLATFORM=xcb

folder=$(mktemp -d)
export XDG_CONFIG_HOME=$folder/config
export XDG_RUNTIME_DIR=$folder/run
mkdir -m 700 "$XDG_RUNTIME_DIR"
first=
tray=
cleanup() {
    for pid in $first $tray; do
        stop_process "$pid"
    done
    rm -rf "$folder"
}
trap cleanup EXIT

trayer --SetDockType true >"$folder/trayer.log" 2>&1 &
tray=$!
# The tray is there once it owns the selection of screen 0's notification area.
for ((i = 0; i < 100; i++)); do
    xdotool search --class trayer >/dev/null 2>&1 && break
    sleep 0.1
done
xdotool search --class trayer >/dev/null 2>&1 || fail "trayer did not start: $(cat "$folder/trayer.log")"
# Started hidden: the option of the options menu.
mkdir -p "$XDG_CONFIG_HOME/Morvane"
printf '[Settings]\nStartMin=True\n' >"$XDG_CONFIG_HOME/Morvane/Morvane.ini"

mkdir "$folder/app"
cp "$exe" "$folder/app/quillmere"
"$folder/app/quillmere" >"$folder/first.log" 2>&1 &
first=$!
for ((i = 0; i < 200; i++)); do
    [[ -e $folder/app/FileType.txt ]] && break
    kill -0 "$first" 2>/dev/null || fail "the program ended during start-up: $(cat "$folder/first.log")"
    sleep 0.1
done
[[ -e $folder/app/FileType.txt ]] || fail "the program did not start within 20 s"
# The main window by its title (the tray icon is a window of the program too).
visible() { xdotool search --all --onlyvisible --pid "$first" --name '^Tessivar' 2>/dev/null | head -n1; }
# Give a window that would show a moment to do so before taking its absence for hidden.
sleep 0.5
[[ -z $(visible) ]] || fail "the program did not start hidden (is a tray there?): $(for w in $(xdotool search --onlyvisible --pid "$first"); do xwininfo -id $w | head -3; done; cat "$folder/first.log")"

status=0
timeout 10 "$folder/app/quillmere" >"$folder/second.log" 2>&1 || status=$?
[[ $status -eq 0 ]] || fail "the second start gave $status: $(cat "$folder/second.log")"
for ((i = 0; i < 100; i++)); do
    [[ -n $(visible) ]] && break
    sleep 0.1
done
[[ -n $(visible) ]] || fail "the second start did not bring the window forward"
kill -0 "$first" 2>/dev/null || fail "the first copy ended when the second started"
stop_process "$first"
first=

# A holder of the lock that answers no second start (a run of the command line): the start
# says so in a message box instead of ending in silence.
exec 9>"$folder/app/.quillmere.lock"
flock -n 9 || fail "could not take the lock for the test"
"$folder/app/quillmere" >"$folder/third.log" 2>&1 &
first=$!
for ((i = 0; i < 150; i++)); do
    [[ -n $(visible) ]] && break
    kill -0 "$first" 2>/dev/null || fail "the start ended without a word while the lock was held"
    sleep 0.1
done
[[ -n $(visible) ]] || fail "no message box while the lock was held"
exec 9>&-
echo "second start: ok"
