// How the screens write money, dates and parts: US dollars in the en-US format, date texts cut before
// their time part, a part by its number and description.

/** An en-US number format made when first asked for: making the page's first one loads the locale's data
 *  (some 15 ms), which a first screen that shows no number should not wait for. */
export function numberFormat(options: Intl.NumberFormatOptions): () => Intl.NumberFormat {
  let made: Intl.NumberFormat | undefined;
  return () => (made ??= new Intl.NumberFormat("en-US", options));
}

const DOLLARS = numberFormat({ style: "currency", currency: "USD" });
const WHOLE_DOLLARS = numberFormat({
  style: "currency",
  currency: "USD",
  minimumFractionDigits: 0,
  maximumFractionDigits: 0,
});

export const DASH = "—";

/** A finite number, or 0 for anything else. */
export function num(value: unknown): number {
  return typeof value === "number" && Number.isFinite(value) ? value : 0;
}

/** "$1,234.50"; a missing value counts as 0, and so does one of less than half a cent either way, so a
 *  settled balance never reads "-$0.00". */
export function formatMoney(value: unknown): string {
  const n = num(value);
  return DOLLARS().format(Math.abs(n) < 0.005 ? 0 : n);
}

/** "$1,235": dollars without cents, halves rounded away from zero. */
export function formatWholeDollars(value: unknown): string {
  return WHOLE_DOLLARS().format(num(value));
}

/** "$1,234.50" as formatMoney writes it, but a dash for a missing or non-numeric value. */
export function moneyOrDash(value: unknown): string {
  return typeof value === "number" && Number.isFinite(value) ? formatMoney(value) : DASH;
}

/** The value as text, or a dash when it is missing or empty. */
export function orDash(value: unknown): string {
  if (value === null || value === undefined || value === "") return DASH;
  return String(value);
}

/** The date of a date or date-time text, everything before its first "T" or blank ("2026-12-17 01:38:52" and
 *  "2026-12-17T01:38:52Z" read "2026-12-17"), or a dash when empty. */
export function dateText(value: unknown): string {
  if (typeof value !== "string" || value === "") return DASH;
  const cut = value.search(/[T ]/);
  return cut === -1 ? value : value.slice(0, cut);
}

/** A stored time where its screen shows the time: cut before a "T", else whole, so the database's
 *  "2026-12-17 01:38:52" keeps its time; a dash when empty. */
export function stampText(value: unknown): string {
  if (typeof value !== "string" || value === "") return DASH;
  const cut = value.indexOf("T");
  return cut === -1 ? value : value.slice(0, cut);
}

/** A stored code as words: "inventory_adjustment" reads "Inventory adjustment"; an empty one a dash. */
export function codeWords(code: unknown): string {
  if (typeof code !== "string" || code.trim() === "") return DASH;
  const words = code.trim().replace(/[_-]+/g, " ").replace(/\s+/g, " ").toLowerCase();
  return words.charAt(0).toUpperCase() + words.slice(1);
}

/** A part as a title or a choice names it: "P-1001 — Steel bracket", or the number alone without a description. */
export function partName(part: { part_number: string; description: string | null }): string {
  return part.description ? `${part.part_number} — ${part.description}` : part.part_number;
}
