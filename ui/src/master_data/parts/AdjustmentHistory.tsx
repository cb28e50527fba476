// One part's stock movements, newest as the back end lists them, under the parts table.
import { useEffect } from "react";
import { dateText, orDash } from "../../lib/format";
import { StatusBadge, type Tone } from "../../records/DetailBlocks";
import type { PartListItem } from "../commands";
import { useAdjustmentStore } from "../adjustmentStore";
import { formatQty } from "./AdjustInventoryDialog";

const TYPE_COLOURS: Record<string, Tone> = { receipt: "green", issue: "red" };

export function AdjustmentHistory({ part, onClose }: { part: PartListItem; onClose(): void }) {
  const { adjustments, fetchAdjustments } = useAdjustmentStore();
  const id = part.id;
  useEffect(() => {
    useAdjustmentStore.setState({ adjustments: [] });
    void fetchAdjustments(id);
  }, [id, fetchAdjustments]);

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
          {adjustments.length === 0 && (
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
                <td>{dateText(a.created_at)}</td>
                <td>
                  <StatusBadge status={a.adj_type} colours={TYPE_COLOURS} />
                </td>
                <td className={delta >= 0 ? "rec-num rec-green" : "rec-num parts-red"}>{delta >= 0 ? `+${delta}` : String(delta)}</td>
                <td>{orDash(a.reason)}</td>
                <td className="mono">{orDash(a.reference)}</td>
              </tr>
            );
          })}
        </tbody>
      </table>
    </div>
  );
}
