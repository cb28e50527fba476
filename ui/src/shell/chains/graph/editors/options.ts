// The fixed choices of the node editors: pages, fields, operators, units, presets. Each entry is the stored
// value and the text the user sees.
import { NODE_VIEWS as NODE_VIEW_LIST } from "../../../../lib/views";

export interface Choice {
  value: string;
  label: string;
  disabled?: boolean;
}

const choice = (value: string, label: string = value, disabled = false): Choice => (disabled ? { value, label, disabled } : { value, label });

/** The pages a navigate or field node may open. */
export const NODE_VIEWS: readonly Choice[] = NODE_VIEW_LIST.map((v) => choice(v.id, v.label));
export const SELECT_PAGE = "(select page)";

export const FOCUS_FIELDS: readonly Choice[] = [
  choice("name", "Name"),
  choice("email", "Email"),
  choice("phone", "Phone"),
  choice("address", "Address"),
  choice("terms", "Terms"),
  choice("part_number", "Part Number"),
  choice("description", "Description"),
  choice("qty", "Qty"),
  choice("unit_price", "Unit Price"),
  choice("amount", "Amount"),
  choice("due_date", "Due Date"),
  choice("notes", "Notes"),
  choice("status", "Status"),
  choice("customer", "Customer Search"),
  choice("vendor", "Vendor Search"),
  choice("po", "PO Number"),
];

export const CONDITION_FIELDS: readonly Choice[] = [
  choice("status", "Status"),
  choice("total", "Total Amount"),
  choice("balance_due", "Balance Due"),
  choice("qty", "Qty"),
  choice("qoh", "QOH"),
  choice("name", "Name"),
  choice("customer_name", "Customer Name"),
  choice("vendor_name", "Vendor Name"),
];

export const CONDITION_OPERATORS: readonly Choice[] = [
  choice("eq", "= equals"),
  choice("neq", "≠ not equals"),
  choice("gt", "> greater than"),
  choice("lt", "< less than"),
  choice("contains", "⊃ contains"),
  choice("empty", "∅ is empty"),
  choice("not_empty", "≠∅ is not empty"),
];
/** Operators that compare with nothing: the value field is hidden. */
export const VALUELESS_OPERATORS: readonly string[] = ["empty", "not_empty"];

export const CONDITION_STATUSES: readonly Choice[] = ["open", "sent", "shipped", "paid", "overdue", "completed", "cancelled"].map((s) => choice(s, capitalise(s)));

export const IMPORT_ENTITIES: readonly Choice[] = [choice("customers", "Customers"), choice("vendors", "Vendors"), choice("parts", "Parts")];

export const EXPORT_FORMATS: readonly Choice[] = [choice("csv", "CSV"), choice("pdf", "PDF (use entity print screen)", true)];
export const EXPORT_ENTITIES: readonly Choice[] = [
  ...IMPORT_ENTITIES,
  choice("sales_orders", "Sales Orders"),
  choice("invoices", "Invoices"),
];

export const ARCHIVE_LABELS: readonly Choice[] = [
  choice("pre-shipment", "Pre-Shipment Snapshot"),
  choice("month-end", "Month-End Close"),
  choice("pre-migration", "Pre-Migration Backup"),
  choice("audit-checkpoint", "Audit Checkpoint"),
  choice("pre-update", "Pre-Update Backup"),
];

export const DELAY_UNITS: readonly Choice[] = ["seconds", "minutes", "hours", "days"].map((u) => choice(u, capitalise(u)));

export const NOTIFY_METHODS: readonly Choice[] = [choice("in_app", "In-App Alert"), choice("email", "Email"), choice("both", "Both")];
export const NOTIFY_RECIPIENTS: readonly Choice[] = [choice("all", "All Users"), choice("admins", "All Admins")];
export const SELF_CHOICE: Choice = choice("self", "Self (Solo)");
export const NOTIFY_SUBJECTS: readonly Choice[] = [
  "PO Received",
  "Invoice Overdue",
  "Order Shipped",
  "Approval Needed",
  "Low Stock Alert",
  "Payment Received",
].map((s) => choice(s));
export const NOTIFY_MESSAGES: readonly Choice[] = [
  "{{entity}} has been updated.",
  "{{entity}} requires your attention.",
  "{{entity}} is overdue by {{days}} days.",
  "New {{entity}} has been created.",
  "{{entity}} has been approved.",
  "{{entity}} has been rejected.",
].map((s) => choice(s));

