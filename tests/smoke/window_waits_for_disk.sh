#!/usr/bin/env bash
# The window program with a job that is due while its backup stick is away (a FAT image
# served by fusefat, mounted below /mnt while the program runs): the job list shows the job
# waiting for its disk and nothing is written; once the stick is mounted, the job backs up
# by itself, once, with nothing failed. The program then ends with its exit button.
#
# Driven through the accessibility bus (tests/smoke/window_atspi.py) on an X server of its
# own. Skipped without Xvfb, FUSE, fusefat or the right to make a folder below /mnt.
set -uo pipefail

script=$(readlink -f "$0")
here=$(dirname "$script")
driver=$here/window_atspi.py
source "$here/atspi_session.sh"

[[ $# -eq 1 && -x $1 ]] || fail "usage: $0 PATH-OF-quillmere"
exe=$(readlink -f "$1")
for tool in fusefat mkfs.vfat fusermount; do
    command -v "$tool" >/dev/null 2>&1 || {
        echo "skipped: $tool is not installed (scripts/install-deps.sh installs it)"
        exit 0
    }
done
[[ -r /dev/fuse && -w /dev/fuse ]] || {
    echo "skipped: /dev/fuse is missing"
    exit 0
}
enter_atspi_session "$script" "$exe"

folder=$(mktemp -d)
# A folder meant for mounting, so that the absent stick is seen for what it is.
stick=/mnt/quillmere-window-wait-$$
mkdir "$stick" 2>/dev/null || {
    rm -rf "$folder"
    echo "skipped: cannot make $stick (run the suite as root, as CI does)"
    exit 0
}
program=
fuse=
unmount_stick() {
    if [[ -n $fuse ]]; then
        fusermount -uz "$stick" 2>/dev/null
        stop_process "$fuse"
        fuse=
    fi
}
cleanup() {
    [[ -n $program ]] && stop_process "$program"
    unmount_stick
    rmdir "$stick"
    rm -rf "$folder"
}
trap cleanup EXIT
use_private_folders "$folder"

app=$folder/app
mkdir -p "$app" "$folder/src"
cp "$exe" "$app/quillmere"
echo "weekly notes" >"$folder/src/notes.txt"
truncate -s 16M "$folder/stick.img"
mkfs.vfat -F 32 "$folder/stick.img" >"$folder/mkfs.log" 2>&1 || fail "mkfs.vfat: $(cat "$folder/mkfs.log")"

# A daily job, its next run long past: due at once.
job=stick
printf '0\t%s\t1\t0\t%s/src/\t%s/Backup/\t3\t*.*\t2020/1/6\t0\t0\t1\t0\t0\t0\t0\t\t\r\n' \
    "$job" "$folder" "$stick" >"$app/Backup.rtm"

"$app/quillmere" >"$folder/program.log" 2>&1 &
program=$!
step wait-ready
step wait-tip "$job" "等待目的地磁碟：$stick"
[[ -z $(ls -A "$stick") ]] || fail "something was written into the empty mount point: $(ls -A "$stick")"
compgen -G "$app/Log/*.Txt" >/dev/null && fail "a run log was written while the stick was away"
[[ -s $app/Log/SPFlog.log ]] && fail "a run was listed while the stick was away: $(iconv -f CP950 -t UTF-8 "$app/Log/SPFlog.log")"
grep -q $'\t2020/1/6\t' "$app/Backup.rtm" || fail "the job's next run moved: $(cat "$app/Backup.rtm")"

# Plugged in: the job runs by itself.
fusefat -f -o rw+ "$folder/stick.img" "$stick" >"$folder/fusefat.log" 2>&1 &
fuse=$!
for ((i = 0; i < 200; i++)); do
    mountpoint -q "$stick" && break
    kill -0 "$fuse" 2>/dev/null || fail "fusefat ended: $(cat "$folder/fusefat.log")"
    sleep 0.1
done
mountpoint -q "$stick" || fail "fusefat did not mount the stick"
mounted_at=$SECONDS
TESSIVAR_ATSPI_TIMEOUT=60 step wait-last-run "$job"
started_after=$((SECONDS - mounted_at))
step wait-idle
cmp -s "$folder/src/notes.txt" "$stick/Backup/src/notes.txt" || fail "the stick holds no backup of notes.txt"
step press '顯示 / 關閉備份日誌'
rows=$("$driver" log-rows) || fail "could not read the log list"
[[ $(wc -l <<<"$rows") -eq 1 ]] || fail "the log list shows $(wc -l <<<"$rows") rows: $rows"
IFS=$'\t' read -r name state copied unchanged failed _ <<<"$rows"
[[ $name == "$job" && $state == 備份完成 && $copied == 1 && $failed == 0 ]] ||
    fail "the run's row is not one complete backup of one file: $rows"

step press 結束Tessivar
expect_clean_exit "$program" "$folder/program.log"
program=
echo "window waits for its disk: passed; the job started about $started_after s after the mount" \
    "(row: ${rows//$'\t'/ | })"
