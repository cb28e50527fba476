// The events of one order line, oldest first, as the event store keeps them.
import { useEffect, useState } from "react";
import { Backdrop } from "../../kit/dialogs/Backdrop";
import type { HistoryEntry } from "../../production/commands";
import { eventTypeText, historyDescription, historyTime } from "./customerPos";

export function LineHistoryDialog({
  lineId,
  load,
  onClose,
}: {
  lineId: string;
  load: (lineId: string) => Promise<HistoryEntry[]>;
  onClose: () => void;
}) {
  const [entries, setEntries] = useState<HistoryEntry[]>([]);
  const [loading, setLoading] = useState(true);

  useEffect(() => {
    let live = true;
    setLoading(true);
    setEntries([]);
    load(lineId)
      .then((rows) => live && setEntries(rows))
      .catch(() => live && setEntries([]))
      .finally(() => live && setLoading(false));
    return () => {
      live = false;
    };
  }, [lineId, load]);

  return (
    <Backdrop onDismiss={onClose}>
      <div className="card hv-dialog lpo-dialog lpo-dialog--history" role="dialog" aria-modal="true" aria-label="Line History" data-testid="line-history-dialog">
        <h2 className="hv-dialog__title">Line History</h2>
        {loading ? (
          <div className="lpo-centre">Loading...</div>
        ) : entries.length === 0 ? (
          <div className="lpo-centre">No history found</div>
        ) : (
          <ul className="lpo-history">
            {entries.map((entry, i) => (
              <li key={`${entry.sequence_id}-${i}`} className="lpo-history__entry" data-testid="history-entry">
                <span className={i === 0 ? "lpo-history__dot lpo-history__dot--first" : "lpo-history__dot"} />
                <div className="lpo-history__body">
                  <div className="lpo-history__type">{eventTypeText(entry.event_type)}</div>
                  <div className="lpo-history__text">{historyDescription(entry)}</div>
                  <div className="lpo-history__time">{historyTime(entry.created_at ?? "")}</div>
                </div>
                <span className="lpo-history__seq">#{entry.sequence_id}</span>
              </li>
            ))}
          </ul>
        )}
        <div className="hv-dialog__actions">
          <button type="button" className="btn" onClick={onClose}>
            Close
          </button>
        </div>
      </div>
    </Backdrop>
  );
}
