// The graph canvas's rules, apart from any drawing: geometry, snapping and zoom, where a new node lands and
// what it is joined to, copies, connections, the checks of a file dropped on a node, walks along the
// edges, the working canvas in browser storage, and a chain's graph going in and out of the canvas.
import { readJsonArray, isJsonObject } from "../../../lib/storage";
import {
  NODE_TYPE_INFO, defaultPorts, graphForSaving, graphToSteps, isNodeType, newEdgeId, newNodeId, stepsToGraph, withPorts,
  type ChainGraph, type ChainRecord, type GraphEdge, type GraphNode, type GraphPort, type NewChain, type NodeLog,
} from "../../../chains/types";

export const NODE_W = 200;
export const NODE_H = 72;
export const GRID = 20;
export const PORT_R = 7;
export const ZOOM_MIN = 0.2;
export const ZOOM_MAX = 3;
export const WHEEL_STEP = 0.08;
export const BUTTON_STEP = 0.15;
/** A press and release closer than this in both directions is a tap, not a drag. */
export const TAP_SLOP = 5;
export const PLACE_GAP = 260;
export const FIRST_PLACE = { x: 120, y: 80 } as const;
export const PASTE_OFFSET = 40;
export const MAX_CSV_BYTES = 5 * 1024 * 1024;

export const NODES_KEY = "cl-graph-nodes";
export const EDGES_KEY = "cl-graph-edges";

export const CATEGORIES = ["Sales", "Purchasing", "Accounting", "Production", "Recorded", "Unsorted"] as const;

export const STATUS_COLOURS: Readonly<Record<string, string>> = {
  running: "#5bc0eb",
  success: "#4ecdc4",
  failed: "#e74c3c",
  skipped: "#6a7080",
};
/** The same states as text (the inspector's status line): the theme's text colours, which read in every theme. */
export const STATUS_TEXT_COLOURS: Readonly<Record<string, string>> = {
  running: "var(--hv-c-accent-text)",
  success: "var(--hv-c-ok-text)",
  failed: "var(--hv-c-err-text)",
  skipped: "var(--hv-c-muted-text)",
};

export interface Point {
  x: number;
  y: number;
}
export interface Canvas {
  nodes: GraphNode[];
  edges: GraphEdge[];
}

// ---- geometry -------------------------------------------------------------------------------------

export const snap = (v: number): number => Math.round(v / GRID) * GRID;
export const snapPoint = (p: Point): Point => ({ x: snap(p.x), y: snap(p.y) });

/** A zoom kept within its bounds, free of the drift that repeated steps of 0.08 and 0.15 leave. */
export function clampZoom(zoom: number): number {
  return Math.min(ZOOM_MAX, Math.max(ZOOM_MIN, Math.round(zoom * 1000) / 1000));
}

/** A point of the canvas element (screen pixels from its corner) in canvas units. */
export function toCanvas(p: Point, pan: Point, zoom: number): Point {
  return { x: (p.x - pan.x) / zoom, y: (p.y - pan.y) / zoom };
}

/** The pan that keeps the canvas point under `at` in place while the zoom changes to `next`. */
export function zoomAbout(at: Point, pan: Point, zoom: number, next: number): Point {
  const c = toCanvas(at, pan, zoom);
  return { x: at.x - c.x * next, y: at.y - c.y * next };
}

/** The pan that puts the node's centre at the middle of a viewport of that size. */
export function centreOn(node: Pick<GraphNode, "x" | "y">, viewport: { width: number; height: number }, zoom: number): Point {
  return { x: viewport.width / 2 - (node.x + NODE_W / 2) * zoom, y: viewport.height / 2 - (node.y + NODE_H / 2) * zoom };
}

/** The node inspector is 270 pixels wide over the canvas's right edge while the canvas keeps at least half of
 *  the editor (the left panel and the canvas) beside it. On a narrower canvas it lies over the left panel
 *  instead, in the panel's width, and the whole canvas stays in sight. */
export const INSPECTOR_W = 270;
export const PANEL_W = 220;
export interface InspectorDock {
  side: "canvas" | "panel";
  width: number;
}
export function inspectorDock(canvasWidth: number): InspectorDock {
  const editor = canvasWidth + PANEL_W;
  return canvasWidth - INSPECTOR_W >= editor / 2 ? { side: "canvas", width: INSPECTOR_W } : { side: "panel", width: PANEL_W };
}

