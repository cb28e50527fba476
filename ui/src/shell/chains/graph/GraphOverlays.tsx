// The editor's help overlays: the guided tour with its two tracks, the guide behind "? REFERENCE", and the
// explainer of one node type with its animated three-node example.
import { useEffect, useState } from "react";
import { createPortal } from "react-dom";
import { Backdrop } from "../../../kit/dialogs";
import { NODE_TYPES, NODE_TYPE_INFO, isNodeType } from "../../../chains/types";
import { clearCanvas } from "./graphActions";
import { EXPLAINERS, GUIDE_SECTIONS, NODE_DESCRIPTIONS, TOUR_TRACKS, type TourTrack } from "./graphHelp";

function Dialog({ title, onClose, children, testId }: { title: string; onClose(): void; children: React.ReactNode; testId: string }) {
  return createPortal(
    <Backdrop onDismiss={onClose}>
      <div className="card hv-dialog cl-graph__dialog" role="dialog" aria-modal="true" aria-label={title} data-testid={testId}>
        <header className="cl-graph__dialog-head">
          <h3 className="hv-dialog__title">{title}</h3>
          <button type="button" className="cl-graph__btn" aria-label="Close" onClick={onClose}>
            X
          </button>
        </header>
        <div className="cl-graph__dialog-body">{children}</div>
      </div>
    </Backdrop>,
    document.body,
  );
}

export function GuideOverlay({ onClose }: { onClose(): void }) {
  return (
    <Dialog title="Corvanti Link Guide" onClose={onClose} testId="graph-guide">
      <h4 className="cl-graph__heading">Node Types</h4>
      <table className="cl-graph__table">
        <tbody>
          {NODE_TYPES.map((type) => (
            <tr key={type}>
              <td style={{ color: NODE_TYPE_INFO[type].colour }}>{NODE_TYPE_INFO[type].icon}</td>
              <td>{NODE_TYPE_INFO[type].label}</td>
              <td>{NODE_DESCRIPTIONS[type]}</td>
            </tr>
          ))}
        </tbody>
      </table>
      {GUIDE_SECTIONS.map((section) => (
        <div key={section.title}>
          <h4 className="cl-graph__heading">{section.title}</h4>
          <table className="cl-graph__table">
            <tbody>
              {section.rows.map((row) => (
                <tr key={row.key}>
                  <td className="cl-graph__key">{row.key}</td>
                  <td>{row.effect}</td>
                </tr>
              ))}
            </tbody>
          </table>
        </div>
      ))}
    </Dialog>
  );
}

const STAGE_MS = 1600;

export function ExplainerOverlay({ type, onClose }: { type: string; onClose(): void }) {
  const [stage, setStage] = useState(0);
  useEffect(() => {
    const timer = setInterval(() => setStage((s) => (s + 1) % 3), STAGE_MS);
    return () => clearInterval(timer);
  }, []);
  if (!isNodeType(type)) return null;
  const info = NODE_TYPE_INFO[type];
  const explainer = EXPLAINERS[type];
  return (
    <Dialog title={`How does ${info.label} work?`} onClose={onClose} testId="graph-explainer">
      <h4 className="cl-graph__heading" style={{ color: info.colour }}>
        {`${info.icon} ${info.label} Node`}
      </h4>
      <p className="cl-graph__text">{explainer.description}</p>
      <div className="cl-graph__example">
        {explainer.example.map((label, i) => (
          <div key={i} className={i === stage ? "cl-graph__example-node cl-graph__example-node--active" : "cl-graph__example-node"}>
            {i === 1 ? <span style={{ color: info.colour }}>{info.icon} </span> : null}
            {label}
          </div>
        ))}
      </div>
      <div className="cl-graph__stage" data-testid="explainer-stage">
        {`${stage + 1}. ${explainer.stages[stage]}`}
      </div>
    </Dialog>
  );
}

/** The tour: first the choice of track, then its steps, each outlining its element in the editor. */
export function TourOverlay({ onClose }: { onClose(): void }) {
  const [track, setTrack] = useState<TourTrack | null>(null);
  const [index, setIndex] = useState(0);
  const step = track?.steps[index];

  useEffect(() => {
    if (!step?.highlight) return;
    const marked = [...document.querySelectorAll<HTMLElement>(`[data-tour="${step.highlight}"]`)];
    marked.forEach((el) => el.classList.add("cl-graph--highlight"));
    return () => marked.forEach((el) => el.classList.remove("cl-graph--highlight"));
  }, [step]);

  if (!track || !step) {
    return (
      <div className="cl-graph__tour" role="dialog" aria-label="Guided tour" data-testid="graph-tour">
        <header className="cl-graph__dialog-head">
          <h4 className="cl-graph__heading">GUIDED TOUR</h4>
          <button type="button" className="cl-graph__btn" onClick={onClose}>
            Skip Tour
          </button>
        </header>
        {TOUR_TRACKS.map((t) => (
          <button
            key={t.id}
            type="button"
            className="cl-graph__track"
            onClick={() => {
              if (t.clears) clearCanvas();
              setTrack(t);
              setIndex(0);
            }}
          >
            <strong>{t.name}</strong>
            <span>{t.blurb}</span>
            <span className="cl-graph__muted">{`${t.steps.length} steps`}</span>
          </button>
        ))}
      </div>
    );
  }

  const last = index === track.steps.length - 1;
  return (
    <div className="cl-graph__tour" role="dialog" aria-label="Guided tour" data-testid="graph-tour">
      <header className="cl-graph__dialog-head">
        <span className="cl-graph__muted">{`Step ${index + 1} of ${track.steps.length}`}</span>
        <button type="button" className="cl-graph__btn" onClick={onClose}>
          Skip Tour
        </button>
      </header>
      <h4 className="cl-graph__heading">{step.title}</h4>
      <p className="cl-graph__text">{step.text}</p>
      {step.instruction ? <p className="cl-graph__instruction">{step.instruction}</p> : null}
      <div className="cl-graph__row">
        <button type="button" className="cl-graph__btn" disabled={index === 0} onClick={() => setIndex(index - 1)}>
          Back
        </button>
        <button type="button" className="cl-graph__btn cl-graph__btn--accent" onClick={() => (last ? onClose() : setIndex(index + 1))}>
          {last ? "Finish" : "Next"}
        </button>
      </div>
    </div>
  );
}
