// How the dashboard's and the reports' charts label their figures, and their fixed colours.
import { num } from "../../lib/format";

/** "$1.2M", "$45K", "$950": millions and thousands with the chart's own number of decimals. */
export function compactDollars(value: unknown, millionDecimals: number, thousandDecimals: number): string {
  const v = num(value);
  if (v >= 1_000_000) return `$${(v / 1_000_000).toFixed(millionDecimals)}M`;
  if (v >= 1_000) return `$${(v / 1_000).toFixed(thousandDecimals)}K`;
  return `$${v.toFixed(0)}`;
}

const MONTHS = ["Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"];

/** "2024-03" reads "Mar 24"; any other text is shown as it is. */
export function monthLabel(month: unknown): string {
  const m = typeof month === "string" ? /^(\d{4})-(\d{2})$/.exec(month) : null;
  const index = m ? Number(m[2]) - 1 : -1;
  if (!m || index < 0 || index > 11) return String(month ?? "");
  return `${MONTHS[index]} ${m[1].slice(2)}`;
}

/** A name of more than 16 characters is cut to its first 14 and "…". */
export function shortName(name: string): string {
  const chars = [...name];
  return chars.length > 16 ? `${chars.slice(0, 14).join("")}…` : name;
}

/** "1 invoice", "3 invoices". */
export function counted(count: unknown, one: string, many: string): string {
  const n = num(count);
  return `${n} ${n === 1 ? one : many}`;
}

export const SERIES_COLOURS = { revenue: "#22c55e", costs: "#ef4444", payments_received: "#3b82f6" } as const;

const AGING_COLOURS: Record<string, string> = {
  Current: "#22c55e",
  "1-30 days": "#3b82f6",
  "31-60 days": "#f59e0b",
  "61-90 days": "#ef4444",
  "90+ days": "#7f1d1d",
};

export function agingColour(bucket: string): string {
  return AGING_COLOURS[bucket] ?? "#64748b";
}

/** The theme's tone of an aging bucket's total, as the aging cards colour it. */
export function agingTone(bucket: string): "green" | "blue" | "orange" | "red" | "plain" {
  switch (bucket) {
    case "Current":
      return "green";
    case "1-30 days":
      return "blue";
    case "31-60 days":
      return "orange";
    case "61-90 days":
    case "90+ days":
      return "red";
    default:
      return "plain";
  }
}

export const RANK_COLOURS = [
  "#3b82f6", "#22c55e", "#a855f7", "#f59e0b", "#ef4444", "#06b6d4", "#ec4899", "#10b981", "#8b5cf6", "#f97316",
  "#14b8a6", "#64748b", "#e11d48", "#0ea5e9", "#84cc16", "#6366f1", "#d97706", "#78716c", "#be185d", "#0369a1",
];

export const TOP_CUSTOMER_COLOURS = ["#3b82f6", "#22c55e", "#a855f7", "#f59e0b", "#ef4444"];

export const rankColour = (palette: readonly string[], rank: number) => palette[rank % palette.length];
