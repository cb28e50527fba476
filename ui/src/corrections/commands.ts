// The safety checks before a change, restoring archived records, reversals and refunds, receipt corrections and the production reports: each command's arguments and its result.
import type { Command, IdArgs, RequestKey } from "../lib/commands/command";
import type { InvoiceRecovery, ProductionReportLine } from "../purchasing/commands";
import type { PaymentPreview, QohPreview, SafetyCheck } from "../sales/commands";

export interface CorrectionsCommands {
  check_customer_safety: Command<IdArgs, SafetyCheck>;
  check_part_safety: Command<IdArgs, SafetyCheck>;
  check_payment_safety: Command<{ invoiceId: string; paymentAmount: number }, PaymentPreview>;
  check_qoh_before_issue: Command<{ partId: string; qtyToIssue: number }, QohPreview>;
  check_vendor_safety: Command<IdArgs, SafetyCheck>;
  correct_po_receipt: Command<{ lineId: string; receivedQty: number; reason: string } & RequestKey, null>;
  get_invoice_recovery: Command<{ invoiceId: string }, InvoiceRecovery>;
  get_production_history: Command<{ woId: string }, ProductionReportLine[]>;
  issue_rma_credit: Command<{ id: string; amount: number; reason: string } & RequestKey, null>;
  refund_customer_credit: Command<{ customerId: string; amount: number; reason: string } & RequestKey, null>;
  /** Answers the new report's id. */
  report_production: Command<{ woId: string; goodQty: number; scrapQty: number; reworkQty: number; reason: string } & RequestKey, string>;
  resolve_rework: Command<{ reportId: string; goodQty: number; scrapQty: number; reason: string } & RequestKey, null>;
  restore_customer: Command<IdArgs, null>;
  restore_part: Command<IdArgs, null>;
  restore_vendor: Command<IdArgs, null>;
  reverse_invoice_credit: Command<{ id: string; reason: string } & RequestKey, null>;
  reverse_invoice_payment: Command<{ id: string; reason: string } & RequestKey, null>;
}
