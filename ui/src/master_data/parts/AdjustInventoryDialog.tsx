// Adjusting a part's quantity on hand: a receipt, an issue, a signed correction, or a physical count that
// sets the quantity. A count is checked by the back end against the quantity this dialog showed.
import { useId, useState } from "react";
import { errorText } from "../../lib/bridge";
import type { PartListItem } from "../commands";
import { invokeWithRequestKey } from "../../lib/requestKey";
import { FormDialog, TextField } from "../../kit/dialogs";
import { useAdjustmentStore } from "../adjustmentStore";
import { usePartStore } from "../partStore";
import { toast } from "../../stores/toastStore";
import { ADJ_TYPES, adjustmentArgs, QTY_ERROR, type AdjType } from "./partForms";

export const formatQty = (v: unknown) => (typeof v === "number" ? v.toLocaleString() : "0");

export function AdjustInventoryDialog({ part, onClose }: { part: PartListItem; onClose(): void }) {
  const typeId = useId();
  const shownQoh = part.qoh;
  const [type, setType] = useState<AdjType>("adjustment");
  const [qty, setQty] = useState("");
  const [reason, setReason] = useState("");
  const [reference, setReference] = useState("");
  const [error, setError] = useState<string | null>(null);
  const spec = ADJ_TYPES.find((t) => t.value === type)!;

  const save = async () => {
    const args = adjustmentArgs({ partId: part.id, type, qty, reason, reference, shownQoh });
    if (!args) {
      setError(QTY_ERROR);
      return;
    }
    setError(null);
    try {
      if (type === "count") await invokeWithRequestKey("create_adjustment", args);
      else await useAdjustmentStore.getState().createAdjustment(args.input);
    } catch (e) {
      setError(errorText(e));
      return;
    }
    await usePartStore.getState().fetchParts();
    toast.success(type === "count" ? `Count saved for ${part.part_number}` : `Adjustment saved for ${part.part_number}`);
    onClose();
  };

  return (
    <FormDialog title={`Adjust QOH — ${part.part_number}`} submitLabel="Save Adjustment" onSubmit={save} onClose={onClose}>
      <div className="parts-current" data-testid="adjust-current">
        Current QOH: <b>{formatQty(shownQoh)}</b>
      </div>
      <div className="hv-field">
        <label htmlFor={typeId} className="hv-field__label">
          Adjustment Type
        </label>
        <select id={typeId} className="hv-field__input" value={type} onChange={(e) => setType(e.target.value as AdjType)}>
          {ADJ_TYPES.map((t) => (
            <option key={t.value} value={t.value}>
              {t.label}
            </option>
          ))}
        </select>
      </div>
      <TextField label={spec.qtyLabel} type="number" value={qty} onChange={setQty} />
      <TextField label="Reason (optional)" value={reason} onChange={setReason} />
      <TextField label="Reference # (optional)" value={reference} onChange={setReference} />
      {error && (
        <div className="rec-error" role="alert">
          {error}
        </div>
      )}
    </FormDialog>
  );
}
