// The question before a chain that ships, cancels, deletes, posts, voids, closes or completes things.
import { BarDialog } from "./BarDialog";
import type { ChainRecord } from "../../../chains/types";

export function DestructiveDialog({ chain, matches, onCancel, onRun }: { chain: ChainRecord; matches: string[]; onCancel: () => void; onRun: () => void }) {
  return (
    <BarDialog onDismiss={onCancel}>
        <div className="card hv-dialog hv-dialog--confirm" role="alertdialog" aria-modal="true" aria-label="Destructive chain" data-testid="destructive-dialog">
          <div className="cl-dialog__section cl-dialog__section--warn">⚠ Destructive chain</div>
          <h2 className="hv-dialog__title">{chain.name}</h2>
          <p className="hv-dialog__message">This chain includes steps that mutate state in ways that aren&apos;t easily reversed:</p>
          <ul className="cl-destructive__list">
            {matches.slice(0, 6).map((m) => (
              <li key={m}>→ {m}</li>
            ))}
          </ul>
          <p className="hv-dialog__message">
            You&apos;ll still control each step — WAIT prompts pause for your input. Confirm only if you&apos;re running this against the right data.
          </p>
          <div className="hv-dialog__actions">
            <button type="button" className="btn" onClick={onCancel} data-autofocus>
              Cancel
            </button>
            <button type="button" className="btn btn-danger" onClick={onRun}>
              Run chain →
            </button>
          </div>
        </div>
    </BarDialog>
  );
}
