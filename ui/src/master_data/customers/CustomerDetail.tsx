// The selected customer: its record, activity figures, recent sales orders and invoices, contacts, and its
// attachments and notes.
import { useEffect, useState } from "react";
import { AttachmentsPanel } from "../../records/AttachmentsPanel";
import { EntityQrButton } from "../../chains/EntityQrButton";
import { ContactDialog, contactName, type ContactForm } from "../../records/Contacts";
import { Field, FieldGrid, StatTile, StatusBadge, Tiles, type Tone } from "../../records/DetailBlocks";
import { dateText, moneyOrDash, orDash } from "../../lib/format";
import { NotesPanel } from "../../records/NotesPanel";
import { useCanEdit } from "../../access/permissions";
import { FormDialog } from "../../kit/dialogs";
import { useCustomerStore } from "../customerStore";
import { useErpStore } from "../../stores/erpStore";
import { toast } from "../../stores/toastStore";

const ORDER_COLOURS: Record<string, Tone> = { draft: "muted", open: "blue", shipped: "orange", closed: "green", cancelled: "red" };
const INVOICE_COLOURS: Record<string, Tone> = { draft: "muted", sent: "blue", paid: "green", void: "muted" };

const CONTACT_FIELDS = [
  { key: "first_name", label: "First name" },
  { key: "last_name", label: "Last name" },
  { key: "email", label: "Email", type: "email" },
  { key: "phone", label: "Phone" },
  { key: "title", label: "Title" },
] as const;


