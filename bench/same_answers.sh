#!/usr/bin/env bash
# Two builds' answers to the daily lists, figures and searches on the same book, compared by md5: each build runs
# on its own copy of one generated book (bench/book_gen.py), so an index or pragma one of them adds does not
# reach the other.
#   bench/same_answers.sh OLD-BINARY NEW-BINARY [documents]     (default 10000)
set -euo pipefail
cd "$(dirname "$0")/.."
old="$1" new="$2" n="${3:-10000}"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=0}"
mkdir -p "$work/old" "$work/new"
PLIXA_DATA_DIR="$work/old" "$old" call get_company '{}' >/dev/null
python3 bench/book_gen.py "$work/old/plixa-erp.db" "$n"
cp "$work/old/plixa-erp.db" "$work/new/plixa-erp.db"

calls=(
  'list_invoices {}' 'list_invoices {"search":"Acme"}' 'list_invoices {"statusFilter":"sent","offset":150,"limit":400}'
  'list_invoices {"search":"INV-12"}' 'list_sales_orders {}' 'list_sales_orders {"search":"Acme"}'
  'list_sales_orders {"statusFilter":"draft"}' 'list_quotes {}' 'list_quotes {"search":"Acme"}' 'list_native_pos {}'
  'list_native_pos {"search":"Acme"}' 'list_vendor_bills {}' 'list_vendor_bills {"statusFilter":"open"}'
  'list_work_orders {}' 'list_work_orders {"search":"BOM-001"}' 'list_customers {}' 'list_parts {}'
  'list_parts {"search":"widget"}' 'global_search {"query":"Acme"}' 'global_search {"query":"1234"}'
  'get_dashboard_kpis {}' 'get_pipeline_figures {}' 'get_ar_aging {}' 'get_ar_aging_summary {}' 'get_ap_aging {}'
  'list_ar_aging_invoices {"bucket":"90+ days"}' 'get_sales_summary {}'
  'get_sales_summary {"fromDate":"2024-03-01","toDate":"2025-02-28"}' 'get_monthly_trends {"months":24}'
  'get_inventory_valuation {}' 'get_low_stock_parts {}'
  'list_ar_aging_invoices {"bucket":"Current"}' 'list_ar_aging_invoices {"bucket":"1-30 days"}'
  'list_ap_aging_bills {"bucket":"Current"}' 'list_ap_aging_bills {"bucket":"61-90 days"}'
  'list_ap_aging_bills {"bucket":"90+ days"}' 'get_monthly_trends {"months":1}' 'get_monthly_trends {"months":12}'
  'list_invoices {"search":"zzzz"}' 'list_invoices {"search":"Acme","offset":150,"limit":400}'
  'list_invoices {"search":"Acme","statusFilter":"paid"}' 'list_invoices {"search":"Acme","offset":900}'
  'list_sales_orders {"search":"zzzz"}' 'list_quotes {"search":"Q-1"}'
)
# The same calls on a book without any document: the empty lists, the zero figures and the months without rows.
mkdir -p "$work/empty-old" "$work/empty-new"
PLIXA_DATA_DIR="$work/empty-old" "$old" call get_company '{}' >/dev/null
PLIXA_DATA_DIR="$work/empty-new" "$new" call get_company '{}' >/dev/null

differ=0
for book in "" empty-; do
  for c in "${calls[@]}"; do
    command="${c%% *}" arguments="${c#* }"
    a=$(PLIXA_DATA_DIR="$work/${book}old" "$old" call "$command" "$arguments" | md5sum | cut -c1-32)
    b=$(PLIXA_DATA_DIR="$work/${book}new" "$new" call "$command" "$arguments" | md5sum | cut -c1-32)
    if [ "$a" = "$b" ]; then echo "same    $a  ${book}$c"; else echo "DIFFER  $a $b  ${book}$c"; differ=1; fi
  done
done
exit $differ
