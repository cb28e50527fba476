#!/usr/bin/env bash
# Start-up cost of one command from the shell: `plixa-erp call get_company '{}'` on an existing data folder,
# paired with `sqlite3 plixa-erp.db 'select 1'` on the same database, and the ratio of the two. Each process is
# started and timed on its own (bench/paired.py), so no shell or `date` process adds its cost to both sides.
#   bench/call_startup.sh [path/to/plixa-erp] [runs]     (default build/release/plixa-erp, 20 runs)
set -euo pipefail
cd "$(dirname "$0")/.."
binary="${1:-build/release/plixa-erp}"
runs="${2:-20}"
[ -x "$binary" ] || { echo "no executable at $binary (build it with scripts/run or scripts/build)" >&2; exit 1; }
command -v sqlite3 >/dev/null || { echo "sqlite3 is not installed" >&2; exit 1; }
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
export PLIXA_DATA_DIR="$data" ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=0}"
"$binary" call get_company '{}' >/dev/null  # creates and migrates the data folder once

python3 bench/paired.py "$runs" "call get_company (target: 2.5x, p90 3x)" -- "$binary" call get_company '{}' \
  -- sqlite3 "$data/plixa-erp.db" 'select 1'
