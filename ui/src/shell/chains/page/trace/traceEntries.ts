// The documents the trace tab offers: four kinds, each listed from its record store and searched by its
// number and the names a user remembers it by.
import type { WorkOrderSummary } from "../../../../production/commands";
import type { NativePoListRow } from "../../../../purchasing/commands";
import type { QuoteSummary, SalesOrderSummary } from "../../../../sales/commands";
import { formatMoney } from "../../../../lib/format";

export type TraceKind = "so" | "po" | "wo" | "quote";

export const TRACE_KINDS: readonly { kind: TraceKind; label: string; title: string }[] = [
  { kind: "so", label: "Sales Orders", title: "Sales Order" },
  { kind: "po", label: "Purchase Orders", title: "Purchase Order" },
  { kind: "wo", label: "Work Orders", title: "Work Order" },
  { kind: "quote", label: "Quotes", title: "Quote" },
];

/** Sales orders are the longest list: at most this many entries show. */
export const SALES_ORDER_CAP = 200;

export interface TraceLists {
  salesOrders: SalesOrderSummary[];
  purchaseOrders: NativePoListRow[];
  workOrders: WorkOrderSummary[];
  quotes: QuoteSummary[];
}

export interface TraceEntry {
  id: string;
  number: string;
  status: string;
  detail: string;
}

/** A stored status as it reads: "in_progress" reads "in progress". */
export const statusText = (status: string) => status.replace(/_/g, " ");

/** The text fields of a record. */
type TextField<R> = { [F in keyof R]: R[F] extends string ? F : never }[keyof R];

interface KindRule<R extends { id: string; status: string }> {
  rows(lists: TraceLists): R[];
  number: TextField<R>;
  /** The fields the search looks in, beside the number. */
  searched: TextField<R>[];
  detail(row: R): string;
  cap?: number;
}

/** The entries of one kind whose number or named fields contain the needle (lower case; "" for all). */
const entriesOf =
  <R extends { id: string; status: string }>(rule: KindRule<R>) =>
  (lists: TraceLists, needle: string): TraceEntry[] => {
    const field = (row: R, name: TextField<R>) => row[name] as string;
    const matches = (row: R) => [rule.number, ...rule.searched].some((name) => field(row, name).toLowerCase().includes(needle));
    const found = rule.rows(lists).filter((row) => needle === "" || matches(row));
    return found.slice(0, rule.cap ?? found.length).map((row) => ({
      id: row.id,
      number: field(row, rule.number),
      status: statusText(row.status),
      detail: rule.detail(row),
    }));
  };

const withTotal = (name: string, total: number) => `${name} · ${formatMoney(total)}`;

const KINDS: Record<TraceKind, (lists: TraceLists, needle: string) => TraceEntry[]> = {
  so: entriesOf<SalesOrderSummary>({
    rows: (l) => l.salesOrders,
    number: "order_number",
    searched: ["customer_name"],
    detail: (s) => withTotal(s.customer_name, s.total),
    cap: SALES_ORDER_CAP,
  }),
  po: entriesOf<NativePoListRow>({ rows: (l) => l.purchaseOrders, number: "po_number", searched: ["vendor_name"], detail: (p) => withTotal(p.vendor_name, p.total) }),
  wo: entriesOf<WorkOrderSummary>({
    rows: (l) => l.workOrders,
    number: "wo_number",
    searched: ["output_part_number", "bom_name"],
    detail: (w) => `${w.output_part_number} × ${w.qty_to_produce}`,
  }),
  quote: entriesOf<QuoteSummary>({ rows: (l) => l.quotes, number: "quote_number", searched: ["customer_name"], detail: (q) => withTotal(q.customer_name, q.total) }),
};

/** The entries of a kind whose number or named fields contain the search text, in any case. */
export function traceEntries(kind: TraceKind, lists: TraceLists, search: string): TraceEntry[] {
  return KINDS[kind](lists, search.trim().toLowerCase());
}
