// One part's stock movements, newest as the back end lists them, under the parts table. A part's opening
// quantity, given when it was made or imported, has no movement of its own: the last row shows it, as the
// quantity on hand less what the movements add, so the rows add up to the quantity on hand. A reference that
// names a document shows its number; free text shows as it was typed.
import { useEffect, useState } from "react";
import { invoke } from "../../lib/bridge";
import { dateText, orDash } from "../../lib/format";
import { StatusBadge, type Tone } from "../../records/DetailBlocks";
import type { PartListItem } from "../commands";
import { useAdjustmentStore } from "../adjustmentStore";
import { formatQty } from "./AdjustInventoryDialog";

const TYPE_COLOURS: Record<string, Tone> = { receipt: "green", issue: "red" };
/** The back end lists at most this many movements; past it the opening quantity cannot be told. */
const LISTED_AT_MOST = 500;

/** The opening quantity the movements leave unexplained, or null when there is none (or it cannot be told). */
export function openingQuantity(qoh: number, deltas: readonly number[]): number | null {
  if (deltas.length >= LISTED_AT_MOST) return null;
  // Summed in millionths, so that float steps do not leave a phantom opening of 1e-15.
  const opening = Math.round((qoh - deltas.reduce((sum, d) => sum + d, 0)) * 1e6) / 1e6;
  return opening === 0 ? null : opening;
}

/** The document numbers of the references listed, asked for once per set of references. */
function useReferenceNumbers(references: readonly (string | null)[]): Record<string, string> {
  const wanted = [...new Set(references.filter((r): r is string => r !== null && r !== ""))].sort();
  const key = wanted.join("\n");
  const [numbers, setNumbers] = useState<Record<string, string>>({});
  useEffect(() => {
    if (wanted.length === 0) return;
    let current = true;
    invoke("get_stock_reference_numbers", { references: wanted }).then(
      (answer) => current && setNumbers(answer),
      () => undefined,
    );
    return () => {
      current = false;
    };
  }, [key]);
  return numbers;
}

const signed = (delta: number) => (delta >= 0 ? `+${delta}` : String(delta));

export function AdjustmentHistory({ part, onClose }: { part: PartListItem; onClose(): void }) {
  const { adjustments, fetchAdjustments } = useAdjustmentStore();
  const id = part.id;
  // Read again whenever the part's quantity on hand changes while the card is open (a receipt, an adjustment),
  // so the rows and the opening row agree with the quantity shown.
  const shownFor = `${id}@${part.qoh}`;
  const [loadedFor, setLoadedFor] = useState<string | null>(null);
  useEffect(() => {
    useAdjustmentStore.setState({ adjustments: [] });
    setLoadedFor(null);
    void fetchAdjustments(id).then(() => setLoadedFor(shownFor));
  }, [shownFor, fetchAdjustments]);
  const numbers = useReferenceNumbers(adjustments.map((a) => a.reference));
  const opening = loadedFor === shownFor && useAdjustmentStore.getState().error === null ? openingQuantity(part.qoh, adjustments.map((a) => a.qty_delta)) : null;

  return (
    <div className="card" data-testid="adjustment-history">
      <div className="card-header rec-section-head">
        <span>
          <span className="mono">{part.part_number}</span>
          {part.description !== null && part.description !== "" && <span className="rec-muted"> {part.description}</span>}
          <span className="parts-history__qoh">Current QOH: {formatQty(part.qoh)}</span>
        </span>
        <button type="button" className="btn" onClick={onClose}>
          Close
        </button>
      </div>
      <table className="rec-table">
        <thead>
          <tr>
            <th>Date</th>
            <th>Type</th>
            <th className="rec-num">Delta</th>
            <th>Reason</th>
            <th>Reference</th>
          </tr>
        </thead>
        <tbody>
          {adjustments.length === 0 && opening === null && (
            <tr>
              <td className="rec-empty" colSpan={5}>
                No adjustment history
              </td>
            </tr>
          )}
          {adjustments.map((a) => {
            const delta = a.qty_delta;
            return (
              <tr key={a.id} data-testid="adjustment-row">
                <td className="parts-history__date">{dateText(a.created_at)}</td>
                <td>
                  <StatusBadge status={a.adj_type} colours={TYPE_COLOURS} />
                </td>
                <td className={delta >= 0 ? "rec-num rec-green" : "rec-num parts-red"}>{signed(delta)}</td>
                <td>{orDash(a.reason)}</td>
                <td className="mono parts-history__ref" title={a.reference ?? undefined}>
                  {orDash((a.reference !== null && numbers[a.reference]) || a.reference)}
                </td>
              </tr>
            );
          })}
          {opening !== null && (
            <tr data-testid="adjustment-opening">
              <td className="parts-history__date">—</td>
              <td>
                <StatusBadge status="opening" colours={TYPE_COLOURS} />
              </td>
              <td className={opening >= 0 ? "rec-num rec-green" : "rec-num parts-red"}>{signed(opening)}</td>
              <td>Opening stock</td>
              <td className="mono">—</td>
            </tr>
          )}
        </tbody>
      </table>
    </div>
  );
}
