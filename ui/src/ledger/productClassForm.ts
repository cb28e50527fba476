// The product-class form: its fields, how a class fills it, and what saving sends.
import type { ProductClass, ProductClassInput } from "../master_data/commands";

export const CLASS_SLOTS = [
  { field: "inventory_account", label: "Inventory", hint: "Debited when a PO line for this class is received" },
  { field: "revenue_account", label: "Revenue", hint: "Credited when a part of this class is invoiced" },
  { field: "cos_account", label: "COS — Material", hint: "Debited when inventory of this class is issued" },
  { field: "cos_labor_account", label: "COS — Labor", hint: "Labor cost of goods for this class" },
  { field: "cos_overhead_account", label: "COS — Overhead", hint: "Applied overhead for this class" },
  { field: "cos_outsource_account", label: "COS — Outsource", hint: "Outsourced operations for this class" },
  { field: "voucher_account", label: "Voucher / AP", hint: "Default account for vendor bills on this class" },
] as const;

export const CLASS_FLAGS = [
  { field: "force_resale", label: "Force resale" },
  { field: "block_autopick", label: "Block auto-pick" },
  { field: "non_inventory_default", label: "Non-inventory by default" },
  { field: "is_default", label: "Default class" },
  { field: "is_active", label: "Active" },
] as const;

type SlotField = (typeof CLASS_SLOTS)[number]["field"];
type FlagField = (typeof CLASS_FLAGS)[number]["field"];

/** What the form shows: account slots as account numbers ("" for the fallback), lead time as typed. */
export type ClassForm = { code: string; description: string; leadtime_days: string } & Record<SlotField, string> & Record<FlagField, boolean>;

export function emptyClassForm(): ClassForm {
  const form = { code: "", description: "", leadtime_days: "0", force_resale: false, block_autopick: false, non_inventory_default: false, is_default: false, is_active: true } as ClassForm;
  for (const s of CLASS_SLOTS) form[s.field] = "";
  return form;
}

export function classToForm(c: ProductClass): ClassForm {
  const form = emptyClassForm();
  form.code = c.code;
  form.description = c.description;
  form.leadtime_days = String(c.leadtime_days);
  for (const s of CLASS_SLOTS) form[s.field] = c[s.field] ?? "";
  for (const f of CLASS_FLAGS) form[f.field] = c[f.field];
  return form;
}

/** The class input of everything the form shows: blank slots as null, lead time 0 when unreadable. */
export function formToInput(form: ClassForm): ProductClassInput {
  const lead = Number.parseInt(form.leadtime_days, 10);
  const input: ProductClassInput = { code: form.code, description: form.description };
  for (const s of CLASS_SLOTS) input[s.field] = form[s.field] === "" ? null : form[s.field];
  input.leadtime_days = Number.isFinite(lead) ? lead : 0;
  for (const f of CLASS_FLAGS) input[f.field] = form[f.field];
  return input;
}

/** What saving an edited class sends: the code (always) and the fields that differ from the class as it
 *  was opened. Fields the form does not show (vendor, instructions) are never sent, so they stay. */
export function changedInput(original: ClassForm, form: ClassForm): ProductClassInput {
  const before: Record<string, unknown> = { ...formToInput(original) };
  const after = formToInput(form);
  const changed = Object.entries(after).filter(([key, value]) => key !== "code" && before[key] !== value);
  return { code: after.code, ...Object.fromEntries(changed) };
}
