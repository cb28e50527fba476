// The vendors view: the searchable list with create, edit, deactivate and restore, and beside it the
// selected vendor's detail.
import { asText, filledTexts, parsedWhole } from "../../records/forms";
import { orDash } from "../../lib/format";
import type { FormFieldSpec } from "../../records/RecordForm";
import { NameCell, type Column } from "../../records/RecordList";
import { RecordListScreen } from "../../records/RecordListScreen";
import type { JsonRecord } from "../../stores/patterns";
import { useVendorStore } from "../../stores/vendorStore";
import { VendorDetail } from "./VendorDetail";

type VendorField = "name" | "email" | "phone" | "address" | "terms" | "lead_time_days";

const FIELDS: readonly FormFieldSpec<VendorField>[] = [
  { key: "name", label: "Name", required: true },
  { key: "email", label: "Email", type: "email" },
  { key: "phone", label: "Phone" },
  { key: "address", label: "Address" },
  { key: "terms", label: "Terms" },
  { key: "lead_time_days", label: "Lead Time (days)", type: "number" },
];

/** Empty texts left out, the lead time as its whole number of days ("2.5" is 2). */
function vendorInput(form: Record<VendorField, string>): JsonRecord {
  const input = filledTexts(form, ["name", "email", "phone", "address", "terms"]);
  const days = parsedWhole(form.lead_time_days);
  if (days !== undefined) input.lead_time_days = days;
  return input;
}

function editForm(row: JsonRecord, open: JsonRecord | null): Record<VendorField, string> {
  return {
    name: asText(row.name),
    email: asText(row.email),
    phone: asText(row.phone),
    terms: asText(row.terms),
    address: asText(open?.address),
    lead_time_days: asText(open?.lead_time_days),
  };
}

const COLUMNS: readonly Column<JsonRecord>[] = [
  { header: "Code", cell: (v) => <span className="mono">{String(v.vendor_code)}</span> },
  { header: "Name", cell: (v) => <NameCell name={v.name} inactive={!v.is_active} /> },
  { header: "Email", className: "rec-code", cell: (v) => orDash(v.email) },
  { header: "Phone", className: "rec-code", cell: (v) => orDash(v.phone) },
  { header: "Terms", cell: (v) => orDash(v.terms) },
];

export function VendorsScreen() {
  const store = useVendorStore();
  return (
    <RecordListScreen
      store={useVendorStore}
      listCommand="list_vendors"
      listKey="vendors"
      checkCommand="check_vendor_safety"
      restoreCommand="restore_vendor"
      noun="vendor"
      confirmTitle="Delete Vendor"
      title="Vendors"
      label="Vendor"
      placeholder="Search vendors..."
      emptyText={'No vendors yet. Click "+ New Vendor" to create one.'}
      exportCommand="export_vendors_csv"
      closeLabel="Close"
      columns={COLUMNS}
      fields={FIELDS}
      nameField="name"
      editMarksRequired
      rows={store.vendors}
      selected={store.selectedVendor}
      loading={store.loading}
      error={store.error}
      search={store.search}
      setSearch={store.setSearch}
      numberOf={(v) => String(v.vendor_code)}
      subjectOf={(r) => `${String(r.vendor_code)} — ${String(r.name)}`}
      select={store.selectVendor}
      create={store.createVendor}
      update={store.updateVendor}
      remove={store.deleteVendor}
      toInput={vendorInput}
      editForm={editForm}
      detail={<VendorDetail />}
    />
  );
}
