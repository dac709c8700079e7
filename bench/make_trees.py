#!/usr/bin/env python3
"""Builds the file trees that bench/engine.sh copies, always the same for the same seed.

  make_trees.py small DIR     DIR/small: 100,000 files of about 16 KiB in 40 x 50 folders
                              (about 1.6 GiB)
  make_trees.py large DIR     DIR/large: 200 files of about 10 MiB (2 GiB in all)
  make_trees.py touch DIR     gives 1 % of DIR/small new content of the same size and a
                              modification time a day later; the versions from before go to
                              DIR/touch-old first, their paths to DIR/touch-list.txt
  make_trees.py restore DIR DEST
                              puts the versions from before the touch (content and times)
                              back into DEST, a copy of DIR/small

Each step leaves a finished tree alone, so running it again costs nothing. A tree is built
under a temporary name and renamed when complete; an interrupted touch starts over from
the saved versions. Standard library only.
"""

import argparse
import os
import random
import shutil
import sys
import time

KIB = 1024
MIB = 1024 * KIB
GIB = 1024 * MIB

SMALL_TOP_FOLDERS = 40
SMALL_SUB_FOLDERS = 50
SMALL_FILES_PER_FOLDER = 50
# Uniform in [MIN, MAX]: a mean of 16.5 KiB, about 1.6 GiB for the 100,000 files.
SMALL_MIN_SIZE = 1 * KIB
SMALL_MAX_SIZE = 32 * KIB

LARGE_FILES = 200
LARGE_TOTAL = 2 * GIB

TOUCH_FRACTION = 0.01
TOUCH_TIME_SHIFT = 86400  # seconds: far beyond any one-second tolerance

# Modification times of generated files: spread over a year from 2023-11-14, with
# nanoseconds, as files on a real disk have.
BASE_MTIME = 1_700_000_000
MTIME_SPREAD = 365 * 86400

# The contents are slices of one random block; the copying tools neither compress nor
# deduplicate, so slices of a shared block cost them what unique bytes would.
BLOCK_SIZE = 64 * MIB
WRITE_CHUNK = 8 * MIB

DEFAULT_SEEDS = {"small": 1, "large": 2, "touch": 3}


def random_block(seed):
    return memoryview(random.Random(f"block-{seed}").randbytes(BLOCK_SIZE))


def write_file(path, block, offset, size, mtime_ns):
    """Writes size bytes of the block from offset (wrapping round) and sets the time."""
    fd = os.open(path, os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o644)
    try:
        left = size
        while left > 0:
            take = min(left, WRITE_CHUNK, BLOCK_SIZE - offset)
            view = block[offset:offset + take]
            while view:
                written = os.write(fd, view)
                view = view[written:]
            left -= take
            offset = (offset + take) % BLOCK_SIZE
        os.utime(fd, ns=(mtime_ns, mtime_ns))
    finally:
        os.close(fd)


def random_mtime_ns(rng):
    return (BASE_MTIME + rng.randrange(MTIME_SPREAD)) * 1_000_000_000 + rng.randrange(1_000_000_000)


def small_paths():
    """Relative paths of the small tree, in generation order."""
    for top in range(SMALL_TOP_FOLDERS):
        for sub in range(SMALL_SUB_FOLDERS):
            folder = f"a{top:02d}/b{sub:02d}"
            for index in range(SMALL_FILES_PER_FOLDER):
                yield folder, f"{folder}/file{index:02d}.dat"


def build(root, name, fill):
    """Runs fill(temporary folder) unless root/name exists, then renames it into place."""
    final = os.path.join(root, name)
    if os.path.isdir(final):
        print(f"{final}: present, kept")
        return
    partial = final + ".partial"
    shutil.rmtree(partial, ignore_errors=True)
    os.makedirs(partial)
    started = time.monotonic()
    files, total = fill(partial)
    os.rename(partial, final)
    print(f"{final}: {files:,} files, {total / GIB:.2f} GiB in {time.monotonic() - started:.1f} s")


def make_small(root, seed):
    def fill(target):
        rng = random.Random(f"small-{seed}")
        block = random_block(seed)
        files = total = 0
        made = set()
        for folder, relative in small_paths():
            if folder not in made:
                os.makedirs(os.path.join(target, folder))
                made.add(folder)
            size = rng.randint(SMALL_MIN_SIZE, SMALL_MAX_SIZE)
            offset = rng.randrange(BLOCK_SIZE)
            write_file(os.path.join(target, relative), block, offset, size, random_mtime_ns(rng))
            files += 1
            total += size
        return files, total

    build(root, "small", fill)


