#!/bin/sh
# Installs the packages, builds Quillmere and starts it.
set -eu
cd "$(dirname "$0")/.."
sh tools/install-packages.sh
jobs=${JOBS:-$(nproc)}
cmake -S . -B build -G Ninja -DQMR_WERROR=ON >/dev/null
cmake --build build -j "$jobs" --target quillmere bench_datafile
exec ./build/src/mainwindow/quillmere "$@"
