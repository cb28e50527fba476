// Customers, vendors and their contacts and activity, parts, the company and the first-run setup: each command's arguments and its result.
// The records are object types rather than interfaces, so that they stay assignable to the page's loose
// `JsonRecord` wherever a screen still reads any record.
import type { Command, IdArgs, NoArgs, RequestKey } from "../lib/commands/command";
import type { CustomerActivity, CustomerDetailRecord, VendorActivity, VendorDetailRecord } from "../system/commands";

/** The optional session id of a gated change: with one, the audit rows name its user. */
type Session = {
  sessionId?: string;
};

/** A list's filters: search text, and whether inactive records are listed too (absent is no). */
export type ListArgs = {
  search?: string | null;
  includeInactive?: boolean | null;
};

// ---- company --------------------------------------------------------------------------------------

/** The company profile: its identity, its defaults, and whether the set-up wizard has been finished. */
export type Company = {
  name: string;
  address: string | null;
  phone: string | null;
  email: string | null;
  tax_id: string | null;
  default_terms: string;
  default_currency: string;
  onboarding_complete: boolean;
};

/** A change of the profile: an absent field keeps its value, null clears it, a text sets it. */
export type UpdateCompanyInput = {
  name?: string | null;
  address?: string | null;
  phone?: string | null;
  email?: string | null;
  tax_id?: string | null;
  default_terms?: string | null;
  default_currency?: string | null;
};

// ---- customers, vendors, contacts -----------------------------------------------------------------

/** A row of the customer list. */
export type CustomerListItem = {
  id: string;
  customer_number: string;
  name: string;
  email: string | null;
  phone: string | null;
  terms: string | null;
  is_active: boolean;
};

export type CreateCustomerInput = {
  name: string;
  email?: string | null;
  phone?: string | null;
  address?: string | null;
  terms?: string | null;
  credit_limit?: number | null;
  default_tax_rate_id?: string | null;
};

/** A change of a customer: absent (or null) fields keep their value, except the default tax rate, which null clears. */
export type UpdateCustomerInput = Partial<Omit<CreateCustomerInput, "name">> & {
  id: string;
  name?: string | null;
};

export type CustomerCreated = {
  id: string;
  customer_number: string;
};

/** A row of the vendor list. */
export type VendorListItem = {
  id: string;
  vendor_code: string;
  name: string;
  email: string | null;
  phone: string | null;
  terms: string | null;
  is_active: boolean;
};

export type CreateVendorInput = {
  name: string;
  email?: string | null;
  phone?: string | null;
  address?: string | null;
  terms?: string | null;
  /** Whole days. */
  lead_time_days?: number | null;
};

/** A change of a vendor: absent or null fields keep their value. */
export type UpdateVendorInput = Partial<Omit<CreateVendorInput, "name">> & {
  id: string;
  name?: string | null;
};

export type VendorCreated = {
  id: string;
  vendor_code: string;
};

/** A contact of a customer or a vendor (one of the two ids is given). */
export type CreateContactInput = {
  customer_id?: string | null;
  vendor_id?: string | null;
  first_name: string;
  last_name?: string | null;
  email?: string | null;
  phone?: string | null;
  title?: string | null;
  is_primary?: boolean | null;
};

// ---- parts ----------------------------------------------------------------------------------------

/** A row of the part list. */
export type PartListItem = {
  id: string;
  part_number: string;
  description: string | null;
  category: string | null;
  uom: string;
  avg_cost: number;
  list_price: number;
  qoh: number;
  reorder_point: number;
  preferred_vendor_id: string | null;
  /** Null when the vendor row is missing. */
  preferred_vendor_name: string | null;
  barcode: string | null;
  is_active: boolean;
};

export type CreatePartInput = {
  description?: string | null;
  category?: string | null;
  uom?: string | null;
  avg_cost?: number | null;
  list_price?: number | null;
  qoh?: number | null;
  reorder_point?: number | null;
  preferred_vendor_id?: string | null;
  barcode?: string | null;
};

/** A change of a part: absent or null fields keep their value, except the vendor and the barcode, which null clears. */
export type UpdatePartInput = CreatePartInput & {
  id: string;
};

export type PartCreated = {
  id: string;
  part_number: string;
};

export type ListPartsArgs = ListArgs & {
  /** Rows skipped (0 when absent) and rows answered (200 when absent). */
  offset?: number | null;
  limit?: number | null;
};

/** A sales-order line of the part. */
export type PartSalesOrderUse = {
  order_id: string;
  order_number: string;
  /** "" when the customer row is missing. */
  customer_name: string;
  qty: number;
  unit_price: number;
  line_total: number;
  status: string;
};

/** A purchase-order line of the part; its quantities and cost are in `purchase_uom`. */
export type PartPurchaseOrderUse = {
  purchase_uom: string;
  po_id: string;
  po_number: string;
  /** "" when the vendor row is missing. */
  vendor_name: string;
  qty_ordered: number;
  qty_received: number;
  unit_cost: number;
  status: string;
};

/** An invoice line of the part. */
export type PartInvoiceUse = {
  invoice_id: string;
  invoice_number: string;
  customer_name: string;
  qty: number;
  unit_price: number;
  line_total: number;
};

/** The documents whose lines name the part, newest first, at most 50 of each kind. */
export type PartWhereUsed = {
  sales_orders: PartSalesOrderUse[];
  purchase_orders: PartPurchaseOrderUse[];
  invoices: PartInvoiceUse[];
};

// ---- product classes ------------------------------------------------------------------------------

/** A product class: the accounts it maps (account numbers, null where the system default is used) and its
 *  purchasing and handling defaults. */
