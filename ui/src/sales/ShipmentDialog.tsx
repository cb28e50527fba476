// "Create Shipment": carrier, tracking number, ship date and, for each line with something left to ship,
// the quantity going out now (the whole remainder to start with). The form is filled afresh at each opening.
import { useId, useState } from "react";
import { FormDialog, TextField } from "../kit/dialogs";
import type { CreateShipment, SalesOrderDetail } from "./commands";
import { utcToday } from "../lib/clock";
import { overShipped, remainingQty } from "./salesLines";

interface ShipRow {
  id: string;
  label: string;
  remaining: number;
  qty: string;
}

/** The order's lines with something left to ship, named by part number, else description, else "Line". */
export function shippableRows(order: SalesOrderDetail): ShipRow[] {
  return order.lines
    .map((l) => ({ line: l, remaining: remainingQty(l) }))
    .filter((r) => r.remaining > 0)
    .map(({ line, remaining }) => ({
      id: line.id,
      label: line.part_number || line.description || "Line",
      remaining,
      qty: String(remaining),
    }));
}

/** The command's input, or null when no row reads above zero (then nothing is sent). */
export function shipmentInput(orderId: string, carrier: string, tracking: string, shipDate: string, rows: readonly ShipRow[]): CreateShipment | null {
  const lines = rows.map((r) => ({ so_line_id: r.id, qty: Number.parseFloat(r.qty) })).filter((l) => Number.isFinite(l.qty) && l.qty > 0);
  if (lines.length === 0) return null;
  return {
    sales_order_id: orderId,
    carrier: carrier.trim() === "" ? null : carrier,
    tracking_number: tracking.trim() === "" ? null : tracking,
    ship_date: shipDate === "" ? null : shipDate,
    notes: null,
    lines,
  };
}

export function ShipmentDialog({ order, onShip, onClose }: { order: SalesOrderDetail; onShip(input: CreateShipment): Promise<void>; onClose(): void }) {
  const [carrier, setCarrier] = useState("");
  const [tracking, setTracking] = useState("");
  const [shipDate, setShipDate] = useState(utcToday);
  const [rows, setRows] = useState(() => shippableRows(order));
  const id = useId();

  const submit = async () => {
    const input = shipmentInput(order.id, carrier, tracking, shipDate, rows);
    if (!input) throw "Enter a quantity to ship";
    for (const r of rows) {
      const refusal = overShipped(r.label, Number.parseFloat(r.qty), r.remaining);
      if (refusal) throw refusal;
    }
    await onShip(input);
  };

  return (
    <FormDialog title="Create Shipment" submitLabel="Ship" onSubmit={submit} onClose={onClose}>
      <TextField label="Carrier" placeholder="UPS, FedEx, Freight..." value={carrier} onChange={setCarrier} />
      <TextField label="Tracking Number" placeholder="1Z..." value={tracking} onChange={setTracking} />
      <TextField label="Ship Date" type="date" value={shipDate} onChange={setShipDate} />
      <fieldset className="sales-shiprows">
        <legend className="hv-field__label">Lines to Ship</legend>
        {rows.map((r, i) => (
          <div className="sales-shiprow" key={r.id}>
            <label htmlFor={`${id}-${i}`}>
              <span className="mono">{r.label}</span> <span className="rec-muted">({r.remaining} remaining)</span>
            </label>
            <input
              id={`${id}-${i}`}
              className="hv-field__input rec-num"
              type="number"
              min={0}
              max={r.remaining}
              step="any"
              value={r.qty}
              onChange={(e) => setRows(rows.map((row, n) => (n === i ? { ...row, qty: e.target.value } : row)))}
            />
          </div>
        ))}
      </fieldset>
    </FormDialog>
  );
}
