#!/usr/bin/env python3
"""Fills a migrated data folder's database with a book of N documents of each kind for the list benchmarks.

    bench/book_gen.py path/to/plixa-erp.db N

N customers (one name in a hundred holds "Acme"), N parts, N invoices, sales orders, quotes, purchase orders,
vendor bills and work orders, with UUID ids, creation times over three years (a tenth of them sharing their
second with another document, as a batch import leaves them) and due dates around them. Seeded: the same N
gives the same book, so two builds can be compared on the same rows.
"""
import random
import sqlite3
import sys
import uuid

path, n = sys.argv[1], int(sys.argv[2])
rng = random.Random(7)
db = sqlite3.connect(path)
db.execute("PRAGMA journal_mode=WAL")


def uid():
    return str(uuid.UUID(int=rng.getrandbits(128), version=4))


base = 1672531200  # 2023-01-01 00:00:00 UTC
span = 3 * 365 * 86400


def stamp():
    return rng.randrange(span)


def text_time(seconds):
    return db.execute("SELECT datetime(?1, 'unixepoch')", (base + seconds,)).fetchone()[0]


def times(count):
    out = []
    for _ in range(count):
        out.append(out[-1] if out and rng.random() < 0.1 else stamp())
    return [text_time(t) for t in out]


def due(created):
    return db.execute("SELECT date(?1, ?2)", (created, f"+{rng.choice((15, 30, 45, 60))} days")).fetchone()[0]


vendors = [uid() for _ in range(max(10, n // 100))]
db.executemany(
    "INSERT INTO vendors (id, vendor_code, name, email) VALUES (?, ?, ?, ?)",
    [(v, f"V-{i:05}", f"Vendor {i:05}" if i % 50 else f"Acme Supply {i}", f"v{i}@example.test")
     for i, v in enumerate(vendors)])
customers = [uid() for _ in range(n)]
db.executemany(
    "INSERT INTO customers (id, customer_number, name, email, phone) VALUES (?, ?, ?, ?, ?)",
    [(c, f"C-{1001 + i}", f"Acme Works {i}" if i % 100 == 0 else f"Customer {i:06}", f"buyer{i}@example.test",
      f"555-{i:07}") for i, c in enumerate(customers)])
parts = [uid() for _ in range(n)]
db.executemany(
    "INSERT INTO parts (id, part_number, description, category, avg_cost, list_price, qoh, reorder_point, "
    "preferred_vendor_id) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)",
    [(p, f"P-{i:06}", f"Part {i} widget", f"cat{i % 20}", 1.5, 3.0, i % 40, 10, vendors[i % len(vendors)])
     for i, p in enumerate(parts)])

statuses = ["draft", "sent", "sent", "sent", "paid", "paid", "paid", "void", "sent", "paid"]
rows = []
for i, created in enumerate(times(n)):
    total = rng.randrange(100, 1000000) / 100.0
    status = rng.choice(statuses)
    paid = total if status == "paid" else 0.0
    rows.append((uid(), f"INV-{1001 + i}", rng.choice(customers), status, due(created), total, total, paid,
                 total - paid, created))
db.executemany(
    "INSERT INTO invoices (id, invoice_number, customer_id, status, due_date, subtotal, total, amount_paid, "
    "balance_due, created_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)", rows)

order_statuses = ["draft", "confirmed", "shipped", "closed", "cancelled"]
db.executemany(
    "INSERT INTO sales_orders (id, order_number, customer_id, status, total, created_at) VALUES (?, ?, ?, ?, ?, ?)",
    [(uid(), f"SO-{1001 + i}", rng.choice(customers), rng.choice(order_statuses), rng.randrange(100, 10**6) / 100.0,
      created) for i, created in enumerate(times(n))])
db.executemany(
    "INSERT INTO quotes (id, quote_number, customer_id, status, expiration_date, total, created_at) "
    "VALUES (?, ?, ?, ?, ?, ?, ?)",
    [(uid(), f"Q-{1001 + i}", rng.choice(customers), rng.choice(["draft", "sent", "accepted", "converted"]),
      due(created), rng.randrange(100, 10**6) / 100.0, created) for i, created in enumerate(times(n))])
pos = []
for i, created in enumerate(times(n)):
    pos.append((uid(), f"PO-{1001 + i}", rng.choice(vendors), rng.choice(["draft", "sent", "received", "cancelled"]),
                due(created), rng.randrange(100, 10**6) / 100.0, created))
db.executemany(
    "INSERT INTO native_purchase_orders (id, po_number, vendor_id, status, expected_date, total, created_at) "
    "VALUES (?, ?, ?, ?, ?, ?, ?)", pos)
bills = []
for i, created in enumerate(times(n)):
    amount = rng.randrange(100, 10**6) / 100.0
    status = rng.choice(["open", "open", "paid", "void"])
    bills.append((uid(), f"B-{1001 + i}", rng.choice(vendors), status, amount, amount if status == "open" else 0.0,
                  due(created), created))
db.executemany(
    "INSERT INTO vendor_bills (id, bill_number, vendor_id, status, amount, balance_due, due_date, created_at) "
    "VALUES (?, ?, ?, ?, ?, ?, ?, ?)", bills)
boms = [(uid(), f"BOM-{i:04}", parts[i]) for i in range(100)]
db.executemany("INSERT INTO boms (id, bom_number, output_part_id) VALUES (?, ?, ?)", boms)
wos = []
for i, created in enumerate(times(n)):
    bom = rng.choice(boms)
    wos.append((uid(), f"WO-{1001 + i}", bom[0], bom[2], rng.choice(["draft", "in_progress", "complete", "cancelled"]),
                created))
db.executemany(
    "INSERT INTO work_orders (id, wo_number, bom_id, output_part_id, status, created_at) VALUES (?, ?, ?, ?, ?, ?)",
    wos)
db.commit()
db.execute("PRAGMA wal_checkpoint(TRUNCATE)")
db.close()
