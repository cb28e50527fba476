// Vendor bills, their payments and reversals, and the payables aging: each command's arguments and its result.
import type { BillPayment, CreatedBill, NewBillPayment, NewVendorBill, VendorBill } from "../purchasing/commands";
import type { Command, NoArgs, RequestKey } from "../lib/commands/command";
import type { AgedDocument, AgingBucket } from "../ledger/commands";

export interface PayablesCommands {
  create_vendor_bill: Command<{ input: NewVendorBill }, CreatedBill>;
  get_ap_aging: Command<NoArgs, AgingBucket[]>;
  get_bill_payment_history: Command<{ billId: string }, BillPayment[]>;
  list_ap_aging_bills: Command<{ bucket: string }, AgedDocument[]>;
  list_vendor_bills: Command<{ vendorId?: string | null; statusFilter?: string | null; offset?: number | null; limit?: number | null }, VendorBill[]>;
  /** Answers the balance left on the bill. */
  record_bill_payment: Command<{ input: NewBillPayment } & RequestKey, number>;
  reverse_bill_payment: Command<{ id: string; reason: string } & RequestKey, null>;
  void_vendor_bill: Command<{ id: string }, null>;
  void_vendor_bill_with_reversal: Command<{ id: string }, null>;
}
