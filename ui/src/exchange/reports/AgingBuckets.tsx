// The aging tabs' buckets: one card per bucket, and under the picked one the invoices or bills it holds,
// the ones due first first, read afresh whenever the buckets are.
import { useEffect, useState } from "react";
import { errorText, invoke } from "../../lib/bridge";
import { DASH, formatMoney } from "../../lib/format";
import type { AgedDocument, AgingBucket } from "../../ledger/commands";
import { useErpStore } from "../../stores/erpStore";
import { agingTone, counted } from "../dashboard/chartFormat";

export interface AgingSide {
  /** The command that lists one bucket's documents. */
  command: "list_ar_aging_invoices" | "list_ap_aging_bills";
  one: string;
  many: string;
  numberHeader: string;
  partyHeader: string;
  /** The view a document's number opens, when it has one. */
  view?: "invoices";
}

export function AgingBuckets({ buckets, side }: { buckets: AgingBucket[]; side: AgingSide }) {
  const [picked, setPicked] = useState<string | null>(null);
  const [rows, setRows] = useState<AgedDocument[] | null>(null);
  const [error, setError] = useState<string | null>(null);

  useEffect(() => {
    if (!picked) return;
    let current = true;
    setError(null);
    invoke(side.command, { bucket: picked }).then(
      (answer) => current && setRows(answer),
      (e) => {
        if (!current) return;
        setRows(null);
        setError(errorText(e));
      },
    );
    return () => {
      current = false;
    };
  }, [picked, buckets, side.command]);

  const pick = (bucket: string) => {
    setRows(null);
    setPicked(picked === bucket ? null : bucket);
  };
  return (
    <>
      <div className="dash-aging">
        {buckets.map((b) => (
          <button
            key={b.bucket}
            type="button"
            className="dash-aging__card reports__bucket"
            data-testid="aging-card"
            aria-pressed={picked === b.bucket}
            title={`List the ${side.many} ${b.bucket === "Current" ? "not yet past due" : `${b.bucket} past due`}`}
            onClick={() => pick(b.bucket)}
          >
            <div className="dash-aging__label">{b.bucket}</div>
            <div className={`dash-aging__total dash-tone--${agingTone(b.bucket)}`}>{formatMoney(b.total)}</div>
            <div className="dash-aging__count">{counted(b.count, side.one, side.many)}</div>
          </button>
        ))}
      </div>
      {picked && (
        <div className="card reports__table-card" data-testid="aging-list">
          <div className="card-header">
            {picked}: {rows ? counted(rows.length, side.one, side.many) : "…"}
          </div>
          {error && (
            <p className="reports__error" role="alert">
              {error}
            </p>
          )}
          <table className="reports__table">
            <thead>
              <tr>
                <th>{side.numberHeader}</th>
                <th>{side.partyHeader}</th>
                <th>Due Date</th>
                <th className="dash-num">Days Past Due</th>
                <th className="dash-num">Balance Due</th>
              </tr>
            </thead>
            <tbody>
              {rows?.length === 0 && (
                <tr>
                  <td colSpan={5} className="reports__empty">
                    No {side.many} in this bucket.
                  </td>
                </tr>
              )}
              {rows?.map((r) => (
                <tr key={r.id} data-testid="aging-row">
                  <td className="mono dash-code">
                    {side.view ? (
                      <button type="button" className="reports__link" onClick={() => useErpStore.getState().navigateToEntity(side.view!, r.id)}>
                        {r.number}
                      </button>
                    ) : (
                      r.number
                    )}
                  </td>
                  <td>{r.party_name || DASH}</td>
                  <td className="dash-code">{r.due_date || DASH}</td>
                  <td className="dash-num">{r.days_past_due ?? DASH}</td>
                  <td className="dash-num">{formatMoney(r.balance_due)}</td>
                </tr>
              ))}
            </tbody>
          </table>
        </div>
      )}
    </>
  );
}
