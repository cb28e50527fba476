// What the recurring invoices and returns screens work out on their own: which templates are due, the
// generate message, what the new template, new return and new return line send, and the order a return
// names by its number.
import { invoke } from "../lib/bridge";
import type { AddRmaLine, CreateRecurringInvoice, RecurringInvoice } from "../sales/commands";
import { utcToday } from "../lib/clock";

/** Enabled, and its next due date (compared as text) not after today's UTC date. */
export function isDue(template: Pick<RecurringInvoice, "enabled" | "next_due_date">, today: string = utcToday()): boolean {
  return template.enabled && template.next_due_date <= today;
}

export function generatedText(count: number): string {
  if (count === 0) return "No invoices due today.";
  return `Generated ${count} ${count === 1 ? "invoice." : "invoices."}`;
}

export const INTERVALS: [number, string][] = [
  [7, "Weekly (7 days)"],
  [14, "Bi-weekly (14 days)"],
  [30, "Monthly (30 days)"],
  [90, "Quarterly (90 days)"],
  [365, "Annually (365 days)"],
];

/** A line as typed: the numbers stay text until they are read. */
export interface TemplateLine {
  description: string;
  qty: string;
  unit_price: string;
}

export interface TemplateForm {
  customer_id: string;
  description: string;
  interval_days: number;
  next_due_date: string;
  lines: TemplateLine[];
}

export const freshTemplateLine = (): TemplateLine => ({ description: "", qty: "1", unit_price: "0" });

export const freshTemplate = (): TemplateForm => ({
  customer_id: "",
  description: "",
  interval_days: 30,
  next_due_date: utcToday(),
  lines: [freshTemplateLine()],
});

/** A number input's text as the form holds it: 0 when it does not read as a number. */
export function numberOf(text: string): number {
  const n = Number.parseFloat(text);
  return Number.isFinite(n) ? n : 0;
}

export const templateTotal = (lines: readonly TemplateLine[]) => lines.reduce((sum, l) => sum + numberOf(l.qty) * numberOf(l.unit_price), 0);

/** The lines whose quantity and price are both above zero; the command answers a list left empty. */
export function templateInput(form: TemplateForm): CreateRecurringInvoice {
  return {
    customer_id: form.customer_id,
    ...(form.description !== "" ? { description: form.description } : {}),
    interval_days: form.interval_days,
    next_due_date: form.next_due_date,
    lines: form.lines
      .map((l) => ({ description: l.description === "" ? null : l.description, qty: numberOf(l.qty), unit_price: numberOf(l.unit_price) }))
      .filter((l) => l.qty > 0 && l.unit_price > 0),
  };
}

export interface RmaLineForm {
  part_id: string;
  quantity: string;
  unit_price: string;
  reason: string;
}

export const freshRmaLine = (): RmaLineForm => ({ part_id: "", quantity: "1", unit_price: "0", reason: "" });

/** Choosing a part fills the unit price from its list price while the price is still the initial 0. */
export function rmaLineWithPart(form: RmaLineForm, part: { id: string; list_price?: unknown } | undefined): RmaLineForm {
  if (!part) return { ...form, part_id: "" };
  const untouched = numberOf(form.unit_price) === 0;
  const price = typeof part.list_price === "number" && Number.isFinite(part.list_price) && untouched ? String(part.list_price) : form.unit_price;
  return { ...form, part_id: part.id, unit_price: price };
}

/** An empty or zero quantity is sent as 1, an empty price as 0; empty texts are left out. */
export function rmaLineInput(rmaId: string, form: RmaLineForm): AddRmaLine {
  const part = form.part_id.trim();
  const quantity = Number.parseFloat(form.quantity);
  const price = Number.parseFloat(form.unit_price);
  const reason = form.reason.trim();
  return {
    rma_id: rmaId,
    ...(part !== "" ? { part_id: part } : {}),
    quantity: Number.isFinite(quantity) && quantity !== 0 ? quantity : 1,
    unit_price: Number.isFinite(price) ? price : 0,
    ...(reason !== "" ? { reason } : {}),
  };
}

export class UnknownOrder extends Error {}

/**
 * The id of the sales order a return names: the field takes the order's number (as its example shows) or
 * its id. A text that is neither is refused here, before a return number is spent on it.
 */
export async function resolveOrderId(text: string): Promise<string> {
  const wanted = text.trim();
  const rows = await invoke("list_sales_orders", { search: wanted });
  const byNumber = rows.find((o) => o.order_number.toLowerCase() === wanted.toLowerCase());
  if (byNumber) return byNumber.id;
  try {
    const order = await invoke("get_sales_order_detail", { id: wanted });
    return order.id;
  } catch {
    // not an order's id either
  }
  throw new UnknownOrder(`Sales order ${wanted} not found`);
}

/** "Draft", "Authorized"...: the status with its first letter capitalised. */
export const statusWord = (status: string) => status.charAt(0).toUpperCase() + status.slice(1);

export const shortDate = (value: string) => value.slice(0, 10);
