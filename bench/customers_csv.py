#!/usr/bin/env python3
"""Writes the customers file the import benchmarks load: a header and ROWS customers, each with a name, email,
phone, address, terms and credit limit; with JSONL, also the import_customers_csv line of `plixa-erp call` that
carries the same file.

    bench/customers_csv.py ROWS CSV-PATH [JSONL-PATH]
"""
import csv
import io
import json
import sys

rows, csv_path = int(sys.argv[1]), sys.argv[2]
text = io.StringIO()
out = csv.writer(text, lineterminator="\n")
out.writerow(["name", "email", "phone", "address", "terms", "credit_limit"])
for i in range(rows):
    out.writerow([f"Customer {i:06}", f"buyer{i}@example.test", f"555-{i:07}", f"{i} Main Street, Springfield",
                  "Net 30", f"{(i % 50) * 100}.00"])
open(csv_path, "w").write(text.getvalue())
if len(sys.argv) > 3:
    with open(sys.argv[3], "w") as f:
        f.write(json.dumps({"command": "import_customers_csv", "args": {"csvData": text.getvalue()}}) + "\n")
