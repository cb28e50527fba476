// The "New Sales Order" and "New Quote" dialogs: the customer, the tax rate, the order's notes or the
// quote's expiration date, and the line entry rows. Opening one loads the parts, then the customers and
// the active tax rates together. The form lives with the screen, so Cancel and a refused create keep it.
import { useEffect } from "react";
import { FormDialog, RunningTotals, SelectField, TextField } from "../kit/dialogs";
import { ActionIcon } from "../kit/icons";
import { useCorvantiLinkStore } from "../chains/corvantiLinkStore";
import { useCustomerStore } from "../master_data/customerStore";
import { usePartStore } from "../master_data/partStore";
import type { CreateQuote, CreateSalesOrder } from "./commands";
import { useTaxRateStore } from "../ledger/taxRateStore";
import { customerLabel, freshLine, linesToSend, partLabel, runningFigures, taxRateLabel, withPart, type LineRow, type PartChoice } from "./salesLines";

export interface DocumentForm {
  customer_id: string;
  tax_rate_id: string;
  notes: string;
  expiration_date: string;
  lines: LineRow[];
}

export const freshDocumentForm = (): DocumentForm => ({ customer_id: "", tax_rate_id: "", notes: "", expiration_date: "", lines: [freshLine()] });

/** The create command's input: the customer, the document's own field when typed, the tax rate, the lines.
 *  "No tax" is sent as null: no tax, even for a customer with a default rate. */
function documentInput<F extends object>(form: DocumentForm, own: F) {
  return { customer_id: form.customer_id, ...own, tax_rate_id: form.tax_rate_id || null, lines: linesToSend(form.lines) };
}

export const orderInput = (form: DocumentForm): CreateSalesOrder => documentInput(form, form.notes !== "" ? { notes: form.notes } : {});

export const quoteInput = (form: DocumentForm): CreateQuote =>
  documentInput(form, form.expiration_date !== "" ? { expiration_date: form.expiration_date } : {});

/** The chosen rate as a fraction: 0 for "No tax", null for a rate the page has not (or not yet) listed. */
export function chosenRate(taxRateId: string, rates: readonly { id: string; rate: unknown }[]): number | null {
  if (taxRateId === "") return 0;
  const rate = rates.find((r) => r.id === taxRateId)?.rate;
  return typeof rate === "number" && Number.isFinite(rate) ? rate : null;
}

/** Parts first, then customers and tax rates together, as each dialog opens. */
function useDocumentChoices() {
  useEffect(() => {
    void (async () => {
      await usePartStore.getState().fetchParts();
      await Promise.all([useCustomerStore.getState().fetchCustomers(), useTaxRateStore.getState().fetchRates(false)]);
    })();
  }, []);
  const customers = useCustomerStore((s) => s.customers).filter((c) => c.is_active !== false);
  const parts = usePartStore((s) => s.parts).filter((p) => p.is_active !== false);
  const rates = useTaxRateStore((s) => s.rates).filter((r) => r.is_active);
  return { customers, parts, rates };
}

function LineItemsEditor({ rows, parts, onChange }: { rows: LineRow[]; parts: readonly PartChoice[]; onChange(rows: LineRow[]): void }) {
  const set = (i: number, row: LineRow) => onChange(rows.map((r, n) => (n === i ? row : r)));
  return (
    <fieldset className="sales-lines">
      <legend className="hv-field__label">Line Items</legend>
      <div className="sales-lines__head" aria-hidden="true">
        <span>Part</span>
        <span>Description</span>
        <span className="rec-num">Qty</span>
        <span className="rec-num">Price</span>
        <span />
      </div>
      {rows.map((row, i) => (
        <div className="sales-lines__row" key={i} data-testid="line-row">
          <select
            className="hv-field__input"
            aria-label={`Part for line ${i + 1}`}
            value={row.part_id}
            onChange={(e) => set(i, withPart(row, parts.find((p) => String(p.id) === e.target.value)))}
          >
            <option value="">Custom / service</option>
            {parts.map((p) => (
              <option key={String(p.id)} value={String(p.id)}>
                {partLabel(p)}
              </option>
            ))}
          </select>
          <input
            className="hv-field__input"
            aria-label={`Description for line ${i + 1}`}
            placeholder="Description"
            value={row.description}
            onChange={(e) => set(i, { ...row, description: e.target.value })}
          />
          <input
            className="hv-field__input rec-num"
            type="number"
            aria-label={`Qty for line ${i + 1}`}
            placeholder="Qty"
            value={row.qty}
            onChange={(e) => set(i, { ...row, qty: e.target.value })}
          />
          <input
            className="hv-field__input rec-num"
            type="number"
            step="any"
            aria-label={`Price for line ${i + 1}`}
            placeholder="Price"
            value={row.unit_price}
            onChange={(e) => set(i, { ...row, unit_price: e.target.value })}
          />
          <button
            type="button"
            className="rec-act"
            aria-label={`Remove line ${i + 1}`}
            title={`Remove line ${i + 1}`}
            disabled={rows.length === 1}
            onClick={() => onChange(rows.filter((_, n) => n !== i))}
          >
            <ActionIcon name="close" size={12} />
          </button>
        </div>
      ))}
      <button type="button" className="btn" onClick={() => onChange([...rows, freshLine()])}>
        + Add Line
      </button>
    </fieldset>
  );
}

export interface DocumentDialogProps {
  kind: "order" | "quote";
  form: DocumentForm;
  onChange(form: DocumentForm): void;
  /** Rejects with the back end's message, which the dialog shows. */
  onSubmit(): Promise<void>;
  onClose(): void;
}

export function DocumentDialog({ kind, form, onChange, onSubmit, onClose }: DocumentDialogProps) {
  const { customers, parts, rates } = useDocumentChoices();
  const chainCustomer = useCorvantiLinkStore((s) => s.runContext?.customer_id);

  // A running chain that carries a customer picks it for a new order whose customer is still open.
  useEffect(() => {
    if (kind === "order" && typeof chainCustomer === "string" && chainCustomer !== "" && form.customer_id === "") onChange({ ...form, customer_id: chainCustomer });
  }, [kind, chainCustomer]);

  const set = <K extends keyof DocumentForm>(key: K, value: DocumentForm[K]) => onChange({ ...form, [key]: value });
  const taxField = rates.length > 0 && (
    <SelectField label="Tax Rate" value={form.tax_rate_id} onChange={(v) => set("tax_rate_id", v)}>
      <option value="">No tax</option>
      {rates.map((r) => (
        <option key={r.id} value={r.id}>
          {taxRateLabel(r)}
        </option>
      ))}
    </SelectField>
  );

  return (
    <FormDialog
      title={kind === "order" ? "New Sales Order" : "New Quote"}
      submitLabel="Create"
      onSubmit={onSubmit}
      onClose={onClose}
      footer={<RunningTotals {...runningFigures(form.lines, chosenRate(form.tax_rate_id, rates))} />}
    >
      <SelectField label="Customer" required value={form.customer_id} onChange={(v) => set("customer_id", v)}>
        <option value="">Select customer...</option>
        {customers.map((c) => (
          <option key={String(c.id)} value={String(c.id)}>
            {customerLabel(c)}
          </option>
        ))}
      </SelectField>
      {kind === "quote" && <TextField label="Expiration Date" type="date" value={form.expiration_date} onChange={(v) => set("expiration_date", v)} />}
      {taxField}
      {kind === "order" && <TextField label="Notes" value={form.notes} onChange={(v) => set("notes", v)} />}
      <LineItemsEditor rows={form.lines} parts={parts} onChange={(lines) => set("lines", lines)} />
    </FormDialog>
  );
}
