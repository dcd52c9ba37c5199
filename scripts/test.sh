#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test:
#   0. the layer check of the includes (docs/architecture.md) and the naming check of .clang-tidy;
#   1. the full build (program, tests, benchmarks) and its tests, with the offscreen Qt platform;
#      then the Debian package made from it, tried out in a throwaway root;
#   2. a clang build of the modules without Qt, under AddressSanitizer and UndefinedBehaviorSanitizer,
#      with its tests and the replay of the fuzzers' seed corpora.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
jobs=$(nproc)
export QT_QPA_PLATFORM=offscreen

python3 scripts/check_layers.py
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
bash scripts/check_naming.sh build
cmake --build build -j "$jobs"
(cd build && ctest -j "$jobs" --output-on-failure --timeout 600)
# The Debian package from the same build: resolved, installed into a throwaway root, run, removed.
bash scripts/check-package.sh build

CC=clang CXX=clang++ cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DFRAMEWELD_CORE_ONLY=ON -DFRAMEWELD_SANITIZE=ON -DFRAMEWELD_FUZZ=ON -DFRAMEWELD_BENCH=OFF >/dev/null
cmake --build build-asan -j "$jobs"
# Sanitizer frames are large: the script machine's deepest nesting needs more than the usual
# 8 MiB of main-thread stack there.
(cd build-asan && ulimit -s 65536 && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest -j "$jobs" --output-on-failure --timeout 600)
