// Quotes, sales orders, shipments, invoices and payments, returns, recurring invoices and the safety checks: each command's arguments and its result.
import type { Untyped } from "./command";

export interface SalesCommands {
  add_rma_line: Untyped;
  add_so_line: Untyped;
  apply_credit: Untyped;
  authorize_rma: Untyped;
  check_customer_safety: Untyped;
  check_part_safety: Untyped;
  check_payment_safety: Untyped;
  check_qoh_before_issue: Untyped;
  check_vendor_safety: Untyped;
  close_rma: Untyped;
  convert_quote_to_order: Untyped;
  create_quote: Untyped;
  create_recurring_invoice: Untyped;
  create_rma: Untyped;
  create_sales_order: Untyped;
  create_shipment: Untyped;
  delete_recurring_invoice: Untyped;
  generate_due_invoices: Untyped;
  generate_invoice: Untyped;
  get_ar_aging_summary: Untyped;
  get_invoice_detail: Untyped;
  get_quote_detail: Untyped;
  get_rma_detail: Untyped;
  get_sales_order_detail: Untyped;
  list_invoices: Untyped;
  list_payment_terms: Untyped;
  list_quotes: Untyped;
  list_recurring_invoices: Untyped;
  list_rmas: Untyped;
  list_sales_orders: Untyped;
  list_shipments: Untyped;
  receive_rma: Untyped;
  record_payment: Untyped;
  remove_rma_line: Untyped;
  remove_so_line: Untyped;
  restore_customer: Untyped;
  restore_part: Untyped;
  restore_vendor: Untyped;
  ship_so_line: Untyped;
  toggle_recurring_invoice: Untyped;
  update_invoice: Untyped;
  update_quote: Untyped;
  update_sales_order_status: Untyped;
}
