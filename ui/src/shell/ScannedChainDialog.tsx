// The question before a scanned chain runs: its name and the steps that would play, with Run, Save (keep
// it in the chain list without running) and Cancel. A chain of the same name already in the list is the
// one that runs, so its own steps are shown.
import type { NewChain } from "../chains/types";
import { useCorvantiLinkStore } from "../chains/corvantiLinkStore";
import { loadRunner } from "../chains/loadRunner";
import { toast } from "../stores/toastStore";
import { Backdrop } from "../kit/dialogs";
import { viewTitle } from "../lib/views";

export function ScannedChainDialog({ chain, onClose }: { chain: NewChain; onClose(): void }) {
  const saved = useCorvantiLinkStore((s) => s.links.find((l) => l.name === chain.name));
  const steps = saved ? saved.steps : chain.steps;

  const run = () => {
    onClose();
    void loadRunner().then((r) => r.startChainByName(chain));
  };
  const save = () => {
    useCorvantiLinkStore.getState().addLink(chain);
    toast.success(`Chain "${chain.name}" saved`);
    onClose();
  };

  return (
    <Backdrop onDismiss={onClose}>
      <div className="card hv-dialog hv-dialog--confirm hv-scanchain" role="alertdialog" aria-modal="true" aria-label="Run scanned chain?">
        <h2 className="hv-dialog__title">Run scanned chain?</h2>
        <div className="hv-dialog__subject" data-testid="dialog-subject">
          {chain.name || "(unnamed chain)"}
        </div>
        <div className="hv-dialog__message">
          {saved
            ? `You already have a chain named "${chain.name}": Run starts that one, with these steps.`
            : `A scanned code holds this chain of ${steps.length} ${steps.length === 1 ? "step" : "steps"}. Nothing runs until you choose Run.`}
        </div>
        <ol className="hv-scanchain__steps" data-testid="scanned-chain-steps">
          {steps.map((step, i) => (
            <li key={i}>
              <span>{step.label || step.view}</span>
              {step.view && <span className="hv-scanchain__view">{viewTitle(step.view) || step.view}</span>}
            </li>
          ))}
        </ol>
        <div className="hv-dialog__actions">
          <button type="button" className="btn" onClick={onClose}>
            Cancel
          </button>
          <button type="button" className="btn" onClick={save} disabled={saved !== undefined} title={saved ? "Already in your chains" : undefined}>
            Save
          </button>
          <button type="button" className="btn btn-primary" onClick={run} data-autofocus>
            Run
          </button>
        </div>
      </div>
    </Backdrop>
  );
}