export const APPROVERS: readonly Choice[] = [choice("any_admin", "Any Admin")];
export const APPROVAL_PROMPTS: readonly Choice[] = [
  "Approve this purchase order?",
  "Approve this invoice for payment?",
  "Authorize this return?",
  "Approve this vendor bill?",
  "Release this work order?",
  "Approve price override?",
].map((s) => choice(s));

export const LOOP_ENTITIES: readonly Choice[] = [
  choice("customers", "Customers"),
  choice("vendors", "Vendors"),
  choice("parts", "Parts"),
  choice("invoices", "Invoices"),
  choice("sales_orders", "Sales Orders"),
  choice("purchase_orders", "Purchase Orders"),
  choice("work_orders", "Work Orders"),
  choice("vendor_bills", "Vendor Bills"),
];
export const LOOP_FILTERS: readonly Choice[] = [
  choice("none", "(all records)"),
  choice("status=open"),
  choice("status=overdue"),
  choice("status=shipped"),
  choice("status=pending"),
  choice("balance_due>0", "Has Balance Due"),
  choice("qoh<reorder_point", "Below Reorder Point"),
];

export const SCAN_TYPES: readonly Choice[] = [choice("barcode", "Barcode"), choice("qr", "QR Code")];
export const SCAN_ENTITIES: readonly Choice[] = [
  choice("parts", "Parts"),
  choice("purchase_orders", "Purchase Orders"),
  choice("sales_orders", "Sales Orders"),
  choice("work_orders", "Work Orders"),
  choice("invoices", "Invoices"),
];
/** The fields a scanned code is matched against, per entity; the first is the one a new entity starts with. */
export const SCAN_MATCH_FIELDS: Readonly<Record<string, readonly Choice[]>> = {
  parts: [choice("barcode", "Barcode"), choice("part_number", "Part Number")],
  purchase_orders: [choice("po_number", "PO Number")],
  sales_orders: [choice("order_number", "Order Number")],
  work_orders: [choice("wo_number", "WO Number")],
  invoices: [choice("invoice_number", "Invoice Number")],
};

export const WAIT_KEYS: readonly Choice[] = ["Space", "Enter", "Escape", "F1", "F2", "F5", "Tab", "ArrowRight"].map((k) => choice(k));

// ---- action params --------------------------------------------------------------------------------

export const SELECT_ACTION = "(select action)";

export const STATUS_PARAM: readonly Choice[] = ["open", "sent", "shipped", "received", "completed", "cancelled", "closed"].map((s) => choice(s, capitalise(s)));
export const ADJUSTMENT_TYPES: readonly Choice[] = [
  choice("receipt", "Receipt"),
  choice("issue", "Issue"),
  choice("adjustment", "Adjustment"),
  choice("count", "Cycle count (use Inventory screen)", true),
];
export const UNITS_OF_MEASURE: readonly Choice[] = ["EA", "FT", "IN", "LB", "KG", "BOX", "LOT"].map((u) => choice(u));

/** Params typed as numbers: only digits, "." and "-" are kept, and an emptied field reads "0". */
export const NUMBER_PARAMS: readonly string[] = ["quantity", "qty_to_produce", "amount"];

/** The params a newly chosen command starts with. */
export function sampleParams(command: string): Record<string, string> {
  switch (command) {
    case "create_customer":
      return { name: "Northwind Fixtures Ltd", email: "orders@northwind-fixtures.example", phone: "555-0142" };
    case "create_vendor":
      return { name: "Harbor Steel Supply", email: "sales@harbor-steel.example", phone: "555-0187" };
    case "create_part":
      return { part_number: "WIDGET-001", description: "Standard Widget Assembly", uom: "EA" };
    default:
      return {};
  }
}

function capitalise(text: string): string {
  return text.charAt(0).toUpperCase() + text.slice(1);
}