export type ProductClass = {
  id: string;
  code: string;
  description: string;
  inventory_account: string | null;
  revenue_account: string | null;
  cos_account: string | null;
  cos_labor_account: string | null;
  cos_overhead_account: string | null;
  cos_outsource_account: string | null;
  voucher_account: string | null;
  default_vendor_id: string | null;
  default_vendor_name: string | null;
  leadtime_days: number;
  force_resale: boolean;
  block_autopick: boolean;
  non_inventory_default: boolean;
  inspection_instructions: string;
  shipping_instructions: string;
  is_default: boolean;
  is_active: boolean;
  source_ref: string | null;
  /** The parts that point at the class. */
  part_count: number;
  /** How many of the seven account slots are mapped. */
  mapped_slots: number;
};

/** A class as created or changed. A create takes the defaults for what is absent or null; an update changes
 *  only the fields sent (an account sent as null falls back to the system default). `source_ref` is read by
 *  a create only. */
export type ProductClassInput = {
  code: string;
  description?: string | null;
  inventory_account?: string | null;
  revenue_account?: string | null;
  cos_account?: string | null;
  cos_labor_account?: string | null;
  cos_overhead_account?: string | null;
  cos_outsource_account?: string | null;
  voucher_account?: string | null;
  default_vendor_id?: string | null;
  leadtime_days?: number | null;
  force_resale?: boolean | null;
  block_autopick?: boolean | null;
  non_inventory_default?: boolean | null;
  inspection_instructions?: string | null;
  shipping_instructions?: string | null;
  is_default?: boolean | null;
  is_active?: boolean | null;
  source_ref?: string | null;
};

/** How far the active classes map their accounts, and how many parts have no class. */
export type ClassMappingCoverage = {
  total_classes: number;
  fully_mapped: number;
  partially_mapped: number;
  unmapped: number;
  unclassified_parts: number;
  total_parts: number;
};

// ---- tax rates ------------------------------------------------------------------------------------

/** A sales tax rate; `rate` is a fraction (0.0875 for 8.75 %). */
export type TaxRate = {
  id: string;
  name: string;
  rate: number;
  description: string | null;
  is_active: boolean;
  created_at: string;
};

export type CreateTaxRateInput = {
  name: string;
  rate: number;
  description?: string | null;
};

/** A change of a rate: absent or null fields keep their value. */
export type UpdateTaxRateInput = {
  id: string;
  name?: string | null;
  rate?: number | null;
  description?: string | null;
  is_active?: boolean | null;
};

// ---- CSV imports and exports ----------------------------------------------------------------------

/** The whole text of a CSV file, its header line first. */
export type CsvImportArgs = Session & {
  csvData: string;
};

/** What an import did: rows created, rows refused (as many as `errors`), one "Row {n}: ..." message a refusal.
 *  The values an imported row is created without are told by the preview of the same text (`left_out`). */
export type CsvImportResult = {
  imported: number;
  skipped: number;
  errors: string[];
};

/** One of the import's messages about a row, with the line of the file that row starts on. */
export type CsvPreviewNote = {
  row: number;
  line: number;
  message: string;
};

/** A data row of the import preview, numbered as the import's messages number it; `error` when the import
 *  will refuse the record as it reads it (its cells are then empty). */
export type CsvPreviewRow = {
  row: number;
  line: number;
  cells: string[];
  error?: string;
};

/** What the import will read from a file: the header, its first data rows and how many there are in all,
 *  every row the import of that kind will skip and every value it will leave out, in the import's words;
 *  `error` when a quote the header leaves open refuses the whole file. */
export type CsvPreview = {
  header: string[];
  rows: CsvPreviewRow[];
  row_count: number;
  refused: CsvPreviewNote[];
  left_out: CsvPreviewNote[];
  error?: string;
};

/** The exports write their file and answer the file's full path. */
export interface MasterDataCommands {
  backfill_preferred_vendors: Command<NoArgs, number>;
  complete_onboarding: Command<Session, null>;
  create_contact: Command<{ input: CreateContactInput } & Session, string>;
  create_customer: Command<{ input: CreateCustomerInput } & Session, CustomerCreated>;
  create_part: Command<{ input: CreatePartInput } & Session & RequestKey, PartCreated>;
  create_vendor: Command<{ input: CreateVendorInput } & Session, VendorCreated>;
  delete_contact: Command<IdArgs & Session, null>;
  delete_customer: Command<IdArgs & Session, null>;
  delete_part: Command<IdArgs & Session, null>;
  delete_vendor: Command<IdArgs & Session, null>;
  get_company: Command<NoArgs, Company>;
  get_customer_activity: Command<{ customerId: string }, CustomerActivity>;
  get_customer_detail: Command<{ id: string }, CustomerDetailRecord>;
  get_part_where_used: Command<{ partId: string }, PartWhereUsed>;
  get_vendor_activity: Command<{ vendorId: string }, VendorActivity>;
  get_vendor_detail: Command<{ id: string }, VendorDetailRecord>;
  list_customers: Command<ListArgs, CustomerListItem[]>;
  list_parts: Command<ListPartsArgs, PartListItem[]>;
  list_vendors: Command<ListArgs, VendorListItem[]>;
  update_company: Command<{ input: UpdateCompanyInput } & Session, null>;
  update_customer: Command<{ input: UpdateCustomerInput } & Session, null>;
  update_part: Command<{ input: UpdatePartInput } & Session & RequestKey, null>;
  update_vendor: Command<{ input: UpdateVendorInput } & Session, null>;
}
