// The inspector of one node: what it is, its last output, its neighbours, its configuration, its log and
// its files.
import { NodeConfigEditor } from "./editors/NodeConfigEditor";
import { inspectNode, traceUpstream } from "./graphActions";
import { outputRows } from "./outputRows";
import { STATUS_TEXT_COLOURS, inspectorDock } from "./graphRules";
import { graph, useGraphStore } from "./graphStore";

const LOG_COLOURS = { info: "var(--hv-c-ink-2)", warn: "var(--hv-c-warn-text)", error: "var(--hv-c-err-text)" } as const;

const timeOfDay = (iso: string) => {
  const t = new Date(iso);
  return Number.isNaN(t.getTime()) ? iso : t.toLocaleTimeString();
};

export function GraphInspector() {
  const inspectorId = useGraphStore((s) => s.inspectorId);
  const canvasWidth = useGraphStore((s) => s.viewport.width);
  const nodes = useGraphStore((s) => s.nodes);
  const edges = useGraphStore((s) => s.edges);
  const node = nodes.find((n) => n.id === inspectorId);
  if (!node) return null;
  const dock = inspectorDock(canvasWidth);

  const byId = new Map(nodes.map((n) => [n.id, n] as const));
  const upstream = [...new Set(edges.filter((e) => e.toNode === node.id).map((e) => e.fromNode))].filter((id) => byId.has(id));
  const downstream = [...new Set(edges.filter((e) => e.fromNode === node.id).map((e) => e.toNode))].filter((id) => byId.has(id));
  const status = node.status ?? "idle";
  const neighbours = (ids: string[], none: string) =>
    ids.length === 0 ? (
      <div className="cl-graph__muted">{none}</div>
    ) : (
      <ul className="cl-graph__links">
        {ids.map((id) => (
          <li key={id}>
            <button type="button" className="cl-graph__link" onClick={() => inspectNode(id)}>
              {byId.get(id)!.label}
            </button>
          </li>
        ))}
      </ul>
    );

  return (
    <aside
      className={`cl-graph__inspector cl-graph__inspector--over-${dock.side}`}
      data-testid="graph-inspector"
      style={{ width: dock.width }}
      onMouseDown={(e) => e.stopPropagation()}
    >
      <header className="cl-graph__inspector-head">
        <h4 className="cl-graph__heading">Inspect Node</h4>
        <button type="button" className="cl-graph__btn" aria-label="Close inspector" onClick={() => graph().setView({ inspectorId: null })}>
          X
        </button>
      </header>
      <div className="cl-graph__inspector-title">{node.label}</div>
      <div className="cl-graph__muted">{`Type: ${node.type}`}</div>
      <div className="cl-graph__muted">{`ID: ${node.id}`}</div>
      <div className="cl-graph__status" data-testid="inspector-status" style={{ color: STATUS_TEXT_COLOURS[status] ?? "var(--hv-c-muted-text)" }}>
        {status.toUpperCase()}
      </div>

      {node.outputData !== undefined ? (
        <section className="cl-graph__section">
          <h5 className="cl-graph__subheading">Output</h5>
          <dl className="cl-graph__output" data-testid="inspector-output">
            {outputRows(node.outputData).map((row, i) => (
              <div key={i} className="cl-graph__output-row">
                <dt>{row.label}</dt>
                <dd>{row.value}</dd>
              </div>
            ))}
          </dl>
        </section>
      ) : null}

      <section className="cl-graph__section">
        <h5 className="cl-graph__subheading">{`Upstream (${upstream.length})`}</h5>
        {neighbours(upstream, "Entry point")}
        <h5 className="cl-graph__subheading">{`Downstream (${downstream.length})`}</h5>
        {neighbours(downstream, "Terminal node")}
      </section>

      <section className="cl-graph__section">
        <h5 className="cl-graph__subheading">Configuration</h5>
        <NodeConfigEditor node={node} onChange={(patch) => graph().updateNode(node.id, patch)} />
      </section>

      <section className="cl-graph__section">
        <h5 className="cl-graph__subheading">Execution Log</h5>
        <ul className="cl-graph__log" data-testid="inspector-log">
          {(node.logs ?? []).map((entry, i) => (
            <li key={i} style={{ color: LOG_COLOURS[entry.level] ?? LOG_COLOURS.info }}>
              <span className="cl-graph__log-time">{timeOfDay(entry.timestamp)}</span> {entry.message}
            </li>
          ))}
        </ul>
        {status === "failed" ? (
          <button type="button" className="cl-graph__btn cl-graph__btn--danger cl-graph__btn--wide" onClick={() => traceUpstream(node.id)}>
            TRACE FAILURE UPSTREAM
          </button>
        ) : null}
      </section>

      <section className="cl-graph__section">
        <h5 className="cl-graph__subheading">Attached Files</h5>
        {node.files && node.files.length > 0 ? (
          <ul className="cl-graph__links">
            {node.files.map((f) => (
              <li key={f}>{f}</li>
            ))}
          </ul>
        ) : (
          <div className="cl-graph__muted">None</div>
        )}
      </section>
    </aside>
  );
}
