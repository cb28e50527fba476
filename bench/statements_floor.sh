#!/usr/bin/env bash
# The ledger's reports as whole processes against their floor: each `plixa-erp call` paired with a sqlite3 process
# running the plain per-account sum of every line over the (account, date, debit, credit) index, the covering
# GROUP BY the statements benchmark names its floor. The ledger is a data folder that benchmark kept
# (PLIXA_BENCH_LEDGER_DIR=<folder> plixa_bench --benchmark_filter=Ledger leaves <folder>/<lines>); the reports run
# on a copy of it, so the program's own migrations do not reach the kept one.
#   bench/statements_floor.sh BINARY DATA-FOLDER [runs]     (default 7)
set -euo pipefail
cd "$(dirname "$0")/.."
bin="$1" book="$2" runs="${3:-7}"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$book/plixa-erp.db" "$work/plixa-erp.db"
export PLIXA_DATA_DIR="$work"
"$bin" call get_company '{}' >/dev/null  # brings the copy to the program's schema once
floor=(sqlite3 "$work/plixa-erp.db"
  "SELECT account_id, TOTAL(debit), TOTAL(credit) FROM journal_entry_lines INDEXED BY idx_jel_account_date GROUP BY account_id")

# label | command | arguments (the year 2025 is the last of the benchmark's ledger)
reports=(
  'trial_balance|trial_balance|{"asOf":"2025-12-31"}'
  'income_statement|income_statement|{"from":"2025-01-01","to":"2025-12-31"}'
  'balance_sheet|balance_sheet|{"asOf":"2025-12-31"}'
  'cash_flow_statement|cash_flow_statement|{"from":"2025-01-01","to":"2025-12-31"}'
  'account_register|account_register|{"accountId":"acc-1010","from":"2025-01-01","to":"2025-12-31"}'
)
uptime
for r in "${reports[@]}"; do
  IFS='|' read -r label command arguments <<<"$r"
  python3 bench/paired.py "$runs" "$label" -- "$bin" call "$command" "$arguments" -- "${floor[@]}"
done
uptime
