// The chain page's graph tab: the graph editor on the left and, on the right, the live preview of the
// screen the editor last selected or ran, at a width the operator drags between the two. In a tab too
// narrow for both the preview starts folded, so the canvas keeps its room; the operator can unfold it.
import { useEffect, useRef, useState, type KeyboardEvent, type PointerEvent } from "react";
import { useScreenHost } from "../../screenHost";
import { NODE_VIEWS } from "../../../lib/views";
import { GraphEditor } from "../graph/GraphEditor";

const PREVIEW_VIEWS: ReadonlySet<string> = new Set(NODE_VIEWS.map((v) => v.id));

export const EDITOR_SHARE_DEFAULT = 55;
export const EDITOR_SHARE_MIN = 25;
export const EDITOR_SHARE_MAX = 85;

/** Below this width of the tab the preview starts folded: the palette, a canvas that holds a few nodes
 *  beside an open inspector, and a preview worth its room do not fit together. */
export const NARROW_TAB_PX = 1000;

/** Whether the preview shows: as the operator last chose, or, before any choice, when the tab is wide. */
export function previewShown(choice: boolean | null, tabWidth: number): boolean {
  return choice ?? !(tabWidth > 0 && tabWidth < NARROW_TAB_PX);
}

export function clampShare(percent: number): number {
  if (!Number.isFinite(percent)) return EDITOR_SHARE_DEFAULT;
  return Math.min(EDITOR_SHARE_MAX, Math.max(EDITOR_SHARE_MIN, Math.round(percent)));
}

/** The preview draws the real screens through the shell's screen host (the screen table names this page). */
export function LivePreview({ view, refresh }: { view: string | null; refresh: number }) {
  const Screen = useScreenHost();
  if (view === null) {
    return (
      <div className="cp-preview__empty" data-testid="preview-empty">
        <p className="cp-preview__lead">Select or play a node to preview</p>
        <p className="cp-muted">Click any Navigate node to see its page here</p>
      </div>
    );
  }
  if (!PREVIEW_VIEWS.has(view) || Screen === null) {
    return <div className="cp-preview__empty" data-testid="preview-none">{`No preview available for "${view}"`}</div>;
  }
  return (
    <div className="cp-preview__screen" data-testid="preview-screen" data-view={view}>
      <Screen key={`${view}-${refresh}`} view={view} fallback={<div className="cp-preview__empty">Loading...</div>} />
    </div>
  );
}

export function GraphTab() {
  const [share, setShare] = useState(EDITOR_SHARE_DEFAULT);
  const [previewChoice, setShowPreview] = useState<boolean | null>(null);
  const [tabWidth, setTabWidth] = useState(0);
  const [view, setView] = useState<string | null>(null);
  const [refresh, setRefresh] = useState(0);
  const frame = useRef<HTMLDivElement>(null);
  const showPreview = previewShown(previewChoice, tabWidth);

  useEffect(() => {
    const element = frame.current;
    if (!element) return;
    const measure = () => setTabWidth(element.clientWidth);
    measure();
    const observer = new ResizeObserver(measure);
    observer.observe(element);
    return () => observer.disconnect();
  }, []);

  const dragTo = (clientX: number) => {
    const box = frame.current?.getBoundingClientRect();
    if (!box || box.width <= 0) return;
    setShare(clampShare(((clientX - box.left) / box.width) * 100));
  };
  const onPointerDown = (e: PointerEvent<HTMLDivElement>) => {
    e.preventDefault();
    e.currentTarget.setPointerCapture?.(e.pointerId);
  };
  const onPointerMove = (e: PointerEvent<HTMLDivElement>) => {
    if (e.currentTarget.hasPointerCapture?.(e.pointerId)) dragTo(e.clientX);
  };
  const onKeyDown = (e: KeyboardEvent<HTMLDivElement>) => {
    const step = e.key === "ArrowLeft" ? -5 : e.key === "ArrowRight" ? 5 : 0;
    if (step === 0) return;
    e.preventDefault();
    setShare((s) => clampShare(s + step));
  };

  return (
    <div className="cp-graph" ref={frame} data-testid="graph-tab">
      <div className="cp-graph__editor" style={showPreview ? { flex: `0 0 ${share}%` } : { flex: "1 1 0" }}>
        <GraphEditor onPreview={setView} onRefreshPreview={() => setRefresh((n) => n + 1)} />
      </div>
      {showPreview && (
        <div
          className="cp-graph__handle"
          role="separator"
          aria-orientation="vertical"
          aria-label="Resize preview"
          aria-valuemin={EDITOR_SHARE_MIN}
          aria-valuemax={EDITOR_SHARE_MAX}
          aria-valuenow={share}
          tabIndex={0}
          onPointerDown={onPointerDown}
          onPointerMove={onPointerMove}
          onKeyDown={onKeyDown}
        />
      )}
      {showPreview ? (
        <section className="cp-preview" aria-label="Live preview">
          <div className="cp-preview__head">
            <span className="cp-live">LIVE</span>
            {view !== null && <span className="cp-muted">{view}</span>}
            <button type="button" className="btn cp-iconbtn" title="Hide preview" aria-label="Hide preview" onClick={() => setShowPreview(false)}>
              ⇥
            </button>
          </div>
          <div className="cp-preview__body">
            <LivePreview view={view} refresh={refresh} />
          </div>
        </section>
      ) : (
        <button type="button" className="btn cp-iconbtn cp-preview__unfold" title="Show live preview" aria-label="Show live preview" onClick={() => setShowPreview(true)}>
          ⇤
        </button>
      )}
    </div>
  );
}
