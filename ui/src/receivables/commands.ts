// Customer payments and credits, returns, recurring invoices, payment terms and the receivables aging: each command's arguments and its result.
import type { AddRmaLine, ArAgingSummary, CreateRecurringInvoice, CreateRma, PaymentTerm, RecurringInvoice, Rma, RmaDetail } from "../sales/commands";
import type { Command, IdArgs, NoArgs, RequestKey } from "../lib/commands/command";

export interface ReceivablesCommands {
  add_rma_line: Command<{ input: AddRmaLine }, string>;
  apply_credit: Command<{ customerId: string; invoiceId: string; amount: number } & RequestKey, number>;
  authorize_rma: Command<IdArgs, null>;
  close_rma: Command<IdArgs, null>;
  create_recurring_invoice: Command<{ input: CreateRecurringInvoice }, string>;
  create_rma: Command<{ input: CreateRma }, Rma>;
  delete_recurring_invoice: Command<IdArgs, null>;
  generate_due_invoices: Command<RequestKey, number>;
  get_ar_aging_summary: Command<NoArgs, ArAgingSummary>;
  get_rma_detail: Command<IdArgs, RmaDetail>;
  list_payment_terms: Command<NoArgs, PaymentTerm[]>;
  list_recurring_invoices: Command<NoArgs, RecurringInvoice[]>;
  list_rmas: Command<NoArgs, Rma[]>;
  receive_rma: Command<IdArgs, null>;
  record_payment: Command<{ invoiceId: string; amount: number } & RequestKey, number>;
  remove_rma_line: Command<{ lineId: string }, null>;
  toggle_recurring_invoice: Command<IdArgs, boolean>;
}
