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

function BomSelect({ boms, value, onChange }: { boms: readonly BomSummary[]; value: string; onChange(id: string): void }) {
  return (
    <SelectField id="wo-new-bom" label="BOM" required value={value} onChange={onChange}>
      <option value="">— select BOM —</option>
      {boms.map((b) => (
        <option key={b.id} value={b.id}>
          {`${b.bom_number} — ${b.output_part_number}`}
        </option>
      ))}
    </SelectField>
  );
}

export function NewWorkOrderDialog({ boms, onCreate, onClose }: NewWorkOrderDialogProps) {
  const [form, setForm] = useState<NewWorkOrderForm>(initialForm);

  const submit = async () => {
    const input = createWorkOrderInput(form);
    if (!input) return;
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
