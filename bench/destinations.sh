#!/usr/bin/env bash
# Times quillmere-cli against rsync -a onto the destinations people plug in or mount: a FAT32
# stick (fusefat on an image made by mkfs.vfat) and a cloud folder (rclone mount of a local
# folder with --vfs-cache-mode writes), in the same hyperfine runs, onto the same mount.
# Run from anywhere, as root or as a user who may use /dev/fuse:
#
#   bench/destinations.sh [--runs N] [--dir FOLDER] [--cli PATH] [--files N]
#
#   --runs N       timed runs per command (default 5)
#   --dir FOLDER   where the tree, the image, the mounts and the results go (default
#                  /tmp/tessivar-bench); the tree is built once and reused
#   --cli PATH     time this quillmere-cli instead of building build/bench's
#   --files N      files in the tree (default 2,000, of 1 to 16 KiB in 40 folders)
#
# Cases, for each destination (medians of the timed runs, no bar: these file systems are
# slow in their own way, and the ratio to rsync is what the report shows):
#   full backup into an emptied destination        Tessivar and rsync
#   incremental pass, nothing changed              Tessivar and rsync
# On FAT rsync runs as `rsync -rt --modify-window=1`, as people run it onto a stick: `rsync -a`
# copies nothing there (its temporary files fail in mkstemp, which sets permission bits that
# fusefat refuses with ENOSYS), and without the window of one second it copies every file
# again on every pass, as FAT keeps times in steps of two seconds. Its exit status 23 on FAT
# (the permission bits of the folders) is ignored.
#
# Exit status: 0 done, 2 bad usage, 3 the benchmark could not run (tools, /dev/fuse, build).
set -euo pipefail

