#!/usr/bin/env bash
# Two builds' shortage analyses compared: the 200 work orders of bench/bom_book_gen.py at fans 1, 2 and 3, with
# and without sub-assembly stock, each build on its own copy of the same book, the answers compared by md5.
#   bench/shortage_same_answers.sh OLD-BINARY NEW-BINARY
set -euo pipefail
cd "$(dirname "$0")/.."
old="$1" new="$2"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=0}"
differ=0
for fan in 1 2 3; do
  for stock in "" --stock; do
    rm -rf "$work/old" "$work/new"
    mkdir -p "$work/old" "$work/new"
    PLIXA_DATA_DIR="$work/old" "$old" call get_company '{}' >/dev/null
    python3 bench/bom_book_gen.py "$work/old/plixa-erp.db" "$fan" $stock |
      python3 -c 'import json, sys
for wo in sys.stdin.read().split(): print(json.dumps({"command": "analyze_shortages", "args": {"woId": wo}}))' \
        >"$work/analyze.jsonl"
    cp "$work/old/plixa-erp.db" "$work/new/plixa-erp.db"
    a=$(PLIXA_DATA_DIR="$work/old" "$old" call <"$work/analyze.jsonl" | md5sum | cut -c1-32)
    b=$(PLIXA_DATA_DIR="$work/new" "$new" call <"$work/analyze.jsonl" | md5sum | cut -c1-32)
    rows=$(PLIXA_DATA_DIR="$work/new" "$new" call <"$work/analyze.jsonl" | grep -o '"part_number"' | wc -l)
    if [ "$a" = "$b" ]; then echo "same    $a  fan $fan ${stock:-(no stock)}, $rows rows"
    else echo "DIFFER  $a $b  fan $fan ${stock:-(no stock)}"; differ=1; fi
  done
done
exit $differ
