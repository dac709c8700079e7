# Sourced by the smoke tests that start an X server or processes of their own.

# Starts Xvfb on a display of its own, drawn at random from a high range rather than the
# lowest free number that -displayfd would take. Once, in a full run, the program found no
# server behind a number that Xvfb had just reported ready, right after another test's server
# had given that same number up; a random number makes such reuse unlikely, and a client must
# reach the server before the test goes on. A number that is taken, a server that does not
# come up within 20 s, or one that no client reaches is given up for another (five tries).
# Sets DISPLAY and xvfb_pid; the server's output goes to FOLDER/xvfb.log.
#   start_xvfb FOLDER [XVFB-ARGUMENT...]
start_xvfb() {
    local folder=$1 number= try i up
    shift
    for ((try = 0; try < 5; try++)); do
        number=$((200 + RANDOM % 20000))
        : >"$folder/xvfb-display"
        # -noreset: the server stays as it is when its last client leaves.
        Xvfb ":$number" -displayfd 5 -nolisten tcp -noreset -screen 0 1280x800x24 "$@" \
            5>"$folder/xvfb-display" >"$folder/xvfb.log" 2>&1 &
        xvfb_pid=$!
        # The number is written once the server accepts clients.
        up=
        for ((i = 0; i < 200; i++)); do
            [[ -s $folder/xvfb-display ]] && { up=1; break; }
            kill -0 "$xvfb_pid" 2>/dev/null || break
            sleep 0.1
        done
        if [[ -n $up ]] && x_display_answers ":$number"; then
            export DISPLAY=:$number
            return 0
        fi
        echo "Xvfb on :$number did not serve (try $((try + 1))): $(tail -n 5 "$folder/xvfb.log")" >&2
        stop_process "$xvfb_pid"
        xvfb_pid=
    done
    echo "FAIL: Xvfb gave no display in five tries" >&2
    exit 1
}

# Whether a client can open DISPLAY-NAME (checked with xdotool where it is installed).
#   x_display_answers DISPLAY-NAME
x_display_answers() {
    command -v xdotool >/dev/null 2>&1 || return 0
    DISPLAY=$1 xdotool getdisplaygeometry >/dev/null 2>&1
}

# Ends a process of the test: SIGTERM, up to 10 s for it to go, then SIGKILL. Returns the
# process's status when it ended on the SIGTERM, 124 when it had to be killed.
#   stop_process PID
stop_process() {
    local pid=$1 i
    kill -TERM "$pid" 2>/dev/null || { wait "$pid" 2>/dev/null; return; }
    for ((i = 0; i < 100; i++)); do
        if ! kill -0 "$pid" 2>/dev/null; then
            wait "$pid" 2>/dev/null
            return
        fi
        sleep 0.1
    done
    kill -KILL "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
    return 124
}
