// How the record screens write values: money in US dollars, dates as the part before the time, and a dash
// for what is missing.
const MONEY = new Intl.NumberFormat("en-US", { style: "currency", currency: "USD" });

export const DASH = "—";

/** "$1,234.50"; a dash for a missing or non-numeric value. */
export function formatMoney(value: unknown): string {
  return typeof value === "number" && Number.isFinite(value) ? MONEY.format(value) : DASH;
}

/** The text before its first "T" (an RFC 3339 time stamp's date); the whole text when it has none. */
export function datePart(text: unknown): string {
  if (typeof text !== "string" || text === "") return DASH;
  const t = text.indexOf("T");
  return t < 0 ? text : text.slice(0, t);
}

/** The value as text, or a dash when it is missing or empty. */
export function orDash(value: unknown): string {
  if (value === null || value === undefined || value === "") return DASH;
  return String(value);
}
