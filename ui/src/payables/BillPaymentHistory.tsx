// A vendor bill's payments, reversed ones with their reason; a standing payment recorded in error can be
// reversed through the correction dialog, which restores the bill's balance.
import { useEffect, useState } from "react";
import { errorText, invoke } from "../lib/bridge";
import type { BillPayment } from "../purchasing/commands";
import { useCanEdit } from "../access/permissions";
import { dateText, moneyOrDash } from "../lib/format";
import { CorrectionDialog, type CorrectionAction } from "../records/CorrectionDialog";
import "../records/panels.css";

export function reversePaymentAction(payment: BillPayment): CorrectionAction {
  return {
    title: "Reverse vendor payment",
    command: "reverse_bill_payment",
    args: { id: payment.id },
    description: "Correct a payment recorded in error. This restores the bill balance and reverses its cash entry; it does not transfer money.",
  };
}

/** A payment's amount; what rounds to no cent shows as $0.00, never as "-$0.00". */
const paymentMoney = (amount: number) => moneyOrDash(Math.abs(amount) < 0.005 ? 0 : amount);

export interface BillPaymentHistoryProps {
  billId: string;
  /** The bill's balance: the history is read again whenever it changes. */
  balanceDue: number;
  /** After a reversal: fetch the bills again. */
  onReversed(): unknown | Promise<unknown>;
}

export function BillPaymentHistory({ billId, balanceDue, onReversed }: BillPaymentHistoryProps) {
  const canEdit = useCanEdit();
  const [payments, setPayments] = useState<BillPayment[]>([]);
  const [error, setError] = useState<string | null>(null);
  const [reversing, setReversing] = useState<CorrectionAction | null>(null);
  const [reloads, setReloads] = useState(0);

  useEffect(() => {
    let live = true;
    setPayments([]);
    setReversing(null);
    invoke("get_bill_payment_history", { billId })
      .then((rows) => {
        if (!live) return;
        setPayments(rows);
        setError(null);
      })
      .catch((e) => live && setError(errorText(e)));
    return () => {
      live = false;
    };
  }, [billId, balanceDue, reloads]);

  const afterReversal = async () => {
    await onReversed();
    setReloads((n) => n + 1);
  };

  return (
    <section className="card vb-history" data-testid="bill-payment-history">
      <div className="card-header">Vendor payment history</div>
      {error && (
        <p className="rec-error" role="alert">
          {error}
        </p>
      )}
      {payments.map((p) => (
        <div key={p.id} className="vb-history__line" data-testid="bill-payment">
          <span className="vb-history__figure">{`${dateText(p.payment_date)}: ${paymentMoney(p.amount)}`}</span>
          {p.reversed_at ? (
            <span className="rec-muted">{`Reversed: ${p.reversal_reason ?? ""}`}</span>
          ) : (
            canEdit && (
              <button type="button" className="btn" onClick={() => setReversing(reversePaymentAction(p))}>
                Reverse vendor payment
              </button>
            )
          )}
        </div>
      ))}
      {reversing && <CorrectionDialog action={reversing} onClose={() => setReversing(null)} onDone={afterReversal} />}
    </section>
  );
}
