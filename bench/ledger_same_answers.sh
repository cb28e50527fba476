#!/usr/bin/env bash
# Two builds' ledger reports compared by md5 on copies of one ledger: the register of busy and quiet accounts
# with and without bounds, the cash flow, the trial balance, the income statement and the balance sheet, each
# both as one command and as a request line. The ledger is a data folder the statements benchmark kept
# (PLIXA_BENCH_LEDGER_DIR=<folder> plixa_bench --benchmark_filter=Ledger leaves <folder>/<lines>); each build
# runs on its own copy, so an index one of them adds does not reach the other.
#   bench/ledger_same_answers.sh OLD-BINARY NEW-BINARY DATA-FOLDER
set -euo pipefail
cd "$(dirname "$0")/.."
old="$1" new="$2" book="$3"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=0}"
mkdir -p "$work/old" "$work/new"
cp "$book/plixa-erp.db" "$work/old/plixa-erp.db"
cp "$book/plixa-erp.db" "$work/new/plixa-erp.db"
quiet=$(sqlite3 "$book/plixa-erp.db" \
  "SELECT id FROM accounts WHERE id <> 'acc-1010' ORDER BY account_number LIMIT 1 OFFSET (SELECT COUNT(*) / 2 FROM accounts)")

calls=(
  'account_register {"accountId":"acc-1010","from":"2025-01-01","to":"2025-12-31"}'
  'account_register {"accountId":"acc-1010"}'
  'account_register {"accountId":"acc-1010","from":"2024-02-29","to":"2024-03-01"}'
  "account_register {\"accountId\":\"$quiet\"}"
  "account_register {\"accountId\":\"$quiet\",\"to\":\"2024-06-30\"}"
  'account_register {"accountId":"acc-4100"}' 'account_register {"accountId":"no-such-account"}'
  'cash_flow_statement {"from":"2025-01-01","to":"2025-12-31"}'
  'cash_flow_statement {"from":"","to":"2024-06-30"}' 'cash_flow_statement {"from":"","to":"2030-12-31"}'
  'trial_balance {}' 'balance_sheet {}'
  'trial_balance {"asOf":"2025-12-31"}' 'trial_balance {"asOf":"2024-06-30"}' 'trial_balance {"asOf":"2030-01-01"}'
  'income_statement {"from":"2025-01-01","to":"2025-12-31"}' 'income_statement {"from":"","to":"2024-03-31"}'
  'balance_sheet {"asOf":"2025-12-31"}' 'balance_sheet {"asOf":"2024-06-30"}' 'balance_sheet {"asOf":"2030-01-01"}'
)
differ=0
: >"$work/lines.jsonl"
for c in "${calls[@]}"; do
  command="${c%% *}" arguments="${c#* }"
  printf '{"command":"%s","args":%s}\n' "$command" "$arguments" >>"$work/lines.jsonl"
  # The answer, or the error and the exit status, of each build.
  a=$( (PLIXA_DATA_DIR="$work/old" "$old" call "$command" "$arguments" 2>&1 || echo "status $?") | md5sum | cut -c1-32)
  b=$( (PLIXA_DATA_DIR="$work/new" "$new" call "$command" "$arguments" 2>&1 || echo "status $?") | md5sum | cut -c1-32)
  if [ "$a" = "$b" ]; then echo "same    $a  $c"; else echo "DIFFER  $a $b  $c"; differ=1; fi
done
a=$(PLIXA_DATA_DIR="$work/old" "$old" call <"$work/lines.jsonl" | md5sum | cut -c1-32)
b=$(PLIXA_DATA_DIR="$work/new" "$new" call <"$work/lines.jsonl" | md5sum | cut -c1-32)
if [ "$a" = "$b" ]; then echo "same    $a  all of them as request lines"; else echo "DIFFER  $a $b  request lines"; differ=1; fi
exit $differ
