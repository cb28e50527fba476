#!/usr/bin/env bash
# Posting at one transaction per entry: ENTRIES manual journal entries with request keys, sent as request lines to
# one `plixa-erp call` process, paired with sqlite3 writing the same rows into a copy of the same migrated
# database, each entry in a transaction of its own (BEGIN IMMEDIATE, the receipt looked up, the number taken, the
# entry, its two lines and its receipt written, COMMIT). Both start from the same file before every run; the
# ratio is the program's time over sqlite3's, so its inverse is the share of the raw rate. The files go under
# TMPDIR (default /tmp): the figure that counts is on the disk the book lives on, not a memory file system.
#   bench/posting.sh [path/to/plixa-erp] [runs] [entries]     (default build/release/plixa-erp, 7 runs, 10000)
set -euo pipefail
cd "$(dirname "$0")/.."
binary="${1:-build/release/plixa-erp}"
runs="${2:-7}"
entries="${3:-10000}"
[ -x "$binary" ] || { echo "no executable at $binary (build it with scripts/build)" >&2; exit 1; }
command -v sqlite3 >/dev/null || { echo "sqlite3 is not installed" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=0}"
mkdir -p "$work/fresh" "$work/ours"
PLIXA_DATA_DIR="$work/fresh" "$binary" call get_company '{}' >/dev/null  # creates and migrates the database
[ ! -e "$work/fresh/plixa-erp.db-wal" ] || sqlite3 "$work/fresh/plixa-erp.db" 'PRAGMA wal_checkpoint(TRUNCATE)' >/dev/null

python3 - "$work" "$entries" <<'EOF'
import json, sys, uuid
work, n = sys.argv[1], int(sys.argv[2])
with open(f"{work}/requests.jsonl", "w") as req, open(f"{work}/raw.sql", "w") as raw:
    raw.write("PRAGMA synchronous=NORMAL; PRAGMA foreign_keys=ON; PRAGMA cache_size=-65536;\n")
    for i in range(n):
        amount = 100 + i % 9000
        key, description, date = f"bench-post-{i}", f"Bench entry {i}", f"2026-{1 + i % 12:02d}-{1 + i % 28:02d}"
        lines = [["acc-1010", amount, 0, None], ["acc-1100", 0, amount, None]]
        req.write(json.dumps({"command": "create_manual_je", "args": {
            "entryDate": date, "description": description, "requestKey": key,
            "lines": [{"account_id": a, "debit": d, "credit": c} for a, d, c, _ in lines]}}) + "\n")
        payload = json.dumps({"entry_date": date, "description": description, "lines": [
            {"account_id": a, "debit": float(d), "credit": float(c), "description": None} for a, d, c, _ in lines]},
            separators=(",", ":"))
        entry = str(uuid.uuid4())
        raw.write("BEGIN IMMEDIATE;\n"
                  f"SELECT scope,payload,result FROM mutation_receipts WHERE request_key='{key}';\n"
                  "UPDATE number_sequences SET next_number = next_number + 1 WHERE entity_type = 'journal_entry' "
                  "RETURNING prefix, next_number - 1;\n"
                  "INSERT INTO journal_entries (id, entry_number, entry_date, description, source_type, source_id) "
                  f"VALUES ('{entry}', (SELECT prefix || (next_number - 1) FROM number_sequences "
                  f"WHERE entity_type = 'journal_entry'), '{date}', '{description}', 'manual', NULL);\n")
        for order, (a, d, c, _) in enumerate(lines):
            raw.write("INSERT INTO journal_entry_lines (id, journal_entry_id, account_id, debit, credit, description, "
                      f"sort_order, entry_date) VALUES ('{uuid.uuid4()}', '{entry}', '{a}', {float(d)}, {float(c)}, "
                      f"NULL, {order}, '{date}');\n")
        raw.write("INSERT INTO mutation_receipts (request_key, scope, payload, result) "
                  f"VALUES ('{key}', 'create_manual_je', '{payload}', '\"{entry}\"');\nCOMMIT;\n")
EOF

restore="cp $work/fresh/plixa-erp.db $work/ours/plixa-erp.db && cp $work/fresh/plixa-erp.db $work/raw.db && \
rm -f $work/ours/plixa-erp.db-wal $work/ours/plixa-erp.db-shm $work/raw.db-wal $work/raw.db-shm"
PLIXA_DATA_DIR="$work/ours" python3 bench/paired.py "$runs" "post $entries entries (target: 0.8 of raw)" \
  --before "$restore" -- "<$work/requests.jsonl" "$binary" call -- "<$work/raw.sql" sqlite3 "$work/raw.db"
# The answers of the last run: every entry posted once, each line on its own.
eval "$restore"
PLIXA_DATA_DIR="$work/ours" "$binary" call <"$work/requests.jsonl" >"$work/answers"
if grep -q error "$work/answers"; then echo "a request failed: $(grep -m1 error "$work/answers")" >&2; exit 1; fi
echo "posted: $(sqlite3 "$work/ours/plixa-erp.db" 'SELECT COUNT(*) FROM journal_entries') entries," \
  "$(sqlite3 "$work/ours/plixa-erp.db" 'SELECT COUNT(*) FROM mutation_receipts') receipts"
# Like with like: both sides end with the same rows in every table, in the same journal mode.
sqlite3 "$work/raw.db" <"$work/raw.sql" >/dev/null
tally() {
  sqlite3 "$1" 'PRAGMA journal_mode'
  sqlite3 "$1" "SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name" |
    while read -r table; do echo "$table $(sqlite3 "$1" "SELECT COUNT(*) FROM \"$table\"")"; done
}
if ! diff <(tally "$work/ours/plixa-erp.db") <(tally "$work/raw.db") >"$work/tally.diff"; then
  echo "the two sides wrote different rows (< ours, > sqlite3):" >&2; cat "$work/tally.diff" >&2; exit 1
fi
echo "same rows on both sides: $(tally "$work/raw.db" | awk 'NR > 1 && $2 > 0' | wc -l) tables hold rows"
