#!/usr/bin/env bash
# Fuzzes every target for a budget of inputs, then merges what grew the coverage into the
# target's corpus (minimised), so that CI replays it from then on. Not part of CI: the budgets
# take hours.
#
#   scripts/fuzz.sh [--runs N] [--small-runs N] [--max-len BYTES] [--jobs J] [TARGET...]
#
# Whole-movie targets (swf_reader, swf_render, swf_sound, avm1_actions) get --runs inputs
# (default 1 million), the small-input ones (lzw_*, wav_reader) --small-runs (default 10 million).
# Inputs are at most --max-len bytes (default 65536). The core targets build without Qt in
# build-fuzz; swf_render needs Qt and builds in build-fuzz-qt.
set -euo pipefail
cd "$(dirname "$0")/.."

runs=1000000
small_runs=10000000
max_len=65536
jobs=1
targets=()
while (($#)); do
  case "$1" in
    --runs) runs=$2; shift 2 ;;
    --small-runs) small_runs=$2; shift 2 ;;
    --max-len) max_len=$2; shift 2 ;;
    --jobs) jobs=$2; shift 2 ;;
    -h|--help) sed -n '2,12p' "$0"; exit 0 ;;
    -*) echo "unknown option $1" >&2; exit 2 ;;
    *) targets+=("$1"); shift ;;
  esac
done
if ((${#targets[@]} == 0)); then
  for dir in fuzz/*/; do targets+=("$(basename "$dir")"); done
fi

configure() {  # build folder, extra cmake options...
  local dir=$1; shift
  CC=clang CXX=clang++ cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DFRAMEWELD_SANITIZE=ON -DFRAMEWELD_FUZZ=ON -DFRAMEWELD_BENCH=OFF -DFRAMEWELD_TESTS=OFF \
    "$@" >/dev/null
}

# Sanitizer frames are large: the script machine's deepest nesting needs this much stack.
ulimit -s 65536
export ASAN_OPTIONS=detect_leaks=1:allocator_may_return_null=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export QT_QPA_PLATFORM=offscreen

printf '%-16s %12s %10s %s\n' target inputs seconds result
for name in "${targets[@]}"; do
  [[ -f fuzz/$name/CMakeLists.txt ]] || { echo "no target $name" >&2; exit 2; }
  if [[ $name == swf_render ]]; then
    build=build-fuzz-qt; configure "$build"
  else
    build=build-fuzz; configure "$build" -DFRAMEWELD_CORE_ONLY=ON
  fi
  cmake --build "$build" --target "fuzz_$name" >/dev/null
  case $name in
    lzw_*|wav_reader) budget=$small_runs ;;
    *) budget=$runs ;;
  esac
  work=$(mktemp -d)
  mkdir "$work/new" "$work/found"
  start=$(date +%s)
  result=clean
  parallel=()
  ((jobs > 1)) && parallel=(-jobs="$jobs" -workers="$jobs")
  if ! (cd "$work" && "$OLDPWD/$build/fuzz/$name/fuzz_$name" -runs="$budget" \
      -max_len="$max_len" "${parallel[@]}" -artifact_prefix="$work/found/" "$work/new" \
      "$OLDPWD/fuzz/$name/corpus") >"$work/log" 2>&1; then
    result="FOUND: see $work/log and $work/found/"
  fi
  seconds=$(($(date +%s) - start))
  # Only inputs that add coverage join the kept corpus, and only from a clean run.
  if [[ $result == clean ]]; then
    "$build/fuzz/$name/fuzz_$name" -merge=1 -max_len="$max_len" "fuzz/$name/corpus" \
      "$work/new" >/dev/null 2>&1
    rm -rf "$work"
  fi
  printf '%-16s %12s %10s %s\n' "$name" "$budget" "$seconds" "$result"
done
