#!/usr/bin/env bash
# Gets yesterday's version of a file back with the real window program under Xvfb: a
# second start with --versions, as the file managers' entries call it, opens the backup
# browser of the running program on the file; yesterday's version is picked in its list of
# versions and restored beside the file. The broken current file must stay as it is, the
# restored copy must hold yesterday's text under a name that gives its backup's date, and
# the restore must have its row in the log list.
#
# Driven through the accessibility bus (tests/smoke/window_atspi.py); without Xvfb the test
# is skipped.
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
mkdir -p "$app" "$folder/src"
cp "$exe" "$app/quillmere"

# A daily job whose every run gets a dated folder; two backups lie there, yesterday's and
# today's, and the source's file has since been broken.
today=$(date +%Y-%m-%d)
yesterday=$(date -d yesterday +%Y-%m-%d)
for day in "$yesterday" "$today"; do
    mkdir -p "$folder/out/$day/src"
done
echo "yesterday's report" >"$folder/out/$yesterday/src/report.txt"
touch -d "$yesterday 12:00" "$folder/out/$yesterday/src/report.txt"
echo "today's report, already half broken" >"$folder/out/$today/src/report.txt"
echo "broken" >"$folder/src/report.txt"
job=文件備份
{
    printf '0\t%s\t1\t0\t%s/src/\t%s/out/<yyyy>-<mm>-<dd>/\t0\t*.*\t2030/1/1\t0\t0\t1\t0\t0\t0\t0\t\t\r\n' \
        "$job" "$folder" "$folder"
} | iconv -f UTF-8 -t CP950 >"$app/Backup.rtm" || fail "could not write the job file"

"$app/quillmere" >"$folder/program.log" 2>&1 &
program=$!
step wait-ready
step press '啟動 / 關閉時間排程'

# The file manager's call: the running program shows the versions, the second start ends.
(cd "$folder/src" && timeout 20 "$app/quillmere" --versions report.txt) >"$folder/second.log" 2>&1 ||
    fail "quillmere --versions gave $?: $(cat "$folder/second.log")"

# Newest first: today's version, then yesterday's.
versions=$("$driver" select-table-row 備份時間 1) ||
    fail "could not pick yesterday's version: $(cat "$folder/program.log")"
[[ $(wc -l <<<"$versions") -eq 2 ]] || fail "the versions list shows: $versions"
step press 還原到原項目旁
# The restore runs on the program's worker: its copy appears, then the toolbar is free.
for ((i = 0; i < 200; i++)); do
    compgen -G "$folder/src/report (還原 *" >/dev/null && break
    sleep 0.1
done
step wait-idle

restored=("$folder/src/report (還原 $yesterday "*").txt")
[[ -f ${restored[0]} ]] || fail "no restored copy beside the file: $(ls "$folder/src")"
[[ $(cat "${restored[0]}") == "yesterday's report" ]] ||
    fail "the copy holds '$(cat "${restored[0]}")'"
[[ $(cat "$folder/src/report.txt") == broken ]] || fail "the current file was changed"
[[ $(stat -c %Y "${restored[0]}") -eq $(stat -c %Y "$folder/out/$yesterday/src/report.txt") ]] ||
    fail "the copy's time is not its backup's"

iconv -f CP950 -t UTF-8 "$app/Log/SPFlog.log" | grep "$job" >/dev/null ||
    fail "the log index on disk has no row of the restore"
step press '顯示 / 關閉備份日誌'
rows=$("$driver" log-rows) || fail "could not read the log list"
[[ $(wc -l <<<"$rows") -eq 1 && $rows == "$job"$'\t'* ]] || fail "the log list shows: $rows"

step press 結束Tessivar
expect_clean_exit "$program" "$folder/program.log"
program=
echo "window browse smoke test passed (${restored[0]##*/}; versions: ${versions//$'\t'/ | })"
