#!/bin/sh
# Installs the packages, builds Quillmere and starts it.
set -eu
cd "$(dirname "$0")/.."
sh tools/install-packages.sh
jobs=${JOBS:-$(nproc)}
cmake -S . -B build -G Ninja -DQMR_WERROR=ON >/dev/null
cmake --build build -j "$jobs" --target quillmere bench_datafile
# Without a file of its own the program opens the sample document.
[ $# -gt 0 ] || set -- samples/welcome.qmr
exec ./build/src/mainwindow/quillmere "$@"
