// The node canvas: a pannable, zoomable sheet with a dot grid, the nodes with their ports, the connections
// as curves, the ghost of a node being placed from the palette, a connection being drawn, and the node menu.
import { useEffect, useState, type DragEvent, type MouseEvent as ReactMouseEvent, type RefObject } from "react";
import { NODE_TYPE_INFO, isNodeType, type GraphNode } from "../../../chains/types";
import {
  clearConnections, connectPorts, deleteEdge, deleteNodes, dropFilesOnNode, duplicateNode, inspectNode, renameNode, selectDownstream, traceUpstream, addNodeAt,
} from "./graphActions";
import {
  BUTTON_STEP, GRID, clampZoom, NODE_H, NODE_W, PORT_R, STATUS_COLOURS, WHEEL_STEP, autoLinkEdge, edgeGeometry, isOutput, newNode, portOffset, portPoint,
  referenceNode, snapPoint, toCanvas, touching, zoomAbout, type Point, type PortRef,
} from "./graphRules";
import { useGraphStore, graph } from "./graphStore";
import { previewView, useCanvasRun } from "./canvasRun";

/** A node being placed from the palette: its type and where the mouse is, in screen pixels. */
export interface Placing {
  type: string;
  mouse: Point;
}

interface Props {
  canvasRef: RefObject<HTMLDivElement>;
  placing: Placing | null;
  onExplain(type: string): void;
}

interface Menu {
  nodeId: string;
  x: number;
  y: number;
}
interface Connection {
  from: PortRef;
  mouse: Point;
}

const OPS: Record<string, string> = { eq: "=", neq: "≠", gt: ">", lt: "<", contains: "contains", empty: "is empty", not_empty: "is not empty" };

function conditionText(node: GraphNode): string {
  const c = node.config?.condition;
  if (!c || !c.field) return "if ...";
  const op = OPS[c.operator] ?? c.operator;
  return c.operator === "empty" || c.operator === "not_empty" ? `if ${c.field} ${op}` : `if ${c.field} ${op} ${c.value}`;
}

/** The point of a mouse event on the canvas element, in screen pixels from its corner. */
function localPoint(element: HTMLElement | null, e: { clientX: number; clientY: number }): Point {
  const r = element?.getBoundingClientRect();
  return { x: e.clientX - (r?.left ?? 0), y: e.clientY - (r?.top ?? 0) };
}

/** Follows the mouse until its button is released. */
function track(onMove: (e: MouseEvent) => void, onUp: (e: MouseEvent) => void): void {
  const up = (e: MouseEvent) => {
    window.removeEventListener("mousemove", onMove);
    window.removeEventListener("mouseup", up);
    onUp(e);
  };
  window.addEventListener("mousemove", onMove);
  window.addEventListener("mouseup", up);
}

