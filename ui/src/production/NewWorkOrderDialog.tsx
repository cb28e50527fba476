// The "New Work Order" form: the BOM to build, how many, and notes. A running chain that carries a BOM
// presets it.
import { useState } from "react";
import type { BomSummary, CreateWorkOrderInput } from "./commands";
import { FormDialog, SelectField, TextField } from "../kit/dialogs";
import { useCorvantiLinkStore } from "../chains/corvantiLinkStore";
import { createWorkOrderInput, emptyNewWorkOrder, type NewWorkOrderForm } from "./woView";

export interface NewWorkOrderDialogProps {
  boms: readonly BomSummary[];
  /** Rejects with the back end's message; resolves once the work order is made. */
  onCreate(input: CreateWorkOrderInput): Promise<unknown>;
  onClose(): void;
}

function initialForm(): NewWorkOrderForm {
  const form = emptyNewWorkOrder();
  const context = useCorvantiLinkStore.getState().runContext;
  if (context && typeof context.bom_id === "string" && form.bomId === "") form.bomId = context.bom_id;
  return form;
}

/** The options name each BOM by its number and output part; the chosen one's part description shows below. */
function BomSelect({ boms, value, onChange }: { boms: readonly BomSummary[]; value: string; onChange(id: string): void }) {
  const chosen = boms.find((b) => b.id === value);
  return (
    <>
      <SelectField id="wo-new-bom" label="BOM" required value={value} onChange={onChange}>
        <option value="">— select BOM —</option>
        {boms.map((b) => (
          <option key={b.id} value={b.id}>
            {`${b.bom_number} — ${b.output_part_number}`}
          </option>
        ))}
      </SelectField>
      {chosen?.output_part_description && (
        <div className="hv-field__hint" data-testid="wo-new-bom-part">
          Builds {chosen.output_part_description}
        </div>
      )}
    </>
  );
}

/** The refusal of a quantity the back end would refuse, in the form's own words. */
export const QTY_TO_PRODUCE_REFUSAL = "Qty to Produce must be a number greater than 0";

export function NewWorkOrderDialog({ boms, onCreate, onClose }: NewWorkOrderDialogProps) {
  const [form, setForm] = useState<NewWorkOrderForm>(initialForm);

  const submit = async () => {
    const input = createWorkOrderInput(form);
    if (!input) return;
    if (!(input.qty_to_produce > 0)) throw new Error(QTY_TO_PRODUCE_REFUSAL);
    await onCreate(input);
    onClose();
  };

  return (
    <FormDialog title="New Work Order" submitLabel="Create" onClose={onClose} onSubmit={submit}>
      <BomSelect boms={boms} value={form.bomId} onChange={(bomId) => setForm({ ...form, bomId })} />
      <TextField label="Qty to Produce" type="number" required value={form.qty} onChange={(qty) => setForm({ ...form, qty })} />
      <TextField label="Notes" value={form.notes} onChange={(notes) => setForm({ ...form, notes })} />
    </FormDialog>
  );
}
