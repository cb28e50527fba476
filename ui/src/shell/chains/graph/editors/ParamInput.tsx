// One input of an action's param, chosen by the param's name: lists of the program's own records, fixed
// choices, numbers, order lines, or plain text (which may hold ${upstream.…} templates).
import { Note, NumberText, SelectInput, TextInput, type ChoiceGroup } from "./fields";
import { LineEditor } from "./LineEditor";
import { templateWords } from "./templateWords";
import { ADJUSTMENT_TYPES, NUMBER_PARAMS, STATUS_PARAM, UNITS_OF_MEASURE, type Choice } from "./options";
import {
  bomChoices,
  customerChoices,
  invoiceChoices,
  partChoices,
  purchaseOrderChoices,
  salesOrderChoices,
  useRecords,
  vendorChoices,
  workOrderChoices,
  type ListRecords,
  type RecordList,
} from "./recordLists";

const PARAM_LABELS: Readonly<Record<string, string>> = {
  name: "Name",
  email: "Email",
  phone: "Phone",
  description: "Description",
  uom: "Unit of measure",
  customer_id: "Customer",
  vendor_id: "Vendor",
  part_id: "Part",
  invoice_id: "Invoice",
  bom_id: "BOM",
  id: "Record",
  lines: "Order lines",
  quote_id: "Quote",
  sales_order_id: "Sales order",
  status: "Status",
  amount: "Amount",
  qty_to_produce: "Quantity to produce",
  adjustment_type: "Adjustment type",
  quantity: "Quantity",
};

export const paramLabel = (name: string): string => PARAM_LABELS[name] ?? name;

/** A record chosen from the list, or the id the node before this one made. */
export const UPSTREAM_ID: Choice = { value: "${upstream.id}", label: "From the node before" };

export interface ParamInputProps {
  command: string;
  name: string;
  value: string;
  onChange(value: string): void;
}

export function ParamInput({ command, name, value, onChange }: ParamInputProps) {
  const label = paramLabel(name);
  const fixed = (choices: readonly Choice[], placeholder: string) => (
    <SelectInput label={label} value={value} choices={choices} placeholder={placeholder} onChange={onChange} />
  );
  switch (name) {
    case "status":
      return fixed(STATUS_PARAM, "(select status)");
    case "adjustment_type":
      return fixed(ADJUSTMENT_TYPES, "(select type)");
    case "uom":
      return fixed(UNITS_OF_MEASURE, "(select unit)");
    case "lines":
      return <LineEditor command={command} value={value} onChange={onChange} />;
    case "customer_id":
      return <RecordSelect label={label} value={value} onChange={onChange} list="customers" choices={customerChoices} />;
    case "vendor_id":
      return <RecordSelect label={label} value={value} onChange={onChange} list="vendors" choices={vendorChoices} />;
    case "part_id":
      return <RecordSelect label={label} value={value} onChange={onChange} list="parts" choices={partChoices} />;
    case "invoice_id":
      return <RecordSelect label={label} value={value} onChange={onChange} list="invoices" choices={invoiceChoices} />;
    case "bom_id":
      return <RecordSelect label={label} value={value} onChange={onChange} list="boms" choices={bomChoices} />;
    case "id":
      // Deleting a customer or a vendor takes one of those; every other command an order.
      if (command === "delete_customer") return <RecordSelect label={label} value={value} onChange={onChange} list="customers" choices={customerChoices} />;
      if (command === "delete_vendor") return <RecordSelect label={label} value={value} onChange={onChange} list="vendors" choices={vendorChoices} />;
      return <OrderSelect label={label} value={value} onChange={onChange} />;
  }
  if (NUMBER_PARAMS.includes(name)) return <NumberText label={label} value={value} onChange={onChange} />;
  const words = templateWords(value);
  return (
    <>
      <TextInput label={label} value={value} onChange={onChange} />
      {words !== null && <Note>{`Reads: ${words}`}</Note>}
    </>
  );
}

interface RecordSelectProps<L extends RecordList> {
  label: string;
  value: string;
  onChange(value: string): void;
  list: L;
  choices(records: readonly ListRecords[L][], current: string): Choice[];
}

function RecordSelect<L extends RecordList>({ label, value, onChange, list, choices }: RecordSelectProps<L>) {
  const records = useRecords(list);
  return <SelectInput label={label} value={value} choices={[UPSTREAM_ID, ...choices(records, value)]} placeholder="(select)" onChange={onChange} />;
}

function OrderSelect({ label, value, onChange }: { label: string; value: string; onChange(value: string): void }) {
  const sales = useRecords("sales_orders");
  const purchases = useRecords("purchase_orders");
  const work = useRecords("work_orders");
  const groups: ChoiceGroup[] = [
    { label: "Sales Orders", choices: salesOrderChoices(sales) },
    { label: "Purchase Orders", choices: purchaseOrderChoices(purchases) },
    { label: "Work Orders", choices: workOrderChoices(work) },
  ];
  return <SelectInput label={label} value={value} choices={[UPSTREAM_ID]} groups={groups} placeholder="(select)" onChange={onChange} />;
}
