#!/usr/bin/env bash
# Takes the desktop pictures of docs/images/ as a user would see them: the real program under Xvfb,
# driven by xdotool, the screen taken with ImageMagick's import and cropped to the window, then
# optimised with optipng.
#   recording-status.png  a video being recorded on "AVI to GIF", with its status line
#   save-progress.png     the same recording being saved, with the progress bar and Cancel
#   window-200-percent.png the "SWF to GIF" page playing a movie on a screen scaled to 200 %
# Needs the build (build/src/app/frameweld), ffmpeg, xvfb-run, xdotool, ImageMagick, optipng and
# the shared SWF samples beside the project.
set -euo pipefail
cd "$(dirname "$0")/.."
program=$(realpath build/src/app/frameweld)
movie=$(realpath ../shared/swf-samples/real/ruffle-logo-anim/test.swf)
out=$(realpath docs/images)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# Twelve seconds of a detailed video: long enough to record and to watch a save go.
ffmpeg -loglevel error -y -f lavfi -i "mandelbrot=size=400x300:rate=10" -t 12 \
  -c:v mjpeg -q:v 3 "$work/clip.avi"

cat >"$work/save.sh" <<SCRIPT
set -euo pipefail
export LANG=C
"$program" "$work/clip.avi" & pid=\$!
sleep 3
# The output-settings hint comes first.
xdotool windowfocus --sync "\$(xdotool search --name '^Warning\$' | head -1)" key Return
main=\$(xdotool search --name '^Frameweld 1.0\$' | head -1)
eval "\$(xdotool getwindowgeometry --shell "\$main")"
shot() { import -window root -crop "\${WIDTH}x\${HEIGHT}+\${X}+\${Y}" +repage "\$1"; }
# "Start GIF Recording" in the bottom row.
xdotool mousemove \$((X + 364)) \$((Y + 421)) click 1
sleep 4
shot "$work/recording-status.png"
sleep 10
xdotool windowfocus --sync "\$main" key ctrl+s
sleep 1.5
xdotool type --delay 20 "$work/out.gif"
xdotool key Return
# The save takes a second or two: a picture every few tenths, the middle one kept.
for i in \$(seq 10 30); do shot "$work/save-\$i.png"; done
sleep 2
kill \$pid
SCRIPT
xvfb-run -a -s "-screen 0 1000x700x24" bash "$work/save.sh"
# The pictures with the bar on it: its filled start is blue, where the Preview button is grey.
saving=()
for f in "$work"/save-*.png; do
  [ "$(convert "$f" -crop 8x8+470+420 +repage -scale 1x1 -format '%[fx:b-r>0.2]' info:)" = 1 ] &&
    saving+=("$f")
done
[ ${#saving[@]} -gt 0 ] || { echo "no picture shows the save's progress" >&2; exit 1; }
cp "${saving[$(( ${#saving[@]} / 2 ))]}" "$work/save-progress.png"

cat >"$work/scaled.sh" <<SCRIPT
set -euo pipefail
export LANG=C QT_SCALE_FACTOR=2
"$program" "$movie" & pid=\$!
sleep 4
xdotool windowfocus --sync "\$(xdotool search --name '^Warning\$' | head -1)" key Return
main=\$(xdotool search --name '^Frameweld 1.0\$' | head -1)
eval "\$(xdotool getwindowgeometry --shell "\$main")"
# Play, in the bottom row of the movie page.
xdotool mousemove \$((X + 2 * 48)) \$((Y + 2 * 421)) click 1
sleep 2
import -window root -crop "\${WIDTH}x\${HEIGHT}+\${X}+\${Y}" +repage "$work/window-200-percent.png"
kill \$pid
SCRIPT
xvfb-run -a -s "-screen 0 1400x950x24" bash "$work/scaled.sh"

mkdir -p "$out"
for name in recording-status save-progress window-200-percent; do
  optipng -quiet -o5 -strip all -out "$out/$name.png" "$work/$name.png"
done
ls -l "$out"
