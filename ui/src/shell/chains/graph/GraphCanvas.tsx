// The node canvas: a pannable, zoomable sheet with a dot grid, the nodes with their ports, the connections
// as curves, the ghost of a node being placed from the palette, a connection being drawn, and the node menu.
import { useEffect, useState, type DragEvent, type MouseEvent as ReactMouseEvent, type RefObject } from "react";
import { NODE_TYPE_INFO, isNodeType, type GraphNode } from "../../../chains/types";
import { localPoint, track } from "./canvasPointer";
import { GraphEdges } from "./GraphEdges";
import { GraphNodeCard } from "./GraphNodeCard";
import { connectPorts, dropFilesOnNode, addNodeAt } from "./graphActions";
import {
  GRID, clampZoom, NODE_H, NODE_W, WHEEL_STEP, autoLinkEdge, edgeGeometry, isOutput, newNode, portPoint, referenceNode, snapPoint, toCanvas, zoomAbout,
  type Point, type PortRef,
} from "./graphRules";
import { useGraphStore, graph } from "./graphStore";
import { previewView, useCanvasRun } from "./canvasRun";
import { NodeMenu } from "./NodeMenu";
import { ZoomControls } from "./ZoomControls";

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

  const openMenu = (e: ReactMouseEvent, node: GraphNode) => {
    e.preventDefault();
    e.stopPropagation();
    const p = localPoint(canvasRef.current, e);
    setMenu({ nodeId: node.id, x: p.x, y: p.y });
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
        <GraphEdges
          edges={edges}
          byId={byId}
          pending={[
            connectionPath,
            ghost?.link && ghost.reference
              ? edgeGeometry(portPoint(ghost.reference, ghost.link.fromPort, "right"), portPoint(ghost.probe, ghost.link.toPort, "left")).path
              : null,
          ]}
        />

        {nodes.map((node) => (
          <GraphNodeCard
            key={node.id}
            node={node}
            selected={selected.has(node.id)}
            running={runningNodeId === node.id}
            renameText={renamingId === node.id ? renameText : null}
            onRenameText={setRenameText}
            onPress={pressNode}
            onPressPort={pressPort}
            onMenu={openMenu}
            onDropFiles={dropOnNode}
          />
        ))}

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

      <ZoomControls />

      {menu && menuNode ? (
        <NodeMenu node={menuNode} edges={edges} at={{ x: menu.x, y: menu.y }} onRename={startRename} onExplain={onExplain} onClose={() => setMenu(null)} />
      ) : null}
    </div>
  );
}
