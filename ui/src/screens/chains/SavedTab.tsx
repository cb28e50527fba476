// The chain page's saved tab: suggestions mined from the audit log, the saved chains by folder, and in
// simple mode the way into advanced mode.
import { useEffect } from "react";
import { loadSeedChains } from "../../chains/seeds";
import { useCorvantiLinkStore } from "../../stores/corvantiLinkStore";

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

export function SavedTab({ onAdvanced }: { onAdvanced: () => void }) {
  const mode = useCorvantiLinkStore((s) => s.mode);
  useEffect(() => loadSeedChains(), []);
  return (
    <div className="cp-saved" data-testid="saved-tab">
      {mode === "simple" && <AdvancedBox onAdvanced={onAdvanced} />}
    </div>
  );
}
