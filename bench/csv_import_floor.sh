#!/usr/bin/env bash
# What the CSV import of customers cannot go below: sqlite3 itself writing the same rows the import writes (the
# customers and one audit row each, through the same keys and indexes of the same migrated database, in one
# transaction), by `.import` into a table of its own and then INSERT ... SELECT, paired with the plain `.import`
# of bench/csv_import.sh. The floor's ratio to the yardstick is the least the program's ratio can be.
#   bench/csv_import_floor.sh [path/to/plixa-erp] [runs] [rows]     (default build/release/plixa-erp, 3 runs, 100000)
set -euo pipefail
cd "$(dirname "$0")/.."
binary="${1:-build/release/plixa-erp}"
runs="${2:-3}"
rows="${3:-100000}"
[ -x "$binary" ] || { echo "no executable at $binary (build it with scripts/build)" >&2; exit 1; }
command -v sqlite3 >/dev/null || { echo "sqlite3 is not installed" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/template" "$work/data"
PLIXA_DATA_DIR="$work/template" "$binary" call get_company '{}' >/dev/null

python3 bench/customers_csv.py "$rows" "$work/customers.csv"

# The connection's settings are the program's (core/platform/database.cpp), its cache the import's.
cat >"$work/floor.sql" <<SQL
PRAGMA foreign_keys=ON;
PRAGMA synchronous=NORMAL;
PRAGMA cache_size=-32768;
BEGIN;
.import --csv --schema temp $work/customers.csv staged
INSERT INTO customers (id, customer_number, name, email, phone, address, terms, credit_limit)
  SELECT lower(substr(h, 1, 8) || '-' || substr(h, 9, 4) || '-4' || substr(h, 14, 3) || '-a' || substr(h, 18, 3)
               || '-' || substr(h, 21, 12)),
         'C-' || (1000 + rowid), name, email, phone, address, terms, CAST(credit_limit AS REAL)
  FROM (SELECT hex(randomblob(16)) AS h, rowid, * FROM temp.staged);
INSERT INTO audit_log (id, user_id, action, entity_type, entity_id, old_data, new_data, created_at)
  SELECT lower(substr(h, 1, 8) || '-' || substr(h, 9, 4) || '-4' || substr(h, 14, 3) || '-a' || substr(h, 18, 3)
               || '-' || substr(h, 21, 12)),
         NULL, 'create', 'customer', id, NULL,
         '{"address":' || json_quote(address) || ',"credit_limit":' || credit_limit || ',"customer_number":'
           || json_quote(customer_number) || ',"email":' || json_quote(email) || ',"name":' || json_quote(name)
           || ',"phone":' || json_quote(phone) || ',"terms":' || json_quote(terms) || '}',
         datetime('now')
  FROM (SELECT hex(randomblob(16)) AS h, * FROM customers);
UPDATE number_sequences SET next_number = next_number + $rows WHERE entity_type = 'customer';
COMMIT;
SQL

reset="rm -rf '$work/data' && cp -r '$work/template' '$work/data'"
python3 bench/paired.py "$runs" "the same rows by INSERT ... SELECT" --before "$reset" \
  -- "<$work/floor.sql" sqlite3 "$work/data/plixa-erp.db" \
  -- sqlite3 "$work/data/plixa-erp.db" ".import --csv $work/customers.csv customers_import"
# The floor wrote every row and its audit row.
eval "$reset"
sqlite3 "$work/data/plixa-erp.db" <"$work/floor.sql"
sqlite3 "$work/data/plixa-erp.db" "SELECT count(*) FROM customers" "SELECT count(*) FROM audit_log"
