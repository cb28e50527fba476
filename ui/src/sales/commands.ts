// Quotes, sales orders, shipments and invoices: each command's arguments and its result.
import type { Command, IdArgs } from "../lib/commands/command";

// The records are object types rather than interfaces, so that the page's record helpers that read any
// record by its field names (the flow, the trace, the chain editors) take them as they are.

// ---- what the page sends -------------------------------------------------------------------------

/** The list filters of quotes, orders and invoices: a search text and a status. */
export type DocumentFilter = {
  search?: string | null;
  statusFilter?: string | null;
};

/** One line of a new quote or order, or a line added to an order; no part for a custom or service line. */
export type LineItemInput = {
  part_id?: string | null;
  description?: string | null;
  qty: number;
  unit_price: number;
};

/**
 * The tax of a new quote or order: left out, the customer's default rate; null, "No tax"; an id, that rate.
 */
type DocumentTaxChoice = {
  tax_rate_id?: string | null;
};

export type CreateQuote = DocumentTaxChoice & {
  customer_id: string;
  expiration_date?: string | null;
  notes?: string | null;
  lines: LineItemInput[];
};

export type CreateSalesOrder = DocumentTaxChoice & {
  customer_id: string;
  notes?: string | null;
  lines: LineItemInput[];
};

/** A quote's edit: the fields left out stay as they are. */
export type UpdateQuote = {
  id: string;
  expiration_date?: string | null;
  notes?: string | null;
  status?: string | null;
};

/** An invoice's edit: the fields left out stay as they are. */
export type UpdateInvoice = {
  id: string;
  due_date?: string | null;
  notes?: string | null;
  status?: string | null;
};

export type ShipSoLine = {
  line_id: string;
  qty: number;
};

export type ShipmentLineInput = {
  so_line_id: string;
  qty: number;
};

/** A numbered shipment of some of an order's lines; without a ship date, today's local date. */
export type CreateShipment = {
  sales_order_id: string;
  carrier?: string | null;
  tracking_number?: string | null;
  ship_date?: string | null;
  notes?: string | null;
  lines: ShipmentLineInput[];
};

export type CreateRma = {
  customer_id: string;
  original_so_id?: string | null;
  notes?: string | null;
};

export type AddRmaLine = {
  rma_id: string;
  part_id?: string | null;
  quantity: number;
  unit_price: number;
  reason?: string | null;
};

export type RecurringLineItem = {
  description?: string | null;
  qty: number;
  unit_price: number;
};

export type CreateRecurringInvoice = {
  customer_id: string;
  description?: string | null;
  interval_days: number;
  /** "YYYY-MM-DD": the first invoice's date. */
  next_due_date: string;
  lines: RecurringLineItem[];
};

// ---- what the back end answers -------------------------------------------------------------------

/** A line of a quote, sales order or invoice. `qty_shipped` counts only on sales orders. */
export type DocumentLine = {
  id: string;
  part_id: string | null;
  part_number: string | null;
  description: string | null;
  qty: number;
  unit_price: number;
  line_total: number;
  qty_shipped: number;
};

export type QuoteCreated = {
  id: string;
  quote_number: string;
};

export type QuoteSummary = {
  id: string;
  quote_number: string;
  customer_name: string;
  status: string;
  total: number;
  expiration_date: string | null;
  created_at: string;
};

export type QuoteDetail = {
  id: string;
  quote_number: string;
  customer_id: string;
  customer_name: string;
  status: string;
  expiration_date: string | null;
  subtotal: number;
  tax: number;
  total: number;
  notes: string | null;
  /** The sales order the quote became, once converted. */
  converted_to_order_id: string | null;
  created_at: string;
  lines: DocumentLine[];
  /** The customer's payment terms, which the printed quote states. */
  customer_terms?: string | null;
};

export type SalesOrderCreated = {
  id: string;
  order_number: string;
};

export type SalesOrderSummary = {
  id: string;
  order_number: string;
  customer_name: string;
  status: string;
  total: number;
  created_at: string;
};

export type SalesOrderDetail = {
  id: string;
  order_number: string;
  customer_id: string;
  customer_name: string;
  status: string;
  subtotal: number;
  tax: number;
  total: number;
  notes: string | null;
  created_at: string;
  lines: DocumentLine[];
  /** The customer's payment terms, which the printed order states. */
  customer_terms?: string | null;
  /** The order's invoice that is not void, once it has one. */
  invoice_id?: string | null;
  invoice_number?: string | null;
};

export type ShipmentCreated = {
  id: string;
  shipment_number: string;
};

