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

# While another process holds the instance lock the command line refuses to touch the files.
exec 9>"$folder/.quillmere.lock"
flock -n 9 || fail "could not take the lock for the test"
status=0; "$cli" list >/dev/null 2>&1 || status=$?
exec 9>&-
[[ $status -eq 3 ]] || fail "list while locked gave $status"
echo "command line smoke test passed"
