#!/usr/bin/env bash
# The shortage analysis of 200 work orders on the ten-level BOM structure of bench/bom_book_gen.py (fan 2 by
# default: 976 distinct lines and 3,068 paths below each top BOM): one `plixa-erp call` process answering the 200
# analyze_shortages lines on its standard input, paired with sqlite3 running a recursive query per work order
# that follows every path to the same requirements, and the ratio of the two.
#   bench/material_shortages.sh [path/to/plixa-erp] [runs] [fan]     (default build/release/plixa-erp, 3 runs, 2)
set -euo pipefail
cd "$(dirname "$0")/.."
binary="${1:-build/release/plixa-erp}"
runs="${2:-3}"
fan="${3:-2}"
[ -x "$binary" ] || { echo "no executable at $binary (build it with scripts/build)" >&2; exit 1; }
command -v sqlite3 >/dev/null || { echo "sqlite3 is not installed" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=0}"
PLIXA_DATA_DIR="$work" "$binary" call get_company '{}' >/dev/null
python3 bench/bom_book_gen.py "$work/plixa-erp.db" "$fan" >"$work/orders.txt"

python3 - "$work" <<'PY'
import json, sys
work = sys.argv[1]
ids = open(f"{work}/orders.txt").read().split()
with open(f"{work}/analyze.jsonl", "w") as f:
    for wo in ids:
        f.write(json.dumps({"command": "analyze_shortages", "args": {"woId": wo}}) + "\n")
# Gross requirements by path, compared with stock: the analysis's rows when no sub-assembly holds stock.
query = """WITH RECURSIVE walk(bom_id, qty) AS (
  SELECT w.bom_id, MAX(0, w.qty_to_produce - COALESCE((SELECT SUM(r.good_qty + r.scrap_qty + r.rework_qty)
         FROM production_reports r WHERE r.wo_id = w.id), 0))
    FROM work_orders w WHERE w.id = '%s'
  UNION ALL
  SELECT l.sub_bom_id, walk.qty * l.qty / b.qty_produced
    FROM walk JOIN boms b ON b.id = walk.bom_id JOIN bom_lines l ON l.bom_id = walk.bom_id
   WHERE l.sub_bom_id IS NOT NULL
)
SELECT p.part_number, SUM(walk.qty * l.qty / b.qty_produced) AS required, p.qoh
  FROM walk JOIN boms b ON b.id = walk.bom_id JOIN bom_lines l ON l.bom_id = walk.bom_id
  JOIN parts p ON p.id = l.component_part_id
 WHERE l.sub_bom_id IS NULL
 GROUP BY l.component_part_id HAVING required > p.qoh
 ORDER BY p.part_number;
"""
with open(f"{work}/floor.sql", "w") as f:
    for wo in ids:
        f.write(query % wo)
PY

PLIXA_DATA_DIR="$work" python3 bench/paired.py "$runs" "analyze_shortages, 200 work orders, fan $fan" \
  -- "<$work/analyze.jsonl" "$binary" call \
  -- sqlite3 -bail "$work/plixa-erp.db" ".read $work/floor.sql"
# Both ways count the same short rows.
echo "short rows: $(PLIXA_DATA_DIR="$work" "$binary" call <"$work/analyze.jsonl" | grep -o '"part_number"' | wc -l)" \
  "by the analysis, $(sqlite3 "$work/plixa-erp.db" ".read $work/floor.sql" | wc -l) by the recursive query"
