// The editor's left panel: saving the canvas as a chain, the saved chains, the palette of node types with
// auto-link, the selection's actions, the run controls and the help. While the inspector takes the panel's
// place it is a strip along the editor's top holding what a user reaches for while inspecting (saving, the
// palette, auto-link and the run controls with their speed); the sections marked "cl-graph__section--strip"
// stay in it, the palette shows its icons (each keeps its name as its label and tooltip).
import { useEffect, useState, type MouseEvent as ReactMouseEvent } from "react";
import { useCorvantiLinkStore } from "../../../chains/corvantiLinkStore";
import { NODE_TYPES, NODE_TYPE_INFO } from "../../../chains/types";
import { SPEED_MAX, SPEED_MIN, SPEED_STEP, useCanvasRun } from "./canvasRun";
import { copySelection, deleteSelection, loadDemo, openChain, pasteClipboard, resetStatus, saveCanvas, selectAll } from "./graphActions";
import { CATEGORIES } from "./graphRules";
import { graph, useGraphStore } from "./graphStore";

interface Props {
  /** A press on a palette item starts placing a node of its type. */
  onPlaceStart(type: string, e: ReactMouseEvent): void;
  onExplain(type: string): void;
  onTour(): void;
  onReference(): void;
}

const SAVED_MS = 2000;

export function GraphSidePanel({ onPlaceStart, onExplain, onTour, onReference }: Props) {
  const links = useCorvantiLinkStore((s) => s.links);
  const nodeCount = useGraphStore((s) => s.nodes.length);
  const autoLink = useGraphStore((s) => s.autoLink);
  const chosenChainId = useGraphStore((s) => s.chosenChainId);
  const { running, paused, speed, play, stop, pause, resume, setSpeed } = useCanvasRun();
  const [name, setName] = useState("");
  const [category, setCategory] = useState<string>("Unsorted");
  const [saved, setSaved] = useState(false);

  useEffect(() => {
    if (!saved) return;
    const timer = setTimeout(() => setSaved(false), SAVED_MS);
    return () => clearTimeout(timer);
  }, [saved]);

  const save = () => {
    if (saveCanvas(name, category)) setSaved(true);
  };

  return (
    <aside className="cl-graph__panel" data-testid="graph-panel">
      <section className="cl-graph__section cl-graph__section--strip">
        <input className="cl-graph__input" placeholder="Chain name..." aria-label="Chain name" value={name} onChange={(e) => setName(e.target.value)} />
        <div className="cl-graph__row">
          <select className="cl-graph__input" aria-label="Category" value={category} onChange={(e) => setCategory(e.target.value)}>
            {CATEGORIES.map((c) => (
              <option key={c} value={c}>
                {c}
              </option>
            ))}
          </select>
          <button type="button" className="cl-graph__btn cl-graph__btn--accent" onClick={save}>
            {saved ? "Saved!" : "Save"}
          </button>
        </div>
        <div className="cl-graph__muted" data-testid="graph-node-count">{`${nodeCount} nodes`}</div>
      </section>

      <section className="cl-graph__section">
        <h4 className="cl-graph__heading">Saved Chains</h4>
        {links.length === 0 ? (
          <div className="cl-graph__muted">No chains yet</div>
        ) : (
          <ul className="cl-graph__chains" data-testid="graph-saved-chains">
            {links.map((chain) => (
              <li key={chain.id}>
                <button
                  type="button"
                  className={chain.id === chosenChainId ? "cl-graph__chain cl-graph__chain--chosen" : "cl-graph__chain"}
                  onClick={() => openChain(chain)}
                >
                  <span className="cl-graph__chain-name">{chain.name}</span>
                  <span className="cl-graph__muted">{`${Array.isArray(chain.steps) ? chain.steps.length : 0} steps`}</span>
                </button>
              </li>
            ))}
          </ul>
        )}
      </section>

      <section className="cl-graph__section cl-graph__section--strip cl-graph__section--palette" data-tour="palette">
        <h4 className="cl-graph__heading">Add Node</h4>
        <ul className="cl-graph__palette">
          {NODE_TYPES.map((type) => {
            const info = NODE_TYPE_INFO[type];
            return (
              <li key={type} className="cl-graph__palette-row">
                <button
                  type="button"
                  className="cl-graph__palette-item"
                  data-testid={`palette-${type}`}
                  title={info.label}
                  onMouseDown={(e) => e.button === 0 && onPlaceStart(type, e)}
                >
                  <span className="cl-graph__node-icon" style={{ color: info.colour }}>
                    {info.icon}
                  </span>
                  <span className="cl-graph__palette-label">{info.label}</span>
                </button>
                <button type="button" className="cl-graph__help" title={`How does ${info.label} work?`} onClick={() => onExplain(type)}>
                  ?
                </button>
              </li>
            );
          })}
        </ul>
        <button
          type="button"
          data-tour="autolink"
          className={autoLink ? "cl-graph__btn cl-graph__btn--on" : "cl-graph__btn"}
          title={autoLink ? "New nodes will auto-connect to the previous node" : "New nodes are placed independently"}
          onClick={() => graph().setView({ autoLink: !autoLink })}
        >
          {autoLink ? "AUTO-LINK ON" : "AUTO-LINK OFF"}
        </button>
      </section>

      <section className="cl-graph__section">
        <h4 className="cl-graph__heading">Actions</h4>
        <div className="cl-graph__grid">
          <button type="button" className="cl-graph__btn" onClick={copySelection}>
            Copy
          </button>
          <button type="button" className="cl-graph__btn" onClick={() => pasteClipboard("paste")}>
            Paste
          </button>
          <button type="button" className="cl-graph__btn" onClick={deleteSelection}>
            Delete
          </button>
          <button type="button" className="cl-graph__btn" onClick={selectAll}>
            Select All
          </button>
        </div>
      </section>

      <section className="cl-graph__section cl-graph__section--strip" data-tour="execute">
        <h4 className="cl-graph__heading">Execute</h4>
        {running ? (
          <div className="cl-graph__grid">
            <button type="button" className="cl-graph__btn" onClick={paused ? resume : pause}>
              {paused ? "RESUME" : "PAUSE"}
            </button>
            <button type="button" className="cl-graph__btn cl-graph__btn--danger" onClick={stop}>
              STOP
            </button>
          </div>
        ) : (
          <button type="button" className="cl-graph__btn cl-graph__btn--accent cl-graph__btn--wide" onClick={play}>
            PLAY
          </button>
        )}
        <label className="cl-graph__speed">
          <span>Speed:</span>
          <input
            type="range"
            aria-label="Speed"
            min={SPEED_MIN}
            max={SPEED_MAX}
            step={SPEED_STEP}
            value={speed}
            onChange={(e) => setSpeed(Number(e.target.value))}
          />
          <span data-testid="graph-speed">{`${(speed / 1000).toFixed(1)}s`}</span>
        </label>
        <button type="button" className="cl-graph__btn cl-graph__btn--wide cl-graph__panel-only" onClick={resetStatus}>
          Reset Status
        </button>
        <button type="button" className="cl-graph__btn cl-graph__btn--wide cl-graph__panel-only" onClick={onTour}>
          GUIDED TOUR
        </button>
        <button type="button" className="cl-graph__btn cl-graph__btn--wide cl-graph__panel-only" onClick={loadDemo}>
          LOAD DEMO
        </button>
        <button type="button" className="cl-graph__btn cl-graph__btn--wide cl-graph__panel-only" onClick={onReference}>
          ? REFERENCE
        </button>
      </section>
    </aside>
  );
}
