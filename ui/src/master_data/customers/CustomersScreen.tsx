// The customers view: the searchable list with create, edit, deactivate and restore, and beside it the
// selected customer's detail.
import { useMemo } from "react";
import { asText, filledTexts, parsedNumber } from "../../records/forms";
import { orDash } from "../../lib/format";
import type { FormFieldSpec } from "../../records/RecordForm";
import { NoteCountBadge, useNoteCounts, type NoteCounts } from "../../records/NoteCountBadge";
import { NameCell, type Column } from "../../records/RecordList";
import { RecordListScreen } from "../../records/RecordListScreen";
import type { CustomerListItem, UpdateCustomerInput } from "../commands";
import type { CustomerDetailRecord } from "../../system/commands";
import { useCustomerStore } from "../customerStore";
import { CustomerDetail } from "./CustomerDetail";

type CustomerField = "name" | "email" | "phone" | "address" | "terms" | "credit_limit";

const FIELDS: readonly FormFieldSpec<CustomerField>[] = [
  { key: "name", label: "Name", required: true },
  { key: "email", label: "Email", type: "email" },
  { key: "phone", label: "Phone" },
  { key: "address", label: "Address" },
  { key: "terms", label: "Terms", placeholder: "e.g. Net 30" },
  { key: "credit_limit", label: "Credit Limit", type: "number" },
];

/** What the form sends: a create's input or an edit's change, without the id. */
type CustomerFields = Omit<UpdateCustomerInput, "id">;

/** Empty texts left out, the credit limit as a number. The default tax rate is never sent, so an edit keeps it. */
function customerInput(form: Record<CustomerField, string>): CustomerFields {
  const input: CustomerFields = filledTexts(form, ["name", "email", "phone", "address", "terms"]);
  const limit = parsedNumber(form.credit_limit);
  if (limit !== undefined) input.credit_limit = limit;
  return input;
}

function editForm(row: CustomerListItem, open: CustomerDetailRecord | null): Record<CustomerField, string> {
  return {
    name: asText(row.name),
    email: asText(row.email),
    phone: asText(row.phone),
    terms: asText(row.terms),
    address: asText(open?.address),
    credit_limit: asText(open?.credit_limit),
  };
}

/** The list's columns; the name carries the customer's note count. */
const columns = (noteCounts: NoteCounts): readonly Column<CustomerListItem>[] => [
  { header: "Customer#", cell: (c) => <span className="mono">{c.customer_number}</span> },
  {
    header: "Name",
    cell: (c) => (
      <NameCell name={c.name} inactive={!c.is_active}>
        <NoteCountBadge count={noteCounts[c.id]} />
      </NameCell>
    ),
  },
  { header: "Email", className: "rec-code", cell: (c) => orDash(c.email) },
  { header: "Phone", className: "rec-code", cell: (c) => orDash(c.phone) },
  { header: "Terms", className: "rec-code", cell: (c) => orDash(c.terms) },
];

export function CustomersScreen() {
  const store = useCustomerStore();
  const noteCounts = useNoteCounts("customer");
  const listColumns = useMemo(() => columns(noteCounts), [noteCounts]);
  return (
    <RecordListScreen
      store={useCustomerStore}
      listCommand="list_customers"
      listKey="customers"
      checkCommand="check_customer_safety"
      restoreCommand="restore_customer"
      noun="customer"
      confirmTitle="Delete Customer"
      title="Customers"
      label="Customer"
      placeholder="Search customers..."
      emptyText={'No customers yet. Click "+ New Customer" to create one.'}
      newAction="customer-new"
      prefillTarget="customers"
      exportCommand="export_customers_csv"
      columns={listColumns}
      fields={FIELDS}
      nameField="name"
      editMarksRequired={false}
      rows={store.customers}
      selected={store.selectedCustomer}
      loading={store.loading}
      error={store.error}
      search={store.search}
      setSearch={store.setSearch}
      numberOf={(c) => c.customer_number}
      subjectOf={(r) => `${r.customer_number} — ${r.name}`}
      select={store.selectCustomer}
      reread={store.rereadCustomer}
      // The dialog refuses a blank name at the field, so a create's input always carries one.
      create={(input) => store.createCustomer({ ...input, name: input.name ?? "" })}
      update={store.updateCustomer}
      remove={store.deleteCustomer}
      toInput={customerInput}
      editForm={editForm}
      detail={<CustomerDetail />}
    />
  );
}
