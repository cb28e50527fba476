// The selected vendor: its record, its purchase orders and bills, purchasing activity figures, contacts, and
// its attachments and notes.
import { useEffect, useState } from "react";
import { invoke } from "../../lib/bridge";
import type { VendorActivity } from "../../system/commands";
import { EntityQrButton } from "../../chains/EntityQrButton";
import { AttachmentsPanel } from "../../records/AttachmentsPanel";
import { ContactDialog, contactName, type ContactForm } from "../../records/Contacts";
import { Field, FieldGrid, StatTile, Tiles } from "../../records/DetailBlocks";
import { filledTexts } from "../../records/forms";
import { dateText, moneyOrDash, orDash } from "../../lib/format";
import { NotesPanel } from "../../records/NotesPanel";
import { ConfirmDialog } from "../../kit/dialogs";
import { toast } from "../../stores/toastStore";
import { vendorBillTotals } from "./vendorBills";
import type { NativePoListRow } from "../../purchasing/commands";
import { useVendorStore } from "../vendorStore";

const CONTACT_FIELDS = [
  { key: "first_name", label: "First Name" },
  { key: "last_name", label: "Last Name" },
  { key: "title", label: "Title" },
  { key: "email", label: "Email", type: "email" },
  { key: "phone", label: "Phone" },
] as const;

interface PurchasingSummary {
  totalPos: number;
  openPos: number;
  totalBills: number;
  outstanding: number;
}

/** The vendor's purchase orders and bills, counted; a failure of either counts as none. */
async function purchasingSummary(vendorId: string): Promise<PurchasingSummary> {
  const [orders, bills] = await Promise.all([
    invoke("list_native_pos", { vendorId, statusFilter: null }).catch((): NativePoListRow[] => []),
    vendorBillTotals(vendorId),
  ]);
  const own = orders.filter((o) => o.vendor_id === vendorId);
  return {
    totalPos: own.length,
    openPos: own.filter((o) => o.status !== "received" && o.status !== "cancelled").length,
    totalBills: bills.count,
    outstanding: bills.outstanding,
  };
}

/** "1.5d" for an average lead time; a dash for none. */
export function leadDays(value: unknown): string {
  return typeof value === "number" && Number.isFinite(value) ? `${value.toFixed(1)}d` : "—";
}

export function VendorDetail() {
  const { selectedVendor: vendor, loading } = useVendorStore();
  const [activity, setActivity] = useState<VendorActivity | null>(null);
  const [summary, setSummary] = useState<PurchasingSummary | null>(null);
  const [adding, setAdding] = useState(false);
  const [removingId, setRemovingId] = useState<string | null>(null);
  const id = vendor?.id;

  useEffect(() => {
    setActivity(null);
    setSummary(null);
    if (!id) return;
    let current = true;
    void purchasingSummary(id).then((s) => current && setSummary(s));
    invoke("get_vendor_activity", { vendorId: id })
      .then((a) => current && setActivity(a))
      .catch(() => undefined);
    return () => {
      current = false;
    };
  }, [id]);

  if (!vendor) return <div className="card">Select a vendor</div>;
  if (loading) return <div className="card">Loading...</div>;

  // The dialog refuses a blank first name at the field; empty texts are left out.
  const addContact = async (form: ContactForm) => {
    await useVendorStore.getState().createContact({
      vendor_id: vendor.id,
      first_name: form.first_name,
      ...filledTexts(form, ["last_name", "title", "email", "phone"]),
      is_primary: form.is_primary,
    });
    setAdding(false);
    toast.success(`Contact "${contactName(form)}" added`);
  };
  const contacts = vendor.contacts;
  const lead = vendor.lead_time_days;

  return (
    <>
      <div className="card" data-testid="vendor-detail">
        <h3 className="rec-card-title">
          {String(vendor.name)}
          <EntityQrButton view="vendors" id={String(vendor.id)} label={`${String(vendor.vendor_code)} — ${String(vendor.name)}`} />
        </h3>
        <FieldGrid>
          <Field label="Vendor Code:" value={String(vendor.vendor_code)} mono />
          <Field label="Terms:" value={vendor.terms as string} />
          <Field label="Email:" value={vendor.email as string} />
          <Field label="Phone:" value={vendor.phone as string} />
          <Field label="Lead Time:" value={typeof lead === "number" ? `${lead} days` : null} />
          <Field label="Created:" value={dateText(vendor.created_at)} />
          {typeof vendor.address === "string" && vendor.address !== "" && <Field label="Address:" value={vendor.address} wide />}
        </FieldGrid>
      </div>

      {summary && (
        <Tiles>
          <StatTile label="Total POs" value={String(summary.totalPos)} />
          <StatTile label="Open POs" value={String(summary.openPos)} tone={summary.openPos > 0 ? "blue" : "plain"} />
          <StatTile label="Total Bills" value={String(summary.totalBills)} />
          <StatTile label="AP Outstanding" value={moneyOrDash(summary.outstanding)} tone={summary.outstanding > 0 ? "orange" : "plain"} />
        </Tiles>
      )}

      {activity && (
        <Tiles>
          <StatTile label="YTD Spend" value={moneyOrDash(activity.ytd_spend)} />
          <StatTile label="Last Year Spend" value={moneyOrDash(activity.last_year_spend)} />
          <StatTile label="Avg Lead Days" value={leadDays(activity.avg_lead_days)} />
          <StatTile label="Last PO" value={typeof activity.last_po_date === "string" ? dateText(activity.last_po_date) : "—"} />
        </Tiles>
      )}

      <div className="card" data-testid="vendor-contacts">
        <div className="card-header rec-section-head">
          <span>Contacts ({contacts.length})</span>
          <button type="button" className="btn" onClick={() => setAdding(true)}>
            + Add
          </button>
        </div>
        {contacts.length === 0 ? (
          <p className="rec-muted">No contacts yet.</p>
        ) : (
          <table className="rec-table">
            <thead>
              <tr>
                <th>Name</th>
                <th>Title</th>
                <th>Email</th>
                <th>Phone</th>
                <th>Primary</th>
                <th aria-label="Actions" />
              </tr>
            </thead>
            <tbody>
              {contacts.map((c) => (
                <tr key={String(c.id)}>
                  <td>{contactName(c)}</td>
                  <td>{orDash(c.title)}</td>
                  <td>{orDash(c.email)}</td>
                  <td>{orDash(c.phone)}</td>
                  <td>{c.is_primary === true && <span className="badge">Primary</span>}</td>
                  <td className="rec-actions">
                    <button type="button" className="btn" onClick={() => setRemovingId(String(c.id))}>
                      Remove
                    </button>
                  </td>
                </tr>
              ))}
            </tbody>
          </table>
        )}
      </div>

      <AttachmentsPanel entityType="vendor" entityId={String(vendor.id)} />
      <NotesPanel entityType="vendor" entityId={String(vendor.id)} />

      {adding && <ContactDialog title="Add Contact" submitLabel="Add" fields={CONTACT_FIELDS} onSubmit={addContact} onClose={() => setAdding(false)} />}
      {removingId && (
        <ConfirmDialog
          title="Remove Contact"
          subject={contactName(contacts.find((c) => c.id === removingId) ?? {})}
          message="Remove this contact from the vendor?"
          confirmLabel="Remove"
          destructive
          onCancel={() => setRemovingId(null)}
          onConfirm={async () => {
            await useVendorStore.getState().deleteContact(removingId);
            setRemovingId(null);
          }}
        />
      )}
    </>
  );
}
