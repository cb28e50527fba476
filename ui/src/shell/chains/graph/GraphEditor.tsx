// The node canvas of the chain page's graph tab: palette, canvas, inspector and the canvas run.
import { useEffect, useRef, useState, type MouseEvent as ReactMouseEvent } from "react";
import { dialogOpen } from "../../../kit/dialogs";
import { isTypingTarget } from "../../../kit/typing";
import { setCanvasPreview } from "./canvasRun";
import { GraphCanvas, type Placing } from "./GraphCanvas";
import { GraphInspector } from "./GraphInspector";
import { ExplainerOverlay, GuideOverlay, TourOverlay } from "./GraphOverlays";
import { GraphSidePanel } from "./GraphSidePanel";
import { addNodeAt, copySelection, deleteSelection, pasteClipboard } from "./graphActions";
import { inspectorDock, placement, referenceNode, toCanvas } from "./graphRules";
import { graph, useGraphStore } from "./graphStore";
import "./graph.css";

export interface GraphEditorProps {
  /** The editor selected or started running a node with this view: the page previews it. */
  onPreview: (view: string) => void;
  /** A node ran successfully: the page redraws its preview. */
  onRefreshPreview: () => void;
}

type Overlay = { kind: "tour" } | { kind: "guide" } | { kind: "explain"; type: string } | null;

export function GraphEditor({ onPreview, onRefreshPreview }: GraphEditorProps) {
  const canvasRef = useRef<HTMLDivElement>(null);
  const [placing, setPlacing] = useState<Placing | null>(null);
  const [overlay, setOverlay] = useState<Overlay>(null);
  // An inspector that takes the left panel's place turns the panel into a strip along the editor's top, so
  // saving, the palette and the run controls stay in reach beside it.
  const panelAsStrip = useGraphStore((s) => s.nodes.some((n) => n.id === s.inspectorId) && inspectorDock(s.viewport.width).side === "panel");
  const callbacks = useRef({ onPreview, onRefreshPreview });
  callbacks.current = { onPreview, onRefreshPreview };

  // The run and the canvas reach the page's preview through the latest props.
  useEffect(() => {
    setCanvasPreview({
      onPreview: (view) => callbacks.current.onPreview(view),
      onRefreshPreview: () => callbacks.current.onRefreshPreview(),
    });
    return () => setCanvasPreview(null);
  }, []);

  useEffect(() => {
    const onKey = (e: KeyboardEvent) => {
      if (isTypingTarget(e.target) || graph().renamingId !== null || dialogOpen()) return;
      const ctrl = e.ctrlKey || e.metaKey;
      if (e.key === "Delete" || e.key === "Backspace") {
        if (graph().selection.length === 0) return;
        e.preventDefault();
        deleteSelection();
      } else if (ctrl && e.key.toLowerCase() === "c") {
        copySelection();
      } else if (ctrl && e.key.toLowerCase() === "v") {
        e.preventDefault();
        pasteClipboard("keyboard");
      } else if (e.key === "Escape") {
        graph().setView({ selection: [] });
      }
    };
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  }, []);

  /** A press on a palette item: the ghost follows the mouse; the release decides where the node goes. */
  const startPlacing = (type: string, e: ReactMouseEvent) => {
    e.preventDefault();
    const start = { x: e.clientX, y: e.clientY };
    setPlacing({ type, mouse: start });
    const move = (m: MouseEvent) => setPlacing({ type, mouse: { x: m.clientX, y: m.clientY } });
    const up = (u: MouseEvent) => {
      window.removeEventListener("mousemove", move);
      window.removeEventListener("mouseup", up);
      setPlacing(null);
      const element = canvasRef.current;
      const r = element?.getBoundingClientRect();
      const within = r && u.clientX >= r.left && u.clientX <= r.right && u.clientY >= r.top && u.clientY <= r.bottom;
      const g = graph();
      const at = placement(
        {
          moved: { x: u.clientX - start.x, y: u.clientY - start.y },
          inside: within && r ? toCanvas({ x: u.clientX - r.left, y: u.clientY - r.top }, g.pan, g.zoom) : null,
        },
        referenceNode(g.nodes, g.lastPlacedId),
      );
      if (at) addNodeAt(type, at, g.autoLink);
    };
    window.addEventListener("mousemove", move);
    window.addEventListener("mouseup", up);
  };

  const explain = (type: string) => setOverlay({ kind: "explain", type });

  return (
    <div className={["cl-graph", placing && "cl-graph--placing", panelAsStrip && "cl-graph--strip"].filter(Boolean).join(" ")} data-testid="graph-editor">
      <GraphSidePanel
        onPlaceStart={startPlacing}
        onExplain={explain}
        onTour={() => setOverlay({ kind: "tour" })}
        onReference={() => setOverlay({ kind: "guide" })}
      />
      <div className="cl-graph__stage-area">
        <GraphCanvas canvasRef={canvasRef} placing={placing} onExplain={explain} />
        {overlay?.kind === "tour" ? <TourOverlay onClose={() => setOverlay(null)} /> : null}
      </div>
      <GraphInspector />
      {overlay?.kind === "guide" ? <GuideOverlay onClose={() => setOverlay(null)} /> : null}
      {overlay?.kind === "explain" ? <ExplainerOverlay type={overlay.type} onClose={() => setOverlay(null)} /> : null}
    </div>
  );
}
