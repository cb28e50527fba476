// What the audit log says about one record: the name a person knows it by, and the values before and after a
// change. The stored rows carry only the values a change wrote, so the record's state before a change is the
// values of its older rows laid over each other, oldest first.
import type { AuditEntry } from "../system/commands";

export type AuditValues = Record<string, unknown>;

/** The values a row wrote; nothing when it wrote none or its text is not a JSON object. */
export function entryValues(entry: AuditEntry): AuditValues {
  if (!entry.new_data) return {};
  try {
    const parsed: unknown = JSON.parse(entry.new_data);
    return parsed && typeof parsed === "object" && !Array.isArray(parsed) ? (parsed as AuditValues) : {};
  } catch {
    return {};
  }
}

const text = (value: unknown) => (typeof value === "string" && value.trim() !== "" ? value.trim() : null);
const joined = (...parts: unknown[]) => {
  const shown = parts.map(text).filter((p): p is string => p !== null);
  return shown.length ? shown.join(" · ") : null;
};

/** The record's number and name as its values give them, or null when they give neither. */
export function recordName(entityType: string, values: AuditValues): string | null {
  switch (entityType) {
    case "customer":
      return joined(values.customer_number, values.name);
    case "vendor":
      return joined(values.vendor_code, values.name);
    case "part":
      return joined(values.part_number, values.description);
    case "fiscal_period": {
      const { year, month } = values;
      return typeof year === "number" && typeof month === "number"
        ? `${year}-${String(month).padStart(2, "0")}`
        : null;
    }
    case "company":
      return joined(values.name) ?? "Company settings";
    default:
      return joined(values.number, values.name);
  }
}

const key = (e: AuditEntry) => `${e.entity_type}\u0000${e.entity_id}`;

/** The name of each record the rows mention, from every row about it (the newest values win). */
export function recordNames(entries: AuditEntry[]): Map<string, string> {
  const merged = new Map<string, AuditValues>();
  for (const e of [...entries].reverse()) merged.set(key(e), { ...merged.get(key(e)), ...entryValues(e) });
  const names = new Map<string, string>();
  for (const e of entries) {
    const name = recordName(e.entity_type, merged.get(key(e)) ?? {});
    if (name) names.set(key(e), name);
  }
  return names;
}

export const nameOf = (names: Map<string, string>, entry: AuditEntry) => names.get(key(entry)) ?? null;

export interface FieldChange {
  field: string;
  before: unknown;
  after: unknown;
  changed: boolean;
}

const same = (a: unknown, b: unknown) => JSON.stringify(a ?? null) === JSON.stringify(b ?? null);

/** The fields before and after `entry`, given every row of its record newest first (as the log lists them).
 *  A create has nothing before it; a delete leaves nothing after it. */
export function changesOf(entry: AuditEntry, history: AuditEntry[]): FieldChange[] {
  const at = history.findIndex((h) => h.id === entry.id);
  const older = at < 0 ? [] : history.slice(at + 1).reverse();
  const before: AuditValues = entry.action === "create" ? {} : Object.assign({}, ...older.map(entryValues));
  const after: AuditValues = entry.action === "delete" ? {} : { ...before, ...entryValues(entry) };
  const fields = [...new Set([...Object.keys(before), ...Object.keys(after)])].sort();
  return fields.map((field) => ({
    field,
    before: before[field],
    after: after[field],
    changed: !same(before[field], after[field]),
  }));
}

/** A stored value as a person reads it. */
export function shownValue(value: unknown): string {
  if (value === undefined || value === null || value === "") return "—";
  if (typeof value === "boolean") return value ? "Yes" : "No";
  if (typeof value === "object") return JSON.stringify(value);
  return String(value);
}
