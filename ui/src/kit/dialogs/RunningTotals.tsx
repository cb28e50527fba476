// The figures under a new document's lines while they are typed: Subtotal, then Tax and Total, or the note
// that tax comes with saving when the page cannot know it. A document without tax shows its Total alone.
import { formatMoney } from "../../lib/format";

export const TAX_WHEN_SAVED = "Tax is added when saved";

export interface RunningTotalsProps {
  /** Omitted for a document that carries no tax. */
  subtotal?: number;
  /** Null when the tax is only known once the back end has priced the document. */
  tax?: number | null;
  total: number | null;
}

export function RunningTotals({ subtotal, tax, total }: RunningTotalsProps) {
  const rows: [string, number][] = [];
  if (subtotal !== undefined) rows.push(["Subtotal", subtotal]);
  if (typeof tax === "number") rows.push(["Tax", tax]);
  if (total !== null) rows.push(["Total", total]);
  return (
    <div className="hv-running-totals" aria-live="polite" data-testid="running-totals">
      {rows.map(([label, value]) => (
        <div key={label} className={`hv-running-totals__row${label === "Total" ? " hv-running-totals__row--total" : ""}`}>
          <span>{label}</span>
          <span className="rec-num" data-testid={`running-${label.toLowerCase()}`}>
            {formatMoney(value)}
          </span>
        </div>
      ))}
      {tax === null && <p className="hv-running-totals__note">{TAX_WHEN_SAVED}</p>}
    </div>
  );
}
