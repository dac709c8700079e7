#!/usr/bin/env bash
# Uses the real window program as a user would, under Xvfb: creates a second job in the
# job editor, its source folder chosen in the folder picker, and saves it; presses "back
# up every job" on the toolbar, waits for the run's end, opens the log list and reads both
# runs' rows from the window itself, then ends the program with its exit button. The
# program must end by itself with status 0, and both backups must match their sources.
#
# The window is driven through the accessibility bus (AT-SPI) on a private D-Bus session:
# buttons are found by their accessible names and pressed through their press action,
# the list's rows are read as a screen reader reads them (tests/smoke/window_atspi.py).
# Without Xvfb the test is skipped.
set -uo pipefail

script=$(readlink -f "$0")
here=$(dirname "$script")
driver=$here/window_atspi.py
source "$here/atspi_session.sh"

[[ $# -eq 1 && -x $1 ]] || fail "usage: $0 PATH-OF-quillmere"
exe=$(readlink -f "$1")
enter_atspi_session "$script" "$exe"

folder=$(mktemp -d)
program=
cleanup() {
    [[ -n $program ]] && stop_process "$program"
    rm -rf "$folder"
}
trap cleanup EXIT
use_private_folders "$folder"

app=$folder/app
mkdir -p "$app" "$folder/src/子目錄" "$folder/out" "$folder/相片/2026" "$folder/out2"
cp "$exe" "$app/quillmere"
echo one >"$folder/src/a.txt"
echo 二 >"$folder/src/子目錄/說明.txt"
head -c 300000 /dev/urandom >"$folder/src/子目錄/b.bin"
head -c 5000 /dev/urandom >"$folder/相片/封面.jpg"
head -c 7000 /dev/urandom >"$folder/相片/2026/海邊.jpg"

# One full backup job named in Chinese; the job file is code page 950, fields end in TAB,
# lines in CR LF. Next run far ahead, so the scheduler leaves it alone.
job=文件備份
{
    printf '0\t%s\t1\t0\t%s/src/\t%s/out/\t0\t*.*\t2030/1/1\t0\t0\t1\t0\t0\t0\t0\t\t\r\n' \
        "$job" "$folder" "$folder"
} | iconv -f UTF-8 -t CP950 >"$app/Backup.rtm" || fail "could not write the job file"

"$app/quillmere" >"$folder/program.log" 2>&1 &
program=$!

step wait-ready
# The scheduler is switched off so that only the toolbar runs the new job (its first run
# falls within ten minutes).
step press '啟動 / 關閉時間排程'

# A new job through the editor: its name and destination typed, its source folder chosen
# in the picker, sub-folders ticked; applied, then saved on leaving the editor.
newJob=相片備份
step open '新增 / 編輯備份專案'
step press 新增備份
step set-text 專案名稱 "$newJob"
step open 來源資料夾瀏覽
step set-text 資料夾名稱 "$folder/相片"
step press 確定
step set-text 目標資料夾 "$folder/out2/"
step press 備份子目錄的所有檔案與目錄
step press '套　用'
step press '儲 存 變 更'
step wait-job "$newJob"
# grep reads to the end: with pipefail, grep -q could end the pipe early and fail it.
iconv -f CP950 -t UTF-8 "$app/Backup.rtm" | grep "$newJob"$'\t'.*"$folder/相片/"$'\t' >/dev/null ||
    fail "the job file does not hold the new job with the chosen source: $(iconv -f CP950 -t UTF-8 "$app/Backup.rtm")"

step press 備份所有的專案
# A job's row gets its last-run time when its result reaches the window; the toolbar is
# free again once the whole run has ended.
step wait-last-run "$job"
step wait-last-run "$newJob"
step wait-idle
[[ -z $(ls -A "$folder/out") ]] && fail "the run left no backup in $folder/out"
step press '顯示 / 關閉備份日誌'
rows=$("$driver" log-rows) || fail "could not read the log list"

# A row for each job: its name, a finished backup, the files copied, none unchanged, none
# failed.
[[ $(wc -l <<<"$rows") -eq 2 ]] || fail "the log list shows $(wc -l <<<"$rows") rows: $rows"
check_row() {
    local wanted=$1 files=$2 row name state copied unchanged failed
    row=$(grep -m1 "^$wanted"$'\t' <<<"$rows") || fail "no log row names '$wanted': $rows"
    IFS=$'\t' read -r name state copied unchanged failed _ <<<"$row"
    [[ $state == 備份完成 ]] || fail "the log row's state is '$state': $row"
    [[ $copied == "$files" && $unchanged == 0 && $failed == 0 ]] ||
        fail "the log row counts $copied copied, $unchanged unchanged, $failed failed: $row"
}
check_row "$job" 3
check_row "$newJob" 2

step press 結束Tessivar
expect_clean_exit "$program" "$folder/program.log"
program=

diff -r "$folder/src" "$folder/out/src" || fail "the backup differs from the source"
diff -r "$folder/相片" "$folder/out2/相片" || fail "the new job's backup differs from its source"
[[ -s $app/Log/SPFlog.log ]] || fail "no log index after the run"
[[ ! -e $app/.quillmere.lock ]] || [[ $(flock -n "$app/.quillmere.lock" echo free) == free ]] ||
    fail "the instance lock is still held"
echo "window run smoke test passed (row: ${rows//$'\t'/ | })"
