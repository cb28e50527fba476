// What the invoices screen works out from an invoice on its own: whether it is overdue, what the edit sends,
// the e-mail message, and the texts that follow a payment.
import { formatMoney, num } from "../lib/format";
import type { InvoiceDetail, InvoiceSummary, UpdateInvoice } from "./commands";
import { editInput } from "./salesLines";

/** Overdue from 00:00 UTC of the due date on, while a balance remains. */
export function isOverdue(invoice: Pick<InvoiceSummary, "due_date" | "balance_due">, nowMs: number = Date.now()): boolean {
  const due = invoice.due_date;
  if (!due || num(invoice.balance_due) <= 0) return false;
  const start = Date.parse(`${due.slice(0, 10)}T00:00:00Z`);
  return Number.isFinite(start) && start < nowMs;
}

export const hasBalance = (invoice: Pick<InvoiceSummary, "balance_due">) => num(invoice.balance_due) > 0;

export interface InvoiceEdit {
  id: string;
  number: string;
  due_date: string;
  notes: string;
  status: string;
}

/** What the edit sends: the id, then each field that is not empty. */
export function invoiceUpdate(form: InvoiceEdit): UpdateInvoice {
  return editInput(form.id, { due_date: form.due_date, notes: form.notes, status: form.status });
}

/** The "mailto:" address of the message that goes with an invoice; no file is attached. */
export function invoiceMailLink(invoice: Pick<InvoiceDetail, "invoice_number" | "customer_name" | "total">, companyName: string | null): string {
  const number = invoice.invoice_number;
  const subject = `Invoice ${number} from ${companyName || "Us"}`;
  const body = [
    `Dear ${invoice.customer_name},`,
    "",
    `Please find your invoice ${number} for ${formatMoney(invoice.total)} attached.`,
    "",
    "Thank you for your business.",
  ].join("\n");
  return `mailto:?subject=${encodeURIComponent(subject)}&body=${encodeURIComponent(body)}`;
}

/** The toast after a payment, from the balance the back end says remains. */
export function paymentRecordedText(remaining: number): string {
  return `Payment recorded. ${remaining === 0 ? "Invoice paid in full ✓" : `Remaining balance: ${formatMoney(remaining)}`}`;
}

export const overpayWarning = (balanceDue: number) =>
  `This payment exceeds the balance due (${formatMoney(balanceDue)}). Edit the amount or click Record Payment again to confirm.`;

export const ALREADY_PAID = "Error: This invoice is already paid in full.";
export const INVALID_CREDIT = "Enter a valid credit amount greater than zero.";
