// The "New BOM" form: the output part, the yield, a description and the component rows. A missing part
// or an unusable yield is said at its field; a refusal of the back end stays in the dialog.
import { useState } from "react";
import type { PartListItem } from "../../master_data/commands";
import type { CreateBomInput } from "../../production/commands";
import { FormDialog, SelectField, TextField } from "../../kit/dialogs";
import { createBomInput, emptyNewBomForm, qtyProducedError, EMPTY_COMPONENT, type ComponentRow, type NewBomForm } from "./bomView";

export interface NewBomDialogProps {
  parts: readonly PartListItem[];
  /** Rejects with the back end's message; resolves once the BOM is made. */
  onCreate(input: CreateBomInput): Promise<unknown>;
  onClose(): void;
}

function partLabel(part: PartListItem): string {
  return `${part.part_number} — ${part.description ?? ""}`;
}

function PartOptions({ parts }: { parts: readonly PartListItem[] }) {
  return (
    <>
      {parts.map((p) => (
        <option key={p.id} value={p.id}>
          {partLabel(p)}
        </option>
      ))}
    </>
  );
}

export function NewBomDialog({ parts, onCreate, onClose }: NewBomDialogProps) {
  const [form, setForm] = useState<NewBomForm>(emptyNewBomForm);
  const [qtyTried, setQtyTried] = useState(false);
  const qtyError = qtyTried ? qtyProducedError(form.qtyProduced) : null;

  const setRow = (index: number, change: Partial<ComponentRow>) =>
    setForm({ ...form, components: form.components.map((c, i) => (i === index ? { ...c, ...change } : c)) });

  // The dialog checks the output part (required) before this runs; a refusal stays in the dialog.
  const submit = async () => {
    setQtyTried(true);
    if (qtyProducedError(form.qtyProduced)) return;
    const input = createBomInput(form);
    if (!input) return;
    await onCreate(input);
    onClose();
  };

  return (
    <FormDialog title="New BOM" submitLabel="Create" onClose={onClose} onSubmit={submit}>
      <SelectField id="bom-output-part" label="Output Part" required value={form.outputPartId} onChange={(outputPartId) => setForm({ ...form, outputPartId })}>
        <option value="">— select part —</option>
        <PartOptions parts={parts} />
      </SelectField>
      <TextField label="Qty Produced" value={form.qtyProduced} error={qtyError ?? undefined} onChange={(v) => setForm({ ...form, qtyProduced: v })} />
      <TextField label="Description" value={form.description} onChange={(v) => setForm({ ...form, description: v })} />
      <div className="bom-components" role="group" aria-label="Components">
        <div className="bom-components__head">
          <span className="hv-field__label">Components</span>
          <button type="button" className="btn" onClick={() => setForm({ ...form, components: [...form.components, { ...EMPTY_COMPONENT }] })}>
            + Add
          </button>
        </div>
        {form.components.map((c, i) => (
          <div className="bom-components__row" key={i} data-testid="bom-component-row">
            <select aria-label={`Component ${i + 1} part`} value={c.partId} onChange={(e) => setRow(i, { partId: e.target.value })}>
              <option value="">— part —</option>
              <PartOptions parts={parts} />
            </select>
            <input
              aria-label={`Component ${i + 1} quantity`}
              type="number"
              min="0.001"
              step="any"
              value={c.qty}
              onChange={(e) => setRow(i, { qty: e.target.value })}
            />
            <button
              type="button"
              className="btn"
              aria-label={`Remove component ${i + 1}`}
              onClick={() => setForm({ ...form, components: form.components.filter((_, j) => j !== i) })}
            >
              ✕
            </button>
          </div>
        ))}
      </div>
    </FormDialog>
  );
}
