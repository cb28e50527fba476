// A node's last result as a person reads it: one row per field, named in words, ids left out (the record
// is named by its number and name instead), a nested record's fields under its name, a list by its length.

export interface OutputRow {
  label: string;
  value: string;
}

const ID_TEXT = /^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$/i;

/** "order_number" → "Order number", "qoh" → "QOH". */
export function fieldWords(key: string): string {
  if (key.toLowerCase() === "qoh") return "QOH";
  const words = key.replace(/([a-z])([A-Z])/g, "$1 $2").replace(/[_.]+/g, " ").trim().toLowerCase();
  return words.charAt(0).toUpperCase() + words.slice(1);
}

const isId = (key: string, value: unknown) => key === "id" || key.endsWith("_id") || key.endsWith("Id") || (typeof value === "string" && ID_TEXT.test(value));

function scalarText(value: unknown): string {
  if (value === null || value === undefined || value === "") return "—";
  if (typeof value === "boolean") return value ? "Yes" : "No";
  return String(value);
}

function rowsOf(value: unknown, prefix: string, out: OutputRow[]): void {
  if (Array.isArray(value)) {
    const scalars = value.every((v) => v === null || typeof v !== "object");
    out.push({ label: prefix || "Items", value: scalars && value.length > 0 ? value.map(scalarText).join(", ") : `${value.length} ${value.length === 1 ? "item" : "items"}` });
    return;
  }
  if (value === null || typeof value !== "object") {
    out.push({ label: prefix || "Result", value: scalarText(value) });
    return;
  }
  for (const [key, inner] of Object.entries(value)) {
    if (isId(key, inner)) continue;
    rowsOf(inner, prefix ? `${prefix} · ${fieldWords(key)}` : fieldWords(key), out);
  }
}

/** The rows of a result kept as JSON text; text that is not JSON is one row of its own. */
export function outputRows(data: string): OutputRow[] {
  let value: unknown;
  try {
    value = JSON.parse(data);
  } catch {
    return [{ label: "Result", value: data }];
  }
  const rows: OutputRow[] = [];
  rowsOf(value, "", rows);
  return rows;
}
