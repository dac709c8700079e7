#!/usr/bin/env bash
# Takes docs/job-editor-dark.png and docs/main-window-dark.png: the job editor and the main
# window of build/default/bin/quillmere under Xvfb with the GNOME desktop's dark theme
# (Adwaita dark, through Qt's GTK 3 platform theme) and the one Chinese font the tests use
# (fonts-wqy-microhei), on a job whose coloured fields are filled.
#
#   scripts/screenshot-editor.sh [PATH-OF-quillmere] [OUTPUT.png] [WINDOW-OUTPUT.png]
#
# The editor is opened and filled through the accessibility bus (tests/smoke/window_atspi.py).
set -euo pipefail

cd "$(dirname "$0")/.."
repo=$(pwd)
exe=$(readlink -f "${1:-build/default/bin/quillmere}")
output=$(readlink -f "${2:-docs/job-editor-dark.png}")
window_output=$(readlink -f "${3:-docs/main-window-dark.png}")
driver=$repo/tests/smoke/window_atspi.py

if [[ -z ${TESSIVAR_SCREENSHOT_SESSION:-} ]]; then
    scripts/install-deps.sh
    missing=()
    command -v import >/dev/null 2>&1 || missing+=(imagemagick)
    [[ -e /usr/lib/x86_64-linux-gnu/qt6/plugins/platformthemes/libqgtk3.so ]] ||
        missing+=(qt6-gtk-platformtheme)
    if ((${#missing[@]})); then
        sudo=""
        [[ $(id -u) -eq 0 ]] || sudo=sudo
        echo "Installing: ${missing[*]}"
        $sudo apt-get update -qq
        DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends \
            "${missing[@]}" >/dev/null
    fi
    [[ -x $exe ]] || { echo "no program at $exe: build it first (scripts/run.sh)" >&2; exit 1; }
    TESSIVAR_SCREENSHOT_SESSION=1 exec xvfb-run -a -s '-screen 0 1280x800x24' \
        dbus-run-session -- "$repo/scripts/screenshot-editor.sh" "$exe" "$output" "$window_output"
fi

export QT_QPA_PLATFORM=xcb QT_ACCESSIBILITY=1 QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
export TESSIVAR_ATSPI_TIMEOUT=60

source "$repo/scripts/screenshot-common.sh"
screenshot_folder /tmp/tessivar-screenshot-editor
export XDG_CONFIG_HOME=$folder/config XDG_RUNTIME_DIR=$folder/runtime HOME=$folder/home
mkdir -p "$XDG_RUNTIME_DIR" "$HOME/文件" "$HOME/相片"
chmod 700 "$XDG_RUNTIME_DIR"
# The desktop's dark theme as a GNOME user has it. NO_AT_BRIDGE: GTK, loaded for its theme
# only, keeps off the accessibility bus, where the program speaks through Qt.
export QT_QPA_PLATFORMTHEME=gtk3 GTK_THEME=Adwaita:dark NO_AT_BRIDGE=1

app=$folder/app
mkdir -p "$app"
cp "$exe" "$app/quillmere"
# One job, as the job file holds it (code page 950, fields ending in TAB, CR LF): the window
# is ready once it lists a job.
printf '0\t%s\t1\t0\t%s/\t%s/\t0\t*.*\t2030/1/1\t0\t0\t1\t0\t0\t0\t0\t\t\r\n' \
    相片備份 "$HOME/相片" "$folder/備份" | iconv -f UTF-8 -t CP950 >"$app/Backup.rtm"
"$app/quillmere" >"$folder/program.log" 2>&1 &
program=$!
"$driver" wait-ready
window_geometry=$("$driver" geometry)
sleep 0.5
import -window root -crop "$window_geometry" +repage "$window_output"
echo "$window_output: $(identify -format '%wx%h' "$window_output"), the window at $window_geometry"
"$driver" open "新增 / 編輯備份專案"
"$driver" press 新增備份
"$driver" set-text 專案名稱 我的文件
"$driver" set-text 來源資料夾 "$HOME/文件/"
geometry=$("$driver" geometry "新增 / 編輯備份專案")
sleep 0.5
import -window root -crop "$geometry" +repage "$output"
echo "$output: $(identify -format '%wx%h' "$output"), the editor at $geometry"
