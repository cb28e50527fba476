// The chain page's saved tab: suggestions mined from the audit log, the saved chains by folder, and in
// simple mode the way into advanced mode.
import { useEffect, useState } from "react";
import { startChainRun, shareChain, unshareChain } from "../../../chains/runner";
import { loadSeedChains } from "../../../chains/seeds";
import { stepLabel, type ChainRecord } from "../../../chains/types";
import { ConfirmDialog } from "../../../kit/dialogs";
import { folderOf, useCorvantiLinkStore } from "../../../chains/corvantiLinkStore";
import { ChainStepEditor } from "./ChainStepEditor";
import { SuggestionsPanel } from "./SuggestionsPanel";

function AdvancedBox({ onAdvanced }: { onAdvanced: () => void }) {
  return (
    <div className="card cp-advanced" data-testid="advanced-box">
      <div className="card-header">Advanced mode</div>
      <p>Need branching, parallel paths, conditional waits, or cross-entity trace views? Switch to Advanced to unlock the node-graph editor.</p>
      <button type="button" className="btn btn-primary" onClick={onAdvanced}>
        Switch to Advanced →
      </button>
    </div>
  );
}

export function StepList({ chain }: { chain: ChainRecord }) {
  const steps = Array.isArray(chain.steps) ? chain.steps : [];
  if (steps.length === 0) return null;
  return (
    <ol className="cp-steps">
      {steps.map((step, i) => (
        <li key={i}>{stepLabel(step)}</li>
      ))}
    </ol>
  );
}

function ChainCard({ chain, onDelete }: { chain: ChainRecord; onDelete: (chain: ChainRecord) => void }) {
  const [editing, setEditing] = useState(false);
  const shared = chain.scope === "shared";
  if (editing) return <ChainStepEditor chain={chain} onDone={() => setEditing(false)} />;
  return (
    <div className="cp-chain" data-testid="chain-card" data-chain={chain.name}>
      <div className="cp-chain__head">
        <span className="cp-chain__name">{chain.name}</span>
        {shared && <span className="badge cp-tag">SHARED</span>}
        {chain.useCount > 0 && <span className="cp-muted cp-chain__used">{`Used ${chain.useCount}x`}</span>}
      </div>
      {chain.description && <p className="cp-chain__desc">{chain.description}</p>}
      <StepList chain={chain} />
      <div className="cp-chain__actions">
        <button type="button" className="btn btn-primary" onClick={() => void startChainRun(chain)}>
          Play
        </button>
        <button type="button" className="btn" onClick={() => setEditing(true)}>
          Edit
        </button>
        {shared ? (
          <button type="button" className="btn" title="Remove from shared library" onClick={() => void unshareChain(chain)}>
            Unshare
          </button>
        ) : (
          <>
            <button type="button" className="btn" title="Push to shared team library" onClick={() => void shareChain(chain)}>
              Share
            </button>
            <button type="button" className="btn btn-danger" onClick={() => onDelete(chain)}>
              Delete
            </button>
          </>
        )}
      </div>
    </div>
  );
}

function SavedChains() {
  const links = useCorvantiLinkStore((s) => s.links);
  const removeLink = useCorvantiLinkStore((s) => s.removeLink);
  const [chosen, setChosen] = useState<string | null>(null);
  const [deleting, setDeleting] = useState<ChainRecord | null>(null);
  const folders = [...new Set(links.map(folderOf))].sort();
  const folder = chosen !== null && folders.includes(chosen) ? chosen : null;
  const inFolder = folder === null ? [] : links.filter((l) => folderOf(l) === folder);

  return (
    <div className="cp-library">
      <div className="card cp-folders">
        <div className="card-header">{`Folders (${folders.length})`}</div>
        <ul className="cp-folders__list">
          {folders.map((f) => (
            <li key={f}>
              <button type="button" className={f === folder ? "cp-folder cp-folder--active" : "cp-folder"} aria-pressed={f === folder} onClick={() => setChosen(f === folder ? null : f)}>
                <span className="cp-folder__name">{f}</span>
                <span className="cp-folder__count">{links.filter((l) => folderOf(l) === f).length}</span>
              </button>
            </li>
          ))}
        </ul>
      </div>
      <div className="card cp-chains" data-testid="folder-chains">
        {folder === null ? (
          <p className="cp-muted">Select a folder to view saved Corvanti Links</p>
        ) : (
          <>
            <div className="card-header">{folder}</div>
            {inFolder.map((chain) => (
              <ChainCard key={chain.id} chain={chain} onDelete={setDeleting} />
            ))}
          </>
        )}
      </div>
      {deleting && (
        <ConfirmDialog
          title="Delete chain"
          subject={deleting.name}
          message="The chain and its steps are removed from this computer."
          confirmLabel="Delete"
          destructive
          onCancel={() => setDeleting(null)}
          onConfirm={() => {
            removeLink(deleting.id);
            setDeleting(null);
          }}
        />
      )}
    </div>
  );
}

export function SavedTab({ onAdvanced }: { onAdvanced: () => void }) {
  const mode = useCorvantiLinkStore((s) => s.mode);
  useEffect(() => loadSeedChains(), []);
  return (
    <div className="cp-saved" data-testid="saved-tab">
      <SuggestionsPanel />
      <SavedChains />
      {mode === "simple" && <AdvancedBox onAdvanced={onAdvanced} />}
    </div>
  );
}
