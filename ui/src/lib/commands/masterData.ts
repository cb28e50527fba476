// Customers, vendors, parts, product classes, tax rates, the company, and the CSV imports and exports: each command's arguments and its result.
import type { Untyped } from "./command";

export interface MasterDataCommands {
  assign_parts_to_class: Untyped;
  backfill_classes_from_category: Untyped;
  backfill_preferred_vendors: Untyped;
  complete_onboarding: Untyped;
  create_contact: Untyped;
  create_customer: Untyped;
  create_part: Untyped;
  create_product_class: Untyped;
  create_tax_rate: Untyped;
  create_vendor: Untyped;
  delete_contact: Untyped;
  delete_customer: Untyped;
  delete_part: Untyped;
  delete_product_class: Untyped;
  delete_tax_rate: Untyped;
  delete_vendor: Untyped;
  export_boms_csv: Untyped;
  export_customers_csv: Untyped;
  export_invoices_csv: Untyped;
  export_journal_entries_csv: Untyped;
  export_native_pos_csv: Untyped;
  export_parts_csv: Untyped;
  export_quickbooks_iif: Untyped;
  export_sales_orders_csv: Untyped;
  export_vendors_csv: Untyped;
  export_work_orders_csv: Untyped;
  get_class_mapping_coverage: Untyped;
  get_company: Untyped;
  get_part_where_used: Untyped;
  get_product_class: Untyped;
  import_customers_csv: Untyped;
  import_parts_csv: Untyped;
  import_vendors_csv: Untyped;
  list_customers: Untyped;
  list_parts: Untyped;
  list_product_classes: Untyped;
  list_tax_rates: Untyped;
  list_vendors: Untyped;
  update_company: Untyped;
  update_customer: Untyped;
  update_part: Untyped;
  update_product_class: Untyped;
  update_tax_rate: Untyped;
  update_vendor: Untyped;
}
