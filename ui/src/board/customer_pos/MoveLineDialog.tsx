// Moving one order line to another station. The targets are the stations of the configured workflow
// (all but the line's own); whether the move is allowed is the back end's transition rule.
import { useEffect, useState } from "react";
import { errorText, invoke } from "../../lib/bridge";
import type { PoLine, Station } from "../../production/commands";
import { Backdrop } from "../../kit/dialogs/Backdrop";
import { moveRefusalText, stationText } from "./customerPos";

export function MoveLineDialog({
  line,
  onMove,
  onClose,
}: {
  line: PoLine;
  onMove: (lineId: string, toStation: string) => Promise<void>;
  onClose: () => void;
}) {
  const [stations, setStations] = useState<Station[]>([]);
  const [chosen, setChosen] = useState("");
  const [moving, setMoving] = useState(false);
  const [error, setError] = useState<string | null>(null);

  useEffect(() => {
    let live = true;
    invoke("list_stations", {})
      .then((rows) => live && setStations(Array.isArray(rows) ? rows : []))
      .catch((e) => live && setError(errorText(e)));
    return () => {
      live = false;
    };
  }, []);

  const targets = stations.filter((s) => s.id !== line.station_id);

  const move = async () => {
    if (!chosen) return;
    setError(null);
    setMoving(true);
    try {
      await onMove(String(line.id), chosen);
    } catch (e) {
      setError(moveRefusalText(errorText(e), stations));
      setMoving(false);
      return;
    }
    onClose();
  };

  return (
    <Backdrop onDismiss={onClose}>
      <div className="card hv-dialog lpo-dialog" role="dialog" aria-modal="true" aria-label="Move Line" data-testid="move-line-dialog">
        <h2 className="hv-dialog__title">Move Line {String(line.ordline_id ?? "")}</h2>
        <p className="lpo-dialog__current">
          Current station: <b>{stationText(line)}</b>
        </p>
        {error && (
          <div className="lpo-error" role="alert">
            {error}
          </div>
        )}
        <label className="lpo-dialog__label" htmlFor="move-to-station">
          Move to
        </label>
        <select id="move-to-station" className="lpo-select lpo-select--wide" value={chosen} onChange={(e) => setChosen(e.target.value)}>
          <option value="">Select station...</option>
          {targets.map((s) => (
            <option key={s.id} value={s.id}>
              {s.label}
            </option>
          ))}
        </select>
        <div className="hv-dialog__actions">
          <button type="button" className="btn" onClick={onClose}>
            Cancel
          </button>
          <button type="button" className="btn btn-primary" disabled={!chosen || moving} onClick={() => void move()}>
            {moving ? "Moving..." : "Move"}
          </button>
        </div>
      </div>
    </Backdrop>
  );
}