export type ShipmentSummary = {
  id: string;
  shipment_number: string;
  carrier: string;
  tracking_number: string;
  ship_date: string;
  notes: string | null;
  line_count: number;
  created_at: string;
};

export type InvoiceGenerated = {
  id: string;
  invoice_number: string;
};

export type InvoiceSummary = {
  id: string;
  invoice_number: string;
  customer_name: string;
  status: string;
  total: number;
  balance_due: number;
  due_date: string | null;
  created_at: string;
};

export type InvoiceDetail = {
  id: string;
  invoice_number: string;
  customer_id: string;
  customer_name: string;
  sales_order_id: string | null;
  status: string;
  due_date: string | null;
  subtotal: number;
  tax: number;
  total: number;
  amount_paid: number;
  balance_due: number;
  notes: string | null;
  created_at: string;
  lines: DocumentLine[];
  /** The terms the invoice was raised on, which it prints. */
  payment_terms?: string | null;
};

/** Open receivables as of today's local date: the overdue total and count, and the balances by days past due. */
export type ArAgingSummary = {
  total_overdue: number;
  overdue_count: number;
  /** Not yet due, due today, or without a due date. */
  aging_current: number;
  aging_1_30: number;
  aging_31_60: number;
  aging_61_90: number;
  aging_90_plus: number;
};

export type PaymentTerm = {
  id: string;
  name: string;
  net_days: number;
  discount_percent: number;
  discount_days: number;
  is_default: boolean;
};

export type Rma = {
  id: string;
  rma_number: string;
  customer_id: string;
  customer_name: string;
  status: string;
  /** The sales order the goods came from, when named. */
  original_so_id: string | null;
  notes: string | null;
  created_at: string;
};

export type RmaLine = {
  id: string;
  rma_id: string;
  part_id: string | null;
  part_number: string | null;
  part_description: string | null;
  quantity: number;
  unit_price: number;
  reason: string | null;
};

/** A return with its lines and the credit its receipt gave the customer. */
export type RmaDetail = Rma & {
  credit_issued: number;
  lines: RmaLine[];
  /** The goods came back: received, or closed after their receipt. */
  goods_received?: boolean;
};

/** A recurring invoice template. */
export type RecurringInvoice = {
  id: string;
  ri_number: string;
  customer_id: string;
  customer_name: string;
  description: string | null;
  interval_days: number;
  next_due_date: string;
  /** False while paused. */
  enabled: boolean;
};

/** What deactivating a record would leave behind: one sentence per kind of open work. */
export type SafetyCheck = {
  warnings: string[];
  /** Always false: the user may confirm whatever the warnings say. */
  blocking: boolean;
};

/** A stock issue's preview. */
export type QohPreview = {
  current_qoh: number;
  /** `result_qoh` is below zero. */
  would_go_negative: boolean;
  result_qoh: number;
};

/** A customer payment's preview. */
export type PaymentPreview = {
  balance_due: number;
  amount_paid: number;
  /** Nothing is left to pay. */
  already_paid: boolean;
  /** The amount exceeds the balance due by more than half a cent. */
  would_overpay: boolean;
};

export interface SalesCommands {
  add_so_line: Command<{ orderId: string; line: LineItemInput }, string>;
  convert_quote_to_order: Command<{ quoteId: string }, SalesOrderCreated>;
  create_quote: Command<{ input: CreateQuote }, QuoteCreated>;
  create_sales_order: Command<{ input: CreateSalesOrder }, SalesOrderCreated>;
  create_shipment: Command<{ input: CreateShipment }, ShipmentCreated>;
  generate_invoice: Command<{ salesOrderId: string; dueDate?: string | null }, InvoiceGenerated>;
  get_invoice_detail: Command<IdArgs, InvoiceDetail>;
  get_quote_detail: Command<IdArgs, QuoteDetail>;
  get_sales_order_detail: Command<IdArgs, SalesOrderDetail>;
  list_invoices: Command<DocumentFilter & { offset?: number | null; limit?: number | null }, InvoiceSummary[]>;
  list_quotes: Command<DocumentFilter, QuoteSummary[]>;
  list_sales_orders: Command<DocumentFilter, SalesOrderSummary[]>;
  list_shipments: Command<{ salesOrderId: string }, ShipmentSummary[]>;
  remove_so_line: Command<{ lineId: string }, null>;
  ship_so_line: Command<{ input: ShipSoLine }, null>;
  update_invoice: Command<{ input: UpdateInvoice }, null>;
  update_quote: Command<{ input: UpdateQuote }, null>;
  update_sales_order_status: Command<{ id: string; status: string }, null>;
}
