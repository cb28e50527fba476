// The part forms and the stock adjustment as the commands take them: texts of the form turned into the
// create and update inputs, and a typed quantity turned into the signed change of an adjustment.
import { asText, parsedNumber } from "../../records/forms";
import type { CreatePartInput, PartListItem, UpdatePartInput } from "../commands";
import type { AdjustmentInput } from "../../purchasing/commands";

export type PartField =
  | "description"
  | "category"
  | "uom"
  | "avg_cost"
  | "list_price"
  | "qoh"
  | "reorder_point"
  | "preferred_vendor_id"
  | "barcode";

export type PartForm = Record<PartField, string>;
export type EditField = Exclude<PartField, "qoh">;
export type EditForm = Record<EditField, string>;

type NumberField = "avg_cost" | "list_price" | "qoh" | "reorder_point";
const NUMBERS: readonly PartField[] = ["avg_cost", "list_price", "qoh", "reorder_point"];
const isNumber = (field: PartField): field is NumberField => NUMBERS.includes(field);

export function newPartForm(): PartForm {
  return { description: "", category: "", uom: "EA", avg_cost: "", list_price: "", qoh: "", reorder_point: "", preferred_vendor_id: "", barcode: "" };
}

/** A form's fields in their order: texts when not empty, numbers as the numbers they read as when not
 *  empty (a text that reads as no number is left out). */
function filledFields(form: Partial<Record<PartField, string>>, fields: readonly PartField[]): CreatePartInput {
  const out: CreatePartInput = {};
  for (const f of fields) {
    const v = form[f] ?? "";
    if (isNumber(f)) {
      const n = parsedNumber(v);
      if (n !== undefined) out[f] = n;
    } else if (v !== "") out[f] = v;
  }
  return out;
}

/** The create input: empty fields left out. */
export function createInput(form: PartForm): CreatePartInput {
  return filledFields(form, ["description", "category", "uom", "avg_cost", "list_price", "qoh", "reorder_point", "preferred_vendor_id", "barcode"]);
}

/** The edit form of a list row: missing texts empty, numbers as their text. */
export function editFormOf(row: PartListItem): EditForm {
  return {
    description: asText(row.description),
    category: asText(row.category),
    uom: asText(row.uom),
    avg_cost: asText(row.avg_cost),
    list_price: asText(row.list_price),
    reorder_point: asText(row.reorder_point),
    preferred_vendor_id: asText(row.preferred_vendor_id),
    barcode: asText(row.barcode),
  };
}

/** The update input: only the fields the form shows, never the quantity. Empty texts and numbers keep
 *  the stored value; an empty vendor or barcode is sent as null, which clears it. */
export function updateInput(id: string, form: EditForm): UpdatePartInput {
  const input: UpdatePartInput = { id, ...filledFields(form, ["description", "category", "uom", "avg_cost", "list_price", "reorder_point"]) };
  input.preferred_vendor_id = form.preferred_vendor_id === "" ? null : form.preferred_vendor_id;
  input.barcode = form.barcode === "" ? null : form.barcode;
  return input;
}

export type AdjType = "receipt" | "issue" | "adjustment" | "count";

export const ADJ_TYPES: readonly { value: AdjType; label: string; qtyLabel: string }[] = [
  { value: "receipt", label: "Receipt (+ incoming stock)", qtyLabel: "Qty Received (will be added)" },
  { value: "issue", label: "Issue (− consumed / shipped)", qtyLabel: "Qty to Issue (will be subtracted)" },
  { value: "adjustment", label: "Adjustment (± correction)", qtyLabel: "Qty Change (+ or −)" },
  { value: "count", label: "Count (set from physical count)", qtyLabel: "New Physical Count (qty on hand)" },
];

export const QTY_ERROR = "Enter a valid quantity. Physical counts may be zero.";

export interface AdjustmentEntry {
  partId: string;
  type: AdjType;
  qty: string;
  reason: string;
  reference: string;
  /** The quantity on hand the dialog showed. */
  shownQoh: number;
}

/** The arguments of `create_adjustment` (without the request key), or null when the quantity is refused.
 *  A count sends no change of its own: the counted quantity and the stock it was counted against, from
 *  which the back end works out the change. */
export function adjustmentArgs(e: AdjustmentEntry): { input: AdjustmentInput; countedQty?: number; expectedQoh?: number } | null {
  const q = e.qty.trim() === "" ? Number.NaN : Number(e.qty);
  if (!Number.isFinite(q)) return null;
  if (e.type === "count" ? q < 0 : q === 0) return null;
  const delta = e.type === "issue" ? -Math.abs(q) : e.type === "receipt" ? Math.abs(q) : e.type === "count" ? 0 : q;
  const input: AdjustmentInput = { part_id: e.partId, adj_type: e.type, qty_delta: delta };
  if (e.reason !== "") input.reason = e.reason;
  if (e.reference !== "") input.reference = e.reference;
  return e.type === "count" ? { input, countedQty: q, expectedQoh: e.shownQoh } : { input };
}
