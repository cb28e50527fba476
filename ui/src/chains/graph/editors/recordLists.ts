// The record lists the editors' selects offer, taken from the entity screens' stores. A list is asked for
// again whenever an editor that offers it opens, so a record made a moment ago is there to choose.
import { useEffect } from "react";
import type { BomSummary, WorkOrderSummary } from "../../../lib/commands/production";
import type { NativePoListRow } from "../../../lib/commands/purchasing";
import { useBomStore } from "../../../stores/bomStore";
import { useCustomerStore } from "../../../stores/customerStore";
import { useInvoiceStore } from "../../../stores/invoiceStore";
import { usePartStore } from "../../../stores/partStore";
import type { JsonRecord } from "../../../stores/patterns";
import { usePurchaseOrderStore } from "../../../stores/purchaseOrderStore";
import { useSalesOrderStore } from "../../../stores/salesOrderStore";
import { useVendorStore } from "../../../stores/vendorStore";
import { useWorkOrderStore } from "../../../stores/workOrderStore";
import type { Choice } from "./options";

export type RecordList = "customers" | "vendors" | "parts" | "sales_orders" | "invoices" | "purchase_orders" | "boms" | "work_orders";

function useList(list: RecordList): JsonRecord[] {
  const customers = useCustomerStore((s) => (list === "customers" ? s.customers : null));
  const vendors = useVendorStore((s) => (list === "vendors" ? s.vendors : null));
  const parts = usePartStore((s) => (list === "parts" ? s.parts : null));
  const orders = useSalesOrderStore((s) => (list === "sales_orders" ? s.orders : null));
  const invoices = useInvoiceStore((s) => (list === "invoices" ? s.invoices : null));
  // A `Pick` of every field reads as a JsonRecord, field by name.
  const pos: Pick<NativePoListRow, keyof NativePoListRow>[] | null = usePurchaseOrderStore((s) => (list === "purchase_orders" ? s.pos : null));
  const boms: Pick<BomSummary, keyof BomSummary>[] | null = useBomStore((s) => (list === "boms" ? s.boms : null));
  const workOrders: Pick<WorkOrderSummary, keyof WorkOrderSummary>[] | null = useWorkOrderStore((s) => (list === "work_orders" ? s.workOrders : null));
  return customers ?? vendors ?? parts ?? orders ?? invoices ?? pos ?? boms ?? workOrders ?? [];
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
export function useRecords(list: RecordList | null): JsonRecord[] {
  const records = useList(list ?? "customers");
  useEffect(() => {
    if (list) void load(list);
  }, [list]);
  return list ? (Array.isArray(records) ? records : []) : [];
}

const text = (v: unknown): string => (typeof v === "string" ? v : typeof v === "number" ? String(v) : "");
/** "first — second", or whichever of the two there is. */
const joined = (first: unknown, second: unknown): string => [text(first), text(second)].filter((t) => t !== "").join(" — ");

/** Inactive records are not offered, except the one already chosen. */
function offered(records: JsonRecord[], current: string): JsonRecord[] {
  return records.filter((r) => r.is_active !== false || String(r.id) === current);
}

function choices(records: JsonRecord[], label: (r: JsonRecord) => string): Choice[] {
  return records.map((r) => ({ value: String(r.id), label: label(r) || String(r.id) }));
}

export const customerChoices = (records: JsonRecord[], current = "") => choices(offered(records, current), (c) => joined(c.customer_number, c.name));
export const vendorChoices = (records: JsonRecord[], current = "") => choices(offered(records, current), (v) => joined(v.vendor_code, v.name));
export const partChoices = (records: JsonRecord[], current = "") => choices(offered(records, current), (p) => joined(p.part_number, p.description));

export function invoiceChoices(records: JsonRecord[]): Choice[] {
  return choices(records, (i) => {
    const total = typeof i.total === "number" && Number.isFinite(i.total) ? i.total : 0;
    return `${joined(i.invoice_number, i.customer_name)} ($${total.toFixed(2)})`;
  });
}

export const bomChoices = (records: JsonRecord[]) => choices(records, (b) => joined(b.bom_number, b.output_part_number));
export const salesOrderChoices = (records: JsonRecord[]) => choices(records, (o) => joined(o.order_number, o.customer_name));
export const purchaseOrderChoices = (records: JsonRecord[]) => choices(records, (o) => joined(o.po_number, o.vendor_name));
export const workOrderChoices = (records: JsonRecord[]) => choices(records, (w) => joined(w.wo_number, w.output_part_number));