export function CustomerDetail() {
  const { selectedCustomer: customer, customerActivity: activity, loading } = useCustomerStore();
  const mayEdit = useCanEdit();
  const [adding, setAdding] = useState(false);
  const [removingId, setRemovingId] = useState<string | null>(null);
  const id = customer?.id;

  useEffect(() => {
    if (!id) return;
    useCustomerStore.setState({ customerActivity: null });
    void useCustomerStore.getState().loadActivity(id);
  }, [id]);

  if (!customer) return <div className="card">Select a customer</div>;
  if (loading) return <div className="card">Loading...</div>;

  // The dialog refuses a blank first name at the field.
  const addContact = async (form: ContactForm) => {
    await useCustomerStore.getState().createContact({ ...form, customer_id: customer.id });
    setAdding(false);
    toast.success(`Contact "${contactName(form)}" added`);
  };
  const removeContact = async () => {
    if (!removingId) return;
    await useCustomerStore.getState().deleteContact(removingId);
    setRemovingId(null);
  };
  const go = (view: "sales_orders" | "invoices", recordId: string) => useErpStore.getState().navigateToEntity(view, recordId);
  const contacts = customer.contacts;
  const orders = activity?.orders ?? [];
  const invoices = activity?.invoices ?? [];
  const creditBalance = customer.credit_balance;

  return (
    <>
      <div className="card" data-testid="customer-detail">
        <h3 className="rec-card-title">
          {customer.name}
          <EntityQrButton view="customers" id={customer.id} label={`${customer.customer_number} — ${customer.name}`} />
        </h3>
        <FieldGrid>
          <Field label="Customer#:" value={customer.customer_number} mono />
          <Field label="Terms:" value={customer.terms} />
          <Field label="Email:" value={customer.email} />
          <Field label="Phone:" value={customer.phone} />
          <Field label="Address:" value={customer.address} wide />
          <Field label="Credit Limit:" value={moneyOrDash(customer.credit_limit)} />
          <Field label="Created:" value={dateText(customer.created_at)} />
          {creditBalance > 0 && (
            <Field
              label="Credit Balance:"
              wide
              value={
                <>
                  <span className="rec-green">{moneyOrDash(creditBalance)}</span> available to apply to invoices
                </>
              }
            />
          )}
        </FieldGrid>
      </div>

      {activity && (
        <>
          <Tiles>
            <StatTile label="Total Revenue" value={moneyOrDash(activity.total_revenue)} tone="green" />
            <StatTile label="Outstanding AR" value={moneyOrDash(activity.outstanding_ar)} tone={activity.outstanding_ar > 0 ? "orange" : "muted"} />
            <StatTile label="Open Orders" value={String(activity.open_order_count)} tone={activity.open_order_count > 0 ? "blue" : "muted"} />
            <StatTile label="Last Order" value={activity.last_order_date ? dateText(activity.last_order_date) : "None"} />
          </Tiles>
          <div className="card">
            <div className="card-header">Sales Orders ({orders.length})</div>
            {orders.length === 0 ? (
              <p className="rec-muted">No orders yet</p>
            ) : (
              <table className="rec-table">
                <thead>
                  <tr>
                    <th>Order#</th>
                    <th>Status</th>
                    <th className="rec-num">Total</th>
                    <th>Date</th>
                  </tr>
                </thead>
                <tbody>
                  {orders.map((o) => (
                    <tr key={o.id} onClick={() => go("sales_orders", o.id)}>
                      <td className="mono">{o.order_number}</td>
                      <td>
                        <StatusBadge status={o.status} colours={ORDER_COLOURS} />
                      </td>
                      <td className="rec-num">{moneyOrDash(o.total)}</td>
                      <td>{dateText(o.created_at)}</td>
                    </tr>
                  ))}
                </tbody>
              </table>
            )}
          </div>
          <div className="card">
            <div className="card-header">Invoices ({invoices.length})</div>
            {invoices.length === 0 ? (
              <p className="rec-muted">No invoices yet</p>
            ) : (
              <table className="rec-table">
                <thead>
                  <tr>
                    <th>Invoice#</th>
                    <th>Status</th>
                    <th className="rec-num">Total</th>
                    <th className="rec-num">Balance Due</th>
                    <th>Due Date</th>
                  </tr>
                </thead>
                <tbody>
                  {invoices.map((inv) => (
                    <tr key={inv.id} onClick={() => go("invoices", inv.id)}>
                      <td className="mono">{inv.invoice_number}</td>
                      <td>
                        <StatusBadge status={inv.status} colours={INVOICE_COLOURS} />
                      </td>
                      <td className="rec-num">{moneyOrDash(inv.total)}</td>
                      <td className="rec-num">{inv.balance_due > 0 ? <span className="rec-orange-strong">{moneyOrDash(inv.balance_due)}</span> : "—"}</td>
                      <td>{orDash(inv.due_date)}</td>
                    </tr>
                  ))}
                </tbody>
              </table>
            )}
          </div>
        </>
      )}

      <div className="card" data-testid="customer-contacts">
        <div className="card-header rec-section-head">
          <span>Contacts</span>
          {mayEdit && (
            <button type="button" className="btn" onClick={() => setAdding(true)}>
              Add customer contact
            </button>
          )}
        </div>
        {contacts.map((c) => (
          <div key={c.id} className="rec-contact">
            <span className="rec-contact__text">
              {[contactName(c), c.title, c.email, c.phone].filter((p) => typeof p === "string" && p !== "").join(" · ")}
            </span>
            {c.is_primary && <b>Primary</b>}
            {mayEdit && (
              <button type="button" className="btn" onClick={() => setRemovingId(c.id)}>
                Remove contact
              </button>
            )}
          </div>
        ))}
      </div>

      <AttachmentsPanel entityType="customer" entityId={customer.id} />
      <NotesPanel entityType="customer" entityId={customer.id} />

      {adding && <ContactDialog title="Add customer contact" submitLabel="Save contact" fields={CONTACT_FIELDS} onSubmit={addContact} onClose={() => setAdding(false)} />}
      {removingId && (
        <FormDialog title="Remove customer contact" submitLabel="Remove contact" onSubmit={removeContact} onClose={() => setRemovingId(null)}>
          <p className="hv-dialog__subject">{contactName(contacts.find((c) => c.id === removingId) ?? {})}</p>
          <p>Remove this contact from the customer?</p>
        </FormDialog>
      )}
    </>
  );
}
