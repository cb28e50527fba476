// How a part is bought: the supplier's unit and how many of the part's own units one of it holds. New purchase
// orders take this conversion; orders already made keep the one they were made with.
import { useEffect, useId, useState } from "react";
import { errorText, invoke } from "../../lib/bridge";
import { FormDialog, TextField } from "../../kit/dialogs";
import type { PartListItem } from "../commands";

export const UNITS_NOTE =
  "For pounds to inches, use the supplier’s weight per length for this material and cross section. Different stock sizes need separate parts. New orders use this setup; existing orders keep their original conversion.";

export function PurchasingUnitsDialog({ part, onClose }: { part: PartListItem; onClose(): void }) {
  const factorId = useId();
  const uom = part.uom;
  const [unit, setUnit] = useState("");
  const [factor, setFactor] = useState("1");
  const [loaded, setLoaded] = useState(false);
  const [error, setError] = useState<string | null>(null);

  useEffect(() => {
    let live = true;
    invoke("get_purchase_units", { partId: part.id })
      .then((u) => {
        if (!live) return;
        setUnit(u.purchase_uom);
        setFactor(String(u.stock_per_purchase));
        setLoaded(true);
      })
      .catch((e) => live && setError(errorText(e)));
    return () => {
      live = false;
    };
  }, [part.id]);

  const save = async () => {
    setError(null);
    try {
      await invoke("set_purchase_units", { partId: part.id, purchaseUom: unit, stockPerPurchase: Number.parseFloat(factor) });
    } catch (e) {
      setError(errorText(e));
      return;
    }
    onClose();
  };

  return (
    <FormDialog title={`Purchasing units — ${part.part_number}`} submitLabel="Save" loading={!loaded} onSubmit={save} onClose={onClose}>
      <p className="parts-note">{`Inventory and manufacturing use ${uom}. Set how this specific material and stock size is purchased.`}</p>
      <TextField label="Purchasing unit" value={unit} onChange={setUnit} />
      <div className="hv-field">
        <label htmlFor={factorId} className="hv-field__label">
          {`Stock units per purchasing unit (${uom})`}
        </label>
        <input id={factorId} className="hv-field__input" type="number" min="0" step="any" value={factor} onChange={(e) => setFactor(e.target.value)} />
      </div>
      <p className="parts-units-line" data-testid="units-line">{`1 ${unit === "" ? "purchasing unit" : unit} = ${factor} ${uom}`}</p>
      <p className="parts-note">{UNITS_NOTE}</p>
      {error && (
        <div className="hv-dialog__error" role="alert">
          {error}
        </div>
      )}
    </FormDialog>
  );
}
