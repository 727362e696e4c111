#!/bin/sh
# Installs the packages, builds Quillmere and runs every test; then builds
# again with AddressSanitizer and UndefinedBehaviorSanitizer and runs the
# tests under them.
set -eu
cd "$(dirname "$0")/.."
sh tools/install-packages.sh
jobs=$(nproc)

cmake -S . -B build -G Ninja -DQMR_WERROR=ON
cmake --build build -j "$jobs"
ctest --test-dir build --no-tests=error --output-on-failure -j "$jobs"

cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQMR_SANITIZE=ON -DQMR_WERROR=ON -DQMR_BUILD_BENCH=OFF
cmake --build build-asan -j "$jobs"
ctest --test-dir build-asan --no-tests=error --output-on-failure -j "$jobs" -L 'infrastructure|document|file'