/** The part of a viewport of that size that an open inspector leaves to the canvas, on its left. */
export function besideInspector(viewport: { width: number; height: number }): { width: number; height: number } {
  const dock = inspectorDock(viewport.width);
  return { width: dock.side === "canvas" ? viewport.width - dock.width : viewport.width, height: viewport.height };
}

/** The pan that brings the whole node into a viewport of that size, a margin from its edges, moving as little
 *  as it can: the pan as it is when the node already shows; its left and top edges first when it cannot fit. */
export function panToShow(node: Pick<GraphNode, "x" | "y">, viewport: { width: number; height: number }, pan: Point, zoom: number, margin = 12): Point {
  const axis = (at: number, size: number, room: number, offset: number) => {
    const start = at * zoom + offset;
    const end = (at + size) * zoom + offset;
    let shift = end > room - margin ? room - margin - end : 0;
    if (start + shift < margin) shift = margin - start;
    return offset + shift;
  };
  return { x: axis(node.x, NODE_W, viewport.width, pan.x), y: axis(node.y, NODE_H, viewport.height, pan.y) };
}

export const isOutput = (port: GraphPort): boolean => port.side === "right" || port.side === "bottom";

/** Where a port sits, relative to its node's corner: ports of a side spread evenly along it. */
export function portOffset(node: Pick<GraphNode, "ports">, portId: string): Point | null {
  const port = node.ports.find((p) => p.id === portId);
  if (!port) return null;
  const side = node.ports.filter((p) => p.side === port.side);
  const i = side.indexOf(port) + 1;
  if (port.side === "bottom") return { x: (NODE_W / (side.length + 1)) * i, y: NODE_H };
  return { x: port.side === "left" ? 0 : NODE_W, y: (NODE_H / (side.length + 1)) * i };
}

/** A port's position in canvas units; a port the node does not have sits at the node's side. */
export function portPoint(node: GraphNode, portId: string, fallback: "left" | "right"): Point {
  const offset = portOffset(node, portId) ?? { x: fallback === "left" ? 0 : NODE_W, y: NODE_H / 2 };
  return { x: node.x + offset.x, y: node.y + offset.y };
}

export interface EdgeGeometry {
  path: string;
  /** The curve at its middle (label and delete marker). */
  mid: Point;
  /** The arrow head at the target, as polygon points. */
  arrow: string;
}

/** A cubic curve whose control points lie half the horizontal distance in from each end. */
export function edgeGeometry(from: Point, to: Point): EdgeGeometry {
  const d = Math.abs(to.x - from.x) / 2;
  const c1 = { x: from.x + d, y: from.y };
  const c2 = { x: to.x - d, y: to.y };
  const mid = { x: (from.x + 3 * c1.x + 3 * c2.x + to.x) / 8, y: (from.y + 3 * c1.y + 3 * c2.y + to.y) / 8 };
  // The curve arrives along its last control point; with no horizontal distance, straight from the start.
  const back = d > 0 ? c2 : from;
  let dx = to.x - back.x;
  let dy = to.y - back.y;
  const length = Math.hypot(dx, dy) || 1;
  dx /= length;
  dy /= length;
  const size = 9;
  const base = { x: to.x - dx * size, y: to.y - dy * size };
  const wing = { x: -dy * (size / 2), y: dx * (size / 2) };
  const fmt = (p: Point) => `${round1(p.x)},${round1(p.y)}`;
  return {
    path: `M ${round1(from.x)} ${round1(from.y)} C ${round1(c1.x)} ${round1(c1.y)}, ${round1(c2.x)} ${round1(c2.y)}, ${round1(to.x)} ${round1(to.y)}`,
    mid,
    arrow: [to, { x: base.x + wing.x, y: base.y + wing.y }, { x: base.x - wing.x, y: base.y - wing.y }].map(fmt).join(" "),
  };
}
const round1 = (v: number) => Math.round(v * 10) / 10;

// ---- new nodes and placement ----------------------------------------------------------------------

/** An id of the node form that no node of the canvas has yet. */
export function freshNodeId(taken: ReadonlySet<string>, now: number = Date.now()): string {
  let id = newNodeId(now);
  while (taken.has(id)) id = newNodeId(now);
  return id;
}

