// The new purchase order: vendor, expected date, notes and lines. Each line with a part says in which unit
// it is ordered and how much stock it brings in; the units are read again just before creating, so an order
// is never made on a conversion the user did not see.
import { useEffect, useId, useRef, useState } from "react";
import { errorText, invoke } from "../lib/bridge";
import { partName } from "../lib/format";
import { FormDialog, RunningTotals, SelectField, TextField } from "../kit/dialogs";
import { useCorvantiLinkStore } from "../chains/corvantiLinkStore";
import { usePartStore } from "../master_data/partStore";
import type { CreatedPo, NativePoInput, PurchaseUnits } from "./commands";
import { toast } from "../stores/toastStore";
import { useVendorStore } from "../master_data/vendorStore";
import { createPoInput, droppedWarning, emptyPoForm, emptyPoLine, formPartIds, poRunningTotal, suggestedCost, unitsHint, withPoPart, type PoForm, type PoLineForm } from "./poView";

export const UNITS_LOADING = "Purchasing units are still loading. Try again.";
export const UNITS_CHANGED = "Purchasing setup changed. Review quantities and costs before creating this order.";

const readUnits = (partId: string) => invoke("get_purchase_units", { partId });

/** The form as it opens: a running chain's vendor is chosen already. */
function openingForm(): PoForm {
  const form = emptyPoForm();
  const vendor = useCorvantiLinkStore.getState().runContext?.vendor_id;
  if (typeof vendor === "string" && vendor !== "") form.vendor_id = vendor;
  return form;
}

function NumberInput({ label, value, min, onChange }: { label: string; value: string; min: string; onChange(v: string): void }) {
  const id = useId();
  return (
    <div className="hv-field po-line__num">
      <label htmlFor={id} className="hv-field__label">
        {label}
      </label>
      <input id={id} className="hv-field__input" type="number" min={min} step="any" value={value} onChange={(e) => onChange(e.target.value)} />
    </div>
  );
}

export interface NewPoDialogProps {
  /** Creates the order; rejects with the back end's message. */
  onCreate(input: NativePoInput): Promise<CreatedPo>;
  /** The order was made: the screen says so and opens it. */
  onCreated(po: CreatedPo): void;
  /** The screen's error banner. */
  onError(message: string | null): void;
  onClose(): void;
}

