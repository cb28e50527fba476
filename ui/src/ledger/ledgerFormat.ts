// Display rules of the ledger screens: money, dates, rates, entry sources and the manual-entry balance check.
import { localDate } from "../lib/clock";
import { codeWords } from "../lib/format";

const MONEY = new Intl.NumberFormat("en-US", { minimumFractionDigits: 2, maximumFractionDigits: 2 });
const COUNT = new Intl.NumberFormat("en-US");

function asNumber(value: unknown): number {
  return typeof value === "number" && Number.isFinite(value) ? value : 0;
}

/** A ledger amount in en-US grouping with exactly two decimals and no currency sign. */
export function money(value: unknown): string {
  const n = asNumber(value);
  // -0.004 rounds to "-0.00"; a figure that shows as zero carries no sign.
  return MONEY.format(Math.abs(n) < 0.005 ? 0 : n);
}

// Source codes whose words are not their spelling with blanks.
const SOURCE_WORDS: Readonly<Record<string, string>> = {
  inv_issue: "Inventory issue",
  po_receipt: "PO receipt",
  rma_receipt: "RMA receipt",
  rma_credit: "RMA credit",
};

/** Where a journal entry came from, in words ("Inventory adjustment"); one without a source is manual. */
export function sourceWords(source: unknown): string {
  const code = typeof source === "string" && source !== "" ? source : "manual";
  return SOURCE_WORDS[code] ?? codeWords(code);
}

/** Whether an amount shows as a negative figure (drawn marked). */
export function isNegative(value: unknown): boolean {
  return asNumber(value) <= -0.005;
}

/** A count in en-US grouping. */
export function count(value: unknown): string {
  return COUNT.format(asNumber(value));
}

/** The default date range of the ledger tabs, both in the local calendar: January 1 of this year to today. */
export function defaultRange(now: Date = new Date()): { startOfYear: string; today: string } {
  return { startOfYear: `${now.getFullYear()}-01-01`, today: localDate(now) };
}

// Computed once when the page loads.
export const DEFAULT_RANGE = defaultRange();

/** A field's number; an empty or unreadable field counts as 0. */
export function fieldNumber(text: string): number {
  const n = Number.parseFloat(text);
  return Number.isFinite(n) ? n : 0;
}

export interface EntryLine {
  account_id: string;
  debit: string;
  credit: string;
  description: string;
}

export const emptyLine = (): EntryLine => ({ account_id: "", debit: "", credit: "", description: "" });

/** The two sums of a manual entry and whether it balances (at least two lines, difference below 0.005). */
export function entryTotals(lines: readonly EntryLine[]): { debits: number; credits: number; balanced: boolean } {
  let debits = 0;
  let credits = 0;
  for (const l of lines) {
    debits += fieldNumber(l.debit);
    credits += fieldNumber(l.credit);
  }
  // The difference as typed in decimals: 100 against 99.995 differs by 0.005, not by the float's 0.00499999.
  const difference = Math.abs(Number((debits - credits).toFixed(9)));
  return { debits, credits, balanced: lines.length >= 2 && difference < 0.005 };
}

/** A rate fraction in percent: four decimals at most, trailing zeros and point removed, then "%". */
export function ratePercent(rate: unknown): string {
  const text = (asNumber(rate) * 100).toFixed(4).replace(/0+$/, "").replace(/\.$/, "");
  return `${text === "-0" ? "0" : text}%`;
}

/** A percent field as a fraction, or null when it is not a number or lies outside 0 to 100 %. */
export function percentToFraction(text: string): number | null {
  if (text.trim() === "") return null;
  const fraction = Number(text) / 100;
  if (Number.isNaN(fraction) || fraction < 0 || fraction > 1) return null;
  return fraction;
}

export const MONTHS = ["Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"] as const;