export function newNode(type: string, at: Point, id: string): GraphNode {
  const label = isNodeType(type) ? NODE_TYPE_INFO[type].label : type;
  return { id, type, label, x: at.x, y: at.y, ports: defaultPorts(type), status: "idle", logs: [] };
}

/** The node new ones are placed beside and joined to: the last placed while it exists, else the last. */
export function referenceNode(nodes: readonly GraphNode[], lastPlacedId: string | null): GraphNode | undefined {
  return nodes.find((n) => n.id === lastPlacedId) ?? nodes[nodes.length - 1];
}

export interface Release {
  /** Mouse movement between press and release, in screen pixels. */
  moved: Point;
  /** The release point in canvas units when it lies inside the canvas, else null. */
  inside: Point | null;
}

/** Where a palette press-and-release puts its node: beside the reference for a tap, at the release point
 *  inside the canvas for a drag, nowhere for a drag released outside. */
export function placement(release: Release, reference: GraphNode | undefined): Point | null {
  const tap = Math.abs(release.moved.x) < TAP_SLOP && Math.abs(release.moved.y) < TAP_SLOP;
  if (tap) return reference ? snapPoint({ x: reference.x + PLACE_GAP, y: reference.y }) : { ...FIRST_PLACE };
  return release.inside ? snapPoint(release.inside) : null;
}

/** The edge that joins a reference node's first right-side port to a new node's first left-side port. */
export function autoLinkEdge(reference: GraphNode, node: GraphNode, id: string = newEdgeId()): GraphEdge | null {
  const from = reference.ports.find((p) => p.side === "right");
  const to = node.ports.find((p) => p.side === "left");
  if (!from || !to) return null;
  return { id, fromNode: reference.id, fromPort: from.id, toNode: node.id, toPort: to.id };
}

/** Adds a node of `type` at `at`; with `autoLink` and nodes already there, joins it to the reference. */
export function placeNode(canvas: Canvas, type: string, at: Point, autoLink: boolean, lastPlacedId: string | null): Canvas & { node: GraphNode } {
  const node = newNode(type, at, freshNodeId(new Set(canvas.nodes.map((n) => n.id))));
  const reference = autoLink ? referenceNode(canvas.nodes, lastPlacedId) : undefined;
  const link = reference ? autoLinkEdge(reference, node) : null;
  return { nodes: [...canvas.nodes, node], edges: link ? [...canvas.edges, link] : canvas.edges, node };
}

// ---- copies ---------------------------------------------------------------------------------------

export type CopyKind = "paste" | "duplicate" | "keyboard";

/** Copies with fresh ids and their type's ports. The Paste button and Duplicate put them where the
 *  originals are, fresh; the keyboard's paste moves them 40 right and 40 down and keeps status and logs. */
export function copyNodes(originals: readonly GraphNode[], existing: readonly GraphNode[], kind: CopyKind): GraphNode[] {
  const taken = new Set(existing.map((n) => n.id));
  return originals.map((original) => {
    const id = freshNodeId(taken);
    taken.add(id);
    const copy: GraphNode = structuredClone({ ...original, id, ports: defaultPorts(original.type) });
    if (kind === "keyboard") {
      copy.x = original.x + PASTE_OFFSET;
      copy.y = original.y + PASTE_OFFSET;
      copy.status = original.status ?? "idle";
      copy.logs = structuredClone(original.logs ?? []);
    } else {
      copy.status = "idle";
      copy.logs = [];
    }
    return copy;
  });
}

// ---- connections and removal ----------------------------------------------------------------------

export interface PortRef {
  node: string;
  port: string;
}

/** The edges with a connection from `from` to `to` added; the same port, or an edge with the same four
 *  ends, adds nothing. */
export function connect(edges: readonly GraphEdge[], from: PortRef, to: PortRef, id: string = newEdgeId()): GraphEdge[] {
  if (from.node === to.node && from.port === to.port) return [...edges];
  const same = edges.some((e) => e.fromNode === from.node && e.fromPort === from.port && e.toNode === to.node && e.toPort === to.port);
  if (same) return [...edges];
  return [...edges, { id, fromNode: from.node, fromPort: from.port, toNode: to.node, toPort: to.port }];
}

export const touching = (edges: readonly GraphEdge[], nodeId: string): GraphEdge[] =>
  edges.filter((e) => e.fromNode === nodeId || e.toNode === nodeId);

