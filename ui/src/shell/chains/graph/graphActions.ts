// What the editor's buttons, keys and menus do to the working canvas.
import { useCorvantiLinkStore } from "../../../chains/corvantiLinkStore";
import type { ChainRecord } from "../../../chains/types";
import { DEMO_ZOOM, demoEdges, demoNodes } from "./demoGraph";
import {
  attachCsv, besideInspector, chainCanvas, chainFromCanvas, connect, copyNodes, csvDropProblem, panToShow, placeNode, reachable, removeNodes, resetStatuses,
  type CopyKind, type Point, type PortRef,
} from "./graphRules";
import { graph } from "./graphStore";

/** Opens the inspector on a node and brings the node into the part of the canvas the inspector leaves. */
export function inspectNode(id: string): void {
  const g = graph();
  const node = g.nodes.find((n) => n.id === id);
  g.setView({ inspectorId: id, ...(node ? { pan: panToShow(node, besideInspector(g.viewport), g.pan, g.zoom) } : {}) });
}

/** The part of the canvas in sight: beside the inspector while it is open. */
function canvasInSight(): { width: number; height: number } {
  const g = graph();
  return g.inspectorId !== null ? besideInspector(g.viewport) : g.viewport;
}

/** Places a node of `type` at `at`, joined to the reference node when `autoLink` applies. The new node
 *  becomes the reference and the only selection, and the canvas moves as little as it must to show it whole. */
export function addNodeAt(type: string, at: Point, autoLink: boolean): void {
  const g = graph();
  const placed = placeNode(g, type, at, autoLink, g.lastPlacedId);
  g.setCanvas(placed);
  const sight = canvasInSight();
  const pan = sight.width > 0 && sight.height > 0 ? panToShow(placed.node, sight, g.pan, g.zoom) : g.pan;
  g.setView({ lastPlacedId: placed.node.id, selection: [placed.node.id], pan });
}

export function copySelection(): void {
  const g = graph();
  const chosen = new Set(g.selection);
  g.setView({ clipboard: structuredClone(g.nodes.filter((n) => chosen.has(n.id))) });
}

/** Adds copies of the clipboard: fresh where the originals were (the Paste button), or moved and selected
 *  (the keyboard). The clipboard keeps the copied positions. */
export function pasteClipboard(kind: Extract<CopyKind, "paste" | "keyboard">): void {
  const g = graph();
  if (g.clipboard.length === 0) return;
  const copies = copyNodes(g.clipboard, g.nodes, kind);
  g.setNodes((nodes) => [...nodes, ...copies]);
  if (kind === "keyboard") g.setView({ selection: copies.map((n) => n.id) });
}

export function deleteNodes(ids: readonly string[]): void {
  const g = graph();
  if (ids.length === 0) return;
  const gone = new Set(ids);
  g.setCanvas(removeNodes(g, ids));
  g.setView({
    selection: g.selection.filter((id) => !gone.has(id)),
    inspectorId: g.inspectorId !== null && gone.has(g.inspectorId) ? null : g.inspectorId,
    renamingId: g.renamingId !== null && gone.has(g.renamingId) ? null : g.renamingId,
  });
}

export const deleteSelection = () => deleteNodes(graph().selection);
export const selectAll = () => graph().setView({ selection: graph().nodes.map((n) => n.id) });

export function duplicateNode(id: string): void {
  const g = graph();
  const node = g.nodes.find((n) => n.id === id);
  if (node) g.setNodes((nodes) => [...nodes, ...copyNodes([node], nodes, "duplicate")]);
}

export const selectDownstream = (id: string) => graph().setView({ selection: reachable(id, graph().edges, "down") });

/** Selects a failed node and everything upstream of it, and inspects it. */
export const traceUpstream = (id: string) => graph().setView({ selection: reachable(id, graph().edges, "up"), inspectorId: id });

export const clearConnections = (id: string) => graph().setEdges((edges) => edges.filter((e) => e.fromNode !== id && e.toNode !== id));
export const deleteEdge = (id: string) => graph().setEdges((edges) => edges.filter((e) => e.id !== id));
export const connectPorts = (from: PortRef, to: PortRef) => graph().setEdges((edges) => connect(edges, from, to));

export function renameNode(id: string, label: string): void {
  graph().updateNode(id, { label });
  graph().setView({ renamingId: null });
}

export const resetStatus = () => graph().setNodes(resetStatuses);

/** Opens a saved chain on the canvas (its graph, or the graph form of its steps); the chain already open
 *  is left as it is. */
export function openChain(chain: ChainRecord): void {
  const g = graph();
  if (g.chosenChainId === chain.id) return;
  g.setCanvas(chainCanvas(chain));
  g.setView({ chosenChainId: chain.id, selection: [], inspectorId: null, renamingId: null, lastPlacedId: null });
}

export function loadDemo(): void {
  const g = graph();
  g.setCanvas({ nodes: demoNodes(), edges: demoEdges() });
  g.setView({ selection: [], chosenChainId: null, inspectorId: null, renamingId: null, lastPlacedId: null, zoom: DEMO_ZOOM, pan: { x: 0, y: 0 } });
}

/** Empties the canvas (the Basics track of the tour starts from nothing). */
export function clearCanvas(): void {
  const g = graph();
  g.setCanvas({ nodes: [], edges: [] });
  g.setView({ selection: [], chosenChainId: null, inspectorId: null, renamingId: null, lastPlacedId: null });
}

/** Saves the canvas as a new chain; false (and nothing saved) while the name is blank or the canvas empty. */
export function saveCanvas(name: string, category: string): boolean {
  const chain = chainFromCanvas(name, category, graph());
  if (!chain) return false;
  useCorvantiLinkStore.getState().addLink(chain);
  return true;
}

function readText(file: Blob): Promise<string> {
  return new Promise((resolve, reject) => {
    const reader = new FileReader();
    reader.onload = () => resolve(String(reader.result ?? ""));
    reader.onerror = () => reject(reader.error ?? new Error("The file could not be read"));
    reader.readAsText(file);
  });
}

/** Takes a file dropped on a node: one CSV file under 5 MB makes the node an import of it; anything else
 *  is refused with an alert and changes nothing. */
export async function dropFilesOnNode(id: string, files: readonly File[]): Promise<void> {
  const problem = csvDropProblem(files);
  if (problem) {
    window.alert(problem);
    return;
  }
  try {
    const text = await readText(files[0]);
    graph().updateNode(id, (node) => attachCsv(node, files[0].name, text));
  } catch (e) {
    window.alert(String(e instanceof Error ? e.message : e));
  }
}
