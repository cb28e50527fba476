#!/usr/bin/env bash
# Two builds' stock compared after the same run of stock-moving commands (bench/stock_flow.py): the parts' stock,
# the movement rows, the journal lines and the trial balance, by md5, each build on a data folder of its own.
#   bench/stock_same_answers.sh OLD-BINARY NEW-BINARY
set -euo pipefail
cd "$(dirname "$0")/.."
old="$1" new="$2"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
python3 bench/stock_flow.py "$old" >"$work/old.txt"
python3 bench/stock_flow.py "$new" >"$work/new.txt"
a=$(md5sum <"$work/old.txt" | cut -c1-32)
b=$(md5sum <"$work/new.txt" | cut -c1-32)
rows=$(wc -l <"$work/new.txt")
if [ "$a" = "$b" ]; then echo "same    $a  $rows lines"; exit 0; fi
echo "DIFFER  $a $b"
diff "$work/old.txt" "$work/new.txt" | head -40
exit 1
