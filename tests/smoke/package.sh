#!/usr/bin/env bash
# Builds the Debian package from this build, checks what it holds and what it depends on,
# unpacks it into a prefix owned by root and runs the unpacked command line as another
# user against that user's own job: the data goes into the user's home, nothing into the
# prefix, and a second user sees none of it.
set -uo pipefail

fail() { echo "FAIL: $*" >&2; exit 1; }
source "$(dirname "$(readlink -f "$0")")/x_server.sh"

[[ $# -eq 2 && -d $1 && -d $2 ]] || fail "usage: $0 SOURCE-FOLDER BUILD-FOLDER"
source_folder=$1
build=$2
for tool in dpkg-deb dpkg-shlibdeps cpack setpriv; do
    command -v "$tool" >/dev/null || { echo "skipped: no $tool"; exit 0; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
chmod 755 "$work"

lint=--no-lintian
command -v lintian >/dev/null && lint=""
"$source_folder/scripts/package.sh" --from "$build" --out "$work" $lint >"$work/package.log" 2>&1 ||
    fail "package.sh: $(cat "$work/package.log")"
deb=$(find "$work" -maxdepth 1 -name 'tessivar_*_amd64.deb' -print -quit)
[[ -n $deb ]] || fail "no tessivar_<version>_amd64.deb: $(ls "$work")"

# The control data: the dependencies come from the binaries.
info=$(dpkg-deb -I "$deb") || fail "dpkg-deb -I"
field() { dpkg-deb -f "$deb" "$1"; }
[[ $(field Package) == tessivar && $(field Architecture) == amd64 ]] || fail "control: $info"
depends=$(field Depends)
for needed in libc6 libglib2.0-0 libstdc++6; do
    [[ $depends == *"$needed"* ]] || fail "Depends lacks $needed: $depends"
done
if [[ -f $build/bin/quillmere ]]; then
    for needed in libqt6widgets6 qt6-qpa-plugins; do
        [[ $depends == *"$needed"* ]] || fail "Depends lacks $needed: $depends"
    done
fi

# The contents: everything under /usr, owned by root.
listing=$(dpkg-deb -c "$deb") || fail "dpkg-deb -c"
paths=$(awk '{print $6}' <<<"$listing")
expected=(
    ./usr/bin/quillmere-cli
    ./usr/share/man/man1/quillmere-cli.1.gz
    ./usr/share/bash-completion/completions/quillmere-cli
    ./usr/lib/systemd/user/quillmere-cli.service
    ./usr/lib/systemd/user/quillmere-cli.timer
    ./usr/share/doc/tessivar/copyright
    ./usr/share/doc/tessivar/changelog.gz
)
if [[ -f $build/bin/quillmere ]]; then
    expected+=(
        ./usr/bin/quillmere
        ./usr/share/man/man1/quillmere.1.gz
        ./usr/share/applications/quillmere.desktop
        ./usr/share/icons/hicolor/scalable/apps/quillmere.svg
        ./usr/share/tessivar/Ok.Wav
        ./usr/share/tessivar/help/index.html
        ./usr/share/kio/servicemenus/quillmere-versions.desktop
        ./usr/share/tessivar/nautilus/tessivar-versions
    )
fi
for path in "${expected[@]}"; do
    grep -qxF "$path" <<<"$paths" || fail "the package lacks $path"
done
outside=$(grep -v '^\./$' <<<"$paths" | grep -v '^\./usr/')
[[ -z $outside ]] || fail "files outside /usr: $outside"
owners=$(awk '{print $2}' <<<"$listing" | sort -u)
[[ $owners == root/root ]] || fail "owners: $owners"

# Unpacked into a root-owned prefix, as apt would put it.
root=$work/root
mkdir "$root"
dpkg-deb -x "$deb" "$root" || fail "dpkg-deb -x"
chown -R 0:0 "$root"
chmod 755 "$root"
cli=$root/usr/bin/quillmere-cli
[[ $(sed -n 's/^ExecStart=//p' "$root/usr/lib/systemd/user/quillmere-cli.service") == \
    "/usr/bin/quillmere-cli --quiet-if-window-runs run --due" ]] || fail "the service's ExecStart"
bash -n "$root/usr/share/bash-completion/completions/quillmere-cli" || fail "bash completion"
before=$(cd "$root" && find . -printf '%p %s %T@ %m\n' | sort)

# Runs the unpacked command line as a user that is not root; its home lies in $work.
as_user() {
    local uid=$1
    shift
    setpriv --reuid="$uid" --regid="$uid" --clear-groups \
        env -i HOME="$work/home-$uid" PATH=/usr/bin:/bin LANG=C.UTF-8 "$cli" "$@"
}
window_pid=
xvfb_pid=
stop_window() {
    [[ -n $window_pid ]] && stop_process "$window_pid"
    [[ -n $xvfb_pid ]] && stop_process "$xvfb_pid"
    window_pid=
    xvfb_pid=
}
trap 'stop_window; rm -rf "$work"' EXIT

window_as_user() {
    setpriv --reuid=54321 --regid=54321 --clear-groups \
        env -i HOME="$user_home" PATH=/usr/bin:/bin LANG=C.UTF-8 DISPLAY=":$display" \
        XDG_RUNTIME_DIR="$user_home/run" QT_QPA_PLATFORM=xcb "$root/usr/bin/quillmere"
}

run_window_as_user() {
    # -ac: the other user may connect without the X authority file of root.
    start_xvfb "$work" -ac
    display=${DISPLAY#:}
    mkdir -p "$user_home/run"
    chown 54321:54321 "$user_home/run"
    chmod 700 "$user_home/run"
    window_as_user >"$work/window.log" 2>&1 &
    window_pid=$!
    for ((i = 0; i < 200; i++)); do
        [[ -e $data/.quillmere.lock && -e $data/FileType.txt ]] && break
        kill -0 "$window_pid" 2>/dev/null || fail "the window ended at start-up: $(cat "$work/window.log")"
        sleep 0.1
    done
    [[ -e $data/FileType.txt ]] || fail "the window made no FileType.txt in $data after 20 s"
    [[ $(stat -c %u "$data/FileType.txt") -eq 54321 ]] || fail "FileType.txt is not the user's"
    local status=0
    timeout 10 bash -c "$(declare -f window_as_user); user_home='$user_home' display='$display' root='$root' window_as_user" \
        >"$work/second.log" 2>&1 || status=$?
    [[ $status -eq 0 ]] || fail "the second start gave $status: $(cat "$work/second.log")"
    kill -0 "$window_pid" 2>/dev/null || fail "the window ended when a second copy started"
    stop_window
}

if [[ $(id -u) -eq 0 ]]; then
    for uid in 54321 54322; do
        mkdir -p "$work/home-$uid/src/sub"
        chown -R "$uid:$uid" "$work/home-$uid"
        chmod 700 "$work/home-$uid"
    done
    user_home=$work/home-54321
    echo "one" >"$user_home/src/a.txt"
    echo "two" >"$user_home/src/sub/b.txt"
    chown -R 54321:54321 "$user_home/src"

    help=$(as_user 54321 --help) || fail "--help as a user: $help"
    data=$user_home/.local/share/tessivar
    [[ $help == *"資料夾：$data"* ]] || fail "--help names another folder: $help"
    [[ -d $data && $(stat -c %u "$data") -eq 54321 ]] || fail "the data folder was not made"
    printf '0\tdocs\t1\t0\t%s/src/\t%s/backup/\t0\t*.*\t2030/1/1\t0\t0\t1\t0\t0\t0\t0\t\t\r\n' \
        "$user_home" "$user_home" >"$data/Backup.rtm"
    chown 54321:54321 "$data/Backup.rtm"
    out=$(as_user 54321 list 2>&1) || fail "list as a user: $out"
    [[ $out == *"1. docs"* ]] || fail "list as a user: $out"
    out=$(as_user 54321 run docs 2>&1) || fail "run as a user: $out"
    diff -r "$user_home/src" "$user_home/backup/src" || fail "the backup differs from the source"
    logs=("$data/Log/"*.Txt)
    [[ -f ${logs[0]} && $(stat -c %u "${logs[0]}") -eq 54321 ]] || fail "no run log in $data/Log"

    # bash completion offers the commands, and the user's jobs after run.
    complete_as_user() {
        setpriv --reuid=54321 --regid=54321 --clear-groups \
            env -i HOME="$user_home" PATH="$root/usr/bin:/usr/bin:/bin" LANG=C.UTF-8 bash -c '
                source "$1"; shift
                COMP_WORDS=("$@"); COMP_CWORD=$(($# - 1)); _quillmere_cli
                printf "%s\n" "${COMPREPLY[@]}"' _ \
            "$root/usr/share/bash-completion/completions/quillmere-cli" "$@"
    }
    out=$(complete_as_user quillmere-cli veri) && [[ $out == verify ]] || fail "completion of veri: $out"
    out=$(complete_as_user quillmere-cli vers) && [[ $out == versions ]] || fail "completion of vers: $out"
    out=$(complete_as_user quillmere-cli run d) && [[ $out == docs ]] || fail "completion of a job: $out"

    # Another user has jobs of their own: none.
    out=$(as_user 54322 list 2>&1) || fail "list as a second user: $out"
    [[ $out == "尚未建立備份工作" ]] || fail "a second user sees: $out"
    [[ ! -e $work/home-54322/.local/share/tessivar/Backup.rtm ]] || fail "a job file for the second user"

    # The window program of the package, started by that user on an X server of the test's
    # own: it makes its files in the user's data folder; a second start ends with status 0
    # while the first goes on.
    if [[ -x $root/usr/bin/quillmere ]] && command -v Xvfb >/dev/null; then
        run_window_as_user
    else
        echo "no window program or no Xvfb: the window is not started"
    fi

    after=$(cd "$root" && find . -printf '%p %s %T@ %m\n' | sort)
    [[ $after == "$before" ]] || fail "something was written under the prefix: $(diff <(echo "$before") <(echo "$after"))"
else
    echo "not root: the run as another user is left out"
fi

if [[ -n $lint ]]; then
    echo "lintian not installed: not checked"
fi
echo "package: ok"
