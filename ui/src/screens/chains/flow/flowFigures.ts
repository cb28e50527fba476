// The figures of the flow overview, counted in the page from the record lists it loaded: the same figures
// the reports' pipeline diagram asks the back end for, so both draw through one view.
import type { BomSummary, WorkOrderSummary } from "../../../lib/commands/production";
import { num } from "../../../lib/format";
import type { JsonRecord } from "../../../stores/patterns";
import type { PipelineFigures } from "../../../lib/commands/ledger";

export interface FlowLists {
  vendors: JsonRecord[];
  purchaseOrders: JsonRecord[];
  parts: JsonRecord[];
  boms: readonly BomSummary[];
  workOrders: readonly WorkOrderSummary[];
  customers: JsonRecord[];
  quotes: JsonRecord[];
  salesOrders: JsonRecord[];
  invoices: JsonRecord[];
}

const isActive = (r: JsonRecord) => r.is_active !== false && r.is_active !== 0;
const withStatus = <R extends { id?: string; status?: unknown }>(rows: readonly R[], ...statuses: string[]) => rows.filter((r) => statuses.includes(String(r.status)));
const total = <R,>(rows: readonly R[], value: (r: R) => number) => rows.reduce((sum, r) => sum + value(r), 0);
const totals = (rows: JsonRecord[]) => total(rows, (r) => num(r.total));

/** part ÷ whole as a whole percent, halves away from zero; 0 without a whole. */
export function wholePercent(part: number, whole: number): number {
  if (!(whole > 0)) return 0;
  const p = (part / whole) * 100;
  return Math.sign(p) * Math.round(Math.abs(p));
}

/** Whether an invoice with a balance left fell due before `now`: its due date's midnight (UTC) is past. */
function overdue(invoice: JsonRecord, now: Date): boolean {
  if (!(num(invoice.balance_due) > 0) || typeof invoice.due_date !== "string") return false;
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
  const collected = total(invoices, (i) => num(i.total) - num(i.balance_due));
  return {
    vendors_total: vendors.length,
    vendors_active: vendors.filter(isActive).length,
    po_total: purchaseOrders.length,
    po_open: openPos.length,
    po_open_value: totals(openPos),
    po_received_value: receivedValue,
    parts_active: activeParts.length,
    inventory_value: total(activeParts, (p) => num(p.qoh) * num(p.avg_cost)),
    units_on_hand: total(activeParts, (p) => num(p.qoh)),
    low_stock: activeParts.filter((p) => num(p.reorder_point) > 0 && num(p.qoh) <= num(p.reorder_point)).length,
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
    ar_outstanding: total(invoices, (i) => num(i.balance_due)),
    collected,
    overdue: invoices.filter((i) => overdue(i, now)).length,
    margin: wholePercent(billed - receivedValue, billed),
    collected_percent: wholePercent(collected, billed),
  };
}
