// A saved chain's card turned editor: its name and its steps, reordered by arrows and relabelled inline.
// Nothing reaches the store until Save.
import { useState } from "react";
import { stepType, type ChainRecord, type ChainStep } from "../../../chains/types";
import { useCorvantiLinkStore } from "../../../chains/corvantiLinkStore";

export function ChainStepEditor({ chain, onDone }: { chain: ChainRecord; onDone: () => void }) {
  const updateLink = useCorvantiLinkStore((s) => s.updateLink);
  const [name, setName] = useState(chain.name);
  const [steps, setSteps] = useState<ChainStep[]>(() => (Array.isArray(chain.steps) ? chain.steps.map((s) => ({ ...s })) : []));

  const move = (from: number, to: number) =>
    setSteps((list) => {
      const next = [...list];
      [next[from], next[to]] = [next[to], next[from]];
      return next;
    });
  const relabel = (at: number, label: string) => setSteps((list) => list.map((s, i) => (i === at ? { ...s, label } : s)));
  const remove = (at: number) => setSteps((list) => list.filter((_, i) => i !== at));
  const save = () => {
    updateLink(chain.id, { name: name.trim() === "" ? chain.name : name.trim(), steps });
    onDone();
  };

  return (
    <div className="cp-chain cp-chain--editing" data-testid="chain-editor">
      <input className="cp-editor__name" aria-label="Chain name" placeholder="Chain name" value={name} onChange={(e) => setName(e.target.value)} />
      <div className="cp-muted">Steps — drag order via arrows, edit labels inline</div>
      {steps.length === 0 ? (
        <p className="cp-editor__empty">No steps. A chain needs at least one step — cancel or record a new chain instead.</p>
      ) : (
        <ol className="cp-editor__steps">
          {steps.map((step, i) => (
            <li key={i} className="cp-editor__step" data-testid="step-row">
              <span className="cp-editor__num">{i + 1}</span>
              <input aria-label={`Step ${i + 1} label`} value={step.label ?? ""} onChange={(e) => relabel(i, e.target.value)} />
              <span className="badge cp-tag">{stepType(step) === "action" ? "ACT" : "NAV"}</span>
              <button type="button" className="btn cp-iconbtn" aria-label={`Move step ${i + 1} up`} disabled={i === 0} onClick={() => move(i, i - 1)}>
                ↑
              </button>
              <button type="button" className="btn cp-iconbtn" aria-label={`Move step ${i + 1} down`} disabled={i === steps.length - 1} onClick={() => move(i, i + 1)}>
                ↓
              </button>
              <button type="button" className="btn cp-iconbtn" aria-label={`Remove step ${i + 1}`} onClick={() => remove(i)}>
                ✕
              </button>
            </li>
          ))}
        </ol>
      )}
      <div className="cp-chain__actions">
        <button type="button" className="btn btn-primary" onClick={save}>
          Save
        </button>
        <button type="button" className="btn" onClick={onDone}>
          Cancel
        </button>
      </div>
    </div>
  );
}
