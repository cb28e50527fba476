#!/usr/bin/env bash
# The ledger's reports against the `ledger` command-line program (Debian package `ledger`) on the same lines: a
# kept ledger of the statements benchmark is written out as a ledger journal, then each report is timed in pairs
# with its nearest `ledger` report: the register of the cash account over the last year (`reg`), the cash flow
# of that year (the year's balances, `bal -b -e`) and the trial balance (every balance, `bal`).
#   bench/ledger_yardstick.sh BINARY DATA-FOLDER [runs]     (default 3)
set -euo pipefail
cd "$(dirname "$0")/.."
bin="$1" book="$2" runs="${3:-3}"
journal=$(mktemp)
trap 'rm -f "$journal"' EXIT
sqlite3 "$book/plixa-erp.db" \
  "SELECT CASE WHEN l.sort_order = 0 THEN je.entry_date || ' ' || je.entry_number || ' ' || je.description || char(10)
     ELSE '' END || '    A:' || a.account_number || '  ' || printf('%.2f', l.debit - l.credit)
   FROM journal_entries je JOIN journal_entry_lines l ON l.journal_entry_id = je.id
   JOIN accounts a ON a.id = l.account_id ORDER BY je.entry_date, je.entry_number, l.sort_order" >"$journal"
export PLIXA_DATA_DIR="$book"
uptime
python3 bench/paired.py "$runs" "register vs ledger reg" -- "$bin" call account_register \
  '{"accountId":"acc-1010","from":"2025-01-01","to":"2025-12-31"}' -- \
  ledger -f "$journal" -b 2025-01-01 -e 2026-01-01 reg '^A:1010$'
python3 bench/paired.py "$runs" "cash flow vs ledger bal (year)" -- "$bin" call cash_flow_statement \
  '{"from":"2025-01-01","to":"2025-12-31"}' -- ledger -f "$journal" -b 2025-01-01 -e 2026-01-01 bal
python3 bench/paired.py "$runs" "trial balance vs ledger bal" -- "$bin" call trial_balance '{"asOf":"2025-12-31"}' -- \
  ledger -f "$journal" bal
uptime
