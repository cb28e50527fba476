// The new recurring invoice template: its customer, description, interval, first invoice date and lines.
// The form is the screen's, so Cancel keeps what was typed; a created template resets it.
import { formatMoney } from "../lib/format";
import { FormDialog, SelectField, TextField } from "../kit/dialogs";
import { useCustomerStore } from "../master_data/customerStore";
import { freshTemplateLine, INTERVALS, templateTotal, type TemplateForm, type TemplateLine } from "./receivablesView";

export interface NewTemplateDialogProps {
  form: TemplateForm;
  onChange(form: TemplateForm): void;
  onSubmit(): Promise<void>;
  onClose(): void;
}

export function NewTemplateDialog({ form, onChange, onSubmit, onClose }: NewTemplateDialogProps) {
  const customers = useCustomerStore((s) => s.customers);
  const setLine = (at: number, patch: Partial<TemplateLine>) =>
    onChange({ ...form, lines: form.lines.map((l, i) => (i === at ? { ...l, ...patch } : l)) });

  return (
    <FormDialog title="New Recurring Invoice Template" submitLabel="Create" onSubmit={onSubmit} onClose={onClose}>
      <SelectField label="Customer" required value={form.customer_id} onChange={(v) => onChange({ ...form, customer_id: v })}>
        <option value="">— select customer —</option>
        {customers
          .filter((c) => c.is_active !== false)
          .map((c) => (
            <option key={String(c.id)} value={String(c.id)}>
              {`${String(c.customer_number ?? "")} — ${String(c.name ?? "")}`}
            </option>
          ))}
      </SelectField>
      <TextField label="Description (optional)" value={form.description} onChange={(v) => onChange({ ...form, description: v })} />
      <SelectField label="Interval" value={String(form.interval_days)} onChange={(v) => onChange({ ...form, interval_days: Number(v) })}>
        {INTERVALS.map(([days, label]) => (
          <option key={days} value={String(days)}>
            {label}
          </option>
        ))}
      </SelectField>
      <TextField label="First Invoice Date" type="date" required value={form.next_due_date} onChange={(v) => onChange({ ...form, next_due_date: v })} />
      <fieldset className="rcv-lines">
        <legend className="hv-field__label">Line Items</legend>
        <div className="rcv-lines__head" aria-hidden="true">
          <span>Description</span>
          <span>Qty</span>
          <span>Unit Price</span>
          <span />
        </div>
        {form.lines.map((line, i) => (
          <div className="rcv-lines__row" key={i} data-testid="template-line">
            <input className="hv-field__input" aria-label={`Description for line ${i + 1}`} value={line.description} onChange={(e) => setLine(i, { description: e.target.value })} />
            <input className="hv-field__input rec-num" type="number" step="any" aria-label={`Qty for line ${i + 1}`} value={line.qty} onChange={(e) => setLine(i, { qty: e.target.value })} />
            <input className="hv-field__input rec-num" type="number" step="any" aria-label={`Unit Price for line ${i + 1}`} value={line.unit_price} onChange={(e) => setLine(i, { unit_price: e.target.value })} />
            <button type="button" className="btn rcv-lines__remove" aria-label={`Remove line ${i + 1}`} onClick={() => onChange({ ...form, lines: form.lines.filter((_, j) => j !== i) })}>
              ×
            </button>
          </div>
        ))}
        <div className="rcv-lines__foot">
          <button type="button" className="btn" onClick={() => onChange({ ...form, lines: [...form.lines, freshTemplateLine()] })}>
            + Line
          </button>
          <span className="rcv-lines__total" data-testid="template-total">
            Total: {formatMoney(templateTotal(form.lines))}
          </span>
        </div>
      </fieldset>
    </FormDialog>
  );
}
