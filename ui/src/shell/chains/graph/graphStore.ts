// The graph editor's working canvas and its view: nodes and edges (kept in browser storage after every
// change), pan and zoom, the selection, the node new ones are placed beside, the clipboard, auto-link, the
// node being renamed and the one in the inspector, and the chain last opened from the saved list.
import { create } from "zustand";
import type { GraphEdge, GraphNode } from "../../../chains/types";
import { clampZoom, readCanvas, writeCanvas, type Canvas, type Point } from "./graphRules";

export interface GraphEditorState {
  nodes: GraphNode[];
  edges: GraphEdge[];
  pan: Point;
  zoom: number;
  selection: string[];
  lastPlacedId: string | null;
  clipboard: GraphNode[];
  autoLink: boolean;
  renamingId: string | null;
  inspectorId: string | null;
  chosenChainId: string | null;
  /** The canvas element's size in screen pixels (for centring a running node). */
  viewport: { width: number; height: number };
  /** While set, node moves are not written to storage until `endMove`. */
  moving: boolean;

  setCanvas(canvas: Canvas): void;
  updateNode(id: string, change: Partial<GraphNode> | ((node: GraphNode) => GraphNode)): void;
  setNodes(update: (nodes: GraphNode[]) => GraphNode[]): void;
  setEdges(update: (edges: GraphEdge[]) => GraphEdge[]): void;
  setView(view: Partial<Pick<GraphEditorState, "pan" | "zoom" | "selection" | "lastPlacedId" | "clipboard" | "autoLink" | "renamingId" | "inspectorId" | "chosenChainId" | "viewport">>): void;
  setZoom(zoom: number, pan?: Point): void;
  beginMove(): void;
  endMove(): void;
}

export function initialGraphState(): Pick<
  GraphEditorState,
  "nodes" | "edges" | "pan" | "zoom" | "selection" | "lastPlacedId" | "clipboard" | "autoLink" | "renamingId" | "inspectorId" | "chosenChainId" | "viewport" | "moving"
> {
  const { nodes, edges } = readCanvas();
  return {
    nodes,
    edges,
    pan: { x: 0, y: 0 },
    zoom: 1,
    selection: [],
    lastPlacedId: null,
    clipboard: [],
    autoLink: true,
    renamingId: null,
    inspectorId: null,
    chosenChainId: null,
    viewport: { width: 800, height: 600 },
    moving: false,
  };
}

export const useGraphStore = create<GraphEditorState>()((set, get) => ({
  ...initialGraphState(),
  setCanvas: ({ nodes, edges }) => set({ nodes, edges }),
  updateNode: (id, change) =>
    set({ nodes: get().nodes.map((n) => (n.id !== id ? n : typeof change === "function" ? change(n) : { ...n, ...change })) }),
  setNodes: (update) => set({ nodes: update(get().nodes) }),
  setEdges: (update) => set({ edges: update(get().edges) }),
  setView: (view) => set(view),
  setZoom: (zoom, pan) => set(pan ? { zoom: clampZoom(zoom), pan } : { zoom: clampZoom(zoom) }),
  beginMove: () => set({ moving: true }),
  endMove: () => {
    set({ moving: false });
    writeCanvas(get());
  },
}));

// The canvas in storage follows every change of nodes or edges (a drag writes once, when it ends).
useGraphStore.subscribe((state, previous) => {
  if (state.moving) return;
  if (state.nodes !== previous.nodes || state.edges !== previous.edges) writeCanvas(state);
});

export const graph = () => useGraphStore.getState();
