#!/usr/bin/env bash
# Checks that src/numbers/country_table.cpp is what tools/make_countries.py makes from
# Debian's iso-codes. Skipped (exit 77) where iso-codes or Python is not installed.
# Usage: country_table_check.sh SOURCE_DIR
set -euo pipefail
source "$(dirname "$0")/shell_test.sh"
table=/usr/share/iso-codes/json/iso_3166-1.json
if [ ! -r "$table" ]; then
  echo "skipped: $table is not installed (apt-get install iso-codes)"
  exit 77
fi
if ! command -v python3 >/dev/null; then
  echo "skipped: python3 is not installed"
  exit 77
fi
python3 "$1/tools/make_countries.py" --check
