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

python3 - "$work" "$rows" <<'PY'
import csv, io, json, sys
work, rows = sys.argv[1], int(sys.argv[2])
text = io.StringIO()
out = csv.writer(text, lineterminator="\n")
out.writerow(["name", "email", "phone", "address", "terms", "credit_limit"])
for i in range(rows):
    out.writerow([f"Customer {i:06}", f"buyer{i}@example.test", f"555-{i:07}", f"{i} Main Street, Springfield",
                  "Net 30", f"{(i % 50) * 100}.00"])
open(f"{work}/customers.csv", "w").write(text.getvalue())
with open(f"{work}/import.jsonl", "w") as f:
    f.write(json.dumps({"command": "import_customers_csv", "args": {"csvData": text.getvalue()}}) + "\n")
PY

reset="rm -rf '$work/data' && cp -r '$work/template' '$work/data'"
PLIXA_DATA_DIR="$work/data" python3 bench/paired.py "$runs" "import_customers_csv, $rows rows" --before "$reset" \
  -- "<$work/import.jsonl" "$binary" call \
  -- sqlite3 "$work/data/plixa-erp.db" ".import --csv $work/customers.csv customers_import"
# The import answered with every row imported.
eval "$reset"
PLIXA_DATA_DIR="$work/data" "$binary" call <"$work/import.jsonl" | head -c 200
echo
