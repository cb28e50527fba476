// The invoices screen's dialogs: the edit (whose "Void" asks first), the void question, the payment with its
// overpayment warning, and the application of customer credit.
import { ConfirmDialog, FormDialog, TextField } from "../kit/dialogs";
import type { InvoiceEdit } from "./invoiceView";
import { StatusSelect } from "./SalesBits";

/** The statuses an invoice can be given by hand. */
const EDIT_STATUSES: [string, string][] = [
  ["draft", "Draft"],
  ["sent", "Sent"],
  ["paid", "Paid"],
  ["void", "Void"],
];

export interface EditInvoiceDialogProps {
  form: InvoiceEdit;
  onChange(form: InvoiceEdit): void;
  onSubmit(): Promise<void>;
  onClose(): void;
  /** "Void" is never chosen in the list: it asks at once, and the list keeps the status it showed. */
  onVoid(): void;
}

export function EditInvoiceDialog({ form, onChange, onSubmit, onClose, onVoid }: EditInvoiceDialogProps) {
  return (
    <FormDialog title="Edit Invoice" submitLabel="Save" onSubmit={onSubmit} onClose={onClose}>
      <p className="sales-dialog-subject mono">{form.number}</p>
      <TextField label="Due Date" type="date" value={form.due_date} onChange={(v) => onChange({ ...form, due_date: v })} />
      <TextField label="Notes" placeholder="Leave empty to keep the current notes" value={form.notes} onChange={(v) => onChange({ ...form, notes: v })} />
<StatusSelect statuses={EDIT_STATUSES} value={form.status} onChange={(v) => (v === "void" ? onVoid() : onChange({ ...form, status: v }))} />
    </FormDialog>
  );
}

export function VoidInvoiceDialog({ number, onConfirm, onCancel }: { number: string; onConfirm(): Promise<void>; onCancel(): void }) {
  return (
    <ConfirmDialog
      title="Void Invoice"
      subject={number}
      message="Voiding an invoice cannot be undone and will affect your accounts receivable. Are you sure?"
      confirmLabel="Void Invoice"
      destructive
      onConfirm={onConfirm}
      onCancel={onCancel}
    />
  );
}

export interface PaymentDialogProps {
  number: string;
  amount: string;
  warning: string | null;
  onAmount(text: string): void;
  onSubmit(): Promise<void>;
  onClose(): void;
}

export function PaymentDialog({ number, amount, warning, onAmount, onSubmit, onClose }: PaymentDialogProps) {
  return (
    <FormDialog title="Record Payment" submitLabel="Record Payment" onSubmit={onSubmit} onClose={onClose}>
      <p className="sales-dialog-subject mono">{number}</p>
      <TextField label="Payment Amount" type="number" required value={amount} onChange={onAmount} />
      {warning && (
        <div className="inv-warning" role="alert" data-testid="overpay-warning">
          {warning}
        </div>
      )}
      <p className="inv-hint">Any amount over the balance due is applied as a customer credit.</p>
    </FormDialog>
  );
}

export interface CreditDialogProps {
  number: string;
  amount: string;
  onAmount(text: string): void;
  onSubmit(): Promise<void>;
  onClose(): void;
}

export function CreditDialog({ number, amount, onAmount, onSubmit, onClose }: CreditDialogProps) {
  return (
    <FormDialog title="Apply Customer Credit" submitLabel="Apply Credit" onSubmit={onSubmit} onClose={onClose}>
      <p className="sales-dialog-subject mono">{number}</p>
      <TextField label="Credit Amount" type="number" value={amount} onChange={onAmount} />
      <p className="inv-hint">Pulls from the customer's available credit balance.</p>
    </FormDialog>
  );
}
