# Sourced by the screenshot scripts: a fixed, empty folder for the picture's program (so that
# the paths in the picture are the same on every machine), removed again on exit together
# with the program started into $program.
#
#   screenshot_folder /tmp/NAME     sets $folder and the exit trap
screenshot_folder() {
    folder=$1
    rm -rf "$folder"
    mkdir -p "$folder"
    program=
    trap screenshot_cleanup EXIT
}

screenshot_cleanup() {
    if [[ -n $program ]] && kill -0 "$program" 2>/dev/null; then
        kill -TERM "$program"
        wait "$program" 2>/dev/null || true
    fi
    rm -rf "$folder"
}
