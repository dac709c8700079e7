#!/usr/bin/env bash
# The window program's guards against lost work, used as a user would under Xvfb with a
# tray host (trayer): the program starts hidden in the tray; a right click on its icon shows
# the icon's menu and the program keeps running; a left click brings the window back. A restore
# of the selected job asks first, naming the job and its source folder, and 否 leaves the
# source's newer file alone. A new job without a source is refused with a message and is
# saved only once a source is given. The window is driven through the accessibility bus
# (tests/smoke/window_atspi.py); the tray icon is clicked with xdotool. Without Xvfb the
# test is skipped.
set -uo pipefail

script=$(readlink -f "$0")
here=$(dirname "$script")
driver=$here/window_atspi.py
source "$here/atspi_session.sh"

[[ $# -eq 1 && -x $1 ]] || fail "usage: $0 PATH-OF-quillmere"
exe=$(readlink -f "$1")
enter_atspi_session "$script" "$exe" trayer xdotool

enter_tray_test_folder

app=$folder/app
mkdir -p "$app" "$folder/src" "$folder/out/src" "$folder/src2"
cp "$exe" "$app/quillmere"
echo "newer work" >"$folder/src/a.txt"
echo "old backup" >"$folder/out/src/a.txt"
job=文件備份
printf '0\t%s\t1\t0\t%s/src/\t%s/out/\t0\t*.*\t2030/1/1\t0\t0\t1\t0\t0\t0\t0\t\t\r\n' \
    "$job" "$folder" "$folder" | iconv -f UTF-8 -t CP950 >"$app/Backup.rtm" ||
    fail "could not write the job file"

start_tray "$folder"
"$app/quillmere" >"$folder/program.log" 2>&1 &
program=$!

# The tray icon is the program's small window that trayer embeds; the main window waits,
# hidden.
icon=
for ((i = 0; i < 100; i++)); do
    icon=$(tray_icon)
    [[ -n $icon ]] && break
    sleep 0.1
done
[[ -n $icon ]] || fail "no icon of the program appeared in the tray: $(cat "$folder/program.log")"

# A right click shows the icon's menu (one more window of the program) and ends nothing.
before=$(shown_windows | wc -l)
xdotool mousemove --window "$icon" 8 8 click 3
menu=
for ((i = 0; i < 100; i++)); do
    alive || fail "the program ended after a right click on its tray icon: $(cat "$folder/program.log")"
    if (($(shown_windows | wc -l) > before)); then
        menu=shown
        break
    fi
    sleep 0.1
done
[[ -n $menu ]] || fail "a right click on the tray icon showed no menu"
xdotool key Escape
sleep 0.5
alive || fail "the program ended once the tray menu closed: $(cat "$folder/program.log")"
# A left click brings the window back.
xdotool mousemove --window "$icon" 8 8 click 1
step wait-showing 備份所有的專案
step wait-ready

# A restore answered 否 leaves the source's newer file as it is.
step select-row "$job"
step open 還原指定專案
question=$("$driver" answer 否) || fail "no question before the restore: $(cat "$folder/program.log")"
grep -F "「$job」" <<<"$question" >/dev/null || fail "the question does not name the job: $question"
grep -F "「$folder/src/」" <<<"$question" >/dev/null ||
    fail "the question does not name the source folder: $question"
step wait-idle
[[ $(cat "$folder/src/a.txt") == "newer work" ]] || fail "the restore answered 否 replaced a.txt"

# A new job without a source is refused; with one it is saved.
newJob=新專案
step open '新增 / 編輯備份專案'
step press 新增備份
step set-text 專案名稱 "$newJob"
step set-text 目標資料夾 "$folder/out2/"
step open '套　用'
refusal=$("$driver" answer 確定) || fail "an empty source was not refused"
grep -F "請先輸入一個來源資料夾！" <<<"$refusal" >/dev/null || fail "the refusal says: $refusal"
step set-text 來源資料夾 "$folder/src2/"
step press '套　用'
step press '儲 存 變 更'
step wait-job "$newJob"
jobs=$(iconv -f CP950 -t UTF-8 "$app/Backup.rtm")
grep "^0"$'\t'"$newJob"$'\t'.*$'\t'"$folder/src2/"$'\t' <<<"$jobs" >/dev/null ||
    fail "the job file does not hold the new job with its source: $jobs"
awk -F '\t' '$5 == "/" { found = 1 } END { exit !found }' <<<"$jobs" &&
    fail "a job with the source / was saved: $jobs"

step press 結束Tessivar
expect_clean_exit "$program" "$folder/program.log"
program=
echo "window safety smoke test passed"
