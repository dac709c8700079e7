#!/usr/bin/env bash
# Builds the Debian package tessivar_<version>_amd64.deb: a release build of both programs,
# cpack's DEB generator (dependencies from dpkg-shlibdeps), then lintian.
#
#   scripts/package.sh [--from BUILD-FOLDER] [--out FOLDER] [--no-lintian]
#
# --from packages a build folder that is already built (the tests do) instead of making a
# release build in build/package. The package lands in FOLDER (default: build/).
set -euo pipefail
cd "$(dirname "$0")/.."

from=""
out=build
lintian=1
while (($#)); do
    case $1 in
        --from) from=$2; shift 2 ;;
        --out) out=$2; shift 2 ;;
        --no-lintian) lintian=0; shift ;;
        *) echo "usage: $0 [--from BUILD-FOLDER] [--out FOLDER] [--no-lintian]" >&2; exit 2 ;;
    esac
done

if [[ -z $from ]]; then
    from=build/package
    cmake -S . -B "$from" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTESSIVAR_TESTS=OFF >/dev/null
    cmake --build "$from" -j "$(nproc)"
fi

mkdir -p "$out"
out=$(cd "$out" && pwd)
staging=$(mktemp -d)
trap 'rm -rf "$staging"' EXIT
# cpack runs the install rules with DESTDIR into its own folder under -B.
cpack -G DEB --config "$from/CPackConfig.cmake" -B "$staging" >"$staging/cpack.log" 2>&1 || {
    cat "$staging/cpack.log" >&2
    exit 1
}
package=$(find "$staging" -maxdepth 1 -name 'tessivar_*.deb' -print -quit)
[[ -n $package ]] || { echo "cpack made no package" >&2; cat "$staging/cpack.log" >&2; exit 1; }
mv "$package" "$out/"
package=$out/$(basename "$package")

if ((lintian)); then
    # Errors fail the build; warnings are shown.
    lintian --fail-on error "$package"
fi
echo "$package"