/** The canvas without these nodes and every edge touching them. */
export function removeNodes(canvas: Canvas, ids: Iterable<string>): Canvas {
  const gone = new Set(ids);
  return {
    nodes: canvas.nodes.filter((n) => !gone.has(n.id)),
    edges: canvas.edges.filter((e) => !gone.has(e.fromNode) && !gone.has(e.toNode)),
  };
}

/** The node and every node reachable from it along edges: outgoing ("down") or incoming ("up"). */
export function reachable(start: string, edges: readonly GraphEdge[], direction: "up" | "down"): string[] {
  const seen = [start];
  for (let i = 0; i < seen.length; i++) {
    for (const e of edges) {
      const [here, next] = direction === "down" ? [e.fromNode, e.toNode] : [e.toNode, e.fromNode];
      if (here === seen[i] && !seen.includes(next)) seen.push(next);
    }
  }
  return seen;
}

// ---- files dropped on a node ----------------------------------------------------------------------

/** Why a drop of these files on a node is refused, or null: one CSV file under 5 MB is taken. */
export function csvDropProblem(files: readonly { name: string; size: number }[]): string | null {
  if (files.length !== 1 || !files[0].name.toLowerCase().endsWith(".csv")) return "Attach one CSV file per import node.";
  if (files[0].size > MAX_CSV_BYTES) return "CSV file must be smaller than 5 MB.";
  return null;
}

/** The node as an import of that file: its ports stay, its import keeps the entity it had. */
export function attachCsv(node: GraphNode, name: string, text: string): GraphNode {
  const entity = node.config?.import?.entity || "customers";
  return { ...node, type: "import", files: [name], config: { ...node.config, import: { entity, csvData: text } } };
}

// ---- the working canvas in storage ----------------------------------------------------------------

const asNode = (value: Record<string, unknown>): GraphNode => {
  const node = withPorts(value as unknown as GraphNode);
  return { ...node, status: node.status ?? "idle", logs: Array.isArray(node.logs) ? node.logs : [] };
};

/** The working canvas as stored; unreadable text gives an empty canvas. */
export function readCanvas(): Canvas {
  const nodes = readJsonArray(NODES_KEY);
  const edges = readJsonArray(EDGES_KEY);
  if (!nodes || !edges) return { nodes: [], edges: [] };
  return { nodes: nodes.filter(isJsonObject).map(asNode), edges: edges.filter(isJsonObject) as unknown as GraphEdge[] };
}

export function writeCanvas(canvas: Canvas): void {
  try {
    localStorage.setItem(NODES_KEY, JSON.stringify(canvas.nodes));
    localStorage.setItem(EDGES_KEY, JSON.stringify(canvas.edges));
  } catch (e) {
    console.warn("[CorvantiLink] could not store the graph canvas:", e);
  }
}

// ---- chains in and out ----------------------------------------------------------------------------

/** A chain opened on the canvas: its graph with every node idle, or the graph form of its steps. */
export function chainCanvas(chain: Pick<ChainRecord, "id" | "steps" | "graph">): Canvas {
  const graph: ChainGraph = chain.graph ?? stepsToGraph({ id: chain.id, steps: Array.isArray(chain.steps) ? chain.steps : [] });
  return {
    nodes: graph.nodes.map((n) => ({ ...withPorts(n), status: "idle", logs: [] })),
    edges: graph.edges.map((e) => ({ ...e })),
  };
}

/** The chain the Save button adds, or null while the name is blank or the canvas empty. */
export function chainFromCanvas(name: string, category: string, canvas: Canvas): NewChain | null {
  const trimmed = name.trim();
  if (trimmed === "" || canvas.nodes.length === 0) return null;
  return {
    name: trimmed,
    description: `${canvas.nodes.length} nodes`,
    persona: category,
    folder: category,
    steps: graphToSteps(canvas),
    graph: graphForSaving(canvas),
    source: "manual",
  };
}

/** Every node idle with an empty log. */
export const resetStatuses = (nodes: readonly GraphNode[]): GraphNode[] => nodes.map((n) => ({ ...n, status: "idle", logs: [] }));

export function logEntry(message: string, level: NodeLog["level"], now: Date = new Date()): NodeLog {
  return { timestamp: now.toISOString(), message, level };
}
