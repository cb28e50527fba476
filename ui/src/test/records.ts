// Whole records of the back end's answers for the page's tests: each builder fills every field with a plain
// value, and a test names only the fields it is about.
import type { Company, PartListItem, ProductClass, VendorListItem } from "../master_data/commands";
import type { CustomerDetailRecord, VendorDetailRecord } from "../system/commands";

export function company(fields: Partial<Company> = {}): Company {
  return { name: "", address: null, phone: null, email: null, tax_id: null, default_terms: "", default_currency: "USD", onboarding_complete: true, ...fields };
}

export function vendorRow(fields: Partial<VendorListItem> = {}): VendorListItem {
  return { id: "v1", vendor_code: "V-1001", name: "", email: null, phone: null, terms: null, is_active: true, ...fields };
}

export function customerDetail(fields: Partial<CustomerDetailRecord> = {}): CustomerDetailRecord {
  return {
    id: "c1",
    customer_number: "C-1001",
    name: "",
    email: null,
    phone: null,
    address: null,
    terms: null,
    credit_limit: null,
    credit_balance: 0,
    is_active: true,
    created_at: "",
    contacts: [],
    ...fields,
  };
}

export function vendorDetail(fields: Partial<VendorDetailRecord> = {}): VendorDetailRecord {
  return { id: "v1", vendor_code: "V-1001", name: "", email: null, phone: null, address: null, terms: null, lead_time_days: null, is_active: true, created_at: "", contacts: [], ...fields };
}

export function partRow(fields: Partial<PartListItem> = {}): PartListItem {
  return {
    id: "p1",
    part_number: "P-1",
    description: null,
    category: null,
    uom: "EA",
    avg_cost: 0,
    list_price: 0,
    qoh: 0,
    reorder_point: 0,
    preferred_vendor_id: null,
    preferred_vendor_name: null,
    barcode: null,
    is_active: true,
    ...fields,
  };
}

export function productClass(fields: Partial<ProductClass> = {}): ProductClass {
  return {
    id: "pc1",
    code: "",
    description: "",
    inventory_account: null,
    revenue_account: null,
    cos_account: null,
    cos_labor_account: null,
    cos_overhead_account: null,
    cos_outsource_account: null,
    voucher_account: null,
    default_vendor_id: null,
    default_vendor_name: null,
    leadtime_days: 0,
    force_resale: false,
    block_autopick: false,
    non_inventory_default: false,
    inspection_instructions: "",
    shipping_instructions: "",
    is_default: false,
    is_active: true,
    source_ref: null,
    part_count: 0,
    mapped_slots: 0,
    ...fields,
  };
}
