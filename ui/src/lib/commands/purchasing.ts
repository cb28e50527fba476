// Purchase orders and receipts, vendor bills and payments, shortages, corrections and inventory: each command's arguments and its result.
import type { Untyped } from "./command";

export interface PurchasingCommands {
  analyze_shortages: Untyped;
  cancel_native_po: Untyped;
  consume_lot: Untyped;
  correct_po_receipt: Untyped;
  create_adjustment: Untyped;
  create_lot: Untyped;
  create_native_po: Untyped;
  create_reorder_pos: Untyped;
  create_vendor_bill: Untyped;
  generate_shortage_pos: Untyped;
  get_ap_aging: Untyped;
  get_bill_payment_history: Untyped;
  get_invoice_recovery: Untyped;
  get_native_po_detail: Untyped;
  get_production_history: Untyped;
  get_purchase_units: Untyped;
  issue_rma_credit: Untyped;
  list_adjustments: Untyped;
  list_lots_for_part: Untyped;
  list_native_pos: Untyped;
  list_vendor_bills: Untyped;
  quarantine_lot: Untyped;
  receive_native_po: Untyped;
  receive_native_po_lines: Untyped;
  record_bill_payment: Untyped;
  refund_customer_credit: Untyped;
  report_production: Untyped;
  reserve_lot: Untyped;
  resolve_rework: Untyped;
  reverse_bill_payment: Untyped;
  reverse_invoice_credit: Untyped;
  reverse_invoice_payment: Untyped;
  send_native_po: Untyped;
  set_purchase_units: Untyped;
  void_vendor_bill: Untyped;
  void_vendor_bill_with_reversal: Untyped;
}
