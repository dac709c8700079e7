#!/usr/bin/env bash
# Installs a build into a fresh prefix with cmake --install and checks what the desktop
# needs: both programs, the menu entry, its icon and the help page the program opens, and the
# systemd user units that run the due jobs without the window.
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

# The file managers' entries call the window program with --versions and the chosen path.
menu=$prefix/share/kio/servicemenus/quillmere-versions.desktop
[[ -f $menu ]] || fail "no Dolphin service menu $menu"
[[ $(sed -n 's/^Exec=//p' "$menu") == 'quillmere --versions %f' ]] ||
    fail "the service menu's Exec is '$(sed -n 's/^Exec=//p' "$menu")'"
grep -qx 'X-KDE-ServiceTypes=KonqPopupMenu/Plugin' "$menu" || fail "the service menu is no popup plugin"
script=$prefix/share/tessivar/nautilus/tessivar-versions
[[ -x $script ]] || fail "no executable Nautilus script"
sh -n "$script" || fail "the Nautilus script is no shell script"
# Run against a stand-in program, the script passes the first selected name on.
stand_in=$(mktemp -d)
printf '#!/bin/sh\nprintf "%%s|" "$@" > "%s/args"\n' "$stand_in" >"$stand_in/quillmere"
chmod +x "$stand_in/quillmere"
PATH=$stand_in:$PATH "$script" 'a b.txt' second
[[ $(cat "$stand_in/args") == '--versions|a b.txt|' ]] ||
    fail "the Nautilus script called: $(cat "$stand_in/args" 2>/dev/null)"
rm -rf "$stand_in"

# The window program finds its help page in share/tessivar/help of its prefix.
grep -q 'Tessivar' "$prefix/share/tessivar/help/index.html" || fail "no help page"
# The files that ship with the program, never written into a user's data folder.
[[ -f $prefix/share/tessivar/Ok.Wav ]] || fail "no share/tessivar/Ok.Wav"
for page in quillmere quillmere-cli; do
    gzip -t "$prefix/share/man/man1/$page.1.gz" 2>/dev/null || fail "no manual page $page.1.gz"
done
bash -n "$prefix/share/bash-completion/completions/quillmere-cli" 2>/dev/null ||
    fail "no bash completion for quillmere-cli"

# The systemd user units: the service starts the quillmere-cli of this prefix, quietly
# refused (status 3, a success for systemd) while the window program holds the lock.
units=$prefix/share/systemd/user
service=$units/quillmere-cli.service
timer=$units/quillmere-cli.timer
[[ -f $service && -f $timer ]] || fail "no systemd units in $units"
key() { sed -n "s/^$1=//p" "$2"; }
[[ $(key ExecStart "$service") == "$prefix/bin/quillmere-cli --quiet-if-window-runs run --due" ]] ||
    fail "ExecStart is '$(key ExecStart "$service")'"
[[ $(key Type "$service") == oneshot && $(key SuccessExitStatus "$service") == 3 ]] ||
    fail "the service is not a oneshot that takes status 3 as success"
[[ $(key OnCalendar "$timer") == minutely && $(key WantedBy "$timer") == timers.target ]] ||
    fail "the timer does not run every minute from timers.target"
# An installation keeps its data in the per-user folder, never in bin/. Data that an
# earlier version left in bin/ moves there at the first start, which says so once.
export XDG_DATA_HOME=$prefix/data
data=$XDG_DATA_HOME/tessivar
: >"$prefix/bin/Backup.rtm"
mkdir -p "$prefix/bin/Log" && printf 'rows\r\n' >"$prefix/bin/Log/SPFlog.log"
said=$("$prefix/bin/quillmere-cli" --help 2>&1 >/dev/null)
[[ $said == *"已從 $prefix/bin 搬到 $data"* ]] || fail "the move was not said: '$said'"
[[ -f $data/Backup.rtm && $(cat "$data/Log/SPFlog.log") == $'rows\r' ]] ||
    fail "the data did not arrive in $data"
[[ ! -e $prefix/bin/Backup.rtm && ! -e $prefix/bin/Log ]] || fail "the data is still in bin/"
said=$("$prefix/bin/quillmere-cli" --help 2>&1 >/dev/null)
[[ -z $said ]] || fail "the move was said again: '$said'"
"$prefix/bin/quillmere-cli" --help | grep -qF "$data" || fail "--help does not name $data"

exec 9>"$data/.quillmere.lock"
flock -n 9 || fail "could not take the lock for the test"
status=0; out=$(eval "$(key ExecStart "$service")" 2>&1) || status=$?
exec 9>&-
[[ $status -eq 3 && -z $out ]] || fail "the service's command while locked: $status, '$out'"

# A prefix with a blank: the path is one quoted word.
spaced="$prefix/with blank"
cmake --install "$1" --prefix "$spaced" >/dev/null 2>&1 || fail "cmake --install into '$spaced' failed"
[[ $(key ExecStart "$spaced/share/systemd/user/quillmere-cli.service") == \
    "\"$spaced/bin/quillmere-cli\" --quiet-if-window-runs run --due" ]] ||
    fail "ExecStart for a prefix with a blank: $(key ExecStart "$spaced/share/systemd/user/quillmere-cli.service")"

# systemd's own check, where it can run without a user session (it needs a runtime folder).
if command -v systemd-analyze >/dev/null 2>&1; then
    runtime=$(mktemp -d)
    analyze() { XDG_RUNTIME_DIR=$runtime systemd-analyze verify --user "$@" 2>&1; }
    printf '[Service]\nType=oneshot\nExecStart=/bin/true\n' >"$runtime/probe.service"
    if analyze "$runtime/probe.service" >/dev/null; then
        report=$(analyze "$service" "$timer") || fail "systemd-analyze verify: $report"
        report=$(analyze "$spaced/share/systemd/user/"*) || fail "systemd-analyze verify: $report"
    else
        echo "skipped: systemd-analyze verify cannot run here"
    fi
    rm -rf "$runtime"
fi

echo "install: ok"
