#!/usr/bin/env bash
# Builds the Debian package and tries it out without touching the machine's own packages:
#   1. apt resolves its dependencies as on a clean Debian machine (a simulation against an empty
#      package status, so every library must come from the archive, none from this machine);
#   2. dpkg installs it into a throwaway root with its own package database;
#   3. the installed converter converts a clip and the installed program starts offscreen with it;
#   4. dpkg removes it again and nothing of it is left in the root.
# Usage: bash scripts/check-package.sh [BUILD_DIR]   (default build; configured if it is missing)
# The package always installs under /usr whatever prefix the build folder was configured for, so
# the test build serves and only the packing is extra work.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}

if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DFRAMEWELD_TESTS=OFF \
    -DFRAMEWELD_BENCH=OFF >/dev/null
fi
cmake --build "$build" --target frameweld frameweld-convert frameweld_man_pages
rm -f "$build"/frameweld_*.deb
(cd "$build" && cpack -G DEB >/dev/null)
deb=$(realpath "$build"/frameweld_*.deb)
echo "== $deb"
dpkg-deb --field "$deb" Package Version Architecture Depends Recommends

work=$(mktemp -d "${TMPDIR:-/tmp}/frameweld-package.XXXXXX")
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

depends=$(dpkg-deb --field "$deb" Depends)
for library in libqt6widgets6 libavformat libc6; do
  [[ "$depends" == *"$library"* ]] || fail "Depends does not name $library: $depends"
done

echo "== apt's resolution on a clean machine"
touch "$work/empty-status"
apt-get --simulate --quiet -o Debug::NoLocking=1 -o Dir::State::status="$work/empty-status" \
  install "$deb" >"$work/apt.log" 2>&1 || { cat "$work/apt.log" >&2; fail "apt cannot resolve the dependencies"; }
grep -q '^Inst frameweld ' "$work/apt.log" || { cat "$work/apt.log" >&2; fail "apt would not install frameweld"; }
echo "apt would install frameweld with $(grep -c '^Inst ' "$work/apt.log") packages in all"

echo "== dpkg install into a throwaway root"
root=$work/root
mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates"
touch "$root/var/lib/dpkg/status" "$root/var/lib/dpkg/available"
# The root's database holds none of the libraries; step 1 showed apt provides them, and the
# programs run with this machine's own copies.
dpkg --root="$root" --force-depends --install "$deb" >"$work/dpkg.log" 2>&1 ||
  { cat "$work/dpkg.log" >&2; fail "dpkg --install failed"; }
dpkg --root="$root" --status frameweld | grep -q '^Status: install ok installed' || fail "not installed"
for file in usr/bin/frameweld usr/bin/frameweld-convert usr/share/applications/frameweld.desktop \
  usr/share/icons/hicolor/scalable/apps/frameweld.svg usr/share/man/man1/frameweld.1.gz \
  usr/share/man/man1/frameweld-convert.1.gz usr/share/bash-completion/completions/frameweld-convert \
  usr/share/doc/frameweld/README.md; do
  [ -e "$root/$file" ] || fail "the package does not install /$file"
done
desktop-file-validate "$root/usr/share/applications/frameweld.desktop"

echo "== the installed programs run"
export QT_QPA_PLATFORM=offscreen
"$root/usr/bin/frameweld" --version
ffmpeg -loglevel error -f lavfi -i testsrc=size=160x120:rate=10 -t 1 -c:v mjpeg "$work/clip.avi"
"$root/usr/bin/frameweld-convert" "$work/clip.avi" "$work/clip.gif" --quiet
[ "$(head -c 6 "$work/clip.gif")" = GIF89a ] || fail "the installed converter wrote no GIF"
mkdir "$work/batch"
"$root/usr/bin/frameweld-convert" "$work/clip.avi" "$work/clip.avi" -o "$work/batch" --format mp4 \
  --quiet
[ -s "$work/batch/clip.mp4" ] && [ -s "$work/batch/clip-2.mp4" ] ||
  fail "the installed converter wrote no MP4 batch"
# The window runs until it is closed: still running after a few seconds means it started, opened
# the clip and did not crash.
status=0
timeout 4 "$root/usr/bin/frameweld" "$work/clip.avi" 2>"$work/window.log" || status=$?
[ "$status" -eq 124 ] || { cat "$work/window.log" >&2; fail "frameweld ended with status $status"; }
echo "frameweld started with the clip and kept running"

echo "== dpkg remove"
dpkg --root="$root" --purge frameweld >"$work/dpkg.log" 2>&1 ||
  { cat "$work/dpkg.log" >&2; fail "dpkg --purge failed"; }
left=$(find "$root" -path "$root/var" -prune -o -type f -print | head -5)
[ -z "$left" ] || fail "files left after removal: $left"
dpkg --root="$root" --status frameweld >/dev/null 2>&1 && fail "still registered after removal"
echo "package checked: built, resolved, installed, started and removed"
