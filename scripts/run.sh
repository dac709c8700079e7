#!/usr/bin/env bash
# Installs what is missing, builds the program and starts it. Its data files live in
# the executable's folder, build/default/bin.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
cmake --preset default >/dev/null
cmake --build --preset default --target quillmere quillmere-cli
exec build/default/bin/quillmere "$@"
