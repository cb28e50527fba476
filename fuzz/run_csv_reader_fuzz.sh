#!/usr/bin/env bash
# Builds the CSV reader's fuzz target with clang (libFuzzer, AddressSanitizer, UndefinedBehaviorSanitizer) and
# runs it at the lowest priority for the given seconds (default 600), keeping the corpus in build/fuzz.
#   fuzz/run_csv_reader_fuzz.sh [seconds]
set -euo pipefail
cd "$(dirname "$0")/.."
out=build/fuzz
mkdir -p "$out/corpus"
clang++ -std=c++20 -O1 -g -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined -I. \
  fuzz/csv_reader_fuzz.cpp core/util/csv_reader.cpp core/util/csv_cells.cpp core/util/utf8.cpp core/util/csv.cpp \
  -o "$out/csv_reader_fuzz"
# Seeds: the templates and the kinds of rows the import meets.
printf 'name,email,phone,address,terms,credit_limit\nAcme,a@x.com,555,"1 Main St\nSuite 2",Net 30,1e3\n' >"$out/corpus/seed1"
printf '\xEF\xBB\xBFdescription,category,uom,avg_cost\r\n"a ""b"" c",,EA, -0 \r\n\r\n\xC3\xA9,x\xFF,"open\n' >"$out/corpus/seed2"
cd "$out"
exec nice -n 19 ./csv_reader_fuzz -max_total_time="${1:-600}" -max_len=4096 -timeout=10 -print_final_stats=1 \
  -reduce_inputs=1 corpus
