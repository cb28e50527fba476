// The canvas's zoom buttons: out, the percentage, in, and back to 100% without pan.
import { BUTTON_STEP } from "./graphRules";
import { graph, useGraphStore } from "./graphStore";

export function ZoomControls() {
  const zoom = useGraphStore((s) => s.zoom);
  return (
    <div className="cl-graph__zoom" onMouseDown={(e) => e.stopPropagation()}>
      <button type="button" title="Zoom out" onClick={() => graph().setZoom(graph().zoom - BUTTON_STEP)}>
        -
      </button>
      <span data-testid="graph-zoom">{Math.round(zoom * 100)}%</span>
      <button type="button" title="Zoom in" onClick={() => graph().setZoom(graph().zoom + BUTTON_STEP)}>
        +
      </button>
      <button type="button" title="Zoom 100%, no pan" onClick={() => graph().setZoom(1, { x: 0, y: 0 })}>
        RST
      </button>
    </div>
  );
}
