#!/usr/bin/env bash
# A long run seen from the tray, under Xvfb with a tray host (trayer): the program waits
# hidden in the tray; its scheduler starts a backup of a large tree a few seconds later;
# the icon's tool tip, read through the accessibility bus while the pointer rests on the
# icon, names the running job and how far it is against the job's previous complete run; a
# left click brings the window back, and its stop button ends the run within a second. The
# run's log row then says it was stopped and the program ends cleanly by its exit button.
# The window is driven through the accessibility bus (tests/smoke/window_atspi.py), the icon
# with xdotool. Without Xvfb the test is skipped.
set -uo pipefail

script=$(readlink -f "$0")
here=$(dirname "$script")
driver=$here/window_atspi.py
source "$here/atspi_session.sh"

[[ $# -eq 1 && -x $1 ]] || fail "usage: $0 PATH-OF-quillmere"
exe=$(readlink -f "$1")
enter_atspi_session "$script" "$exe" trayer xdotool

# Files in the source tree: a run over them takes many seconds, even on a fast machine.
files=300000
# The longest a stop may take, from the press of the stop button to the run's end.
stop_bound=1.0

enter_tray_test_folder

app=$folder/app
mkdir -p "$app/Log" "$folder/out"
cp "$exe" "$app/quillmere"
/usr/bin/python3 - "$folder/src" "$files" <<'EOF' || fail "could not make the source tree"
import os, sys
root, files = sys.argv[1], int(sys.argv[2])
per_folder = 1000
for n in range(files):
    if n % per_folder == 0:
        folder = os.path.join(root, f"資料夾{n // per_folder:04d}")
        os.makedirs(folder)
    with open(os.path.join(folder, f"檔案{n:06d}.txt"), "wb") as out:
        out.write(b"%d\n" % n)
EOF

# The job's next run comes 40 s after the start: the scheduler starts it while the program
# waits in the tray. (Not the icon's menu: once a popup menu has been open, Qt shows no more
# tool tips for the icon in trayer.) Written as the program writes a date: 2026/12/14 下午 03:07:09.
job=大量檔案
next_run=$(date -d '+40 seconds' '+%Y/%-m/%-d %p %I:%M:%S' | sed 's/AM/上午/; s/PM/下午/')
printf '0\t%s\t1\t0\t%s/src/\t%s/out/\t0\t*.*\t%s\t0\t0\t1\t0\t0\t0\t0\t\t\r\n' \
    "$job" "$folder" "$folder" "$next_run" | iconv -f UTF-8 -t CP950 >"$app/Backup.rtm" ||
    fail "could not write the job file"
# The job's previous complete run went through every file: the estimate counts on as many.
grouped=$(printf "%'d" "$files" 2>/dev/null)
[[ $grouped == *,* ]] || grouped=$(sed ':a;s/\B[0-9]\{3\}\>/,&/;ta' <<<"$files")
printf '"%s","備份完成","%s","0","0","2026/12/13 上午 09:00:00","","%s"\r\n' \
    "$job" "$grouped" "$app/Log/2026年12月13日09時00分.Txt" | iconv -f UTF-8 -t CP950 \
    >"$app/Log/SPFlog.log" || fail "could not write the log index"

start_tray "$folder"
"$app/quillmere" >"$folder/program.log" 2>&1 &
program=$!

icon=
for ((i = 0; i < 600; i++)); do
    icon=$(tray_icon)
    [[ -n $icon ]] && break
    alive || fail "the program ended: $(cat "$folder/program.log")"
    sleep 0.1
done
[[ -n $icon ]] || fail "no icon of the program appeared in the tray: $(cat "$folder/program.log")"

# The icon's tool tip as the pointer comes to rest on the icon; empty when none shows within
# a few seconds. The pointer leaves first, so that the tip is made afresh. The icon is looked
# up each time: the tray may have embedded it anew.
read_tip() {
    icon=$(tray_icon)
    [[ -n $icon ]] || return 1
    xdotool mousemove 600 600
    sleep 0.2
    # Into the icon, then a step within it: Qt waits for the pointer to rest after a move.
    xdotool mousemove --window "$icon" 8 8
    sleep 0.1
    xdotool mousemove --window "$icon" 9 9
    TESSIVAR_ATSPI_TIMEOUT=5 "$driver" tool-tip 2>/dev/null
}

# Before the run: the next scheduled run (unless a slow start has let the run begin).
tip=
for ((i = 0; i < 12; i++)); do
    tip=$(read_tip) && [[ -n $tip ]] && break
done
if [[ $tip != *正在備份：* ]]; then
    [[ $tip == *"下次備份：$job，$next_run"* ]] || fail "the tray's tool tip before the run reads: '$tip'"
fi

# During the run: the job, the files done of those its previous run went through, the share.
pattern="正在備份：$job（已處理 ([0-9,]+) / $grouped 個檔案 \\(([0-9]+)%\\)"
# A loaded machine may take its time to start the copying: up to three minutes.
tip=
deadline=$((SECONDS + 180))
while ((SECONDS < deadline)); do
    tip=$(read_tip)
    [[ $tip =~ $pattern ]] && [[ ${BASH_REMATCH[1]} != 0 ]] && break
    alive || fail "the program ended during the run: $(cat "$folder/program.log")"
done
[[ $tip =~ $pattern ]] || fail "the tray's tool tip during the run reads: '$tip'"
done_files=${BASH_REMATCH[1]//,/}
share=${BASH_REMATCH[2]}
((done_files > 0 && done_files < files)) || fail "the tool tip counts $done_files files done: '$tip'"
((share == done_files * 100 / files)) || fail "the tool tip's share $share % does not fit: '$tip'"

# A left click brings the window back; its button 1 is the run's stop button.
icon=$(tray_icon)
xdotool mousemove --window "$icon" 8 8 click 1
step wait-showing 備份所有的專案
took=$("$driver" stop-run 備份所有的專案) ||
    fail "the stop did not end the run: $(cat "$folder/program.log")"
awk -v took="$took" -v bound="$stop_bound" 'BEGIN { exit !(took < bound) }' ||
    fail "the run ended $took s after the stop button was pressed (bound: $stop_bound s)"

# The stopped run's row: stopped, with fewer files than the tree holds.
step press '顯示 / 關閉備份日誌'
rows=$("$driver" log-rows) || fail "could not read the log list"
row=$(grep -m1 "^$job"$'\t'"備份中斷"$'\t' <<<"$rows") || fail "no stopped run in the log list: $rows"
copied=$(cut -f3 <<<"$row")
((${copied//,/} < files)) || fail "the stopped run copied every file: $row"

step press 結束Tessivar
expect_clean_exit "$program" "$folder/program.log"
program=
echo "window tray run smoke test passed (tool tip: ${tip//$'\n'/ | }; stopped in $took s)"
