#!/usr/bin/env bash
# Starts the window program from a fresh application folder of its own (under Xvfb when
# it is installed, else on the offscreen platform), then a second copy, which must end at
# once with status 0 while the first keeps running.
set -uo pipefail

fail() { echo "FAIL: $*" >&2; exit 1; }

[[ $# -eq 1 && -x $1 ]] || fail "usage: $0 PATH-OF-quillmere"
exe=$(readlink -f "$1")
script=$(readlink -f "$0")
here=$(dirname "$script")
source "$here/x_server.sh"

# The whole test runs inside one X server, so that both copies share a display.
if [[ -z ${TESSIVAR_SMOKE_DISPLAY:-} ]]; then
    if command -v Xvfb >/dev/null 2>&1; then
        TESSIVAR_SMOKE_DISPLAY=xvfb exec "$here/with_xvfb.sh" "$script" "$exe"
    fi
    TESSIVAR_SMOKE_DISPLAY=offscreen
fi
if [[ $TESSIVAR_SMOKE_DISPLAY == xvfb ]]; then
    export QT_QPA_PLATFORM=xcb
else
    export QT_QPA_PLATFORM=offscreen
fi

folder=$(mktemp -d)
# The options and the autostart entry of this session only, never the user's.
export XDG_CONFIG_HOME=$folder/config
first=
cleanup() {
    [[ -n $first ]] && stop_process "$first"
    rm -rf "$folder"
}
trap cleanup EXIT

cp "$exe" "$folder/quillmere"
# The usual desktop limit of open files; deep trees need more, which the program asks for.
hard=$(ulimit -Hn)
if [[ $hard == unlimited || $hard -gt 1024 ]]; then
    ulimit -Sn 1024
fi
"$folder/quillmere" >"$folder/first.log" 2>&1 &
first=$!

# Up once it holds the instance lock and has written the default filter sets.
for ((i = 0; i < 200; i++)); do
    [[ -e $folder/.quillmere.lock && -e $folder/FileType.txt ]] && break
    kill -0 "$first" 2>/dev/null || fail "the program ended during start-up: $(cat "$folder/first.log")"
    sleep 0.1
done
[[ -e $folder/.quillmere.lock ]] || fail "no lock file after 20 s ($QT_QPA_PLATFORM)"
[[ -e $folder/FileType.txt ]] || fail "FileType.txt not created after 20 s ($QT_QPA_PLATFORM)"

limit=$(awk '/^Max open files/ {print $4 " " $5}' "/proc/$first/limits")
[[ ${limit% *} == "${limit#* }" ]] || fail "the window left its open-file limit at ${limit% *} (hard ${limit#* })"

status=0
timeout 10 "$folder/quillmere" >"$folder/second.log" 2>&1 || status=$?
[[ $status -ne 124 ]] || fail "the second copy was still running after 10 s"
[[ $status -eq 0 ]] || fail "the second copy ended with status $status: $(cat "$folder/second.log")"
kill -0 "$first" 2>/dev/null || fail "the first copy ended when the second started"

stop_process "$first"
first=
echo "window program smoke test passed ($QT_QPA_PLATFORM)"
