#!/usr/bin/env bash
# Installs the build in $1 into a temporary prefix and checks what a desktop, a man reader and a
# packager find there. $2 is the project's version. Every fault is listed before the exit.
set -uo pipefail
build=$1
version=$2
prefix=$(mktemp -d "${TMPDIR:-/tmp}/frameweld-install.XXXXXX")
trap 'rm -rf "$prefix"' EXIT
faults=0
fault() { echo "FAULT: $*" >&2; faults=$((faults + 1)); }

cmake --install "$build" --prefix "$prefix" >/dev/null || { echo "cmake --install failed" >&2; exit 1; }

for program in frameweld frameweld-convert; do
  exe=$prefix/bin/$program
  if [ ! -x "$exe" ]; then fault "$program is not installed in bin/"; continue; fi
  # A run path into the build folder would load the build's libraries, or none once it is gone.
  if readelf -d "$exe" | grep -qE 'R(UN)?PATH'; then fault "$program keeps a run path"; fi
done

export QT_QPA_PLATFORM=offscreen
if ! "$prefix/bin/frameweld" --version 2>/dev/null | grep -qx "Frameweld $version"; then
  fault "frameweld --version does not say Frameweld $version"
fi
"$prefix/bin/frameweld" --help 2>/dev/null | grep -q 'FILE' || fault "frameweld --help does not name FILE"

# The desktop entry: valid, starting the installed program with the file, with an icon in every
# size and MIME types the system's database knows (a misspelt type silently loses "Open with").
entry=$prefix/share/applications/frameweld.desktop
if [ ! -f "$entry" ]; then
  fault "no desktop entry in share/applications"
else
  out=$(desktop-file-validate "$entry" 2>&1) || fault "desktop-file-validate: $out"
  [ -z "$out" ] || fault "desktop-file-validate: $out"
  grep -qx 'Exec=frameweld %f' "$entry" || fault "the entry does not start frameweld with a file"
  icon=$(sed -n 's/^Icon=//p' "$entry")
  [ -f "$prefix/share/icons/hicolor/scalable/apps/$icon.svg" ] || fault "no scalable icon $icon.svg"
  for size in 16 22 24 32 48 64 128 256; do
    png=$prefix/share/icons/hicolor/${size}x${size}/apps/$icon.png
    if [ ! -f "$png" ]; then fault "no ${size}x${size} icon"; continue; fi
    # PNG width and height are the big-endian words at bytes 16 and 20.
    read -r w h < <(od -An -tu1 -j16 -N8 "$png" |
      awk '{print $1*16777216+$2*65536+$3*256+$4, $5*16777216+$6*65536+$7*256+$8}')
    [ "$w x $h" = "$size x $size" ] || fault "the ${size}x${size} icon is $w x $h"
  done
  IFS=';' read -ra types <<<"$(sed -n 's/^MimeType=//p' "$entry")"
  for type in "${types[@]}"; do
    [ -n "$type" ] || continue
    grep -qE "<(mime-type|alias) type=\"$type\"" /usr/share/mime/packages/*.xml ||
      fault "MIME type $type is unknown to shared-mime-info"
  done
  listed=";$(IFS=';' && echo "${types[*]}");"
  for type in video/x-msvideo application/x-shockwave-flash; do
    [[ "$listed" == *";$type;"* ]] || fault "the entry does not open $type"
  done
fi

# Manual pages: compressed, free of formatting warnings, and the converter's page names every
# option its --help lists.
for page in frameweld frameweld-convert; do
  file=$prefix/share/man/man1/$page.1.gz
  if [ ! -f "$file" ]; then fault "no manual page $page.1.gz"; continue; fi
  text=$(LC_ALL=C.UTF-8 MANWIDTH=100 man --warnings -l "$file" 2>"$prefix/man-warnings") ||
    fault "man -l $page failed"
  [ -s "$prefix/man-warnings" ] && fault "man $page warns: $(cat "$prefix/man-warnings")"
  grep -q "^NAME" <<<"$text" || fault "man $page has no NAME section"
  grep -q "Frameweld $version" <<<"$text" || fault "man $page does not carry version $version"
  if [ "$page" = frameweld-convert ]; then
    options=$("$prefix/bin/frameweld-convert" --help | grep -oE -- '--[a-z][a-z-]*' | sort -u)
    for option in $options; do
      grep -qF -- "$option" <<<"$text" || fault "man frameweld-convert does not describe $option"
    done
  fi
done

for doc in README.md docs/architecture.md; do
  [ -f "$prefix/share/doc/frameweld/$doc" ] || fault "no $doc in share/doc/frameweld"
done

if [ "$faults" -ne 0 ]; then
  echo "$faults fault(s) in the installed tree" >&2
  exit 1
fi
echo "installed tree checked"