export function NewPoDialog({ onCreate, onCreated, onError, onClose }: NewPoDialogProps) {
  const vendors = useVendorStore((s) => s.vendors);
  const parts = usePartStore((s) => s.parts);
  const [form, setForm] = useState<PoForm>(openingForm);
  const [units, setUnits] = useState<Record<string, PurchaseUnits>>({});

  // Lines whose part was chosen before its units were known: their cost is filled when the units arrive.
  const awaitingCost = useRef(new Set<number>());
  const fillCosts = (ids: string[], found: PurchaseUnits[]) => {
    const waiting = awaitingCost.current;
    if (waiting.size === 0) return;
    setForm((f) => ({
      ...f,
      lines: f.lines.map((l) => {
        const at = ids.indexOf(l.part_id);
        const part = parts.find((p) => p.id === l.part_id);
        if (!waiting.has(l.key) || at < 0 || !part) return l;
        waiting.delete(l.key);
        return l.unit_cost === "" ? { ...l, unit_cost: suggestedCost(part, found[at]) } : l;
      }),
    }));
  };

  // The units of every part on the form, read together whenever the set of parts changes.
  const partKey = formPartIds(form).join("\n");
  useEffect(() => {
    const ids = partKey === "" ? [] : partKey.split("\n");
    if (ids.length === 0) return;
    let live = true;
    Promise.all(ids.map(readUnits))
      .then((found) => {
        if (!live) return;
        setUnits((known) => {
          const next = { ...known };
          ids.forEach((id, i) => (next[id] = found[i]));
          return next;
        });
        fillCosts(ids, found);
      })
      .catch((e) => live && onError(errorText(e)));
    return () => {
      live = false;
    };
  }, [partKey, onError]);

  const setLine = (key: number, change: Partial<PoLineForm>) =>
    setForm((f) => ({ ...f, lines: f.lines.map((l) => (l.key === key ? { ...l, ...change } : l)) }));

  /** A part chosen on a line brings its description and, once its units are known, its cost per purchase unit
   *  (while the line's cost is still empty). */
  const choosePart = (line: PoLineForm, partId: string) => {
    const part = parts.find((p) => p.id === partId);
    const chosen = withPoPart(line, part, parts.find((p) => p.id === line.part_id));
    const known = part ? units[part.id] : undefined;
    if (part && known && chosen.unit_cost === "") chosen.unit_cost = suggestedCost(part, known);
    else if (part) awaitingCost.current.add(line.key);
    setLine(line.key, chosen);
  };

  const fail = (message: string): never => {
    onError(message);
    throw new Error(message);
  };

  const submit = async () => {
    if (form.vendor_id === "") return;
    const partLines = form.lines.filter((l) => l.part_id !== "");
    if (partLines.some((l) => !units[l.part_id])) fail(UNITS_LOADING);
    for (const line of partLines) {
      let now: PurchaseUnits;
      try {
        now = await readUnits(line.part_id);
      } catch (e) {
        return fail(errorText(e));
      }
      if (JSON.stringify(now) !== JSON.stringify(units[line.part_id])) {
        setUnits((known) => ({ ...known, [line.part_id]: now }));
        fail(UNITS_CHANGED);
      }
    }
    const { input, droppedPartIds } = createPoInput(form);
    if (droppedPartIds.length > 0) toast.warning(droppedWarning(droppedPartIds, parts));
    let made: CreatedPo | undefined;
    try {
      made = await onCreate(input);
    } catch (e) {
      fail(errorText(e));
    }
    onError(null);
    onClose();
    if (made) onCreated(made);
  };

  return (
    <FormDialog title="New Purchase Order" submitLabel="Create" onSubmit={submit} onClose={onClose} footer={<RunningTotals total={poRunningTotal(form)} />}>
      <SelectField label="Vendor" required value={form.vendor_id} onChange={(vendor_id) => setForm({ ...form, vendor_id })}>
        <option value="">— select vendor —</option>
        {vendors.map((v) => (
          <option key={v.id} value={v.id}>
            {v.name}
          </option>
        ))}
      </SelectField>
      <TextField label="Expected Date" type="date" value={form.expected_date} onChange={(expected_date) => setForm({ ...form, expected_date })} />
      <TextField label="Notes" value={form.notes} onChange={(notes) => setForm({ ...form, notes })} />
      <div className="po-lines">
        <div className="po-lines__head">
          <span className="hv-field__label">Lines</span>
          <button type="button" className="btn" onClick={() => setForm({ ...form, lines: [...form.lines, emptyPoLine()] })}>
            + Add
          </button>
        </div>
        {form.lines.map((line, i) => {
          const known = line.part_id ? units[line.part_id] : undefined;
          return (
            <div key={line.key} className="po-line" data-testid="po-form-line">
              <div className="po-line__fields">
                <select
                  className="hv-field__input po-line__part"
                  aria-label={`Line ${i + 1} part`}
                  value={line.part_id}
                  onChange={(e) => choosePart(line, e.target.value)}
                >
                  <option value="">— part (optional) —</option>
                  {parts.map((p) => (
                    <option key={p.id} value={p.id}>
                      {partName(p)}
                    </option>
                  ))}
                </select>
                <input
                  className="hv-field__input po-line__desc"
                  aria-label={`Line ${i + 1} description`}
                  placeholder="Description"
                  value={line.description}
                  onChange={(e) => setLine(line.key, { description: e.target.value })}
                />
                <NumberInput label="Qty" min="0.001" value={line.qty} onChange={(qty) => setLine(line.key, { qty })} />
                <NumberInput label="Unit Cost" min="0" value={line.unit_cost} onChange={(unit_cost) => setLine(line.key, { unit_cost })} />
                <button
                  type="button"
                  className="btn po-line__remove"
                  aria-label={`Remove line ${i + 1}`}
                  onClick={() => setForm({ ...form, lines: form.lines.filter((l) => l.key !== line.key) })}
                >
                  ✕
                </button>
              </div>
              {line.part_id !== "" && (
                <p className="po-line__hint" data-testid="po-units-hint">
                  {known ? unitsHint(known, line.qty) : "Loading purchasing units…"}
                </p>
              )}
            </div>
          );
        })}
      </div>
    </FormDialog>
  );
}
