# Sourced by the smoke tests that drive the window program through the accessibility bus
# (window_atspi.py): the X server with its private session bus, the program's private
# folders, and the wait for the program's own end.

source "$(dirname "${BASH_SOURCE[0]}")/x_server.sh"

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# Runs the test script again on an X server of its own (with_xvfb.sh) and in a private
# D-Bus session with its own accessibility bus, once the tools it needs are there; inside
# that session it returns at once. Without Xvfb the test is skipped.
#   enter_atspi_session SCRIPT EXE [TOOL...]
enter_atspi_session() {
    local script=$1 exe=$2
    shift 2
    [[ -n ${TESSIVAR_SMOKE_SESSION:-} ]] && return
    if ! command -v Xvfb >/dev/null 2>&1; then
        echo "skipped: Xvfb is not installed, so there is no X display for the window"
        exit 0
    fi
    local tool
    for tool in dbus-run-session "$@"; do
        command -v "$tool" >/dev/null 2>&1 || fail "$tool is missing (scripts/install-deps.sh installs it)"
    done
    [[ -x /usr/libexec/at-spi-bus-launcher ]] ||
        fail "at-spi2-core is missing (scripts/install-deps.sh installs it)"
    /usr/bin/python3 -c 'import pyatspi' 2>/dev/null ||
        fail "python3-pyatspi is missing (scripts/install-deps.sh installs it)"
    TESSIVAR_SMOKE_SESSION=1 exec "$(dirname "${BASH_SOURCE[0]}")/with_xvfb.sh" \
        dbus-run-session -- "$script" "$exe"
}

# The program on the X display, speaking to the accessibility bus, with its settings and
# runtime files in the test's folder.
use_private_folders() {
    local folder=$1
    export QT_QPA_PLATFORM=xcb
    # Qt speaks to the accessibility bus only when asked to.
    export QT_ACCESSIBILITY=1 QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
    export TESSIVAR_ATSPI_TIMEOUT=60
    export XDG_CONFIG_HOME=$folder/config XDG_RUNTIME_DIR=$folder/runtime
    mkdir -p "$XDG_CONFIG_HOME" "$XDG_RUNTIME_DIR"
    chmod 700 "$XDG_RUNTIME_DIR"
    # The accessibility bus up before the program asks for it: on a loaded machine its
    # start can outlast the program's own wait, which then never joins the bus.
    dbus-send --session --print-reply --reply-timeout=60000 --dest=org.a11y.Bus /org/a11y/bus \
        org.a11y.Bus.GetAddress >/dev/null || fail "the accessibility bus did not start"
}

# A test of the program hidden in the tray: a folder of its own (folder), removed at the end
# together with the program ($program) and the tray host ($tray), the private folders, and
# the program set to start hidden.
enter_tray_test_folder() {
    folder=$(mktemp -d)
    program=
    tray=
    trap end_tray_test EXIT
    use_private_folders "$folder"
    start_hidden_in_tray
}
end_tray_test() {
    local pid
    for pid in $program $tray; do
        stop_process "$pid"
    done
    rm -rf "$folder"
}

# Ticks "程式啟動後隱藏至工作列" in the program's settings: it starts hidden in the tray.
start_hidden_in_tray() {
    mkdir -p "$XDG_CONFIG_HOME/Morvane"
    printf '[Settings]\nStartMin=True\n' >"$XDG_CONFIG_HOME/Morvane/Morvane.ini"
}

# Starts the tray host (trayer) and waits for its window; sets tray to its process. The tray
# comes before the program: the program asks once, at start-up, whether there is one.
#   start_tray FOLDER
start_tray() {
    local folder=$1 i
    trayer --edge top --align left --widthtype request --height 32 --SetDockType false \
        >"$folder/trayer.log" 2>&1 &
    tray=$!
    for ((i = 0; i < 100; i++)); do
        [[ -n $(xdotool search --class trayer 2>/dev/null) ]] && return
        sleep 0.1
    done
    fail "trayer did not start: $(cat "$folder/trayer.log")"
}

# The program's ($program) windows that are mapped now.
shown_windows() { xdotool search --all --onlyvisible --pid "$program" 2>/dev/null | sort; }

# Prints the program's tray icon, its small window that trayer embeds; nothing when none shows.
tray_icon() {
    local window
    for window in $(shown_windows); do
        eval "$(xdotool getwindowgeometry --shell "$window")"
        if ((WIDTH > 1 && WIDTH <= 64 && HEIGHT <= 64)); then
            echo "$window"
            return
        fi
    done
}

# Whether the program ($program) still runs.
alive() { kill -0 "$program" 2>/dev/null; }

# One step of the driver ($driver); a failed one fails the test with the program's output
# ($folder/program.log).
step() {
    "$driver" "$@" >/dev/null || fail "$* ($(alive && echo "the program runs" ||
        echo "the program has ended")): $(cat "$folder/program.log")"
}

# Waits up to 15 s for the program to end by itself, which it must do with status 0.
#   expect_clean_exit PID LOG
expect_clean_exit() {
    local pid=$1 log=$2 status= i
    for ((i = 0; i < 150; i++)); do
        if ! kill -0 "$pid" 2>/dev/null; then
            wait "$pid"
            status=$?
            break
        fi
        sleep 0.1
    done
    [[ -n $status ]] || fail "the program was still running 15 s after its exit button"
    [[ $status -eq 0 ]] || fail "the program ended with status $status: $(cat "$log")"
}
