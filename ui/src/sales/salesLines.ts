// The lines of quotes and sales orders as the screens and documents read them, and the line entry rows of
// the new-order and new-quote dialogs turned into the lines the create commands take.
import type { DocumentLine, LineItemInput } from "./commands";
import { roundCents } from "../lib/money";

/** A quantity below this counts as nothing left (the back end compares quantities the same way). */
const QTY_TOLERANCE = 1e-9;

const amount = (value: unknown) => (typeof value === "number" && Number.isFinite(value) ? value : 0);

/** What an edit dialog sends: the id, then each of the named fields whose text is not empty. */
export function editInput(id: string, fields: Record<string, string>): { id: string } & Record<string, string> {
  return { id, ...Object.fromEntries(Object.entries(fields).filter(([, text]) => text !== "")) };
}

/** The quantities of a line that say what is left to ship. */
export type ShippedQty = Pick<DocumentLine, "qty" | "qty_shipped">;

/** What is left to ship of a line (qty − qty_shipped), without float noise; 0 when nothing is. */
export function remainingQty(line: ShippedQty): number {
  const left = amount(line.qty) - amount(line.qty_shipped);
  return left > QTY_TOLERANCE * (1 + Math.abs(amount(line.qty))) ? Number(left.toPrecision(12)) : 0;
}

/** Why a quantity cannot ship from a line with `left` to ship, or null when it can: more is never cut to fit. */
export function overShipped(what: string, qty: number, left: number): string | null {
  return qty > left ? `Cannot ship ${qty} of ${what}: only ${left} left to ship` : null;
}

/** One row of the line entry: every field as typed. */
export interface LineRow {
  part_id: string;
  description: string;
  qty: string;
  unit_price: string;
}

export const freshLine = (): LineRow => ({ part_id: "", description: "", qty: "1", unit_price: "" });

/**
 * The lines a create command takes: the rows with a description or a price, each with its part (when
 * chosen), its description (when typed), the quantity (1 for an empty or zero one) and the price (0 for
 * an empty one).
 */
export function linesToSend(rows: readonly LineRow[]): LineItemInput[] {
  return rows
    .filter((r) => r.description.trim() !== "" || r.unit_price.trim() !== "")
    .map((r) => {
      const qty = Number.parseFloat(r.qty);
      const price = Number.parseFloat(r.unit_price);
      return {
        ...(r.part_id ? { part_id: r.part_id } : {}),
        ...(r.description.trim() !== "" ? { description: r.description } : {}),
        qty: Number.isFinite(qty) && qty !== 0 ? qty : 1,
        unit_price: Number.isFinite(price) ? price : 0,
      };
    });
}

/** A new document's figures while its lines are typed; tax and total are null when the rate is not known on
 *  the page. */
export interface RunningFigures {
  subtotal: number;
  tax: number | null;
  total: number | null;
}

/**
 * The figures the create command will store for these rows: each line sent is priced qty × price in cents,
 * the subtotal is their sum in cents, the tax that rate of the subtotal in cents (0 for no rate) and the
 * total the two added. A `rate` of null (a chosen rate the page cannot read) leaves tax and total to the
 * back end.
 */
export function runningFigures(rows: readonly LineRow[], rate: number | null): RunningFigures {
  const subtotal = roundCents(linesToSend(rows).reduce((sum, l) => sum + roundCents(l.qty * l.unit_price), 0));
  if (rate === null) return { subtotal, tax: null, total: null };
  const tax = roundCents(rate * subtotal);
  return { subtotal, tax, total: roundCents(subtotal + tax) };
}

/** A part as the line entry offers it; the parts list is the part store's. */
export interface PartChoice {
  id?: unknown;
  part_number?: unknown;
  description?: unknown;
  list_price?: unknown;
}

/** Choosing a part fills the row's description (kept when the part has none) and its list price;
 *  "Custom / service" (no part) keeps both. */
export function withPart(row: LineRow, part: PartChoice | undefined): LineRow {
  if (!part) return { ...row, part_id: "" };
  const description = typeof part.description === "string" && part.description !== "" ? part.description : row.description;
  const price = typeof part.list_price === "number" && Number.isFinite(part.list_price) ? String(part.list_price) : row.unit_price;
  return { ...row, part_id: String(part.id), description, unit_price: price };
}

/** "Sales Tax (8.25%)": the rate as a percentage with up to four decimals, trailing zeros dropped. */
export function taxRateLabel(rate: { name: unknown; rate: unknown }): string {
  const percent = (amount(rate.rate) * 100).toFixed(4).replace(/0+$/, "").replace(/\.$/, "");
  return `${String(rate.name)} (${percent}%)`;
}

/** "Acme Tools (C-1001)". */
export const customerLabel = (c: { id?: unknown; name?: unknown; customer_number?: unknown }) => `${String(c.name ?? "")} (${String(c.customer_number ?? "")})`;

/** "P-1001 - Steel bracket". */
export const partLabel = (p: PartChoice) => `${String(p.part_number ?? "")} - ${String(p.description ?? "")}`;
