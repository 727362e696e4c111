#!/bin/sh
# Installs the packages, builds Quillmere and runs every test; then builds
# again with AddressSanitizer and UndefinedBehaviorSanitizer and runs every
# test under them, and runs the data-file reader's fuzzer for a minute.
# JOBS overrides the number of parallel jobs (all cores by default).
set -eu
cd "$(dirname "$0")/.."
sh tools/install-packages.sh
jobs=${JOBS:-$(nproc)}

# The same folder and flags as tools/run.sh, so that one does not rebuild the other.
cmake -S . -B build -G Ninja -DQMR_WERROR=ON
cmake --build build -j "$jobs"
ctest --test-dir build --no-tests=error --output-on-failure -j "$jobs"

cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQMR_SANITIZE=ON -DQMR_WERROR=ON -DQMR_BUILD_BENCH=OFF
cmake --build build-asan -j "$jobs"
ctest --test-dir build-asan --no-tests=error --output-on-failure -j "$jobs"

# The data-file reader's fuzz target (clang, libFuzzer, with the sanitizers),
# for a bounded time from the reader's golden files; a crash fails the run.
cmake -S . -B build-fuzz -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DQMR_FUZZ=ON -DQMR_BUILD_TESTS=OFF -DQMR_BUILD_BENCH=OFF
cmake --build build-fuzz -j "$jobs" --target fuzz_reader
mkdir -p build-fuzz/corpus
QT_QPA_PLATFORM=offscreen LSAN_OPTIONS=suppressions=tests/lsan.supp \
    build-fuzz/fuzz/fuzz_reader -max_total_time=60 -timeout=20 -detect_leaks=0 -dict=fuzz/reader.dict \
    -artifact_prefix=build-fuzz/ build-fuzz/corpus tests/data/datafile
