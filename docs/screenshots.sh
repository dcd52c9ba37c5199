#!/usr/bin/env bash
# Takes a picture of the main window on each of its pages under Xvfb (docs/window-page-N.png); the
# SWF pages play a sample movie. Needs the build (build/tests/app/app_page_viewer), xvfb-run,
# ImageMagick's import and the shared SWF samples beside the project.
set -euo pipefail
cd "$(dirname "$0")/.."
viewer=build/tests/app/app_page_viewer
movie=$(realpath ../shared/swf-samples/real/ruffle-logo-anim/test.swf 2>/dev/null || true)
names=(avi-to-gif swf-to-gif swf-to-avi help)
for page in 0 1 2 3; do
  xvfb-run -a -s "-screen 0 666x447x24" bash -c "
    $viewer $page '$movie' & pid=\$!
    sleep 3
    import -window root docs/window-${names[$page]}.png
    kill \$pid"
done