export function GraphCanvas({ canvasRef, placing, onExplain }: Props) {
  const nodes = useGraphStore((s) => s.nodes);
  const edges = useGraphStore((s) => s.edges);
  const pan = useGraphStore((s) => s.pan);
  const zoom = useGraphStore((s) => s.zoom);
  const selection = useGraphStore((s) => s.selection);
  const renamingId = useGraphStore((s) => s.renamingId);
  const autoLink = useGraphStore((s) => s.autoLink);
  const lastPlacedId = useGraphStore((s) => s.lastPlacedId);
  const runningNodeId = useCanvasRun((s) => s.runningNodeId);
  const [menu, setMenu] = useState<Menu | null>(null);
  const [connection, setConnection] = useState<Connection | null>(null);
  const [hoverEdge, setHoverEdge] = useState<string | null>(null);
  const [renameText, setRenameText] = useState("");
  const selected = new Set(selection);
  const byId = new Map(nodes.map((n) => [n.id, n] as const));

  // The canvas's size, for centring the running node.
  useEffect(() => {
    const element = canvasRef.current;
    if (!element) return;
    const measure = () => graph().setView({ viewport: { width: element.clientWidth, height: element.clientHeight } });
    measure();
    const observer = new ResizeObserver(measure);
    observer.observe(element);
    return () => observer.disconnect();
  }, [canvasRef]);

  // The wheel zooms about the mouse; the listener is not passive, so the page does not scroll as well.
  useEffect(() => {
    const element = canvasRef.current;
    if (!element) return;
    const onWheel = (e: WheelEvent) => {
      e.preventDefault();
      if (e.deltaY === 0) return;
      const g = graph();
      const next = g.zoom + (e.deltaY < 0 ? WHEEL_STEP : -WHEEL_STEP);
      const at = localPoint(element, e);
      const clamped = clampZoom(next);
      g.setZoom(clamped, zoomAbout(at, g.pan, g.zoom, clamped));
    };
    element.addEventListener("wheel", onWheel, { passive: false });
    return () => element.removeEventListener("wheel", onWheel);
  }, [canvasRef]);

  // Escape also drops a connection being drawn (the editor's key handler clears the selection).
  useEffect(() => {
    const onKey = (e: KeyboardEvent) => {
      if (e.key === "Escape") {
        setConnection(null);
        setMenu(null);
      }
    };
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  }, []);

  useEffect(() => {
    if (!menu) return;
    const close = () => setMenu(null);
    window.addEventListener("mousedown", close);
    return () => window.removeEventListener("mousedown", close);
  }, [menu]);

  const startPan = (e: ReactMouseEvent) => {
    const onEmpty = e.target === e.currentTarget || (e.target as Element).classList?.contains("cl-graph__layer");
    if (e.button === 0 && !onEmpty) return;
    if (e.button === 0) graph().setView({ selection: [] });
    e.preventDefault();
    const start = { x: e.clientX, y: e.clientY };
    const from = graph().pan;
    track(
      (m) => graph().setView({ pan: { x: from.x + m.clientX - start.x, y: from.y + m.clientY - start.y } }),
      () => undefined,
    );
  };

  const pressNode = (e: ReactMouseEvent, node: GraphNode) => {
    if (e.button !== 0) return;
    e.stopPropagation();
    if (renamingId === node.id) return;
    const g = graph();
    let chosen = g.selection;
    if (e.shiftKey) chosen = chosen.includes(node.id) ? chosen : [...chosen, node.id];
    else if (!chosen.includes(node.id)) chosen = [node.id];
    g.setView({ selection: chosen });
    previewView(node.view);
    const moving = new Set(chosen);
    const starts = new Map(g.nodes.filter((n) => moving.has(n.id)).map((n) => [n.id, { x: n.x, y: n.y }] as const));
    const start = { x: e.clientX, y: e.clientY };
    let moved = false;
    track(
      (m) => {
        const z = graph().zoom;
        const dx = (m.clientX - start.x) / z;
        const dy = (m.clientY - start.y) / z;
        if (!moved) {
          if (Math.abs(m.clientX - start.x) < 2 && Math.abs(m.clientY - start.y) < 2) return;
          moved = true;
          graph().beginMove();
        }
        graph().setNodes((all) =>
          all.map((n) => {
            const s = starts.get(n.id);
            if (!s) return n;
            const p = snapPoint({ x: s.x + dx, y: s.y + dy });
            return p.x === n.x && p.y === n.y ? n : { ...n, ...p };
          }),
        );
      },
      () => moved && graph().endMove(),
    );
  };

  const pressPort = (e: ReactMouseEvent, node: GraphNode, portId: string) => {
    const port = node.ports.find((p) => p.id === portId);
    if (e.button !== 0 || !port || !isOutput(port)) return;
    e.stopPropagation();
    e.preventDefault();
    const from = { node: node.id, port: portId };
    const element = canvasRef.current;
    setConnection({ from, mouse: localPoint(element, e) });
    track(
      (m) => setConnection({ from, mouse: localPoint(element, m) }),
      (u) => {
        setConnection(null);
        const target = (u.target as Element | null)?.closest?.("[data-port-id]");
        const toNode = target?.getAttribute("data-port-node");
        const toPort = target?.getAttribute("data-port-id");
        if (toNode && toPort) connectPorts(from, { node: toNode, port: toPort });
      },
    );
  };

  const dropOnCanvas = (e: DragEvent) => {
    const type = e.dataTransfer.getData("node-type");
    if (!isNodeType(type)) return;
    e.preventDefault();
    const at = snapPoint(toCanvas(localPoint(canvasRef.current, e), graph().pan, graph().zoom));
    addNodeAt(type, at, false);
  };

  const dropOnNode = (e: DragEvent, node: GraphNode) => {
    if (e.dataTransfer.types.includes("node-type")) return;
    e.preventDefault();
    e.stopPropagation();
    void dropFilesOnNode(node.id, [...e.dataTransfer.files]);
  };

  const startRename = (node: GraphNode) => {
    setRenameText(node.label);
    graph().setView({ renamingId: node.id });
  };

  // The ghost of a node being placed, and its auto-connection from the reference node.
  const ghost = (() => {
    if (!placing || !canvasRef.current) return null;
    const r = canvasRef.current.getBoundingClientRect();
    const inside = placing.mouse.x >= r.left && placing.mouse.x <= r.right && placing.mouse.y >= r.top && placing.mouse.y <= r.bottom;
    if (!inside) return null;
    const at = snapPoint(toCanvas({ x: placing.mouse.x - r.left, y: placing.mouse.y - r.top }, pan, zoom));
    const reference = autoLink ? referenceNode(nodes, lastPlacedId) : undefined;
    const probe = newNode(placing.type, at, "ghost");
    const link = reference ? autoLinkEdge(reference, probe, "ghost-edge") : null;
    return { at, reference: link ? reference : undefined, link, probe };
  })();

  const connectionPath = (() => {
    if (!connection) return null;
    const node = byId.get(connection.from.node);
    if (!node) return null;
    const from = portPoint(node, connection.from.port, "right");
    return edgeGeometry(from, toCanvas(connection.mouse, pan, zoom)).path;
  })();

  const menuNode = menu ? byId.get(menu.nodeId) : undefined;

  return (
    <div
      ref={canvasRef}
      className="cl-graph__canvas"
      data-testid="graph-canvas"
      data-tour="canvas"
      onMouseDown={startPan}
      onContextMenu={(e) => e.preventDefault()}
      onDragOver={(e) => e.dataTransfer.types.includes("node-type") && e.preventDefault()}
      onDrop={dropOnCanvas}
      style={{ backgroundSize: `${GRID * zoom}px ${GRID * zoom}px`, backgroundPosition: `${pan.x}px ${pan.y}px` }}
    >
      <div className="cl-graph__layer" style={{ transform: `translate(${pan.x}px, ${pan.y}px) scale(${zoom})` }}>
        <svg className="cl-graph__edges" width="1" height="1">
          {edges.map((edge) => {
            const from = byId.get(edge.fromNode);
            const to = byId.get(edge.toNode);
            if (!from || !to) return null;
            const g = edgeGeometry(portPoint(from, edge.fromPort, "right"), portPoint(to, edge.toPort, "left"));
            const hot = hoverEdge === edge.id;
            return (
              <g key={edge.id} className={hot ? "cl-graph__edge cl-graph__edge--hot" : "cl-graph__edge"} data-testid="graph-edge" data-edge-id={edge.id}>
                <path d={g.path} className="cl-graph__edge-line" />
                <polygon points={g.arrow} className="cl-graph__edge-arrow" />
                {edge.label ? (
                  <text x={g.mid.x} y={g.mid.y - 6} className="cl-graph__edge-label" textAnchor="middle">
                    {edge.label}
                  </text>
                ) : null}
                {hot ? (
                  <text x={g.mid.x} y={g.mid.y + 5} className="cl-graph__edge-x" textAnchor="middle">
                    ×
                  </text>
                ) : null}
                <path
                  d={g.path}
                  className="cl-graph__edge-hit"
                  onMouseEnter={() => setHoverEdge(edge.id)}
                  onMouseLeave={() => setHoverEdge(null)}
                  onMouseDown={(e) => e.stopPropagation()}
                  onClick={() => {
                    setHoverEdge(null);
                    deleteEdge(edge.id);
                  }}
                />
              </g>
            );
          })}
          {connectionPath ? <path d={connectionPath} className="cl-graph__pending" /> : null}
          {ghost?.link && ghost.reference ? (
            <path d={edgeGeometry(portPoint(ghost.reference, ghost.link.fromPort, "right"), portPoint(ghost.probe, ghost.link.toPort, "left")).path} className="cl-graph__pending" />
          ) : null}
        </svg>

        {nodes.map((node) => {
          const info = isNodeType(node.type) ? NODE_TYPE_INFO[node.type] : undefined;
          const status = node.status ?? "idle";
          const colour = info?.colour ?? "#8892a4";
          const classes = ["cl-graph__node"];
          if (selected.has(node.id)) classes.push("cl-graph__node--selected");
          if (runningNodeId === node.id) classes.push("cl-graph__node--running");
          return (
            <div
              key={node.id}
              className={classes.join(" ")}
              data-testid="graph-node"
              data-node-id={node.id}
              data-status={status}
              style={{ left: node.x, top: node.y, width: NODE_W, height: NODE_H, borderColor: STATUS_COLOURS[status] ?? colour, ["--node-colour" as string]: colour }}
              onMouseDown={(e) => pressNode(e, node)}
              onDoubleClick={(e) => {
                e.stopPropagation();
                inspectNode(node.id);
              }}
              onContextMenu={(e) => {
                e.preventDefault();
                e.stopPropagation();
                const p = localPoint(canvasRef.current, e);
                setMenu({ nodeId: node.id, x: p.x, y: p.y });
              }}
              onDragOver={(e) => !e.dataTransfer.types.includes("node-type") && e.preventDefault()}
              onDrop={(e) => dropOnNode(e, node)}
            >
              <div className="cl-graph__node-head">
                <span className="cl-graph__node-icon" style={{ color: colour }}>
                  {info?.icon ?? "•"}
                </span>
                {renamingId === node.id ? (
                  <input
                    className="cl-graph__rename"
                    aria-label="Node name"
                    autoFocus
                    value={renameText}
                    onChange={(e) => setRenameText(e.target.value)}
                    onMouseDown={(e) => e.stopPropagation()}
                    onKeyDown={(e) => {
                      if (e.key === "Enter") renameNode(node.id, renameText);
                      else if (e.key === "Escape") graph().setView({ renamingId: null });
                    }}
                    onBlur={() => graph().renamingId === node.id && renameNode(node.id, renameText)}
                  />
                ) : (
                  <span className="cl-graph__node-label">{node.label}</span>
                )}
                {status !== "idle" ? (
                  <button
                    type="button"
                    className="cl-graph__status-dot"
                    style={{ background: STATUS_COLOURS[status] }}
                    title={`Status: ${status} — click to inspect`}
                    aria-label={`Status: ${status}`}
                    onMouseDown={(e) => e.stopPropagation()}
                    onClick={() => inspectNode(node.id)}
                  />
                ) : null}
              </div>
              <div className="cl-graph__node-body">
                {node.type === "import" ? (
                  node.files && node.files.length > 0 ? (
                    <span className="cl-graph__node-files">{node.files.join(", ")}</span>
                  ) : (
                    <span className="cl-graph__node-hint">Drop CSV / Excel here</span>
                  )
                ) : null}
                {node.type === "condition" ? <span className="cl-graph__node-hint">{conditionText(node)}</span> : null}
                {status === "failed" ? (
                  <button
                    type="button"
                    className="cl-graph__trace"
                    title="Trace failure upstream"
                    onMouseDown={(e) => e.stopPropagation()}
                    onClick={() => traceUpstream(node.id)}
                  >
                    TRACE
                  </button>
                ) : null}
              </div>
              {node.ports.map((port) => {
                const offset = portOffset(node, port.id);
                if (!offset) return null;
                const out = isOutput(port);
                return (
                  <span
                    key={port.id}
                    className={out ? "cl-graph__port cl-graph__port--out" : "cl-graph__port"}
                    data-port-node={node.id}
                    data-port-id={port.id}
                    data-testid={`port-${node.id}-${port.id}`}
                    title={out ? port.label || "Drag to connect" : "Drop connection here"}
                    style={{ left: offset.x - PORT_R, top: offset.y - PORT_R, width: PORT_R * 2, height: PORT_R * 2, ["--node-colour" as string]: colour }}
                    onMouseDown={(e) => pressPort(e, node, port.id)}
                  >
                    {port.label && out ? <span className={`cl-graph__port-label cl-graph__port-label--${port.side}`}>{port.label}</span> : null}
                  </span>
                );
              })}
            </div>
          );
        })}

        {ghost ? (
          <div className="cl-graph__node cl-graph__node--ghost" style={{ left: ghost.at.x, top: ghost.at.y, width: NODE_W, height: NODE_H }}>
            <div className="cl-graph__node-head">
              <span className="cl-graph__node-icon">{isNodeType(placing!.type) ? NODE_TYPE_INFO[placing!.type].icon : "•"}</span>
              <span className="cl-graph__node-label">{isNodeType(placing!.type) ? NODE_TYPE_INFO[placing!.type].label : placing!.type}</span>
            </div>
            {ghost.link ? <div className="cl-graph__node-hint">+ auto-connect from previous</div> : null}
          </div>
        ) : null}
      </div>

      {nodes.length === 0 ? (
        <div className="cl-graph__empty">
          <div>Select a chain or add nodes to build a workflow</div>
          <div className="cl-graph__empty-sub">Scroll to zoom. Drag canvas to pan. Drag ports to connect.</div>
        </div>
      ) : null}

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

      {menu && menuNode ? (
        <div className="cl-graph__menu" role="menu" style={{ left: menu.x, top: menu.y }} onMouseDown={(e) => e.stopPropagation()}>
          {(
            [
              ["Rename", () => startRename(menuNode)],
              ["Duplicate", () => duplicateNode(menuNode.id)],
              ["Select Downstream", () => selectDownstream(menuNode.id)],
              [`Clear Connections (${touching(edges, menuNode.id).length})`, () => clearConnections(menuNode.id)],
              ["Inspect", () => inspectNode(menuNode.id)],
              ["? How does this work?", () => onExplain(menuNode.type)],
              ["Delete", () => deleteNodes([menuNode.id])],
            ] as const
          ).map(([label, act]) => (
            <button
              key={label}
              type="button"
              role="menuitem"
              className={label === "Delete" ? "cl-graph__menu-item cl-graph__menu-item--danger" : "cl-graph__menu-item"}
              onClick={() => {
                setMenu(null);
                act();
              }}
            >
              {label}
            </button>
          ))}
        </div>
      ) : null}
    </div>
  );
}
