#!/usr/bin/env bash
# Runs a command on an X server of its own (Xvfb on a display it picks itself), then ends
# the server; the command's exit status is the script's.
#   with_xvfb.sh COMMAND [ARGUMENT...]
set -uo pipefail

here=$(dirname "$(readlink -f "$0")")
source "$here/x_server.sh"

folder=$(mktemp -d)
xvfb_pid=
cleanup() {
    [[ -n $xvfb_pid ]] && stop_process "$xvfb_pid"
    rm -rf "$folder"
}
trap cleanup EXIT
start_xvfb "$folder"
status=0
"$@" || status=$?
if [[ $status -ne 0 ]]; then
    x_display_answers "$DISPLAY" || echo "the X server $DISPLAY no longer answers" >&2
    [[ -s $folder/xvfb.log ]] && echo "Xvfb said: $(tail -n 20 "$folder/xvfb.log")" >&2
fi
exit "$status"
