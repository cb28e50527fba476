// The record lists the editors' selects offer, taken from the entity screens' stores. A list is asked for
// again whenever an editor that offers it opens, so a record made a moment ago is there to choose.
import { useEffect } from "react";
import type { CustomerListItem, PartListItem, VendorListItem } from "../../../../master_data/commands";
import { useBomStore, type BomState } from "../../../../inventory/bomStore";
import { useCustomerStore } from "../../../../master_data/customerStore";
import { useInvoiceStore, type InvoiceState } from "../../../../sales/invoiceStore";
import { usePartStore } from "../../../../master_data/partStore";
import { usePurchaseOrderStore, type PurchaseOrderState } from "../../../../purchasing/purchaseOrderStore";
import { useSalesOrderStore, type SalesOrderState } from "../../../../sales/salesOrderStore";
import { useVendorStore } from "../../../../master_data/vendorStore";
import { useWorkOrderStore, type WorkOrderState } from "../../../../production/workOrderStore";
import type { Choice } from "./options";

export type RecordList = "customers" | "vendors" | "parts" | "sales_orders" | "invoices" | "purchase_orders" | "boms" | "work_orders";

/** The record of each list, as its store holds it. */
export interface ListRecords {
  customers: CustomerListItem;
  vendors: VendorListItem;
  parts: PartListItem;
  sales_orders: SalesOrderState["orders"][number];
  invoices: InvoiceState["invoices"][number];
  purchase_orders: PurchaseOrderState["pos"][number];
  boms: BomState["boms"][number];
  work_orders: WorkOrderState["workOrders"][number];
}

type Lists = { [L in RecordList]: ListRecords[L][] | null };

function useList<L extends RecordList>(list: L): ListRecords[L][] {
  const lists: Lists = {
    customers: useCustomerStore((s) => (list === "customers" ? s.customers : null)),
    vendors: useVendorStore((s) => (list === "vendors" ? s.vendors : null)),
    parts: usePartStore((s) => (list === "parts" ? s.parts : null)),
    sales_orders: useSalesOrderStore((s) => (list === "sales_orders" ? s.orders : null)),
    invoices: useInvoiceStore((s) => (list === "invoices" ? s.invoices : null)),
    purchase_orders: usePurchaseOrderStore((s) => (list === "purchase_orders" ? s.pos : null)),
    boms: useBomStore((s) => (list === "boms" ? s.boms : null)),
    work_orders: useWorkOrderStore((s) => (list === "work_orders" ? s.workOrders : null)),
  };
  return lists[list] ?? [];
}

function load(list: RecordList): Promise<void> {
  switch (list) {
    case "customers":
      return useCustomerStore.getState().fetchCustomers();
    case "vendors":
      return useVendorStore.getState().fetchVendors();
    case "parts":
      return usePartStore.getState().fetchParts();
    case "sales_orders":
      return useSalesOrderStore.getState().fetchOrders();
    case "invoices":
      return useInvoiceStore.getState().fetchInvoices();
    case "purchase_orders":
      return usePurchaseOrderStore.getState().fetchPos();
    case "boms":
      return useBomStore.getState().fetchBoms();
    case "work_orders":
      return useWorkOrderStore.getState().fetchWorkOrders();
  }
}

/** The records of a list, loaded from the back end when the calling editor opens. */
export function useRecords<L extends RecordList>(list: L): ListRecords[L][] {
  const records = useList(list);
  useEffect(() => {
    void load(list);
  }, [list]);
  return Array.isArray(records) ? records : [];
}

const text = (v: unknown): string => (typeof v === "string" ? v : typeof v === "number" ? String(v) : "");
/** "first — second", or whichever of the two there is. */
const joined = (first: unknown, second: unknown): string => [text(first), text(second)].filter((t) => t !== "").join(" — ");

/** Inactive records are not offered, except the one already chosen. */
function offered<R extends { id: string; is_active: boolean }>(records: readonly R[], current: string): R[] {
  return records.filter((r) => r.is_active || r.id === current);
}

/** Each record's id with its label; a record of no label shows its id. */
function choices<R extends { id?: string }>(records: readonly R[], label: (r: R) => string): Choice[] {
  return records.map((r) => ({ value: String(r.id), label: label(r) || String(r.id) }));
}

export const customerChoices = (records: readonly CustomerListItem[], current = "") => choices(offered(records, current), (c) => joined(c.customer_number, c.name));
export const vendorChoices = (records: readonly VendorListItem[], current = "") => choices(offered(records, current), (v) => joined(v.vendor_code, v.name));
export const partChoices = (records: readonly PartListItem[], current = "") => choices(offered(records, current), (p) => joined(p.part_number, p.description));

export function invoiceChoices(records: readonly ListRecords["invoices"][]): Choice[] {
  return choices(records, (i) => {
    const total = typeof i.total === "number" && Number.isFinite(i.total) ? i.total : 0;
    return `${joined(i.invoice_number, i.customer_name)} ($${total.toFixed(2)})`;
  });
}

export const bomChoices = (records: readonly ListRecords["boms"][]) => choices(records, (b) => joined(b.bom_number, b.output_part_number));
export const salesOrderChoices = (records: readonly ListRecords["sales_orders"][]) => choices(records, (o) => joined(o.order_number, o.customer_name));
export const purchaseOrderChoices = (records: readonly ListRecords["purchase_orders"][]) => choices(records, (o) => joined(o.po_number, o.vendor_name));
export const workOrderChoices = (records: readonly ListRecords["work_orders"][]) => choices(records, (w) => joined(w.wo_number, w.output_part_number));
