// Chains pasted from another install: checked whole before any is added; names already here are skipped.
import { useState } from "react";
import { BarDialog } from "./BarDialog";
import { useCorvantiLinkStore } from "../../../chains/corvantiLinkStore";
import { readImport } from "./chainBar";

const EXAMPLE = '[{"name": "My Chain", "persona": "Sales", "folder": "Recorded", "steps": [{"type": "navigate", "view": "customers", "label": "Customers"}]}]';

export function ImportDialog({ onClose }: { onClose: () => void }) {
  const [text, setText] = useState("");
  const [error, setError] = useState("");
  const submit = () => {
    const read = readImport(text);
    if ("error" in read) {
      setError(read.error);
      return;
    }
    useCorvantiLinkStore.getState().importLinks(read.chains);
    setText("");
    setError("");
    onClose();
  };
  return (
    <BarDialog onDismiss={onClose}>
        <div className="card hv-dialog hv-dialog--form cl-import" role="dialog" aria-modal="true" aria-label="Import chains" data-testid="import-dialog">
          <div className="cl-dialog__section">§ Import chains</div>
          <h2 className="hv-dialog__title">Paste JSON from another Quorvalinde install</h2>
          <p className="hv-dialog__message">
            Use EXPORT on the source install to copy chains to the clipboard, then paste here. Chains with names that already exist are skipped (no
            overwrite).
          </p>
          <textarea className="cl-import__text mono" rows={8} value={text} placeholder={EXAMPLE} aria-label="Chains JSON" onChange={(e) => setText(e.target.value)} />
          {error && (
            <div className="hv-dialog__error" role="alert" data-testid="import-error">
              <strong>Errata</strong>
              <div>{error}</div>
            </div>
          )}
          <div className="hv-dialog__actions">
            <button type="button" className="btn" onClick={onClose}>
              Cancel
            </button>
            <button type="button" className="btn btn-primary" disabled={text.trim() === ""} onClick={submit}>
              Import
            </button>
          </div>
        </div>
    </BarDialog>
  );
}
