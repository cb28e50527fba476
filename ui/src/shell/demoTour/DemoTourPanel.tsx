// The workflow demo's panel, docked across the bottom of the window while the tour runs: its progress, the
// step's preview or log, and the buttons that move through it. It also makes the step's new row pulse.
// Its sheet, demoTour.css, is imported by the shell.
import { useEffect } from "react";
import { DEMO_STEPS } from "./demoSteps";
import { DEMO_STEP_COUNT, useDemoTourStore } from "./demoTourStore";

const HIGHLIGHT = "demo-highlight";
const HIGHLIGHT_WAIT_MS = 5000;

/** Marks the first element with this demo id, waiting a moment for its list to draw it; unmarks on change. */
function useHighlight(id: string | null) {
  useEffect(() => {
    if (!id) return;
    let marked: Element | null = null;
    const find = () => {
      const el = document.querySelector(`[data-demo-id="${CSS.escape(id)}"]`);
      if (!el) return false;
      marked = el;
      el.classList.add(HIGHLIGHT);
      el.scrollIntoView({ behavior: "smooth", block: "center" });
      return true;
    };
    if (find()) return () => marked?.classList.remove(HIGHLIGHT);
    const observer = new MutationObserver(() => {
      if (find()) observer.disconnect();
    });
    observer.observe(document.body, { childList: true, subtree: true });
    const giveUp = window.setTimeout(() => observer.disconnect(), HIGHLIGHT_WAIT_MS);
    return () => {
      observer.disconnect();
      window.clearTimeout(giveUp);
      (marked as Element | null)?.classList.remove(HIGHLIGHT);
    };
  }, [id]);
}

function LogLines({ lines }: { lines: string[] }) {
  return (
    <ul className="demo-tour__log" data-testid="demo-log">
      {lines.map((line, i) => (
        <li key={i}>
          <span className="demo-tour__tick">✓</span> {line}
        </li>
      ))}
    </ul>
  );
}

export function DemoTourPanel() {
  const tour = useDemoTourStore();
  useHighlight(tour.active ? tour.highlightId : null);
  if (!tour.active) return null;

  const { current, executed, running, log, error } = tour;
  const complete = current === DEMO_STEP_COUNT && executed === DEMO_STEP_COUNT;
  const step = current > 0 ? DEMO_STEPS[current - 1] : null;
  const dot = running ? "running" : complete ? "complete" : "idle";
  const mainLabel = running ? "Running…" : complete ? "Done ✓" : current < executed ? "Next →" : "Run →";

  return (
    <section className="demo-tour" data-testid="demo-tour-panel" aria-label="Workflow Demo">
      <div className="demo-tour__head">
        <span className={`demo-tour__dot demo-tour__dot--${dot}`} data-testid="demo-dot" data-state={dot} />
        <strong className="demo-tour__title">Workflow Demo</strong>
        <span className="demo-tour__segments" aria-hidden="true">
          {DEMO_STEPS.map((_, i) => (
            <span key={i} className={i < current ? "demo-tour__segment demo-tour__segment--done" : "demo-tour__segment"} />
          ))}
        </span>
        <span className="demo-tour__count" data-testid="demo-count">
          {current === 0 ? `${DEMO_STEP_COUNT} steps` : `Step ${current} / ${DEMO_STEP_COUNT}`}
        </span>
        <button type="button" className="btn demo-tour__close" title="Exit demo" onClick={() => void tour.stop()}>
          ✕
        </button>
      </div>
      <div className="demo-tour__body">
        <div className="demo-tour__text" data-testid="demo-text">
          {current === 0 ? (
            <>
              <h3 className="demo-tour__heading">Full Workflow Simulation</h3>
              <p>
                This demo walks through the complete ERP lifecycle — vendor → parts → PO → customer → quote → SO →
                invoice → payment → work order — using your live database. Each step creates real data you can browse.
                Click <strong>Next</strong> to begin.
              </p>
              <p className="demo-tour__note">Note: this creates new records in your database alongside any existing data.</p>
            </>
          ) : complete ? (
            <>
              <h3 className="demo-tour__heading demo-tour__heading--done">Workflow complete ✓</h3>
              <LogLines lines={log} />
            </>
          ) : (
            <>
              <h3 className="demo-tour__heading">{step?.title}</h3>
              {current <= executed && log.length > 0 ? <LogLines lines={log} /> : <p>{step?.preview}</p>}
            </>
          )}
          {error && (
            <p className="demo-tour__error" data-testid="demo-error">
              ✕ {error}
            </p>
          )}
        </div>
        <div className="demo-tour__buttons">
          <button type="button" className="btn" disabled={current === 0 || running} onClick={tour.back}>
            ← Back
          </button>
          <button
            type="button"
            className={complete ? "btn btn-primary demo-tour__done" : "btn btn-primary"}
            data-testid="demo-main"
            disabled={running}
            onClick={() => void (complete ? tour.stop() : tour.next())}
          >
            {mainLabel}
          </button>
        </div>
      </div>
    </section>
  );
}
