#!/usr/bin/env bash
# Runs the command line from a fresh application folder of its own.
set -euo pipefail
exe=$1
folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT
# A restore moves the files it replaces into the trash: this folder's, never the user's.
export XDG_DATA_HOME="$folder/data"
mkdir -p "$XDG_DATA_HOME"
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
status=0; "$cli" run --dry-run inc --json >"$dry" 2>/dev/null || status=$?
[[ $status -eq 2 && ! -s $dry ]] || fail "a dry run asked for JSON gave $status: $(cat "$dry")"
"$cli" run --due >"$folder/run.out" || fail "run --due"
grep -q "備份專案名稱　　　：inc" "$folder/run.out" || fail "--due did not run the due job"
grep -q "備份專案名稱　　　：full" "$folder/run.out" && fail "--due ran a job that is not due"
diff -r "$folder/src" "$folder/out/src" || fail "the incremental run missed a change"
# Nothing due any more: nothing at all is printed where no terminal reads it (a timer's
# journal would get a line a minute).
"$cli" run --due >"$folder/run.out" || fail "run --due with nothing due"
[[ ! -s $folder/run.out ]] || fail "run --due with nothing due printed: $(cat "$folder/run.out")"
ls "$folder/Log/"*.Txt >/dev/null || fail "no run log"
[[ -f "$folder/Log/SPFlog.log" ]] || fail "no log index"
# log prints a run log as UTF-8 with the terminal's line ends; the file stays code page
# 950. It only reads, so it works while the window program holds the lock.
inc_log=$(python3 - "$folder/Log/SPFlog.log" <<'EOF'
import csv, sys
rows = list(csv.reader(open(sys.argv[1], encoding="cp950").read().splitlines()))
print([row for row in rows if row[0] == "inc"][-1][7])
EOF
)
log_before=$(md5sum <"$inc_log")
expected=$(iconv -f CP950 -t UTF-8 "$inc_log" | tr -d '\r')
[[ $expected == *"備份專案名稱"* ]] || fail "the run log does not name the job: $expected"
[[ $(flock -n "$folder/.quillmere.lock" "$cli" log inc) == "$expected" ]] ||
    fail "log inc: $("$cli" log inc 2>&1)"
[[ $("$cli" log "$inc_log") == "$expected" ]] || fail "log FILE"
[[ $(md5sum <"$inc_log") == "$log_before" ]] || fail "log changed the run log"
"$cli" log >/dev/null || fail "log of the newest run"
status=0; "$cli" log nosuchjob 2>/dev/null || status=$?
[[ $status -eq 2 ]] || fail "log of an unknown job gave $status"
# A row of the list of runs (a text file anyone may edit) that names a file outside the
# Log folder is refused, as the window refuses it.
cp "$folder/Log/SPFlog.log" "$folder/index.keep"
printf '"evil","","","","","","","/etc/passwd"\r\n"dots","","","","","","","../../x"\r\n' \
    >>"$folder/Log/SPFlog.log"
for job in evil dots; do
    status=0; out=$("$cli" log "$job" 2>"$folder/err") || status=$?
    [[ $status -eq 1 && -z $out ]] || fail "log $job gave $status: $out"
    grep -q "不在 $folder/Log 資料夾中" "$folder/err" || fail "log $job said: $(cat "$folder/err")"
