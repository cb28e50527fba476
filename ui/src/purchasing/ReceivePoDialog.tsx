// Receiving an order: one quantity per line, starting at what is still to come. A line with a part shows what it
// adds to stock in the part's own unit; a free-text line (freight, a service) is received without moving stock.
import { useId, useState } from "react";
import { FormDialog } from "../kit/dialogs";
import type { NativePoDetail, NativePoLine, ReceivePoLine } from "./commands";
import { hasPart, initialReceipt, overReceived, qtyText, receiptLines, remaining, withUnit } from "./poView";

export interface ReceivePoDialogProps {
  order: NativePoDetail;
  /** Receives the lines; a refusal it throws stays in the dialog, which closes only on success. */
  onReceive(lines: ReceivePoLine[]): Promise<void>;
  onClose(): void;
}

function ReceiveLine({ line, value, onChange }: { line: NativePoLine; value: string; onChange(v: string): void }) {
  const id = useId();
  const uom = line.purchase_uom;
  const left = remaining(line);
  const typed = Number.parseFloat(value);
  const qty = Number.isFinite(typed) ? typed : 0;
  return (
    <div className="po-receive__line" data-testid="po-receive-line">
      <div className="po-receive__part">
        <span className="mono">{line.part_number ?? ""}</span>
        {line.description && <span className="rec-muted"> {line.description}</span>}
      </div>
      <div className="po-receive__figures">
        {`Ordered: ${withUnit(line.qty_ordered, uom)} · Received: ${withUnit(line.qty_received, uom)} · Remaining: ${withUnit(left, uom)}`}
      </div>
      <div className="po-receive__figures">
        {hasPart(line)
          ? `Receiving ${value.trim() === "" ? "0" : value} ${uom} adds ${qtyText(qty * line.stock_per_purchase)} ${line.stock_uom} to inventory.`
          : "Non-inventory line: received without moving stock."}
      </div>
      <div className="po-receive__entry">
        <label htmlFor={id} className="hv-field__label">
          {uom ? `Receive quantity (${uom})` : "Receive quantity"}
        </label>
        <input
          id={id}
          className="hv-field__input"
          type="number"
          min={0}
          max={left}
          step="any"
          disabled={left <= 0}
          value={value}
          onChange={(e) => onChange(e.target.value)}
        />
        <button type="button" className="btn" disabled={left <= 0} onClick={() => onChange(qtyText(left))}>
          Max
        </button>
      </div>
    </div>
  );
}

export function ReceivePoDialog({ order, onReceive, onClose }: ReceivePoDialogProps) {
  const [typed, setTyped] = useState<Record<string, string>>(() => initialReceipt(order));

  const submit = async () => {
    const lines = receiptLines(typed);
    for (const { line_id, qty } of lines) {
      const line = order.lines.find((l) => l.id === line_id);
      const refusal = line && overReceived(line, qty);
      if (refusal) throw refusal;
    }
    await onReceive(lines);
    onClose();
  };

  return (
    <FormDialog title={`Receive — ${order.po_number}`} submitLabel="Confirm Receipt" onSubmit={submit} onClose={onClose}>
      <p className="po-receive__intro">Enter quantities to receive for each line. Inventory and average costs will be updated.</p>
      {order.lines.map((line) => (
        <ReceiveLine
          key={line.id}
          line={line}
          value={typed[line.id] ?? ""}
          onChange={(v) => setTyped((t) => ({ ...t, [line.id]: v }))}
        />
      ))}
    </FormDialog>
  );
}
