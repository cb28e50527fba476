"""One run of stock-moving commands on a fresh data folder, for comparing two builds (bench/stock_same_answers.sh).

Purchase receipts in stock and purchase units, production reports with scrap, shipments, receipt corrections up
and down, a new average cost from the part form, returns against an order and without one, then the back-posting.
Prints every refused command's message, the parts' stock, the movement rows, the journal lines, the corrections
and the trial balance, with ids left out, so two builds that move stock alike print the same text.
    python3 bench/stock_flow.py BINARY
"""
import json
import os
import sqlite3
import subprocess
import sys
import tempfile

binary = sys.argv[1]
data = tempfile.mkdtemp()
env = dict(os.environ, PLIXA_DATA_DIR=data, ASAN_OPTIONS=os.environ.get("ASAN_OPTIONS", "detect_leaks=0"))


def run(command, args=None):
    p = subprocess.run([binary, "call", command, json.dumps(args or {})], env=env, capture_output=True, text=True)
    if p.returncode != 0:
        print(f"{command} refused: {p.stderr.strip()}")
        return None
    return json.loads(p.stdout) if p.stdout.strip() else None


def part(description, qoh, avg_cost):
    return run("create_part", {"input": {"description": description, "qoh": qoh, "avg_cost": avg_cost}})["id"]


customer = run("create_customer", {"input": {"name": "Acme Tools", "terms": "Net 30"}})["id"]
vendor = run("create_vendor", {"input": {"name": "Steel Co"}})["id"]
rod, plate, gear, bolt = part("Rod", 40.3, 1.237), part("Plate", 0, 0), part("Gear", 3.1, 17.019), part("Bolt", 10, 2)
run("set_purchase_units", {"partId": bolt, "purchaseUom": "BOX", "stockPerPurchase": 12})
po = run("create_native_po", {"input": {"vendor_id": vendor, "lines": [
    {"part_id": rod, "qty_ordered": 100, "unit_cost": 1.3071},
    {"part_id": plate, "qty_ordered": 50, "unit_cost": 2.9129},
    {"part_id": bolt, "qty_ordered": 7, "unit_cost": 30.17}]}})["id"]
po_lines = [line["id"] for line in run("get_native_po_detail", {"id": po})["lines"]]
run("send_native_po", {"poId": po})
bom = run("create_bom", {"input": {"output_part_id": gear, "lines": [
    {"component_part_id": rod, "qty": 0.37}, {"component_part_id": plate, "qty": 0.113}]}})["id"]
wo = run("create_work_order", {"input": {"bom_id": bom, "qty_to_produce": 1000}})["id"]
run("start_work_order", {"id": wo})
so = run("create_sales_order", {"input": {"customer_id": customer, "lines": [
    {"description": "Gear", "part_id": gear, "qty": 100, "unit_price": 45},
    {"description": "Bolt", "part_id": bolt, "qty": 30, "unit_price": 4}]}})["id"]
so_lines = [line["id"] for line in run("get_sales_order_detail", {"id": so})["lines"]]
run("create_adjustment", {"input": {"part_id": plate, "adj_type": "issue", "qty_delta": -3.3}})  # refused
for r in range(1, 7):
    odd = 0.01 * ((r * 37) % 97) + 0.007 * r  # a different fraction every round
    run("receive_native_po_lines", {"poId": po, "requestKey": f"r{r}", "lines": [
        {"line_id": po_lines[0], "qty": 3.13 + odd}, {"line_id": po_lines[1], "qty": 1.71 + odd},
        {"line_id": po_lines[2], "qty": 0.5 + odd / 10}]})
    run("report_production", {"woId": wo, "goodQty": 2.3 + odd, "scrapQty": 0.41 if r % 3 == 0 else 0,
                               "reworkQty": 0, "reason": f"Shift {r}"})
    run("ship_so_line", {"input": {"line_id": so_lines[0], "qty": 1.17 + odd}})
    run("ship_so_line", {"input": {"line_id": so_lines[1], "qty": 2.5}})
    if r in (2, 5):
        received = [line["qty_received"] for line in run("get_native_po_detail", {"id": po})["lines"]]
        run("correct_po_receipt", {"lineId": po_lines[1], "receivedQty": received[1] + (0.53 if r == 2 else -0.77),
                                   "reason": "Miscounted"})
        run("correct_po_receipt", {"lineId": po_lines[2], "receivedQty": received[2] - 0.2, "reason": "Short"})
    if r == 4:
        run("update_part", {"input": {"id": rod, "avg_cost": 1.4137}})
        run("update_part", {"input": {"id": gear, "avg_cost": 16.5, "description": "Gear B"}})
for original, lines in ((so, [(gear, 1.5, 45), (bolt, 2, 4)]), (None, [(plate, 0.7, 5)])):
    rma_input = {"customer_id": customer}
    if original:
        rma_input["original_so_id"] = original
    rma = run("create_rma", {"input": rma_input})["id"]
    for part_id, qty, price in lines:
        run("add_rma_line", {"input": {"rma_id": rma, "part_id": part_id, "quantity": qty, "unit_price": price}})
    run("authorize_rma", {"id": rma})
    run("receive_rma", {"id": rma})
run("sync_gl")
trial_balance = run("trial_balance", {"asOf": "2999-12-31"})

db = sqlite3.connect(os.path.join(data, "plixa-erp.db"))
for query in [
        "SELECT part_number, description, qoh, avg_cost FROM parts ORDER BY part_number",
        "SELECT p.part_number, a.adj_type, a.qty_delta, a.unit_cost, a.reason FROM inventory_adjustments a "
        "JOIN parts p ON p.id = a.part_id ORDER BY a.rowid",
        "SELECT e.source_type, e.description, ac.account_number, l.debit, l.credit FROM journal_entries e "
        "JOIN journal_entry_lines l ON l.journal_entry_id = e.id JOIN accounts ac ON ac.id = l.account_id "
        "ORDER BY e.rowid, l.sort_order",
        "SELECT old_qty, new_qty, reason FROM receipt_corrections ORDER BY rowid"]:
    for row in db.execute(query):
        print("|".join(repr(v) for v in row))
print(json.dumps(trial_balance, sort_keys=True))
