// Native purchase orders and their receipts, purchase units, shortages and the orders made for them: each command's arguments and its result.
import type { Command, NoArgs, RequestKey } from "../lib/commands/command";

// ---------------------------------------------------------------- purchase units

/** How a part is bought: one `purchase_uom` holds `stock_per_purchase` of the part's own `stock_uom`. */
export interface PurchaseUnits {
  purchase_uom: string;
  stock_uom: string;
  stock_per_purchase: number;
}

// ---------------------------------------------------------------- purchase orders

export interface NativePoLineInput {
  part_id?: string | null;
  description?: string | null;
  /** In the part's purchase unit. */
  qty_ordered: number;
  /** Per purchase unit. */
  unit_cost: number;
}

export interface NativePoInput {
  vendor_id: string;
  expected_date?: string | null;
  notes?: string | null;
  lines: NativePoLineInput[];
}

export interface CreatedPo {
  id: string;
  po_number: string;
}

/** One line of an order: quantities and cost in its purchase unit, with the conversion it was ordered with. */
export interface NativePoLine {
  id: string;
  part_id: string | null;
  part_number: string | null;
  description: string | null;
  qty_ordered: number;
  qty_received: number;
  unit_cost: number;
  line_total: number;
  purchase_uom: string;
  stock_uom: string;
  stock_per_purchase: number;
}

/** What the detail and the list both begin with. */
export interface NativePoHeading {
  id: string;
  po_number: string;
  vendor_id: string;
  vendor_name: string;
  /** "draft", "sent", "received" or "cancelled". */
  status: string;
  expected_date: string | null;
}

export interface NativePoDetail extends NativePoHeading {
  notes: string | null;
  subtotal: number;
  total: number;
  created_at: string;
  lines: NativePoLine[];
}

export interface NativePoListRow extends NativePoHeading {
  total: number;
  line_count: number;
  created_at: string;
}

/** A quantity received on one line, in its purchase unit. */
export interface ReceivePoLine {
  line_id: string;
  qty: number;
}

/** The purchase orders raised for a work order's shortages, one a vendor. */
export interface GeneratedPo {
  po_id: string;
  po_number: string;
  vendor_name: string;
  line_count: number;
}

/** A part a work order needs more of than there is, in stock units. */
export interface MaterialShortage {
  part_id: string;
  part_number: string;
  required_qty: number;
  qoh: number;
  /** required_qty − qoh, above 0. */
  shortage: number;
  preferred_vendor_id: string | null;
  preferred_vendor_name: string | null;
}

/** A shortage with the stock units the work order's own open purchase orders (draft or sent) still bring of it. */
export type ShortageOnOrder = MaterialShortage & { on_order: number };

/** The work order's open purchase orders, and what they still bring of each of its shortages. */
export interface OpenShortagePos {
  orders: GeneratedPo[];
  on_order: { part_id: string; on_order: number }[];
}

// ---------------------------------------------------------------- vendor bills

/** A new bill: against a purchase order, or an expense bill without one. */
export interface NewVendorBill {
  po_id?: string | null;
  vendor_id: string;
  /** null (the form's unreadable amount) is refused by the back end with its own message, which the form shows. */
  amount: number | null;
  due_date?: string | null;
  notes?: string | null;
  /** The vendor's own number for the bill. */
  vendor_invoice_number?: string | null;
}

export interface CreatedBill {
  id: string;
  bill_number: string;
}

export interface VendorBill {
  id: string;
  bill_number: string;
  vendor_id: string;
  vendor_name: string;
  /** "open", "paid" or "void". */
  status: string;
  amount: number;
  balance_due: number;
  due_date: string | null;
  created_at: string;
  /** The purchase order billed; null for an expense bill. */
  po_id?: string | null;
  po_number?: string | null;
  /** The vendor's own number for the bill; null when none was given. */
  vendor_invoice_number?: string | null;
}

export interface NewBillPayment {
  bill_id: string;
  amount: number;
  payment_date: string;
  note?: string | null;
}

export interface BillPayment {
  id: string;
  amount: number;
  payment_date: string;
  reversed_at: string | null;
  reversal_reason: string | null;
}

// ---------------------------------------------------------------- corrections

/** One production report of a work order, as the history lists it. */
export interface ProductionReportLine {
  /** The report's created_at as stored (UTC). */
  date: string;
  good: number;
  /** Rework units not resolved yet; can be a hair below 0 after the last disposition. */
  held: number;
  id: string;
  reason: string;
  /** Resolved rework units that came out good. */
  recovered_good: number;
  rework: number;
  /** Resolved rework units scrapped. */
  rework_scrap: number;
  scrap: number;
}

export interface RecoveryCredit {
  amount: number;
  date: string;
  id: string;
  reason: string | null;
  reversed_at: string | null;
}

export interface RecoveryPayment {
  /** The part applied to the invoice. */
  applied: number;
  /** The excess put to the customer's credit. */
  credit: number;
  date: string;
  id: string;
  reason: string | null;
  /** The whole sum received. */
  received: number;
  reversed_at: string | null;
}

/** An invoice's payments and applied credits, reversed ones included, and its customer's available credit. */
export interface InvoiceRecovery {
  available_credit: number;
  credits: RecoveryCredit[];
  payments: RecoveryPayment[];
}

// ---------------------------------------------------------------- stock and lots

/** A manual stock movement: `adj_type` "receipt", "issue", "adjustment" or "count". */
export interface AdjustmentInput {
  part_id: string;
  adj_type: string;
  qty_delta: number;
  reason?: string | null;
  reference?: string | null;
}

/** One row of the journal of stock changes. */
export interface Adjustment {
  id: string;
  part_id: string;
  part_number: string;
  adj_type: string;
  qty_delta: number;
  reason: string | null;
  reference: string | null;
  created_at: string;
}

export interface LotInput {
  part_id: string;
  lot_number: string;
  serial_number?: string | null;
  qty: number;
  received_date?: string | null;
  expiry_date?: string | null;
  reference_type?: string | null;
  reference_id?: string | null;
}

export interface Lot {
  id: string;
  part_id: string;
  lot_number: string;
  serial_number: string;
  qty: number;
  received_date: string | null;
  expiry_date: string | null;
  /** "available", "reserved", "quarantine", "expired" or "consumed". */
  status: string;
  reference_type: string | null;
  reference_id: string | null;
  created_at: string;
}

export interface PurchasingCommands {
  analyze_shortages: Command<{ woId: string }, MaterialShortage[]>;
  cancel_native_po: Command<{ poId: string }, null>;
  create_native_po: Command<{ input: NativePoInput }, CreatedPo>;
  /** Answers how many orders it made. */
  create_reorder_pos: Command<NoArgs, number>;
  generate_shortage_pos: Command<{ woId: string } & RequestKey, GeneratedPo[]>;
  get_native_po_detail: Command<{ id: string }, NativePoDetail>;
  get_purchase_units: Command<{ partId: string }, PurchaseUnits>;
  list_native_pos: Command<{ vendorId?: string | null; search?: string | null; statusFilter?: string | null }, NativePoListRow[]>;
  /** A negative limit lists every bill; without one, 200 from `offset`. */
  /** The work order's own open purchase orders (draft or sent): what its shortages are on order with. */
  list_shortage_pos: Command<{ woId: string }, OpenShortagePos>;
  receive_native_po: Command<{ poId: string }, null>;
  receive_native_po_lines: Command<{ poId: string; lines: ReceivePoLine[] } & RequestKey, null>;
  send_native_po: Command<{ poId: string }, null>;
  set_purchase_units: Command<{ partId: string; purchaseUom: string; stockPerPurchase: number }, null>;
}
