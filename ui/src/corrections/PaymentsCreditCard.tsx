// "Payments and customer credit" on an invoice: every payment and every application of customer credit with
// its reversal, the customer's available credit, and the corrections reached from here (reversing a payment,
// reversing an applied credit, recording a refund of credit). Each opens the shared correction dialog; after a
// success the card reloads and the invoice screen reloads its list and selects the invoice again.
import { useCallback, useEffect, useRef, useState } from "react";
import { errorText, invoke } from "../lib/bridge";
import type { InvoiceRecovery, RecoveryCredit, RecoveryPayment } from "../purchasing/commands";
import { dateText, formatMoney } from "../lib/format";
import { useCanEdit } from "../access/permissions";
import { CorrectionDialog, type CorrectionAction } from "../records/CorrectionDialog";
import "../records/panels.css";
import "./corrections.css";

export interface PaymentsCreditCardProps {
  /** The card loads again whenever it is handed the invoice anew (the invoice screen reads it again after every
   *  payment, credit or correction, and on opening it): the customer's credit may have moved with another invoice. */
  invoice: { id: string; customer_id: string };
  /** After a correction: the invoice screen reloads its list and selects the invoice again. */
  onChanged?: () => unknown | Promise<unknown>;
}

// Both lines start with the day: a credit application's date is its stored time, of which the day is shown.
export const paymentLineText = (p: RecoveryPayment) =>
  `${dateText(p.date)}: received ${formatMoney(p.received)} · invoice ${formatMoney(p.applied)} · credit ${formatMoney(p.credit)}`;

export const creditLineText = (c: RecoveryCredit) => `${dateText(c.date)}: applied credit ${formatMoney(c.amount)}`;

export function reversePaymentAction(paymentId: string): CorrectionAction {
  return {
    title: "Reverse payment",
    command: "reverse_invoice_payment",
    args: { id: paymentId },
    description: "Use this to correct a payment entered in error. This restores the invoice balance and reverses its cash entry.",
  };
}

export function reverseCreditAction(applicationId: string): CorrectionAction {
  return { title: "Reverse applied credit", command: "reverse_invoice_credit", args: { id: applicationId } };
}

export function refundAction(customerId: string, available: number): CorrectionAction {
  return {
    title: "Record credit refund",
    command: "refund_customer_credit",
    args: { customerId },
    fields: [{ key: "amount", label: "Refund amount", initial: 0, max: available }],
    description: "Record money already returned to the customer. This reduces cash and available customer credit; it does not send money.",
  };
}

function Reversed({ reason }: { reason: string | null }) {
  return <span className="hv-corrections__reversed">— Reversed: {reason ?? ""}</span>;
}

export function PaymentsCreditCard({ invoice, onChanged }: PaymentsCreditCardProps) {
  const canEdit = useCanEdit();
  const [recovery, setRecovery] = useState<InvoiceRecovery | null>(null);
  const [error, setError] = useState<string | null>(null);
  const [action, setAction] = useState<CorrectionAction | null>(null);
  const latest = useRef(0);

  const load = useCallback(async () => {
    const request = ++latest.current;
    try {
      const reply = await invoke("get_invoice_recovery", { invoiceId: invoice.id });
      if (request !== latest.current) return;
      setRecovery(reply);
      setError(null);
    } catch (e) {
      if (request !== latest.current) return;
      setRecovery(null);
      setError(errorText(e));
    }
  }, [invoice.id]);

  useEffect(() => {
    void load();
  }, [load, invoice]);

  const done = async () => {
    await Promise.all([load(), onChanged?.()]);
  };

  const available = recovery?.available_credit ?? 0;
  return (
    <section className="hv-panel hv-corrections" data-testid="payments-credit" data-open="true">
      <div className="hv-panel__header hv-corrections__header">
        <span className="hv-panel__title">Payments and customer credit</span>
        {canEdit && recovery && available > 0 && (
          <button type="button" className="btn"
            onClick={() => setAction(refundAction(invoice.customer_id, available))}>
            Record credit refund
          </button>
        )}
      </div>
      <div className="hv-panel__body">
        {error && (
          <div className="hv-panel__error" role="alert">
            {error}
          </div>
        )}
        {recovery && (
          <>
            <div className="hv-corrections__credit">Available customer credit: {formatMoney(recovery.available_credit)}</div>
            <ul className="hv-panel__list">
              {recovery.payments.map((p) => (
                <li key={p.id} className="hv-corrections__row" data-testid="recovery-payment">
                  <span className="hv-corrections__figures">{paymentLineText(p)}</span>
                  {p.reversed_at !== null ? (
                    <Reversed reason={p.reason} />
                  ) : (
                    canEdit && (
                      <button type="button" className="btn"
                        onClick={() => setAction(reversePaymentAction(p.id))}>
                        Reverse payment
                      </button>
                    )
                  )}
                </li>
              ))}
              {recovery.credits.map((c) => (
                <li key={c.id} className="hv-corrections__row" data-testid="recovery-credit">
                  <span className="hv-corrections__figures">{creditLineText(c)}</span>
                  {c.reversed_at !== null ? (
                    <Reversed reason={c.reason} />
                  ) : (
                    canEdit && (
                      <button type="button" className="btn"
                        onClick={() => setAction(reverseCreditAction(c.id))}>
                        Reverse applied credit
                      </button>
                    )
                  )}
                </li>
              ))}
            </ul>
          </>
        )}
      </div>
      {action && <CorrectionDialog action={action} onClose={() => setAction(null)} onDone={done} />}
    </section>
  );
}
