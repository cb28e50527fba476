#!/usr/bin/env python3
"""Fills a migrated data folder's database with the shared BOM structure of bom_structure.h for the shortage
benchmarks: ten levels of 90 assemblies over a thousand parts, each assembly's BOM linking `fan` assemblies of
the level below and two raw materials, and 200 open work orders on the top level's BOMs (every third one with
a production report). With --stock some sub-assemblies hold stock, so the analysis nets it on the way down.
Seeded: the same arguments give the same book.

    bench/bom_book_gen.py path/to/plixa-erp.db FAN [--stock]

Prints the work orders' ids, one a line.
"""
import random
import sqlite3
import sys
import uuid

path, fan = sys.argv[1], int(sys.argv[2])
stocked = "--stock" in sys.argv[3:]
levels, per_level, raw_count, raw_per_bom, orders = 10, 90, 100, 2, 200
rng = random.Random(1234)
db = sqlite3.connect(path)
db.execute("PRAGMA journal_mode=WAL")


def uid():
    return str(uuid.UUID(int=rng.getrandbits(128), version=4))


def stamp(i):
    return f"2026-01-01 00:{i // 3600 % 60:02}:{i % 60:02}"


def part(number, cost, qoh):
    pid = uid()
    db.execute("INSERT INTO parts (id, part_number, avg_cost, qoh) VALUES (?, ?, ?, ?)", (pid, number, cost, qoh))
    return pid


raw = [part(f"RAW-{i}", 0.5 + i % 7, i % 13) for i in range(raw_count)]
assemblies = [[part(f"ASM-{l}-{j}", 0.0, (j % 4) * 3 if stocked and l > 0 and j % 5 == 0 else 0.0)
               for j in range(per_level)] for l in range(levels)]
boms = [[None] * per_level for _ in range(levels)]
line_no = 0
for l in range(levels - 1, -1, -1):
    for j in range(per_level):
        bom = uid()
        boms[l][j] = bom
        db.execute("INSERT INTO boms (id, bom_number, output_part_id, qty_produced) VALUES (?, ?, ?, ?)",
                   (bom, f"BOM-{l}-{j}", assemblies[l][j], 1.0 + j % 3))
        lines = []
        if l + 1 < levels:
            for k in range(fan):
                child = rng.randrange(per_level)
                lines.append((assemblies[l + 1][child], 1.0 + k, boms[l + 1][child]))
        for k in range(raw_per_bom):
            lines.append((raw[rng.randrange(raw_count)], 0.25 * (k + 1), None))
        for component, qty, sub in lines:
            line_no += 1
            db.execute("INSERT INTO bom_lines (id, bom_id, component_part_id, qty, sub_bom_id, created_at) "
                       "VALUES (?, ?, ?, ?, ?, ?)", (uid(), bom, component, qty, sub, stamp(line_no)))
ids = []
for i in range(orders):
    wo = uid()
    top = i % per_level
    db.execute("INSERT INTO work_orders (id, wo_number, bom_id, output_part_id, qty_to_produce, status) "
               "VALUES (?, ?, ?, ?, ?, ?)",
               (wo, f"WO-{1001 + i}", boms[0][top], assemblies[0][top], 5.0 + i % 7,
                "in_progress" if i % 2 else "draft"))
    if i % 3 == 0:
        db.execute("INSERT INTO production_reports (id, wo_id, good_qty, scrap_qty, rework_qty, material_cost, reason) "
                   "VALUES (?, ?, ?, ?, ?, ?, ?)", (uid(), wo, 1.0, 0.5, 0.0, 0.0, "bench"))
    ids.append(wo)
db.commit()
print("\n".join(ids))
