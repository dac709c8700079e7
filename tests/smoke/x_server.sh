# Sourced by the smoke tests that start an X server or processes of their own.

# Starts Xvfb on a display number that the server picks itself (-displayfd): it takes the
# first number no other server holds, atomically, so that test suites running at once on
# one machine never meet on a display. Sets DISPLAY and xvfb_pid; the server's output goes
# to FOLDER/xvfb.log. Fails when the server is not up within 20 s.
#   start_xvfb FOLDER [XVFB-ARGUMENT...]
start_xvfb() {
    local folder=$1 number= i
    shift
    Xvfb -displayfd 5 -nolisten tcp -screen 0 1280x800x24 "$@" \
        5>"$folder/xvfb-display" >"$folder/xvfb.log" 2>&1 &
    xvfb_pid=$!
    # The number is written once the server accepts clients.
    for ((i = 0; i < 200; i++)); do
        number=$(head -n1 "$folder/xvfb-display")
        [[ -n $number ]] && break
        kill -0 "$xvfb_pid" 2>/dev/null || break
        sleep 0.1
    done
    if [[ -z $number ]]; then
        echo "FAIL: Xvfb gave no display: $(cat "$folder/xvfb.log")" >&2
        exit 1
    fi
    export DISPLAY=:$number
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
