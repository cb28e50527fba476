// "Save Corvanti Link": names a finished recording and adds it as a chain. The first save shows what
// may not replay (views the bar does not know, buttons not on the page now); the next one saves anyway.
import { useState, type FormEvent } from "react";
import { useCorvantiLinkStore } from "../../../chains/corvantiLinkStore";
import type { ChainStep } from "../../../chains/types";
import { toast } from "../../../stores/toastStore";
import { BarDialog } from "./BarDialog";
import { lintSteps, PERSONAS, recordedChain } from "./recorder";

const SHOWN_WARNINGS = 5;

export function SaveChainDialog({ steps, onClose }: { steps: ChainStep[]; onClose: () => void }) {
  const [name, setName] = useState("");
  const [persona, setPersona] = useState<string>("General");
  const [warnings, setWarnings] = useState<string[] | null>(null);

  const save = (e?: FormEvent) => {
    e?.preventDefault();
    if (warnings === null) {
      const found = lintSteps(steps);
      if (found.length > 0) {
        setWarnings(found);
        return;
      }
    }
    const store = useCorvantiLinkStore.getState();
    const chain = recordedChain(steps, name, persona, store.links.length);
    store.addLink(chain);
    toast.success(`Chain "${chain.name}" saved with ${steps.length} ${steps.length === 1 ? "step" : "steps"}`);
    onClose();
  };

  return (
    <BarDialog onDismiss={onClose}>
      <form className="card hv-dialog hv-dialog--form" role="dialog" aria-modal="true" aria-label="Save Corvanti Link" data-testid="save-chain-dialog" onSubmit={save}>
        <h2 className="hv-dialog__title">Save Corvanti Link</h2>
        <p className="hv-dialog__message">{steps.length} steps recorded</p>
        <div className="hv-dialog__fields">
          <label className="hv-field">
            <span className="hv-field__label">Chain Name</span>
            <input value={name} placeholder="e.g. Voucher Close" onChange={(e) => setName(e.target.value)} />
          </label>
          <label className="hv-field">
            <span className="hv-field__label">Persona</span>
            <select value={persona} onChange={(e) => setPersona(e.target.value)}>
              {PERSONAS.map((p) => (
                <option key={p} value={p}>
                  {p}
                </option>
              ))}
            </select>
          </label>
        </div>
        {warnings && warnings.length > 0 && (
          <div className="cl-lint" role="alert" data-testid="lint-warnings">
            <strong>
              ⚠ Lint · {warnings.length} warning{warnings.length > 1 ? "s" : ""}
            </strong>
            <ul>
              {warnings.slice(0, SHOWN_WARNINGS).map((w) => (
                <li key={w}>{w}</li>
              ))}
            </ul>
            {warnings.length > SHOWN_WARNINGS && <p>…and {warnings.length - SHOWN_WARNINGS} more</p>}
            <p>Save again to ignore and continue.</p>
          </div>
        )}
        <div className="hv-dialog__actions">
          <button type="button" className="btn" onClick={onClose}>
            Cancel
          </button>
          <button type="submit" className="btn btn-primary">
            {warnings && warnings.length > 0 ? "SAVE ANYWAY" : "SAVE CHAIN"}
          </button>
        </div>
      </form>
    </BarDialog>
  );
}
