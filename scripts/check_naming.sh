#!/usr/bin/env bash
# The naming check of .clang-tidy over every translation unit of the project in a build's
# compile_commands.json (generated sources and outside code are left out), in parallel.
#   scripts/check_naming.sh [BUILD_DIR]     (default: build)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$(cd "${1:-$root/build}" && pwd)"
jobs=$(nproc)

if [ ! -f "$build/compile_commands.json" ]; then
  echo "check_naming: $build/compile_commands.json is missing (configure the build first)" >&2
  exit 1
fi

# Project sources only: files under src/, tests/, bench/ or fuzz/ of the tree, not the build's.
mapfile -t files < <(python3 - "$root" "$build" <<'EOF'
import json, pathlib, sys
root, build = (pathlib.Path(p).resolve() for p in sys.argv[1:3])
seen = set()
for entry in json.load(open(build / "compile_commands.json")):
    f = (pathlib.Path(entry["directory"]) / entry["file"]).resolve()
    if build in f.parents or f in seen:
        continue
    rel = f.relative_to(root) if root in f.parents else None
    if rel is not None and rel.parts[0] in ("src", "tests", "bench", "fuzz"):
        seen.add(f)
        print(f)
EOF
)
if [ ${#files[@]} -eq 0 ]; then
  echo "check_naming: no project sources in $build/compile_commands.json" >&2
  exit 1
fi

log=$(mktemp)
trap 'rm -f "$log"' EXIT
# GCC's warning options are unknown to clang; only the naming check matters here.
if printf '%s\0' "${files[@]}" |
  xargs -0 -n 4 -P "$jobs" clang-tidy -p "$build" --quiet \
    --extra-arg=-Wno-unknown-warning-option >"$log" 2>&1; then
  echo "naming check: ${#files[@]} translation units, no names against .clang-tidy"
else
  grep -E 'warning:|error:' "$log" | sort -u >&2 || cat "$log" >&2
  echo "naming check: names against .clang-tidy (readability-identifier-naming)" >&2
  exit 1
fi
