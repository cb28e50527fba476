#!/usr/bin/env bash
# Start-up cost of one command from the shell: `plixa-erp call get_company '{}'` on an existing data folder,
# side by side with `sqlite3 plixa-erp.db 'select 1'` on the same database, and the ratio of the two.
#   bench/call_startup.sh [path/to/plixa-erp] [runs]     (default build/release/plixa-erp, 20 runs)
set -euo pipefail
cd "$(dirname "$0")/.."
binary="${1:-build/release/plixa-erp}"
runs="${2:-20}"
[ -x "$binary" ] || { echo "no executable at $binary (build it with scripts/run or scripts/build)" >&2; exit 1; }
command -v sqlite3 >/dev/null || { echo "sqlite3 is not installed" >&2; exit 1; }
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
export PLIXA_DATA_DIR="$data" ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=0}"
"$binary" call get_company '{}' >/dev/null  # creates and migrates the data folder once

# Median wall time of `runs` runs, in microseconds.
median_us() {
  local times=()
  for _ in $(seq "$runs"); do
    local t0=$(date +%s%N)
    "$@" >/dev/null
    times+=($(( ($(date +%s%N) - t0) / 1000 )))
  done
  printf '%s\n' "${times[@]}" | sort -n | awk '{ a[NR] = $1 } END { print a[int((NR + 1) / 2)] }'
}

call_us=$(median_us "$binary" call get_company '{}')
sqlite_us=$(median_us sqlite3 "$data/plixa-erp.db" 'select 1')
awk -v runs="$runs" -v call="$call_us" -v sql="$sqlite_us" 'BEGIN {
  printf "%-40s %10s\n", "median of " runs " runs", "ms"
  printf "%-40s %10.1f\n", "plixa-erp call get_company '"'"'{}'"'"'", call / 1000
  printf "%-40s %10.1f\n", "sqlite3 plixa-erp.db '"'"'select 1'"'"'", sql / 1000
  printf "%-40s %9.1fx (target: within 5x)\n", "ratio", call / sql
}'