def make_large(root, seed):
    def fill(target):
        rng = random.Random(f"large-{seed}")
        block = random_block(seed)
        # Sizes between 8 and 12 MiB, scaled so that they add up to exactly 2 GiB.
        weights = [rng.uniform(8, 12) for _ in range(LARGE_FILES)]
        scale = LARGE_TOTAL / sum(weights)
        sizes = [int(weight * scale) for weight in weights]
        sizes[-1] += LARGE_TOTAL - sum(sizes)
        for index, size in enumerate(sizes):
            offset = rng.randrange(BLOCK_SIZE)
            write_file(os.path.join(target, f"large{index:03d}.bin"), block, offset, size,
                       random_mtime_ns(rng))
        return len(sizes), sum(sizes)

    build(root, "large", fill)


def touch(root, seed):
    small = os.path.join(root, "small")
    old = os.path.join(root, "touch-old")
    listing = os.path.join(root, "touch-list.txt")
    done = os.path.join(root, "touch.done")
    if not os.path.isdir(small):
        sys.exit(f"{small} is missing; run the 'small' step first")
    if os.path.exists(done):
        print(f"{small}: touched already, kept")
        return
    started = time.monotonic()
    rng = random.Random(f"touch-{seed}")
    everything = [relative for _, relative in small_paths()]
    chosen = sorted(rng.sample(everything, round(len(everything) * TOUCH_FRACTION)))

    # Save the versions from before first; once the copy is complete, the change below
    # is worked out from it alone and can be repeated after an interruption.
    if not os.path.isdir(old):
        partial = old + ".partial"
        shutil.rmtree(partial, ignore_errors=True)
        for relative in chosen:
            target = os.path.join(partial, relative)
            os.makedirs(os.path.dirname(target), exist_ok=True)
            shutil.copy2(os.path.join(small, relative), target)
        with open(listing, "w", encoding="ascii") as out:
            out.writelines(relative + "\n" for relative in chosen)
        os.rename(partial, old)

    block = random_block(f"touch-{seed}")
    total = 0
    for relative in chosen:
        before = os.stat(os.path.join(old, relative))
        offset = rng.randrange(BLOCK_SIZE)
        mtime_ns = before.st_mtime_ns + TOUCH_TIME_SHIFT * 1_000_000_000
        write_file(os.path.join(small, relative), block, offset, before.st_size, mtime_ns)
        total += before.st_size
    with open(done, "w", encoding="ascii") as out:
        out.write(f"seed {seed}\n")
    print(f"{small}: {len(chosen):,} files ({total / MIB:.1f} MiB) changed "
          f"in {time.monotonic() - started:.1f} s")


def restore(root, destination):
    """Copies the saved versions back over their newer copies in destination."""
    old = os.path.join(root, "touch-old")
    with open(os.path.join(root, "touch-list.txt"), encoding="ascii") as listing:
        chosen = [line.rstrip("\n") for line in listing if line.strip()]
    for relative in chosen:
        source = os.path.join(old, relative)
        target = os.path.join(destination, relative)
        # Rewritten in place: the folder keeps its entries and its modification time.
        with open(source, "rb") as src, open(target, "r+b") as dst:
            shutil.copyfileobj(src, dst, WRITE_CHUNK)
            dst.truncate()
        before = os.stat(source)
        os.utime(target, ns=(before.st_atime_ns, before.st_mtime_ns))


def main():
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("step", choices=["small", "large", "touch", "restore"])
    parser.add_argument("dir", help="the folder that holds the trees")
    parser.add_argument("dest", nargs="?", help="restore only: the copy of DIR/small to put back")
    parser.add_argument("--seed", type=int, help="random seed (defaults: small 1, large 2, touch 3)")
    args = parser.parse_args()

    root = os.path.abspath(args.dir)
    if args.step == "restore":
        if not args.dest:
            parser.error("restore needs DEST")
        restore(root, args.dest)
        return
    if args.dest:
        parser.error(f"{args.step} takes no DEST")
    os.makedirs(root, exist_ok=True)
    seed = args.seed if args.seed is not None else DEFAULT_SEEDS[args.step]
    {"small": make_small, "large": make_large, "touch": touch}[args.step](root, seed)


if __name__ == "__main__":
    main()
