#!/usr/bin/env bash
# A job falls due while a dialog of the window program is open, used as a user would under
# Xvfb. No run may start under the dialog, and what the dialog decides is carried out on
# the jobs it was opened for:
#   - the question a double click on a job's row asks: 是 backs up that job (to its end,
#     not the stop command of a run under way), and the due job runs after it;
#   - the import's file dialog: once another job file is imported, its jobs carry no result
#     of a run of another job, and the job file holds them.
# The window is driven through the accessibility bus (tests/smoke/window_atspi.py), the
# double click with xdotool. Without Xvfb the test is skipped.
set -uo pipefail

script=$(readlink -f "$0")
here=$(dirname "$script")
driver=$here/window_atspi.py
source "$here/atspi_session.sh"

[[ $# -eq 1 && -x $1 ]] || fail "usage: $0 PATH-OF-quillmere"
exe=$(readlink -f "$1")
enter_atspi_session "$script" "$exe" xdotool

folder=$(mktemp -d)
program=
cleanup() {
    [[ -n $program ]] && stop_process "$program"
    rm -rf "$folder"
}
trap cleanup EXIT
use_private_folders "$folder"
app=$folder/app
mkdir -p "$app"
cp "$exe" "$app/quillmere"

# The job file's date form: 2026/12/14 下午 03:07:09.
stored_date() {
    local hour
    hour=$(date -d "@$1" +%-H)
    date -d "@$1" "+%Y/%-m/%-d $( ((hour < 12)) && echo 上午 || echo 下午) %I:%M:%S"
}
# One job line: NAME SOURCE DESTINATION NEXT-RUN LAST-RUN; a full backup of the folder,
# daily, in code page 950 with CR LF.
job_line() {
    printf '0\t%s\t1\t0\t%s/\t%s/\t0\t*.*\t%s\t0\t0\t1\t0\t0\t0\t0\t%s\r\n' "$@"
}
# The job file, written in code page 950.
write_jobs() {
    local file=$1
    shift
    iconv -f UTF-8 -t CP950 >"$file" || fail "could not write $file"
}
# The fields of a job's line in the job file, TAB-separated, in UTF-8.
job_fields() {
    iconv -f CP950 -t UTF-8 "$app/Backup.rtm" | tr -d '\r' | awk -F '\t' -v name="$1" '$2 == name'
}

# Waits until the clock has passed a moment (seconds since the epoch) and the scheduler,
# which looks every 2 s once a job is a minute away, has looked twice more.
wait_past() {
    local until=$(($1 + 5)) i
    for ((i = 0; i < 600 && $(date +%s) < until; i++)); do
        alive || fail "the program ended: $(cat "$folder/program.log")"
        sleep 0.1
    done
}
# Whether a backup, a run log or a row of the log index has been written: a run started.
run_started() {
    [[ -n $(ls -A "$folder/out") || -s $app/Log/SPFlog.log ]] || compgen -G "$app/Log/*.Txt" >/dev/null
}

start_program() {
    "$app/quillmere" >"$folder/program.log" 2>&1 &
    program=$!
    step wait-ready
}
end_program() {
    step press 結束Tessivar
    expect_clean_exit "$program" "$folder/program.log"
    program=
}

# --- The question of a double click on a job's row. -----------------------------------
due=每日備份
asked=文件備份
mkdir -p "$folder/due-src" "$folder/asked-src" "$folder/out"
echo due >"$folder/due-src/d.txt"
echo asked >"$folder/asked-src/a.txt"
# Time for the start and the double click before the due job's moment.
due_at=$(($(date +%s) + 20))
{
    job_line "$due" "$folder/due-src" "$folder/out/due" "$(stored_date "$due_at")" ''
    job_line "$asked" "$folder/asked-src" "$folder/out/asked" 2030/1/1 ''
} | write_jobs "$app/Backup.rtm"
start_program

read -r x y < <("$driver" row-place "$asked") || fail "the row of $asked was not found"
xdotool mousemove "$x" "$y" click --repeat 2 --delay 80 1
# Only the question is looked at here: answering waits for the due moment.
for ((i = 0; i < 200; i++)); do
    "$driver" dump 2>/dev/null | grep -F "您確定要執行「$asked」備份工作嗎？" >/dev/null && break
    sleep 0.1
done
((i < 200)) || fail "the double click asked nothing: $("$driver" dump)"
wait_past "$due_at"
run_started && fail "a run started while the question was open: $(ls -R "$folder/out" "$app/Log")"

question=$("$driver" answer 是) || fail "the question could not be answered"
grep -F "「$asked」" <<<"$question" >/dev/null || fail "the question does not name the job: $question"
step wait-last-run "$asked"
step wait-last-run "$due"
step wait-idle
diff -r "$folder/asked-src" "$folder/out/asked/asked-src" || fail "the confirmed job's backup differs"
diff -r "$folder/due-src" "$folder/out/due/due-src" || fail "the due job's backup differs"
step press '顯示 / 關閉備份日誌'
rows=$("$driver" log-rows) || fail "could not read the log list"
[[ $(wc -l <<<"$rows") -eq 2 ]] || fail "the log list shows other runs than the two: $rows"
for job in "$asked" "$due"; do
    row=$(grep -m1 "^$job"$'\t' <<<"$rows") || fail "no log row for $job: $rows"
    [[ $(cut -f2 <<<"$row") == 備份完成 ]] || fail "the run of $job did not complete: $row"
done
# The confirmed job first, the due one after it, in the one log file of both.
log=$(ls "$app/Log"/*.Txt 2>/dev/null | head -n1)
[[ -n $log ]] || fail "no run log: $(ls "$app/Log")"
text=$(iconv -f CP950 -t UTF-8 "$log")
first=$(grep -n -m1 -F "$asked" <<<"$text" | cut -d: -f1)
second=$(grep -n -m1 -F "$due" <<<"$text" | cut -d: -f1)
[[ -n $first && -n $second && $first -lt $second ]] ||
    fail "the confirmed job did not run before the due one: $text"
end_program

# --- The import's file dialog. ------------------------------------------------------------
rm -rf "$folder/out" "$app/Log" "$app/Backup.rtm" "$app/SPFlog.log"
mkdir -p "$folder/out" "$folder/imported"
due_at=$(($(date +%s) + 20))
job_line "$due" "$folder/due-src" "$folder/out/due" "$(stored_date "$due_at")" '' |
    write_jobs "$app/Backup.rtm"
# The file to import: two jobs of their own, never run, next run far ahead.
first_import=相片備份
second_import=郵件備份
{
    job_line "$first_import" "$folder/asked-src" "$folder/out/photos" 2030/1/1 ''
    job_line "$second_import" "$folder/asked-src" "$folder/out/mail" 2030/2/1 ''
} | write_jobs "$folder/imported/jobs.Rtm"
start_program

step open 匯入備份設定
wait_past "$due_at"
run_started && fail "a run started while the file dialog was open: $(ls -R "$folder/out" "$app/Log")"
step choose-file "$folder/imported/jobs.Rtm"
step wait-job "$first_import"
step wait-job "$second_import"
step wait-idle
run_started && fail "a run started under the dialog or after the import: $(ls -R "$folder/out" "$app/Log")"
for job in "$first_import" "$second_import"; do
    fields=$(job_fields "$job")
    [[ -n $fields ]] || fail "the job file does not hold $job: $(iconv -f CP950 -t UTF-8 "$app/Backup.rtm")"
    [[ -z $(cut -f17 <<<"$fields") ]] || fail "$job carries a last run it never had: $fields"
done
[[ $(job_fields "$first_import" | cut -f9) == 2030/1/1 ]] ||
    fail "$first_import's next run changed: $(job_fields "$first_import")"
[[ $(job_fields "$second_import" | cut -f9) == 2030/2/1 ]] ||
    fail "$second_import's next run changed: $(job_fields "$second_import")"
end_program
echo "scheduled runs under dialogs smoke test passed"
