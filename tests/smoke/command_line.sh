#!/usr/bin/env bash
# Runs the command line from a fresh application folder of its own.
set -euo pipefail
exe=$1
folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT
cp "$exe" "$folder/quillmere-cli"
cli="$folder/quillmere-cli"

fail() { echo "FAIL: $*" >&2; exit 1; }

[[ $("$cli" list) == "尚未建立備份工作" ]] || fail "list without a job file"
[[ $("$cli" expand 'a/<yyyy>/b') =~ ^a/[0-9]{4}/b$ ]] || fail "expand"
status=0; "$cli" bogus 2>/dev/null || status=$?
[[ $status -eq 2 ]] || fail "bad usage gave $status"

printf '0\tdocs\t1\t0\t/src\t/dst\t0\t*.*\t0\t10\t0\t0\t0\t0\t\r\n' > "$folder/Backup.rtm"
before=$(md5sum < "$folder/Backup.rtm")
out=$("$cli" list)
[[ $out == *"1. docs"* && $out == *"每 10 分備份一次"* ]] || fail "list: $out"
[[ $(md5sum < "$folder/Backup.rtm") == "$before" ]] || fail "list rewrote the job file"

# A full and an incremental run from the command line.
mkdir -p "$folder/src/sub" "$folder/out"
echo one > "$folder/src/a.txt"
head -c 100000 /dev/urandom > "$folder/src/sub/b.bin"
{
    printf '0\tfull\t1\t0\t%s/src/\t%s/out/\t0\t*.*\t2030/1/1\t0\t0\t1\t0\t0\t0\t0\t\t\r\n' "$folder" "$folder"
    printf '0\tinc\t1\t0\t%s/src/\t%s/out/\t1\t*.*\t2000/1/1\t0\t0\t1\t0\t0\t0\t0\t\t\r\n' "$folder" "$folder"
    printf '0\tfresh\t1\t0\t%s/src/\t%s/nowhere/<yyyy>/\t1\t*.*\t2030/1/1\t0\t0\t1\t0\t0\t0\t0\t\t\r\n' "$folder" "$folder"
    printf '0\tgone\t1\t0\t%s/nosuch/\t%s/out/\t1\t*.*\t2030/1/1\t0\t0\t1\t0\t0\t0\t0\t\t\r\n' "$folder" "$folder"
} > "$folder/Backup.rtm"
"$cli" run full >"$folder/run.out" || fail "run full: $(cat "$folder/run.out")"
grep -q "已完成檔案總計　　：2" "$folder/run.out" || fail "summary: $(cat "$folder/run.out")"
diff -r "$folder/src" "$folder/out/src" || fail "the backup differs from the source"
echo changed > "$folder/src/a.txt"
touch -d '2001-01-01' "$folder/out/src/a.txt"

# A dry run lists what the run would copy and why, and writes nothing at all (it takes the
# instance lock, whose file holds the process id, like every command).
state() (
    cd "$folder" && find . ! -name .quillmere.lock -printf '%p %s %T@ %m\n' | sort &&
        find . -type f ! -name .quillmere.lock -exec md5sum {} + | sort
)
dry=$(mktemp)
trap 'rm -rf "$folder" "$dry"' EXIT
before=$(state)
"$cli" run inc --dry-run >"$dry" || fail "dry run: $(cat "$dry")"
grep -q "^時間不同：$folder/src/a.txt$" "$dry" || fail "dry run item: $(cat "$dry")"
grep -q "^需要備份檔案總計　：1$" "$dry" || fail "dry run summary: $(cat "$dry")"
grep -q "^備份已存在檔案總計：1$" "$dry" || fail "dry run summary: $(cat "$dry")"
"$cli" run --dry-run fresh >"$dry" || fail "dry run into a new folder"
grep -q "^新檔案：$folder/src/sub/b.bin$" "$dry" || fail "dry run new: $(cat "$dry")"
status=0; "$cli" run --dry-run gone >"$dry" || status=$?
[[ $status -eq 1 ]] || fail "a dry run with an unreadable source gave $status"
grep -q "^無法讀取資料夾：$folder/nosuch/$" "$dry" || fail "dry run failure: $(cat "$dry")"

[[ $(state) == "$before" ]] || fail "a dry run changed the application folder or a backup"
status=0; "$cli" run --dry-run 2>/dev/null || status=$?
[[ $status -eq 2 ]] || fail "a dry run of nothing gave $status"
"$cli" run --due >"$folder/run.out" || fail "run --due"
grep -q "備份專案名稱　　　：inc" "$folder/run.out" || fail "--due did not run the due job"
grep -q "備份專案名稱　　　：full" "$folder/run.out" && fail "--due ran a job that is not due"
diff -r "$folder/src" "$folder/out/src" || fail "the incremental run missed a change"
ls "$folder/Log/"*.Txt >/dev/null || fail "no run log"
[[ -f "$folder/Log/SPFlog.log" ]] || fail "no log index"
# A restore in time mode puts the backed-up copy back over a newer source file.
cp "$folder/out/src/a.txt" "$folder/a.backup"
echo "edited after the backup" > "$folder/src/a.txt"
touch -d "2030-01-01" "$folder/src/a.txt"
"$cli" restore inc --mode 2 >"$folder/run.out" || fail "restore: $(cat "$folder/run.out")"
grep -q "還原執行狀態　　　：還原完成" "$folder/run.out" || fail "restore summary"
cmp -s "$folder/src/a.txt" "$folder/a.backup" || fail "restore did not bring the copy back"
status=0; "$cli" restore inc --mode 7 2>/dev/null || status=$?
[[ $status -eq 2 ]] || fail "a bad restore mode gave $status"

# Relative paths in a job mean the application folder's, wherever the command is run from.
printf '0\trel\t1\t0\t./src/\tout-rel/\t0\t*.*\t2030/1/1\t0\t0\t1\t0\t0\t0\t0\t\t\r\n' > "$folder/Backup.rtm"
elsewhere=$(mktemp -d)
(cd "$elsewhere" && "$cli" run rel >/dev/null) || fail "run rel"
[[ -z $(ls -A "$elsewhere") ]] || fail "a relative job wrote into the caller's folder"
rmdir "$elsewhere"
diff -r "$folder/src" "$folder/out-rel/src" || fail "a relative job missed the application folder"

status=0; "$cli" run nosuchjob 2>/dev/null || status=$?
[[ $status -eq 2 ]] || fail "an unknown job gave $status"

# While another process holds the instance lock the command line refuses to touch the files.
exec 9>"$folder/.quillmere.lock"
flock -n 9 || fail "could not take the lock for the test"
status=0; "$cli" list >/dev/null 2>&1 || status=$?
exec 9>&-
[[ $status -eq 3 ]] || fail "list while locked gave $status"
echo "command line smoke test passed"
