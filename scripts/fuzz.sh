#!/usr/bin/env bash
# Fuzzes every target for a budget of inputs, then merges what grew the coverage into the
# target's corpus (minimised), so that CI replays it from then on. Not part of CI: the budgets
# take hours.
#
#   scripts/fuzz.sh [--runs N] [--small-runs N] [--budget TARGET=N]... [--max-len BYTES]
#                   [--jobs J] [--max-time SECONDS] [--until HH:MM] [TARGET...]
#
# Whole-file targets (swf_reader, swf_render, swf_sound, avm1_actions, avi_player) get --runs
# inputs (default 1 million), the small-input ones (lzw_*, wav_reader, bmp_reader) --small-runs
# (default 10 million); --budget sets one target's budget. Inputs are at most --max-len bytes
# (default 65536). --max-time stops each target's run after that many seconds, --until at that
# UTC time (skipping the targets left), so a budget that does not fit ends early; the inputs
# column counts the inputs actually run. The inputs a run found are kept in the build folder
# until they are merged, so a run that was interrupted resumes from them. The core targets build
# without Qt in build-fuzz; swf_render and avi_player need Qt and FFmpeg and build in
# build-fuzz-qt.
set -euo pipefail
cd "$(dirname "$0")/.."

runs=1000000
small_runs=10000000
max_len=65536
jobs=1
until_time=
max_time=
declare -A budgets=()
targets=()
while (($#)); do
  case "$1" in
    --runs) runs=$2; shift 2 ;;
    --small-runs) small_runs=$2; shift 2 ;;
    --budget) budgets[${2%%=*}]=${2#*=}; shift 2 ;;
    --max-len) max_len=$2; shift 2 ;;
    --jobs) jobs=$2; shift 2 ;;
    --max-time) max_time=$2; shift 2 ;;
    --until) until_time=$(date -u -d "$2" +%s); shift 2 ;;
    -h|--help) sed -n '2,17p' "$0"; exit 0 ;;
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

# Inputs actually run: libFuzzer's closing "Done N runs" line, else its last status line.
executed() {  # log file
  local done
  done=$(sed -n 's/^Done \([0-9]*\) runs.*/\1/p' "$1" | tail -n 1)
  [[ -n $done ]] || done=$(sed -n 's/^#\([0-9]*\)[[:space:]].*/\1/p' "$1" | tail -n 1)
  echo "${done:-0}"
}

# Sanitizer frames are large: the script machine's deepest nesting needs this much stack.
ulimit -s 65536
export ASAN_OPTIONS=detect_leaks=1:allocator_may_return_null=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export QT_QPA_PLATFORM=offscreen

printf '%-16s %12s %10s %s\n' target inputs seconds result
for name in "${targets[@]}"; do
  [[ -f fuzz/$name/CMakeLists.txt ]] || { echo "no target $name" >&2; exit 2; }
  left=$max_time
  if [[ -n $until_time ]]; then
    left=$((until_time - $(date +%s)))
    if ((left <= 0)); then
      printf '%-16s %12s %10s %s\n' "$name" 0 0 "skipped: out of time"
      continue
    fi
    [[ -n $max_time ]] && ((max_time < left)) && left=$max_time
  fi
  limit=()
  [[ -n $left ]] && limit=(-max_total_time="$left")
  case $name in
    swf_render|avi_*) build=build-fuzz-qt; configure "$build" ;;
    *) build=build-fuzz; configure "$build" -DFRAMEWELD_CORE_ONLY=ON ;;
  esac
  cmake --build "$build" --target "fuzz_$name" >/dev/null
  case $name in
    lzw_*|wav_reader|bmp_*) budget=$small_runs ;;
    *) budget=$runs ;;
  esac
  budget=${budgets[$name]:-$budget}
  work=$build/fuzz-work/$name
  mkdir -p "$work/new" "$work/found"
  work=$(cd "$work" && pwd)
  start=$(date +%s)
  result=clean
  parallel=()
  ((jobs > 1)) && parallel=(-jobs="$jobs" -workers="$jobs")
  if ! (cd "$work" && "$OLDPWD/$build/fuzz/$name/fuzz_$name" -runs="$budget" \
      -max_len="$max_len" "${limit[@]}" "${parallel[@]}" -artifact_prefix="$work/found/" \
      "$work/new" "$OLDPWD/fuzz/$name/corpus") >"$work/log" 2>&1; then
    result="FOUND: see $work/log and $work/found/"
  fi
  seconds=$(($(date +%s) - start))
  done_runs=$(executed "$work/log")
  # Only inputs that add coverage join the kept corpus, and only from a clean run.
  if [[ $result == clean ]]; then
    ((done_runs < budget)) && result="clean, stopped by the time limit"
    if "$build/fuzz/$name/fuzz_$name" -merge=1 -max_len="$max_len" "fuzz/$name/corpus" \
        "$work/new" >"$work/merge.log" 2>&1; then
      rm -rf "$work"
    else
      result="$result; merge failed: see $work/merge.log"
    fi
  fi
  printf '%-16s %12s %10s %s\n' "$name" "$done_runs" "$seconds" "$result"
done
