#!/bin/sh
# Installs the packages, builds Quillmere and starts it.
set -eu
cd "$(dirname "$0")/.."
sh tools/install-packages.sh
cmake -S . -B build -G Ninja
cmake --build build -j "$(nproc)" --target quillmere
exec ./build/src/mainwindow/quillmere "$@"
