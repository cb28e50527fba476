// "Receipt corrections" on a purchase order's detail: one button per line that has received goods, which opens
// the shared correction dialog to set the line's true total received. Stock, the line and the ledger are
// corrected together by the back end; after a success the purchase-order screen reloads the order and its list.
import { useState } from "react";
import type { NativePoLine } from "../purchasing/commands";
import { useCanEdit } from "../access/permissions";
import { CorrectionDialog, type CorrectionAction } from "../records/CorrectionDialog";
import "../records/panels.css";
import "./corrections.css";

/** What the panel reads of an order's line. */
export type ReceivedPoLine = Pick<NativePoLine, "id" | "part_number" | "qty_received" | "purchase_uom">;

export interface ReceiptCorrectionsPanelProps {
  order: { id: string; lines: ReceivedPoLine[] };
  /** After a correction: reload the purchase order and the list of orders. */
  onChanged?: () => unknown | Promise<unknown>;
}

export const correctReceiptLabel = (line: ReceivedPoLine) => `Correct receipt — ${line.part_number || "Line"}`;

export function correctReceiptAction(line: ReceivedPoLine): CorrectionAction {
  const unit = line.purchase_uom || "purchasing units";
  return {
    title: "Correct received quantity",
    command: "correct_po_receipt",
    args: { lineId: line.id },
    fields: [{ key: "receivedQty", label: "Correct total received", initial: line.qty_received }],
    description: `Enter the total actually received in ${unit} for this line. Stock, PO receipt quantity, and accounting will be corrected together.`,
  };
}

export function ReceiptCorrectionsPanel({ order, onChanged }: ReceiptCorrectionsPanelProps) {
  const canEdit = useCanEdit();
  const [action, setAction] = useState<CorrectionAction | null>(null);
  const received = order.lines.filter((l) => l.qty_received > 0);
  if (!canEdit || received.length === 0) return null;

  return (
    <section className="hv-panel hv-corrections" data-testid="receipt-corrections" data-open="true">
      <div className="hv-panel__header hv-corrections__header">
        <span className="hv-panel__title">Receipt corrections</span>
      </div>
      <div className="hv-panel__body hv-corrections__actions">
        {received.map((l) => (
          <button key={l.id} type="button" className="btn" onClick={() => setAction(correctReceiptAction(l))}>
            {correctReceiptLabel(l)}
          </button>
        ))}
      </div>
      {action && <CorrectionDialog action={action} onClose={() => setAction(null)} onDone={() => onChanged?.()} />}
    </section>
  );
}
