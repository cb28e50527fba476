#!/usr/bin/env bash
# The CSV import of 100,000 customers: one `plixa-erp call` process answering the import_customers_csv line on
# its standard input, paired with sqlite3's `.import` of the same file into a table of its own, each on a fresh
# copy of the same migrated database, and the ratio of the two.
#   bench/csv_import.sh [path/to/plixa-erp] [runs] [rows]     (default build/release/plixa-erp, 3 runs, 100000)
set -euo pipefail
cd "$(dirname "$0")/.."
binary="${1:-build/release/plixa-erp}"
runs="${2:-3}"
rows="${3:-100000}"
[ -x "$binary" ] || { echo "no executable at $binary (build it with scripts/build)" >&2; exit 1; }
command -v sqlite3 >/dev/null || { echo "sqlite3 is not installed" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=0}"
mkdir -p "$work/template" "$work/data"
PLIXA_DATA_DIR="$work/template" "$binary" call get_company '{}' >/dev/null

python3 bench/customers_csv.py "$rows" "$work/customers.csv" "$work/import.jsonl"

reset="rm -rf '$work/data' && cp -r '$work/template' '$work/data'"
PLIXA_DATA_DIR="$work/data" python3 bench/paired.py "$runs" "import_customers_csv, $rows rows" --before "$reset" \
  -- "<$work/import.jsonl" "$binary" call \
  -- sqlite3 "$work/data/plixa-erp.db" ".import --csv $work/customers.csv customers_import"
# The import answered with every row imported.
eval "$reset"
PLIXA_DATA_DIR="$work/data" "$binary" call <"$work/import.jsonl" | head -c 200
echo
