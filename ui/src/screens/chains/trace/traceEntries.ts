// The documents the trace tab offers: four kinds, each listed from its record store and searched by its
// number and the names a user remembers it by.
import type { WorkOrderSummary } from "../../../lib/commands/production";
import { formatMoney } from "../../../lib/format";
import type { JsonRecord } from "../../../stores/patterns";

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
  salesOrders: JsonRecord[];
  purchaseOrders: JsonRecord[];
  /** Its plain copy (`Pick` of every field) reads as a JsonRecord, field by name. */
  workOrders: Pick<WorkOrderSummary, keyof WorkOrderSummary>[];
  quotes: JsonRecord[];
}

export interface TraceEntry {
  id: string;
  number: string;
  status: string;
  detail: string;
}

const text = (value: unknown) => (typeof value === "string" ? value : "");

/** A stored status as it reads: "in_progress" reads "in progress". */
export const statusText = (status: unknown) => text(status).replace(/_/g, " ");

interface KindRule {
  rows(lists: TraceLists): JsonRecord[];
  number: string;
  /** The fields the search looks in, beside the number. */
  searched: string[];
  detail(row: JsonRecord): string;
  cap?: number;
}

const withTotal = (name: string) => (row: JsonRecord) => `${text(row[name])} · ${formatMoney(row.total)}`;

const RULES: Record<TraceKind, KindRule> = {
  so: { rows: (l) => l.salesOrders, number: "order_number", searched: ["customer_name"], detail: withTotal("customer_name"), cap: SALES_ORDER_CAP },
  po: { rows: (l) => l.purchaseOrders, number: "po_number", searched: ["vendor_name"], detail: withTotal("vendor_name") },
  wo: {
    rows: (l) => l.workOrders,
    number: "wo_number",
    searched: ["output_part_number", "bom_name"],
    detail: (w) => `${text(w.output_part_number)} × ${String(w.qty_to_produce ?? "")}`,
  },
  quote: { rows: (l) => l.quotes, number: "quote_number", searched: ["customer_name"], detail: withTotal("customer_name") },
};

/** The entries of a kind whose number or named fields contain the search text, in any case. */
export function traceEntries(kind: TraceKind, lists: TraceLists, search: string): TraceEntry[] {
  const rule = RULES[kind];
  const needle = search.trim().toLowerCase();
  const matches = (row: JsonRecord) => [rule.number, ...rule.searched].some((field) => text(row[field]).toLowerCase().includes(needle));
  const found = rule.rows(lists).filter((row) => typeof row.id === "string" && (needle === "" || matches(row)));
  return found.slice(0, rule.cap ?? found.length).map((row) => ({
    id: row.id as string,
    number: text(row[rule.number]),
    status: statusText(row.status),
    detail: rule.detail(row),
  }));
}
