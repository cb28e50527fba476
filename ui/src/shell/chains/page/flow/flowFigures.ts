// The figures of the flow overview, counted in the page from the record lists it loaded: the same figures
// the reports' pipeline diagram asks the back end for, so both draw through one view.
import type { PipelineFigures } from "../../../../ledger/commands";
import type { CustomerListItem, PartListItem, VendorListItem } from "../../../../master_data/commands";
import type { BomSummary, WorkOrderSummary } from "../../../../production/commands";
import type { NativePoListRow } from "../../../../purchasing/commands";
import type { InvoiceSummary, QuoteSummary, SalesOrderSummary } from "../../../../sales/commands";

/** The record lists, each with the fields the figures count. */
export interface FlowLists {
  vendors: readonly Pick<VendorListItem, "is_active">[];
  purchaseOrders: readonly Pick<NativePoListRow, "status" | "total">[];
  parts: readonly Pick<PartListItem, "is_active" | "qoh" | "avg_cost" | "reorder_point">[];
  boms: readonly Pick<BomSummary, "total_cost">[];
  workOrders: readonly Pick<WorkOrderSummary, "status" | "qty_to_produce">[];
  customers: readonly Pick<CustomerListItem, "is_active">[];
  quotes: readonly Pick<QuoteSummary, "status" | "total">[];
  salesOrders: readonly Pick<SalesOrderSummary, "status" | "total">[];
  invoices: readonly Pick<InvoiceSummary, "total" | "balance_due" | "due_date">[];
}

const isActive = (r: { is_active: boolean }) => r.is_active;
const withStatus = <R extends { status: string }>(rows: readonly R[], ...statuses: string[]) => rows.filter((r) => statuses.includes(r.status));
const total = <R,>(rows: readonly R[], value: (r: R) => number) => rows.reduce((sum, r) => sum + value(r), 0);
const totals = (rows: readonly { total: number }[]) => total(rows, (r) => r.total);

/** part ÷ whole as a whole percent, halves away from zero; 0 without a whole. */
export function wholePercent(part: number, whole: number): number {
  if (!(whole > 0)) return 0;
  const p = (part / whole) * 100;
  return Math.sign(p) * Math.round(Math.abs(p));
}

/** Whether an invoice with a balance left fell due before `now`: its due date's midnight (UTC) is past. */
function overdue(invoice: FlowLists["invoices"][number], now: Date): boolean {
  if (!(invoice.balance_due > 0) || invoice.due_date === null) return false;
  const due = Date.parse(`${invoice.due_date.slice(0, 10)}T00:00:00Z`);
  return Number.isFinite(due) && due < now.getTime();
}

export function flowFigures(lists: FlowLists, now: Date = new Date()): PipelineFigures {
  const { vendors, purchaseOrders, parts, boms, workOrders, customers, quotes, salesOrders, invoices } = lists;
  const openPos = withStatus(purchaseOrders, "draft", "sent");
  const receivedValue = totals(withStatus(purchaseOrders, "received"));
  const activeParts = parts.filter(isActive);
  // A work order is open until it is started (draft) and while it runs.
  const openWos = withStatus(workOrders, "draft", "in_progress");
  const openQuotes = withStatus(quotes, "draft", "sent");
  const billed = totals(invoices);
  const collected = total(invoices, (i) => i.total - i.balance_due);
  return {
    vendors_total: vendors.length,
    vendors_active: vendors.filter(isActive).length,
    po_total: purchaseOrders.length,
    po_open: openPos.length,
    po_open_value: totals(openPos),
    po_received_value: receivedValue,
    parts_active: activeParts.length,
    inventory_value: total(activeParts, (p) => p.qoh * p.avg_cost),
    units_on_hand: total(activeParts, (p) => p.qoh),
    low_stock: activeParts.filter((p) => p.reorder_point > 0 && p.qoh <= p.reorder_point).length,
    bom_count: boms.length,
    bom_avg_cost: boms.length > 0 ? total(boms, (b) => b.total_cost) / boms.length : 0,
    wo_total: workOrders.length,
    wo_open: openWos.length,
    wo_open_units: total(openWos, (w) => w.qty_to_produce),
    wo_complete: withStatus(workOrders, "complete").length,
    customers_total: customers.length,
    customers_active: customers.filter(isActive).length,
    quotes_total: quotes.length,
    quotes_open: openQuotes.length,
    quotes_open_value: totals(openQuotes),
    // A quote the customer took is converted into an order; no quote keeps an "accepted" status.
    quote_conversion: wholePercent(withStatus(quotes, "converted").length, quotes.length),
    so_total: salesOrders.length,
    so_open: withStatus(salesOrders, "open", "pending").length,
    so_value: totals(salesOrders),
    invoice_total: invoices.length,
    billed,
    ar_outstanding: total(invoices, (i) => i.balance_due),
    collected,
    overdue: invoices.filter((i) => overdue(i, now)).length,
    margin: wholePercent(billed - receivedValue, billed),
    collected_percent: wholePercent(collected, billed),
  };
}
