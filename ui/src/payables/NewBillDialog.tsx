// A new vendor bill: an expense bill, or one against a purchase order of the chosen vendor. The vendor's own
// orders are read when it is chosen, so every one of them can be billed however many orders other vendors have.
import { useEffect, useState } from "react";
import { errorText, invoke } from "../lib/bridge";
import { FormDialog, SelectField, TextField } from "../kit/dialogs";
import type { CreatedBill, NativePoListRow, NewVendorBill } from "../purchasing/commands";
import { useVendorStore } from "../master_data/vendorStore";

export interface BillForm {
  vendor_id: string;
  po_id: string;
  amount: string;
  due_date: string;
  notes: string;
  vendor_invoice_number: string;
}

export const emptyBillForm = (): BillForm => ({ vendor_id: "", po_id: "", amount: "", due_date: "", notes: "", vendor_invoice_number: "" });

/** The record create_vendor_bill is given: empty optional texts (a blank vendor invoice number too) left out,
 *  an unreadable amount as null. */
export function billInput(form: BillForm): NewVendorBill {
  const amount = Number.parseFloat(form.amount);
  const input: NewVendorBill = { vendor_id: form.vendor_id, amount: Number.isFinite(amount) ? amount : null };
  if (form.po_id !== "") input.po_id = form.po_id;
  if (form.due_date !== "") input.due_date = form.due_date;
  if (form.notes !== "") input.notes = form.notes;
  if (form.vendor_invoice_number.trim() !== "") input.vendor_invoice_number = form.vendor_invoice_number;
  return input;
}

export interface NewBillDialogProps {
  /** Creates the bill; rejects with the back end's message. */
  onCreate(input: NewVendorBill): Promise<CreatedBill>;
  /** The bill was made: the screen says so and shows it. */
  onCreated(bill: CreatedBill): void;
  /** The screen's notice. */
  onNotice(text: string): void;
  onClose(): void;
}

export function NewBillDialog({ onCreate, onCreated, onNotice, onClose }: NewBillDialogProps) {
  const vendors = useVendorStore((s) => s.vendors).filter((v) => v.is_active !== false);
  const [form, setForm] = useState<BillForm>(emptyBillForm);
  const [orders, setOrders] = useState<NativePoListRow[]>([]);

  useEffect(() => {
    setOrders([]);
    if (form.vendor_id === "") return;
    let live = true;
    invoke("list_native_pos", { vendorId: form.vendor_id })
      .then((rows) => live && setOrders(rows))
      .catch((e) => live && onNotice(errorText(e)));
    return () => {
      live = false;
    };
  }, [form.vendor_id, onNotice]);

  // The dialog marks an empty vendor or amount itself; the back end's refusals show inside it.
  const submit = async () => {
    let made: CreatedBill;
    try {
      made = await onCreate(billInput(form));
    } catch (e) {
      onNotice(`Error: ${errorText(e)}`);
      throw e;
    }
    onCreated(made);
    onClose();
  };

  const billable = orders.filter((o) => o.vendor_id === form.vendor_id && o.status !== "cancelled");
  return (
    <FormDialog title="New Vendor Bill" submitLabel="Create" onSubmit={submit} onClose={onClose}>
      <SelectField label="Vendor" required value={form.vendor_id} onChange={(vendor_id) => setForm({ ...form, vendor_id, po_id: "" })}>
        <option value="">— select vendor —</option>
        {vendors.map((v) => (
          <option key={String(v.id)} value={String(v.id)}>
            {`${String(v.vendor_code)} — ${String(v.name)}`}
          </option>
        ))}
      </SelectField>
      <SelectField label="Received purchase order (optional)" value={form.po_id} onChange={(po_id) => setForm({ ...form, po_id })}>
        <option value="">Expense bill - no PO</option>
        {billable.map((o) => (
          <option key={o.id} value={o.id}>
            {o.po_number}
          </option>
        ))}
      </SelectField>
      <TextField
        label="Vendor Invoice #"
        value={form.vendor_invoice_number}
        onChange={(vendor_invoice_number) => setForm({ ...form, vendor_invoice_number })}
      />
      <TextField label="Amount" type="number" required value={form.amount} onChange={(amount) => setForm({ ...form, amount })} />
      <TextField label="Due Date" type="date" value={form.due_date} onChange={(due_date) => setForm({ ...form, due_date })} />
      <TextField label="Notes" value={form.notes} onChange={(notes) => setForm({ ...form, notes })} />
    </FormDialog>
  );
}
