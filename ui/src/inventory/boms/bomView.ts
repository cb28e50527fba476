// What the BOM screen computes from the back end's records: money in US dollars, the cost of one
// output unit, the rows of the foldable tree that show, and the input of the new-BOM form.
import type { BomTreeRow, CreateBomInput } from "../../production/commands";
import { DASH, formatMoney, num } from "../../lib/format";

export { DASH, formatMoney };

/** A quantity as the back end sent it, without padding. */
export function formatQty(value: unknown): string {
  return String(num(value));
}

/** The text or a dash when it is missing or empty. */
export function orDash(value: unknown): string {
  return typeof value === "string" && value !== "" ? value : DASH;
}

/** Cost of one output unit: the batch cost over the yield, a dash when the yield is not above zero. */
export function costPerUnitText(totalCost: unknown, qtyProduced: unknown): string {
  const yieldQty = num(qtyProduced);
  return yieldQty > 0 ? formatMoney(num(totalCost) / yieldQty) : DASH;
}

// ---- the tree -------------------------------------------------------------------------------------

/** What folding reads of a tree row. */
export type TreeLine = Pick<BomTreeRow, "level" | "bom_id" | "part_id" | "part_number" | "has_sub_bom">;

/** A row's fold key: its BOM, its part and its position, so repeated parts fold one by one. */
export function treeRowKey(row: TreeLine, index: number): string {
  return `${row.bom_id}:${row.part_id}:${index}`;
}

export interface ShownTreeRow<R extends TreeLine = TreeLine> {
  row: R;
  key: string;
  /** The row links a sub-assembly and carries a toggle. */
  foldable: boolean;
  folded: boolean;
}

/**
 * The rows that show, in the order given. A row of level L is hidden when one of its ancestors is
 * folded; its ancestors are, for each level below L, the nearest earlier row of that level.
 */
export function visibleTreeRows<R extends TreeLine>(rows: readonly R[], folded: ReadonlySet<string>): ShownTreeRow<R>[] {
  const shown: ShownTreeRow<R>[] = [];
  const ancestors: string[] = []; // ancestors[k]: key of the nearest earlier row of level k
  rows.forEach((row, index) => {
    const level = Math.max(0, Math.trunc(row.level));
    const key = treeRowKey(row, index);
    ancestors.length = Math.min(ancestors.length, level);
    const hidden = ancestors.some((k) => k !== undefined && folded.has(k));
    ancestors[level] = key;
    if (hidden) return;
    const foldable = row.has_sub_bom;
    shown.push({ row, key, foldable, folded: foldable && folded.has(key) });
  });
  return shown;
}

// ---- the new-BOM form -----------------------------------------------------------------------------

export interface ComponentRow {
  partId: string;
  qty: string;
}

export interface NewBomForm {
  outputPartId: string;
  qtyProduced: string;
  description: string;
  components: ComponentRow[];
}

export const EMPTY_COMPONENT: ComponentRow = { partId: "", qty: "1" };

export function emptyNewBomForm(): NewBomForm {
  return { outputPartId: "", qtyProduced: "1", description: "", components: [] };
}

/** What is wrong with the typed yield, in the field's own words, or null when it can be sent (an empty
 *  field is left out and the BOM yields one). */
export function qtyProducedError(text: string): string | null {
  if (text.trim() === "") return null;
  const y = Number(text.trim());
  return Number.isFinite(y) && y > 0 ? null : "Qty Produced must be a positive number.";
}

/**
 * The `create_bom` input of the form, or null without an output part. An empty yield or description is
 * left out; only component rows with a part are sent, their quantity 1 when it cannot be read.
 */
export function createBomInput(form: NewBomForm): CreateBomInput | null {
  if (!form.outputPartId) return null;
  const input: CreateBomInput = { output_part_id: form.outputPartId, lines: [] };
  if (form.qtyProduced.trim() !== "") {
    const y = Number.parseFloat(form.qtyProduced);
    if (Number.isFinite(y)) input.qty_produced = y;
  }
  if (form.description !== "") input.description = form.description;
  input.lines = form.components
    .filter((c) => c.partId !== "")
    .map((c) => {
      const q = Number.parseFloat(c.qty);
      return { component_part_id: c.partId, qty: Number.isFinite(q) ? q : 1 };
    });
  return input;
}
