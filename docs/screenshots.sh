#!/usr/bin/env bash
# Takes a picture of the main window on each of its pages under Xvfb (docs/window-page-N.png).
# Needs the build (build/tests/app/app_page_viewer), xvfb-run and ImageMagick's import.
set -euo pipefail
cd "$(dirname "$0")/.."
viewer=build/tests/app/app_page_viewer
names=(avi-to-gif swf-to-gif swf-to-avi help)
for page in 0 1 2 3; do
  xvfb-run -a -s "-screen 0 666x447x24" bash -c "
    $viewer $page & pid=\$!
    sleep 3
    import -window root docs/window-${names[$page]}.png
    kill \$pid"
done