done
mv "$folder/index.keep" "$folder/Log/SPFlog.log"
# A restore in time mode puts the backed-up copy back over a newer source file.
cp "$folder/out/src/a.txt" "$folder/a.backup"
echo "edited after the backup" > "$folder/src/a.txt"
touch -d "2030-01-01" "$folder/src/a.txt"
"$cli" restore inc --mode 2 >"$folder/run.out" || fail "restore: $(cat "$folder/run.out")"
grep -q "還原執行狀態　　　：還原完成" "$folder/run.out" || fail "restore summary"
cmp -s "$folder/src/a.txt" "$folder/a.backup" || fail "restore did not bring the copy back"
grep -qx "Path=$folder/src/a.txt" "$XDG_DATA_HOME"/Trash/info/*.trashinfo ||
    fail "the replaced file is not in the trash"
status=0; "$cli" restore inc --mode 7 2>/dev/null || status=$?
[[ $status -eq 2 ]] || fail "a bad restore mode gave $status"

# JSON for scripts: one object per line, nothing else on stdout, the same counts as the row
# the run adds to the list of runs.
"$cli" run full --json >"$folder/run.json" || fail "run full --json"
python3 - "$folder/run.json" "$folder/Log/SPFlog.log" "$folder/src" <<'EOF' ||
import csv, json, os, sys
lines = open(sys.argv[1], encoding="utf-8").read().splitlines()
assert len(lines) == 1, lines
run = json.loads(lines[0])
row = list(csv.reader([open(sys.argv[2], encoding="cp950").read().splitlines()[-1]]))[0]
number = lambda text: int(text.replace(",", ""))
assert run["job"] == row[0] == "full", (run, row)
assert (run["status"], row[1]) == ("ok", "備份完成"), (run, row)
assert [run["copied"], run["unchanged"], run["failed"]] == [number(t) for t in row[2:5]], (run, row)
size = sum(os.path.getsize(os.path.join(d, f)) for d, _, files in os.walk(sys.argv[3]) for f in files)
assert run["copied"] == 2 and run["bytes_copied"] == size and run["log"] == row[7], run
assert run["started"] <= run["ended"] and len(run["started"]) == 19, run
EOF
    fail "run --json: $(cat "$folder/run.json")"
# The job "gone" has no source: the whole run ends with status 1, and its object says so.
status=0; "$cli" run --all --json >"$folder/run.json" || status=$?
[[ $status -eq 1 ]] || fail "run --all --json with a missing source gave $status"
"$cli" list --json >"$folder/list.json" || fail "list --json"
python3 - "$folder/run.json" "$folder/list.json" <<'EOF' || fail "run --all / list --json"
import json, sys
runs = [json.loads(line) for line in open(sys.argv[1], encoding="utf-8")]
jobs = [json.loads(line) for line in open(sys.argv[2], encoding="utf-8")]
assert [(r["job"], r["status"]) for r in runs] == [("full", "ok"), ("inc", "ok"), ("fresh", "ok"), ("gone", "failed")], runs
assert [(j["position"], j["name"], j["mode"]) for j in jobs[:2]] == [(1, "full", "full"), (2, "inc", "incremental")], jobs
assert jobs[0]["next_run"] == "2030-01-01T00:00:00" and jobs[0]["interval"]["days"] == 1, jobs[0]
EOF

# An ftp address is refused as such, in the dry run's list and in the run's object, in an
# application folder of its own; a local run's object says it was not.
python3 - "$folder/run.json" <<'EOF' || fail "ftp_refused of local runs: $(cat "$folder/run.json")"
import json, sys
assert all(json.loads(line)["ftp_refused"] is False for line in open(sys.argv[1], encoding="utf-8"))
EOF
ftp_app=$folder/ftp-app
mkdir -p "$ftp_app"
cp "$exe" "$ftp_app/quillmere-cli"
printf '0\tremote\t1\t0\t%s/src/\tftp://host/x/\t0\t*.*\t2030/1/1\t0\t0\t1\t0\t0\t0\t0\t\t\r\n' \
    "$folder" >"$ftp_app/Backup.rtm"
status=0; "$ftp_app/quillmere-cli" run --dry-run remote >"$dry" || status=$?
[[ $status -eq 1 ]] || fail "a dry run to an ftp address gave $status"
grep -q "^不支援 FTP 位址：ftp://host/x/$" "$dry" || fail "dry run of an ftp address: $(cat "$dry")"
status=0; "$ftp_app/quillmere-cli" run remote --json >"$folder/ftp.json" || status=$?
[[ $status -eq 1 ]] || fail "a run to an ftp address gave $status"
python3 - "$folder/ftp.json" <<'EOF' || fail "run --json to an ftp address: $(cat "$folder/ftp.json")"
import json, sys
run = json.loads(open(sys.argv[1], encoding="utf-8").read())
assert (run["status"], run["failed"], run["ftp_refused"]) == ("failed", 1, True), run
EOF

# Verification reads both trees and writes a log of its own, never a row of the list of runs.
index_before=$(md5sum <"$folder/Log/SPFlog.log")
"$cli" verify full >"$folder/verify.out" || fail "verify after a run: $(cat "$folder/verify.out")"
grep -q "驗證結果　　　　　：備份與來源相同" "$folder/verify.out" || fail "verify: $(cat "$folder/verify.out")"
"$cli" verify full --content --json >"$folder/verify.json" || fail "verify --content --json"
# One byte changed, size and time kept: only the content comparison sees it.
python3 - "$folder/out/src/sub/b.bin" <<'EOF'
import os, sys
st = os.stat(sys.argv[1])
with open(sys.argv[1], "r+b") as f:
    f.seek(500)
    byte = f.read(1)
    f.seek(500)
    f.write(bytes([byte[0] ^ 0xFF]))
os.utime(sys.argv[1], ns=(st.st_atime_ns, st.st_mtime_ns))
EOF
"$cli" verify full >/dev/null || fail "verify without --content looked at the bytes"
status=0; "$cli" verify full --content >"$folder/verify.out" || status=$?
[[ $status -eq 1 ]] || fail "verify --content of a changed byte gave $status"
grep -q "不同檔案總計　　　：1" "$folder/verify.out" || fail "verify --content: $(cat "$folder/verify.out")"
status=0; "$cli" verify full --content --json >>"$folder/verify.json" || status=$?
[[ $status -eq 1 ]] || fail "verify --content --json of a changed byte gave $status"
python3 - "$folder/verify.json" <<'EOF' || fail "verify --json: $(cat "$folder/verify.json")"
import json, sys
same, changed = [json.loads(line) for line in open(sys.argv[1], encoding="utf-8")]
assert (same["status"], same["compared"], same["identical"]) == ("match", 2, 2), same
assert (changed["status"], changed["differing"], changed["identical"]) == ("differ", 1, 1), changed
assert changed["content"] is True and changed["log"].split("/")[-1].startswith("驗證"), changed
EOF
ls "$folder/Log/"驗證*.Txt >/dev/null || fail "no verification log"
# grep reads to the end: with pipefail, grep -q could end the pipe early and fail it.
cat "$folder/Log/"驗證*.Txt | iconv -f CP950 -t UTF-8 | grep "驗證檔案 (不同)：$folder/src/sub/b.bin" >/dev/null ||
    fail "the verification log does not name the changed file"
[[ $(md5sum <"$folder/Log/SPFlog.log") == "$index_before" ]] || fail "verify changed the list of runs"
for args in "verify" "verify full --bogus" "verify full other" "list --bogus"; do
    status=0; "$cli" $args >/dev/null 2>&1 || status=$?
    [[ $status -eq 2 ]] || fail "'$args' gave $status"
done
status=0; "$cli" verify nosuchjob 2>/dev/null || status=$?
[[ $status -eq 2 ]] || fail "verify of an unknown job gave $status"

# A name that is not UTF-8 still gives valid JSON, with the run log's escape for the byte.
cp "$folder/Backup.rtm" "$folder/Backup.rtm.saved"
python3 - "$folder/Backup.rtm" <<'EOF'
import sys
name = 'q\\'.encode("cp950") + b"\xff" + "檔".encode("cp950")
fields = [b"0", name, b"1", b"0", b"/src/", b"/dst/", b"0", b"*.*", b"2030/1/1"] + [b"0"] * 7 + [b""]
open(sys.argv[1], "wb").write(b"\t".join(fields) + b"\t\r\n")
EOF
"$cli" list --json >"$folder/list.json" || fail "list --json of an odd name"
python3 - "$folder/list.json" <<'EOF' || fail "list --json of an odd name: $(cat "$folder/list.json")"
import json, sys
assert json.loads(open(sys.argv[1], encoding="utf-8").read())["name"] == 'q\\\\x{FF}檔'
EOF
mv "$folder/Backup.rtm.saved" "$folder/Backup.rtm"

# Relative paths in a job mean the application folder's, wherever the command is run from.
printf '0\trel\t1\t0\t./src/\tout-rel/\t0\t*.*\t2030/1/1\t0\t0\t1\t0\t0\t0\t0\t\t\r\n' > "$folder/Backup.rtm"
elsewhere=$(mktemp -d)
(cd "$elsewhere" && "$cli" run rel >/dev/null) || fail "run rel"
[[ -z $(ls -A "$elsewhere") ]] || fail "a relative job wrote into the caller's folder"
rmdir "$elsewhere"
diff -r "$folder/src" "$folder/out-rel/src" || fail "a relative job missed the application folder"

# A log index that cannot be written is said on stderr, and the run ends with status 1.
mv "$folder/Log/SPFlog.log" "$folder/SPFlog.log.saved"
mkdir -p "$folder/Log/SPFlog.log/taken"
status=0; "$cli" run rel >/dev/null 2>"$folder/run.err" || status=$?
[[ $status -eq 1 ]] || fail "a run whose log index cannot be written gave $status"
grep -q "無法寫入備份紀錄的索引檔「$folder/Log/SPFlog.log」" "$folder/run.err" ||
    fail "the failed log index was not said: $(cat "$folder/run.err")"
rm -rf "$folder/Log/SPFlog.log"
mv "$folder/SPFlog.log.saved" "$folder/Log/SPFlog.log"

status=0; "$cli" run nosuchjob 2>/dev/null || status=$?
[[ $status -eq 2 ]] || fail "an unknown job gave $status"

# --help is asked for: the usage on standard output, status 0, naming the folder in use.
help=$("$cli" --help 2>/dev/null) || fail "--help gave $?"
[[ $help == *"quillmere-cli list"* && $help == *"資料夾：$folder"* ]] || fail "--help: $help"

# While the window program holds the instance lock, the commands that only read still run;
# the ones that write refuse to touch the files.
{
    printf '0\tfull\t1\t0\t%s/src/\t%s/out/\t0\t*.*\t2030/1/1\t0\t0\t1\t0\t0\t0\t0\t\t\r\n' "$folder" "$folder"
    printf '0\tagain\t1\t0\t%s/src/\t%s/out/\t1\t*.*\t2030/1/1\t0\t0\t1\t0\t0\t0\t0\t\t\r\n' "$folder" "$folder"
} > "$folder/Backup.rtm"
# Each job's place among the command's jobs.
"$cli" run full again >"$folder/run.out" || fail "run full again: $(cat "$folder/run.out")"
grep -q "^開始備份「again」（2/2）...$" "$folder/run.out" || fail "no count of jobs: $(cat "$folder/run.out")"
exec 9>"$folder/.quillmere.lock"
flock -n 9 || fail "could not take the lock for the test"
for args in "list" "list --json" "run --dry-run full"; do
    "$cli" $args >/dev/null 2>&1 || fail "'$args' while the window runs gave $?"
done
# Two verifications in one minute each keep a log of their own.
rm -f "$folder/Log/"驗證*.Txt
for _ in 1 2; do
    status=0; "$cli" verify full >/dev/null 2>&1 || status=$?
    [[ $status -le 1 ]] || fail "verify while the window runs gave $status"
done
[[ $(ls "$folder/Log/"驗證*.Txt | wc -l) -eq 2 ]] || fail "two verifications share a log: $(ls "$folder/Log")"
for args in "run full" "restore full"; do
    status=0; "$cli" $args >/dev/null 2>&1 || status=$?
    [[ $status -eq 3 ]] || fail "'$args' while locked gave $status"
done
# The timer's form: the same refusal, without a word.
status=0; refusal=$("$cli" --quiet-if-window-runs run --due 2>&1) || status=$?
[[ $status -eq 3 && -z $refusal ]] || fail "--quiet-if-window-runs gave $status and '$refusal'"
refusal=$("$cli" run --due 2>&1) && fail "run --due while locked succeeded"
[[ -n $refusal ]] || fail "the refusal without --quiet-if-window-runs is silent"
exec 9>&-
echo "command line smoke test passed"
