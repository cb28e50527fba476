// The vendors view: the searchable list with create, edit, deactivate and restore, and beside it the
// selected vendor's detail.
import { asText, filledTexts, parsedWhole } from "../../records/forms";
import { orDash } from "../../lib/format";
import type { FormFieldSpec } from "../../records/RecordForm";
import { NameCell, type Column } from "../../records/RecordList";
import { RecordListScreen } from "../../records/RecordListScreen";
import type { UpdateVendorInput, VendorListItem } from "../commands";
import type { VendorDetailRecord } from "../../system/commands";
import { useVendorStore } from "../vendorStore";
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

/** What the form sends: a create's input or an edit's change, without the id. */
type VendorFields = Omit<UpdateVendorInput, "id">;

/** Empty texts left out, the lead time as its whole number of days ("2.5" is 2). */
function vendorInput(form: Record<VendorField, string>): VendorFields {
  const input: VendorFields = filledTexts(form, ["name", "email", "phone", "address", "terms"]);
  const days = parsedWhole(form.lead_time_days);
  if (days !== undefined) input.lead_time_days = days;
  return input;
}

function editForm(row: VendorListItem, open: VendorDetailRecord | null): Record<VendorField, string> {
  return {
    name: asText(row.name),
    email: asText(row.email),
    phone: asText(row.phone),
    terms: asText(row.terms),
    address: asText(open?.address),
    lead_time_days: asText(open?.lead_time_days),
  };
}

const COLUMNS: readonly Column<VendorListItem>[] = [
  { header: "Code", cell: (v) => <span className="mono">{v.vendor_code}</span> },
  { header: "Name", cell: (v) => <NameCell name={v.name} inactive={!v.is_active} /> },
  { header: "Email", className: "rec-code", cell: (v) => orDash(v.email) },
  { header: "Phone", className: "rec-code", cell: (v) => orDash(v.phone) },
  { header: "Terms", className: "rec-code", cell: (v) => orDash(v.terms) },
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
      numberOf={(v) => v.vendor_code}
      subjectOf={(r) => `${r.vendor_code} — ${r.name}`}
      select={store.selectVendor}
      reread={store.rereadVendor}
      // The dialog refuses a blank name at the field, so a create's input always carries one.
      create={(input) => store.createVendor({ ...input, name: input.name ?? "" })}
      update={store.updateVendor}
      remove={store.deleteVendor}
      toInput={vendorInput}
      editForm={editForm}
      detail={<VendorDetail />}
    />
  );
}
