// What the purchasing screen shows of its orders and what it sends: status colours, quantities with their
// units, the new-order form and its input, the quantities of a receipt, and the reorder run's message.
import type { Tone } from "../records/DetailBlocks";
import type { NativePoDetail, NativePoInput, NativePoLine, NativePoLineInput, PurchaseUnits, ReceivePoLine } from "./commands";
import type { PartListItem } from "../master_data/commands";

export const PO_STATUS_TONES: Record<string, Tone> = { draft: "muted", sent: "blue", received: "green", cancelled: "red" };

export const PO_STATUS_OPTIONS: [string, string][] = [
  ["", "All Statuses"],
  ["draft", "Draft"],
  ["sent", "Sent"],
  ["received", "Received"],
  ["cancelled", "Cancelled"],
];


/** A quantity without floating-point noise: 0.1 × 3 reads 0.3, 12 reads 12. */
export function qtyText(value: number): string {
  return String(Number(value.toFixed(6)));
}

/** "12 BOX"; the unit left off when there is none. */
export function withUnit(qty: number, unit: string | null | undefined): string {
  return !unit ? qtyText(qty) : `${qtyText(qty)} ${unit}`;
}

export const remaining = (line: NativePoLine): number => Math.max(0, line.qty_ordered - line.qty_received);

export const hasPart = (line: NativePoLine): boolean => !!line.part_id;

/** Which buttons an order of this status offers a writer. */
export function poActions(status: string): { send: boolean; receive: boolean; cancel: boolean } {
  const open = status === "draft" || status === "sent";
  return { send: status === "draft", receive: open, cancel: open };
}

// ------------------------------------------------------------------------------------------ receiving

/** The quantity typed for each line when the receive dialog opens: what is still to come. */
export function initialReceipt(order: NativePoDetail): Record<string, string> {
  const typed: Record<string, string> = {};
  for (const line of order.lines) typed[line.id] = qtyText(remaining(line));
  return typed;
}

/** Why a quantity cannot be received on a line, or null when it can: more than remains is never cut to fit. */
export function overReceived(line: NativePoLine, qty: number): string | null {
  const left = remaining(line);
  // The remainder as shown (and as the Max button fills it) may differ from the float one in its last digits.
  if (qty <= left + 1e-9 * (1 + Math.abs(line.qty_ordered))) return null;
  const what = line.part_number || line.description || "this line";
  return `Cannot receive ${withUnit(qty, line.purchase_uom)} of ${what}: only ${withUnit(left, line.purchase_uom)} remaining`;
}

/** What a receipt did, for the success message. */
export function receivedText(order: NativePoDetail, lines: readonly ReceivePoLine[]): string {
  if (lines.length === 0) return `Nothing received on ${order.po_number}`;
  if (lines.length > 1) return `Received ${lines.length} lines on ${order.po_number}`;
  const line = order.lines.find((l) => l.id === lines[0].line_id);
  const what = line?.part_number || line?.description || "a line";
  return `Received ${withUnit(lines[0].qty, line?.purchase_uom)} of ${what} on ${order.po_number}`;
}

/** The lines sent to receive: one per typed entry whose number is above 0 (an unreadable text counts 0). */
export function receiptLines(typed: Record<string, string>): ReceivePoLine[] {
  return Object.entries(typed)
    .map(([line_id, t]) => {
      const qty = Number.parseFloat(t);
      return { line_id, qty: Number.isFinite(qty) ? qty : 0 };
    })
    .filter((l) => l.qty > 0);
}

// ------------------------------------------------------------------------------------------ new order

export interface PoLineForm {
  key: number;
  part_id: string;
  description: string;
  qty: string;
  unit_cost: string;
}

export interface PoForm {
  vendor_id: string;
  expected_date: string;
  notes: string;
  lines: PoLineForm[];
}

let lineKeys = 0;
export const emptyPoLine = (): PoLineForm => ({ key: ++lineKeys, part_id: "", description: "", qty: "1", unit_cost: "" });
export const emptyPoForm = (): PoForm => ({ vendor_id: "", expected_date: "", notes: "", lines: [emptyPoLine()] });

