#!/usr/bin/env bash
# Renders the application icon's PNG sizes from data/icons/frameweld.svg (needs rsvg-convert from
# librsvg2-bin). The PNGs are committed, so a build needs no SVG renderer; run this after editing
# the SVG.
set -euo pipefail
cd "$(dirname "$0")/../data/icons"
for size in 16 22 24 32 48 64 128 256; do
  rsvg-convert --width "$size" --height "$size" frameweld.svg --output "frameweld-$size.png"
done
