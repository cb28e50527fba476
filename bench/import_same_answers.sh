#!/usr/bin/env bash
# Two builds' CSV imports compared: each build imports the same files into its own fresh data folder, and the
# answers of the import commands and the dumps of the databases (random ids and clock times masked, each id
# replaced by the order it was first met in) must be the same. The files: good customers, vendors and parts;
# customers with refused rows at several lines (no name, a negative or unreadable credit limit, a quote left open);
# customers whose numbers are already taken part-way through the file, at its start and late in a large one (the
# database refuses those rows).
#   bench/import_same_answers.sh OLD-BINARY NEW-BINARY [rows]     (default 2000)
set -euo pipefail
cd "$(dirname "$0")/.."
old="$1" new="$2" rows="${3:-2000}"
work=$(mktemp -d)
trap '[ -n "${KEEP:-}" ] || rm -rf "$work"' EXIT
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=0}"

python3 - "$work" "$rows" <<'PY'
import json, sys
work, rows = sys.argv[1], int(sys.argv[2])
def line(*cells):
    return ",".join(cells) + "\n"
good = "name,email,phone,address,terms,credit_limit\n" + "".join(
    line(f"Customer {i}", f"buyer{i}@example.test", f"555-{i:04}", f'"{i} Main St, Suite {i % 9}"', "Net 30",
         f"{(i % 50) * 100}.5") for i in range(rows))
bad = ["name,email,phone,address,terms,credit_limit\n"]
for i in range(rows):
    if i % 97 == 5:
        bad.append(line("", f"nobody{i}@example.test", "", "", "", "10"))
    elif i % 131 == 7:
        bad.append(line(f"Customer {i}", "", "", "", "", "-5"))
    elif i % 157 == 11:
        bad.append(line(f"Customer {i}", "", "", "", "", "lots"))
    else:
        bad.append(line(f"Customer {i}", f"buyer{i}@example.test", "", "", "Net 15", "250"))
bad.append("Ünïcode name,x@example.test,,,,\n")
bad.append('"Open quote,never,closed\n' + line("Tail", "", "", "", "", ""))
vendors = "name,email,phone,address,terms,lead_time_days\n" + "".join(
    line(f"Vendor {i}", f"v{i}@example.test", "", "", "Net 30", str(i % 20) if i % 11 else "x") for i in range(rows // 4))
parts = "description,category,uom,avg_cost,list_price,qoh,reorder_point\n" + "".join(
    line(f"Part {i}", "Hardware", "EA", f"{i % 90}.25", f"{i % 90 + 5}.50", "12" if i % 10 == 0 else "0",
         str(i % 7) if i % 23 else "-1") for i in range(rows // 2))
files = {"good": ("import_customers_csv", good), "bad": ("import_customers_csv", "".join(bad)),
         "taken": ("import_customers_csv", good[: len(good) // 8]),
         "vendors": ("import_vendors_csv", vendors), "parts": ("import_parts_csv", parts)}
for name, (command, text) in files.items():
    with open(f"{work}/{name}.jsonl", "w") as f:
        f.write(json.dumps({"command": command, "args": {"csvData": text}}) + "\n")
PY

# The ids of a dump in the order they are first met, and the clock's times, masked. The two builds may stand at
# different schema versions (an index added or dropped): the indexes and the version rows are left out, the
# tables and every row of them compared.
mask() {
  python3 -c '
import re, sys
seen = {}
def uid(m):
    return seen.setdefault(m.group(0), "id%d" % len(seen))
text = "".join(line for line in sys.stdin
               if not line.startswith(("CREATE INDEX ", "CREATE UNIQUE INDEX ", "INSERT INTO schema_version ")))
text = re.sub(r"[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}", uid, text)
text = re.sub(r"\d{4}-\d\d-\d\dT?[ T]?\d\d:\d\d:\d\d(\.\d+)?Z?", "TIME", text)
sys.stdout.write(text)'
}

run() {  # binary folder
  local binary="$1" dir="$2"
  mkdir -p "$dir"
  PLIXA_DATA_DIR="$dir" "$binary" call get_company '{}' >/dev/null
  for f in good bad vendors parts; do PLIXA_DATA_DIR="$dir" "$binary" call <"$work/$f.jsonl"; done
  # Numbers already taken: the sequence is put back so the file's first rows meet numbers in use.
  sqlite3 "$dir/plixa-erp.db" "UPDATE number_sequences SET next_number = next_number - 40 WHERE entity_type = 'customer'"
  PLIXA_DATA_DIR="$dir" "$binary" call <"$work/taken.jsonl"
  # A number taken late in a large file: most of its rows are written (more than the import's cache holds) before
  # the database refuses one, and the file is then rolled back and written again row by row.
  sqlite3 "$dir/plixa-erp.db" "UPDATE number_sequences SET next_number = next_number + 40 WHERE entity_type = 'customer'"
  sqlite3 "$dir/plixa-erp.db" "INSERT INTO customers (id, customer_number, name) SELECT 'taken-late',
    prefix || (next_number + $rows * 9 / 10), 'Taken late' FROM number_sequences WHERE entity_type = 'customer'"
  PLIXA_DATA_DIR="$dir" "$binary" call <"$work/good.jsonl"
  sqlite3 "$dir/plixa-erp.db" .dump | mask
}

run "$old" "$work/old" >"$work/old.txt"
run "$new" "$work/new" >"$work/new.txt"
echo "answers and dump: $(wc -l <"$work/old.txt") lines, old $(md5sum <"$work/old.txt" | cut -c1-32)," \
  "new $(md5sum <"$work/new.txt" | cut -c1-32)"
[ -n "${KEEP:-}" ] && echo "kept in $work"
if cmp -s "$work/old.txt" "$work/new.txt"; then echo same; else diff "$work/old.txt" "$work/new.txt" | head -20; exit 1; fi
