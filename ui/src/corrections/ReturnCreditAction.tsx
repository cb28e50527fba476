// The credit note of a return, on the return's detail: "Issue return credit" while the return's goods have come
// back (received, or closed after their receipt) and it was not credited yet, and the credited amount once it was. A return is credited once; the dialog's amount is
// limited by the back end to the return's line value.
import { useState } from "react";
import { formatMoney } from "../lib/format";
import { useCanEdit } from "../access/permissions";
import { CorrectionDialog, type CorrectionAction } from "../records/CorrectionDialog";
import { toast } from "../stores/toastStore";
import "./corrections.css";

export interface ReturnCreditActionProps {
  rma: { id: string; status: string; credit_issued: number; goods_received?: boolean };
  /** After the credit: reload the return (and whatever shows the customer's credit). */
  onChanged?: () => unknown | Promise<unknown>;
}

export function returnCreditAction(rmaId: string): CorrectionAction {
  return {
    title: "Issue return credit",
    command: "issue_rma_credit",
    args: { id: rmaId },
    fields: [{ key: "amount", label: "Credit amount" }],
    description:
      "Issue customer credit up to the return's line value. Each return can be credited once. This amount excludes tax adjustments.",
  };
}

export function ReturnCreditAction({ rma, onChanged }: ReturnCreditActionProps) {
  const canEdit = useCanEdit();
  const [action, setAction] = useState<CorrectionAction | null>(null);

  if (rma.credit_issued > 0)
    return (
      <div className="hv-corrections__credit" data-testid="return-credit">
        Return credit issued: {formatMoney(rma.credit_issued)}
      </div>
    );
  // A return closed before its goods came back has nothing to credit.
  const cameBack = rma.status === "received" || (rma.status === "closed" && rma.goods_received === true);
  if (!canEdit || !cameBack) return null;
  return (
    <>
      <button type="button" className="btn" data-testid="return-credit" onClick={() => setAction(returnCreditAction(rma.id))}>
        Issue return credit
      </button>
      {action && <CorrectionDialog action={action} onClose={() => setAction(null)} onDone={() => {
            toast.success("Return credit issued");
            return onChanged?.();
          }} />}
    </>
  );
}
