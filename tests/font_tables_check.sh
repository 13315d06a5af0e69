#!/usr/bin/env bash
# Checks that src/platform/display/font_data.cpp is what tools/make_fonts.py makes from the Debian
# console fonts. Skipped (exit 77) where the fonts or Python are not installed.
# Usage: font_tables_check.sh SOURCE_DIR
set -euo pipefail
source "$(dirname "$0")/shell_test.sh"
for font in /usr/share/consolefonts/Uni2-VGA16.psf.gz /usr/share/consolefonts/Uni2-VGA8.psf.gz; do
  if [ ! -r "$font" ]; then
    echo "skipped: $font is not installed (apt-get install console-setup-linux)"
    exit 77
  fi
done
if ! command -v python3 >/dev/null; then
  echo "skipped: python3 is not installed"
  exit 77
fi
python3 "$1/tools/make_fonts.py" --check
