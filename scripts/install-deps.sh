#!/usr/bin/env bash
# Installs the Debian 12 packages that building, running and testing need. Quiet and
# idempotent: apt-get runs only when a package is missing.
set -euo pipefail

packages=(
    # building
    cmake ninja-build g++ pkg-config clang libclang-rt-14-dev libglib2.0-dev
    # the window program
    qt6-base-dev libgl-dev qt6-translations-l10n qt6-multimedia-dev
    # tests and benchmarks
    libgtest-dev libgmock-dev libbenchmark-dev xvfb xauth fonts-wqy-microhei
    # the window driven through the accessibility bus (tests/smoke/window_run.sh)
    dbus-daemon dbus-bin at-spi2-core python3-pyatspi
    # backups onto FAT32, NTFS and an rclone mount, each in FUSE (tests/torture), and the
    # benchmarks that compare with rsync there
    fuse3 fusefat dosfstools ntfs-3g rclone rsync hyperfine
    # the Debian package (scripts/package.sh, tests/smoke/package.sh)
    dpkg-dev lintian
    # a tray on Xvfb, and the windows seen from outside (tests/smoke/second_start.sh, window_safety.sh)
    trayer xdotool
)

missing=()
for package in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$package")
    fi
done

if ((${#missing[@]} == 0)); then
    exit 0
fi

sudo=""
if [[ $(id -u) -ne 0 ]]; then
    sudo="sudo"
fi
echo "Installing: ${missing[*]}"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
