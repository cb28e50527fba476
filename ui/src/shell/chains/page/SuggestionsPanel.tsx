// The saved tab's suggestions: chains mined from the newest audit entries, each one click from the list.
import { useState } from "react";
import type { NewChain } from "../../../chains/types";
import { errorText, invoke } from "../../../lib/bridge";
import { useCorvantiLinkStore } from "../../../chains/corvantiLinkStore";
import { AUDIT_SAMPLE, suggestChains } from "./suggestions";

type Status = { kind: "idle" } | { kind: "loading" } | { kind: "done" } | { kind: "failed"; message: string };

export function SuggestionsPanel() {
  const addLink = useCorvantiLinkStore((s) => s.addLink);
  const [status, setStatus] = useState<Status>({ kind: "idle" });
  const [suggestions, setSuggestions] = useState<NewChain[] | null>(null);
  const [added, setAdded] = useState<ReadonlySet<number>>(new Set());
  const [folded, setFolded] = useState(false);

  const analyze = async () => {
    setStatus({ kind: "loading" });
    try {
      const entries = await invoke("list_audit_log", { limit: AUDIT_SAMPLE });
      setSuggestions(suggestChains(entries));
      setAdded(new Set());
      setStatus({ kind: "done" });
    } catch (e) {
      setStatus({ kind: "failed", message: errorText(e) });
    }
  };
  const add = (at: number, chain: NewChain) => {
    addLink({ ...chain, source: "auto" });
    setAdded((set) => new Set(set).add(at));
  };

  const count = suggestions?.length ?? 0;
  return (
    <section className="card cp-suggest" aria-label="AI Suggestions" data-testid="suggestions">
      <div className="cp-suggest__head">
        <button type="button" className="cp-suggest__title" aria-expanded={!folded} onClick={() => setFolded((f) => !f)}>
          <span aria-hidden="true">{folded ? "▸" : "▾"}</span> AI Suggestions
          {suggestions !== null && <span className="cp-muted">{`${count} ${count === 1 ? "chain" : "chains"}`}</span>}
        </button>
        <button type="button" className="btn" disabled={status.kind === "loading"} onClick={() => void analyze()}>
          {status.kind === "loading" ? "Analyzing..." : suggestions === null ? "Analyze Workflows" : "Refresh"}
        </button>
      </div>
      {status.kind === "failed" && (
        <p className="cp-error" role="alert">{`Could not read the audit log: ${status.message}`}</p>
      )}
      {!folded && suggestions !== null && (
        <ul className="cp-suggest__list">
          {suggestions.map((chain, i) => (
            <li key={chain.name} className="cp-chain" data-testid="suggestion" data-chain={chain.name}>
              <div className="cp-chain__head">
                <span className="cp-chain__name">{chain.name}</span>
                <span className="cp-muted">{`${chain.persona} · ${chain.folder ?? ""}`}</span>
              </div>
              <p className="cp-chain__desc">{chain.description}</p>
              <ol className="cp-steps">
                {chain.steps.map((s, n) => (
                  <li key={n}>{s.label}</li>
                ))}
              </ol>
              <div className="cp-chain__actions">
                <button type="button" className="btn btn-primary" disabled={added.has(i)} onClick={() => add(i, chain)}>
                  {added.has(i) ? "Added" : "+ Add"}
                </button>
              </div>
            </li>
          ))}
        </ul>
      )}
    </section>
  );
}