/** A part as a PO line's choice reads it. */
export interface PoPartChoice {
  id: string;
  description: string | null;
  avg_cost: number;
}

/** Choosing a part puts its description on the line (replacing one the previous part put there, keeping
 *  one typed by hand); "— part (optional) —" keeps the line's text. */
export function withPoPart(line: PoLineForm, part: PoPartChoice | undefined, previous: PoPartChoice | undefined): PoLineForm {
  if (!part) return { ...line, part_id: "" };
  const untouched = line.description === "" || line.description === (previous?.description ?? "");
  return { ...line, part_id: part.id, description: untouched && part.description ? part.description : line.description };
}

/** The cost a chosen part suggests per purchase unit: its average stock cost times the units a purchase unit
 *  brings, to at most four decimals; empty when the part has no cost yet. */
export function suggestedCost(part: PoPartChoice, units: PurchaseUnits): string {
  const cost = part.avg_cost * units.stock_per_purchase;
  return Number.isFinite(cost) && cost > 0 ? String(Number(cost.toFixed(4))) : "";
}

/** The distinct parts chosen on the form, in the order they first appear. */
export function formPartIds(form: PoForm): string[] {
  return [...new Set(form.lines.map((l) => l.part_id).filter((id) => id !== ""))];
}

/** "Order quantity and unit cost are in BOX. 1 BOX = 12 EA. This line receives 24 EA." */
export function unitsHint(units: PurchaseUnits, qty: string): string {
  const q = Number.parseFloat(qty);
  const stock = (Number.isFinite(q) ? q : 0) * units.stock_per_purchase;
  return (
    `Order quantity and unit cost are in ${units.purchase_uom}. 1 ${units.purchase_uom} = ${qtyText(units.stock_per_purchase)} ${units.stock_uom}. ` +
    `This line receives ${qtyText(stock)} ${units.stock_uom}.`
  );
}

const readNumber = (t: string, otherwise: number) => {
  const n = Number.parseFloat(t);
  return Number.isFinite(n) ? n : otherwise;
};

export interface PoInput {
  input: NativePoInput;
  /** The part lines left out for a missing quantity or cost. */
  droppedPartIds: string[];
}

/** The `input` of create_native_po: empty header texts left out; lines without a quantity or cost left out. */
export function createPoInput(form: PoForm): PoInput {
  const kept = form.lines.filter((l) => l.qty.trim() !== "" && l.unit_cost.trim() !== "");
  const droppedPartIds = form.lines.filter((l) => !kept.includes(l) && l.part_id !== "").map((l) => l.part_id);
  const lines = kept.map((l): NativePoLineInput => ({
    ...(l.part_id !== "" && { part_id: l.part_id }),
    ...(l.description !== "" && { description: l.description }),
    qty_ordered: readNumber(l.qty, 1),
    unit_cost: readNumber(l.unit_cost, 0),
  }));
  const input: NativePoInput = {
    vendor_id: form.vendor_id,
    ...(form.expected_date !== "" && { expected_date: form.expected_date }),
    ...(form.notes !== "" && { notes: form.notes }),
    lines,
  };
  return { input, droppedPartIds };
}

/** The order's total as creating it will store it: qty × cost summed over the lines that will be sent. */
export const poRunningTotal = (form: PoForm): number =>
  createPoInput(form).input.lines.reduce((sum, l) => sum + l.qty_ordered * l.unit_cost, 0);

/** "2 line(s) dropped (missing qty or cost): BOLT-1, unknown part". */
export function droppedWarning(partIds: string[], parts: readonly Pick<PartListItem, "id" | "part_number">[]): string {
  const numbers = partIds.map((id) => {
    const part = parts.find((p) => p.id === id);
    return part ? part.part_number : "unknown part";
  });
  return `${partIds.length} line(s) dropped (missing qty or cost): ${numbers.join(", ")}`;
}

/** The reorder run's message: what it made, or the error. */
export function reorderMessage(n: number): string {
  if (n <= 0) return "No parts below reorder point with a preferred vendor.";
  return `Created ${n} reorder ${n > 1 ? "POs" : "PO"}.`;
}
