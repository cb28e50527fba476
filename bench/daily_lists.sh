#!/usr/bin/env bash
# The lists, figures and search a user opens daily, on books of 10,000 and 100,000 documents of each kind
# (bench/book_gen.py): each `plixa-erp call` process paired with a sqlite3 process that scans the same table, and
# the growth of the program's time from the small book to the large one (linear is 10x).
#   bench/daily_lists.sh [path/to/plixa-erp] [runs]     (default build/release/plixa-erp, 7 runs)
# PLIXA_BENCH_BOOKS names a folder to keep the generated books in between runs (generating 100k takes a minute).
set -euo pipefail
cd "$(dirname "$0")/.."
binary="${1:-build/release/plixa-erp}"
runs="${2:-7}"
[ -x "$binary" ] || { echo "no executable at $binary (build it with scripts/build)" >&2; exit 1; }
command -v sqlite3 >/dev/null || { echo "sqlite3 is not installed" >&2; exit 1; }
books="${PLIXA_BENCH_BOOKS:-}"
if [ -z "$books" ]; then
  books=$(mktemp -d)
  trap 'rm -rf "$books"' EXIT
fi
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=0}"

# name | command | arguments | yardstick SQL (a plain scan of the rows the command reads)
commands=(
  "list_invoices|list_invoices|{}|SELECT COUNT(*) FROM invoices WHERE created_at > ''"
  "list_invoices search Acme|list_invoices|{\"search\":\"Acme\"}|SELECT COUNT(*) FROM invoices WHERE created_at > ''"
  "list_sales_orders|list_sales_orders|{}|SELECT COUNT(*) FROM sales_orders WHERE created_at > ''"
  "list_quotes|list_quotes|{}|SELECT COUNT(*) FROM quotes WHERE created_at > ''"
  "list_native_pos|list_native_pos|{}|SELECT COUNT(*) FROM native_purchase_orders WHERE created_at > ''"
  "list_vendor_bills|list_vendor_bills|{}|SELECT COUNT(*) FROM vendor_bills WHERE created_at > ''"
  "list_work_orders|list_work_orders|{}|SELECT COUNT(*) FROM work_orders WHERE created_at > ''"
  "list_customers|list_customers|{}|SELECT COUNT(*) FROM customers WHERE name > ''"
  "list_parts|list_parts|{}|SELECT COUNT(*) FROM parts WHERE part_number > ''"
  "global_search Acme|global_search|{\"query\":\"Acme\"}|SELECT COUNT(*) FROM customers WHERE name LIKE '%Acme%'"
  "get_dashboard_kpis|get_dashboard_kpis|{}|SELECT COUNT(*) FROM invoices NOT INDEXED WHERE balance_due > 0 AND due_date < '2030-01-01'"
  "get_pipeline_figures|get_pipeline_figures|{}|SELECT COUNT(*) FROM invoices NOT INDEXED WHERE balance_due > 0 AND due_date < '2030-01-01'"
  "get_ar_aging|get_ar_aging|{}|SELECT COUNT(*) FROM invoices NOT INDEXED WHERE balance_due > 0 AND due_date < '2030-01-01'"
  "get_ar_aging_summary|get_ar_aging_summary|{}|SELECT COUNT(*) FROM invoices NOT INDEXED WHERE balance_due > 0 AND due_date < '2030-01-01'"
  "get_ap_aging|get_ap_aging|{}|SELECT COUNT(*) FROM vendor_bills NOT INDEXED WHERE balance_due > 0 AND due_date < '2030-01-01'"
  "list_ar_aging_invoices 90+|list_ar_aging_invoices|{\"bucket\":\"90+ days\"}|SELECT COUNT(*) FROM invoices NOT INDEXED WHERE balance_due > 0 AND due_date < '2030-01-01'"
  "list_ap_aging_bills 90+|list_ap_aging_bills|{\"bucket\":\"90+ days\"}|SELECT COUNT(*) FROM vendor_bills NOT INDEXED WHERE balance_due > 0 AND due_date < '2030-01-01'"
  "get_sales_summary|get_sales_summary|{}|SELECT COUNT(*) FROM sales_orders NOT INDEXED WHERE status <> 'cancelled'"
  "get_monthly_trends|get_monthly_trends|{\"months\":24}|SELECT COUNT(*) FROM sales_orders NOT INDEXED WHERE status <> 'cancelled'"
  "get_inventory_valuation|get_inventory_valuation|{}|SELECT COUNT(*) FROM parts NOT INDEXED WHERE is_active = 1 AND qoh > 0"
  "get_low_stock_parts|get_low_stock_parts|{}|SELECT COUNT(*) FROM parts NOT INDEXED WHERE is_active = 1 AND qoh < reorder_point"
)

for n in 10000 100000; do
  dir="$books/book$n"
  if [ ! -f "$dir/plixa-erp.db" ]; then
    mkdir -p "$dir"
    PLIXA_DATA_DIR="$dir" "$binary" call get_company '{}' >/dev/null
    python3 bench/book_gen.py "$dir/plixa-erp.db" "$n"
  fi
  # The program's own migrations run once, outside the timed runs.
  PLIXA_DATA_DIR="$dir" "$binary" call get_company '{}' >/dev/null
done

declare -A small
for n in 10000 100000; do
  dir="$books/book$n"
  echo "--- $n documents of each kind ---"
  for row in "${commands[@]}"; do
    IFS='|' read -r name command arguments sql <<<"$row"
    line=$(PLIXA_DATA_DIR="$dir" python3 bench/paired.py "$runs" "$name" -- "$binary" call "$command" "$arguments" \
      -- sqlite3 "$dir/plixa-erp.db" "$sql")
    ms=$(awk '{ for (i = 1; i <= NF; i++) if ($(i + 1) == "ms") { print $i; exit } }' <<<"${line#"$name"}")
    if [ "$n" = 10000 ]; then
      small[$name]=$ms
      echo "$line"
    else
      echo "$line  growth $(awk -v a="${small[$name]}" -v b="$ms" 'BEGIN { printf "%.1fx", b / a }')"
    fi
  done
done
