# The options and exits every bench script shares; sourced by them after `cd` to the
# repository, with these set first:
#   script        the script's file name, for its messages
#   usage_lines   the sed range of its header comment that shows its usage ("5,11")
#   takes_cli     1 when it takes --cli PATH
# and, when it has options of its own, a function script_option that is handed the
# remaining words and sets `taken` to how many it used (0: not an option of its).
# After parse_options: runs, dir (absolute, made), cli_given (absolute, or empty).
repo=$(pwd)
runs=5
dir=/tmp/tessivar-bench
cli_given=""

usage() {
    echo "usage:" >&2
    sed -n "${usage_lines}p" "$repo/bench/$script" | sed 's/^# \{0,1\}//' >&2
    exit 2
}

die() {
    echo "$script: $*" >&2
    exit 3
}

parse_options() {
    while (($# > 0)); do
        taken=0
        case $1 in
        --runs)
            [[ $# -ge 2 && $2 =~ ^[1-9][0-9]*$ ]] || usage
            runs=$2
            taken=2
            ;;
        --dir)
            [[ $# -ge 2 && -n $2 ]] || usage
            dir=$2
            taken=2
            ;;
        --cli)
            [[ $takes_cli == 1 && $# -ge 2 && -x $2 && -f $2 ]] || usage
            cli_given=$(cd "$(dirname "$2")" && pwd)/$(basename "$2")
            taken=2
            ;;
        *)
            if declare -F script_option >/dev/null; then
                script_option "$@"
            fi
            ((taken > 0)) || usage
            ;;
        esac
        shift "$taken"
    done
    mkdir -p "$dir"
    dir=$(cd "$dir" && pwd)
}
