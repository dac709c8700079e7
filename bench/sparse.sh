#!/usr/bin/env bash
# Times a backup of sparse disk images by quillmere-cli against `cp -a` (which keeps holes),
# in the same hyperfine run, and compares the disk usage of the backup with its source's.
# Run from anywhere:
#
#   bench/sparse.sh [--runs N] [--dir FOLDER] [--cli PATH] [--image-gib N]
#
#   --runs N        timed runs per command (default 5)
#   --dir FOLDER    where the images, copies and results go (default /tmp/tessivar-bench)
#   --cli PATH      time this quillmere-cli instead of building build/default's
#   --image-gib N   the size of each of the four images (default 4)
#
# Case and bars (medians of the timed runs; both commands end in `sync`):
#   backup of four 4 GiB disk images, each 5 % data    Tessivar <= 1.0 x cp -a
#   disk usage of that backup                           <= 1.05 x the source's
# The nothing-changed pass of the 100,000-file tree, whose ratio to rsync must not change,
# is a case of bench/engine.sh.
#
# Exit status: 0 every bar met, 1 a bar missed, 2 bad usage, 3 the benchmark could not run.
set -euo pipefail

cd "$(dirname "$0")/.."
script=sparse.sh
usage_lines=6,11
takes_cli=1
source bench/options.sh
image_gib=4
script_option() {
    if [[ $1 == --image-gib && $# -ge 2 && $2 =~ ^[1-9][0-9]*$ ]]; then
        image_gib=$2
        taken=2
    fi
}
parse_options "$@"
for tool in hyperfine python3 du; do
    command -v "$tool" >/dev/null 2>&1 || die "$tool is missing (bench/engine.sh installs the tools)"
done
images=$dir/images-$image_gib    # the source: four images
app=$dir/sparse-app               # the application folder: quillmere-cli, Backup.rtm, Log/
dst=$dir/sparse-dst               # the backup and cp's copy; emptied before each timed run
results=$dir/sparse-results
cli=${cli_given:-$repo/build/default/bin/quillmere-cli}

if [[ -z $cli_given ]]; then
    echo "Building quillmere-cli"
    log=$( (cmake --preset default >/dev/null && cmake --build --preset default --target quillmere-cli) 2>&1) ||
        { echo "$log" >&2; die "quillmere-cli did not build"; }
fi

# Four images of holes with 1 MiB of data every 20 MiB (5 %), made once and reused.
if [[ ! -f $images/.complete ]]; then
    echo "Making four ${image_gib} GiB images in $images"
    rm -rf "$images"
    mkdir -p "$images"
    python3 - "$images" "$image_gib" <<'PY'
import os, sys
folder, gib = sys.argv[1], int(sys.argv[2])
size = gib << 30
for n in range(4):
    with open(f"{folder}/disk-{n}.img", "wb") as out:
        out.truncate(size)
        for offset in range(0, size, 20 << 20):
            out.seek(offset)
            out.write(os.urandom(1 << 20))
    os.utime(f"{folder}/disk-{n}.img", (1700000000, 1700000000))
PY
    touch "$images/.complete"
fi

rm -rf "$app" "$dst" "$results"
mkdir -p "$app" "$dst" "$results"
cp "$cli" "$app/quillmere-cli"
# A full job of the images into $dst/tessivar (fields as the job file holds them).
printf '%s\t' 0 images 1 0 "$images/" "$dst/tessivar/" 0 '*.*' 2030/1/1 0 0 1 0 0 0 0 '' >"$app/Backup.rtm"
printf '\r\n' >>"$app/Backup.rtm"

echo "Reading the images' data into the page cache"
cat "$images"/disk-*.img >/dev/null

tessivar_command="$app/quillmere-cli run images >/dev/null && sync"
cp_command="cp -a $images $dst/cp && sync"
hyperfine=(hyperfine --runs "$runs" --warmup 1 --export-json "$results/sparse.json"
    --command-name Tessivar --prepare "rm -rf $dst/tessivar $app/Log && sync" "$tessivar_command"
    --command-name "cp -a" --prepare "rm -rf $dst/cp && sync" "$cp_command")
{
    echo "# a backup of four sparse images against cp -a"
    printf '%q ' "${hyperfine[@]}"
    echo
} >"$results/commands.txt"
"${hyperfine[@]}"

# The last timed runs left both copies: their disk usage, and their bytes.
cmp "$images/disk-0.img" "$dst/tessivar/images-$image_gib/disk-0.img" ||
    die "the backup of disk-0.img differs from its source"
du -sk "$images" | cut -f1 >"$results/source.kib"
du -sk "$dst/tessivar" | cut -f1 >"$results/tessivar.kib"
du -sk "$dst/cp" | cut -f1 >"$results/cp.kib"

python3 - "$results" "$runs" "$image_gib" "$repo/bench" <<'PY'
import json, statistics, sys
sys.path.insert(0, sys.argv[-1])
from report_table import write_report
results, runs, gib = sys.argv[1], sys.argv[2], sys.argv[3]
timings = json.load(open(f"{results}/sparse.json"))["results"]
median = {r["command"]: statistics.median(r["times"]) for r in timings}
ratio = median["Tessivar"] / median["cp -a"]
kib = {name: int(open(f"{results}/{name}.kib").read()) for name in ("source", "tessivar", "cp")}
usage = kib["tessivar"] / kib["source"]
rows = [
    ["case", "Tessivar", "cp -a", "ratio", "bar", "result"],
    [f"backup, four {gib} GiB images (5 % data)", f"{median['Tessivar']:.3f} s",
     f"{median['cp -a']:.3f} s", f"{ratio:.2f} x cp -a", "<= 1.0 x cp -a",
     "pass" if ratio <= 1.0 else "FAIL"],
    ["disk usage of the copy", f"{kib['tessivar'] / 1024:.0f} MiB", f"{kib['cp'] / 1024:.0f} MiB",
     f"{usage:.3f} x source ({kib['source'] / 1024:.0f} MiB)", "<= 1.05 x source",
     "pass" if usage <= 1.05 else "FAIL"],
]
write_report(results, rows)
print(f"(medians of {runs} runs; commands in {results}/commands.txt)")
PY
if grep -q $'\tFAIL$' "$results/report.tsv"; then
    exit 1
fi
