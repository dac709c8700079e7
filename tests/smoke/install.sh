#!/usr/bin/env bash
# Installs a build into a fresh prefix with cmake --install and checks what the desktop
# needs: both programs, the menu entry, its icon and the help page the program opens.
set -uo pipefail

fail() { echo "FAIL: $*" >&2; exit 1; }

[[ $# -eq 1 && -d $1 ]] || fail "usage: $0 BUILD-FOLDER"
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT

cmake --install "$1" --prefix "$prefix" >"$prefix.log" 2>&1 ||
    fail "cmake --install failed: $(cat "$prefix.log")"
rm -f "$prefix.log"

for program in quillmere quillmere-cli; do
    [[ -x $prefix/bin/$program ]] || fail "bin/$program not installed"
done

entry=$prefix/share/applications/quillmere.desktop
[[ -f $entry ]] || fail "no desktop entry"
# Every key once, in the [Desktop Entry] group.
value() { sed -n "s/^$1=//p" "$entry"; }
[[ $(head -n1 "$entry") == "[Desktop Entry]" ]] || fail "the entry does not start with its group"
[[ $(value Type) == Application ]] || fail "Type is '$(value Type)'"
[[ $(value Name) == Tessivar ]] || fail "Name is '$(value Name)'"
[[ -n $(value 'Name\[zh_TW\]') ]] || fail "no Traditional Chinese name"
[[ $(value Exec) == quillmere ]] || fail "Exec is '$(value Exec)'"
[[ ";$(value Categories)" == *";Utility;"* && ";$(value Categories)" == *";Archiving;"* ]] ||
    fail "Categories is '$(value Categories)'"
icon=$(value Icon)
[[ -n $icon && $icon != */* ]] || fail "Icon is '$icon', not a theme name"
svg=$prefix/share/icons/hicolor/scalable/apps/$icon.svg
[[ -f $svg ]] || fail "the icon $icon has no $svg"
grep -q '<svg' "$svg" || fail "$svg is no SVG drawing"
if command -v desktop-file-validate >/dev/null 2>&1; then
    desktop-file-validate "$entry" || fail "desktop-file-validate refused the entry"
fi

# The window program finds its help page in share/tessivar/help of its prefix.
grep -q 'Tessivar' "$prefix/share/tessivar/help/index.html" || fail "no help page"

echo "install: ok"