cd "$(dirname "$0")/.."
script=destinations.sh
usage_lines=6,12
takes_cli=1
source bench/options.sh
files=2000
script_option() {
    if [[ $1 == --files && $# -ge 2 && $2 =~ ^[1-9][0-9]*$ ]]; then
        files=$2
        taken=2
    fi
}
parse_options "$@"
for tool in hyperfine python3 rsync fusefat mkfs.vfat rclone; do
    command -v "$tool" >/dev/null 2>&1 || die "$tool is missing (scripts/install-deps.sh installs it)"
done
[[ -r /dev/fuse && -w /dev/fuse ]] || die "/dev/fuse is missing or not usable here"

tree=$dir/destinations-tree-$files
work=$dir/destinations
app=$work/app
results=$work/results
cli=${cli_given:-$repo/build/bench/bin/quillmere-cli}

if [[ -z $cli_given ]]; then
    echo "Building quillmere-cli (bench preset)"
    log=$( (cmake --preset bench >/dev/null && cmake --build --preset bench --target quillmere-cli) 2>&1) ||
        { echo "$log" >&2; die "quillmere-cli did not build"; }
fi

# The tree, always the same for the same number of files.
if [[ ! -d $tree ]]; then
    python3 - "$tree.partial" "$files" <<'PY'
import os, random, sys
root, files = sys.argv[1], int(sys.argv[2])
rng = random.Random(14)
for i in range(files):
    folder = os.path.join(root, f"folder-{i % 40:02d}")
    os.makedirs(folder, exist_ok=True)
    path = os.path.join(folder, f"file-{i:05d}.dat")
    with open(path, "wb") as f:
        f.write(rng.randbytes(rng.randint(1024, 16 * 1024)))
    os.utime(path, (1700000000 + i, 1700000000 + i))
PY
    mv "$tree.partial" "$tree"
fi

# --- the mounts; unmounted whatever happens --------------------------------------------

fat_image=$work/stick.img
fat_mount=$work/stick
cloud=$work/cloud
cloud_mount=$work/cloud-mount
pids=()

unmount_all() {
    local point
    for point in "$fat_mount" "$cloud_mount"; do
        if mountpoint -q "$point" 2>/dev/null; then
            fusermount -u "$point" 2>/dev/null || fusermount3 -u "$point" 2>/dev/null ||
                umount -l "$point" 2>/dev/null || true
        fi
    done
    for pid in "${pids[@]}"; do
        kill "$pid" 2>/dev/null || true
    done
}
trap unmount_all EXIT

# wait_for_mount FOLDER: until something is mounted there, for at most 20 seconds.
wait_for_mount() {
    local i
    for ((i = 0; i < 200; i++)); do
        mountpoint -q "$1" && return 0
        sleep 0.1
    done
    die "nothing was mounted on $1 within 20 seconds"
}

unmount_all
rm -rf "$work"
mkdir -p "$app" "$results" "$fat_mount" "$cloud" "$cloud_mount"
size_mib=$(python3 -c "print(max(64, $files * 40 // 1024))")
truncate -s "${size_mib}M" "$fat_image"
mkfs.vfat -F 32 "$fat_image" >/dev/null
fusefat -f -o rw+ "$fat_image" "$fat_mount" >"$work/fusefat.log" 2>&1 &
pids+=($!)
rclone mount "$cloud" "$cloud_mount" --vfs-cache-mode writes --cache-dir "$work/rclone-cache" \
    --config "$work/rclone.conf" >"$work/rclone.log" 2>&1 &
pids+=($!)
wait_for_mount "$fat_mount"
wait_for_mount "$cloud_mount"

# --- the jobs -----------------------------------------------------------------------------

cp "$cli" "$app/quillmere-cli"
: >"$app/Backup.rtm"
# add_job NAME COMPARE_FLAGS DESTINATION: a job of the tree (0 full, 1 by time).
add_job() {
    printf '%s\t' 0 "$1" 1 0 "$tree/" "$3/" "$2" '*.*' 2030/1/1 0 0 1 0 0 0 0 '' >>"$app/Backup.rtm"
    printf '\r\n' >>"$app/Backup.rtm"
}
for place in fat cloud; do
    mount_var=${place}_mount
    mkdir -p "${!mount_var}/tessivar" "${!mount_var}/rsync"
    add_job "$place-full" 0 "${!mount_var}/tessivar"
    add_job "$place-inc" 1 "${!mount_var}/tessivar"
done

: >"$results/commands.txt"
: >"$results/report.tsv"

# time_pair ID TITLE PREPARE TESSIVAR RSYNC: one hyperfine run of both commands.
time_pair() {
    local id=$1 title=$2 prepare=$3 tessivar=$4 rsync=$5
    local hyperfine=(hyperfine --ignore-failure --runs "$runs" --warmup 1
        --export-json "$results/$id.json"
        --command-name Tessivar --prepare "rm -rf $app/Log; $prepare" "$tessivar"
        --command-name rsync --prepare "$prepare" "$rsync")
    echo
    echo "== $title"
    {
        echo "# $title"
        printf '%q ' "${hyperfine[@]}"
        echo
    } >>"$results/commands.txt"
    "${hyperfine[@]}"
    python3 - "$results/$id.json" "$title" >>"$results/report.tsv" <<'PY'
import json, statistics, sys
path, title = sys.argv[1:]
median = {r["command"]: statistics.median(r["times"]) for r in json.load(open(path))["results"]}
print("\t".join([title, f"{median['Tessivar']:.3f} s", f"{median['rsync']:.3f} s",
                 f"{median['Tessivar'] / median['rsync']:.2f} x rsync"]))
PY
}

for place in fat cloud; do
    mount_var=${place}_mount
    target=${!mount_var}
    rsync_options="-a"
    label="rclone mount"
    if [[ $place == fat ]]; then
        rsync_options="-rt --modify-window=1"
        label="FAT32 (fusefat)"
    fi
    name=$(basename "$tree")
    rsync_command="rsync $rsync_options $tree/ $target/rsync/$name/ >/dev/null 2>&1"
    time_pair "$place-full" "$label: full backup, $files files" \
        "rm -rf $target/tessivar/$name $target/rsync/$name; sync" \
        "$app/quillmere-cli run $place-full >/dev/null" "$rsync_command"
    # Both destinations hold a complete copy from the last full run.
    time_pair "$place-inc" "$label: incremental, nothing changed, $files files" "sync" \
        "$app/quillmere-cli run $place-inc >/dev/null" "$rsync_command"
    copied=$("$app/quillmere-cli" run "$place-inc" | sed -n 's/^已完成檔案總計　　：//p')
    [[ $copied == 0 ]] || echo "Warning: a pass with nothing changed copied $copied files onto $label"
done

echo
python3 - "$results/report.tsv" <<'PY'
import sys
rows = [["case", "Tessivar", "rsync", "ratio"]]
rows += [line.rstrip("\n").split("\t") for line in open(sys.argv[1]) if line.strip()]
widths = [max(len(row[i]) for row in rows) for i in range(len(rows[0]))]
for n, row in enumerate(rows):
    print("  ".join(c.ljust(w) for c, w in zip(row, widths)).rstrip())
    if n == 0:
        print("  ".join("-" * w for w in widths))
PY
echo "(medians of $runs runs; commands in $results/commands.txt, table in $results/report.tsv)"
