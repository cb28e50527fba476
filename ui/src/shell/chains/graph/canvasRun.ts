// The canvas run: the graph editor's PLAY (and the chain page's "▶ Play" / "■ Stop") runs the working
// canvas on the run engine, with a camera that follows the running node, a step delay, pause and stop. The
// run id is kept under "quorvalinde.pending-graph" until a run succeeds, so a rerun of the same graph sends
// the same request keys and no business action happens twice.
import { create } from "zustand";
import { newUuidV4 } from "../../../lib/uuid";
import { errorForm } from "../../../chains/condition";
import { graphRunIdentity, runGraph, type NodeResult, type RunStatus } from "../../../chains/engine";
import { operatorConfirm, waitForKey } from "../../../chains/runner";
import type { GraphNode } from "../../../chains/types";
import { besideInspector, centreOn, logEntry, resetStatuses } from "./graphRules";
import { graph } from "./graphStore";

export const PENDING_GRAPH_KEY = "quorvalinde.pending-graph";
export const SPEED_MIN = 300;
export const SPEED_MAX = 4000;
export const SPEED_STEP = 100;
export const SPEED_DEFAULT = 1500;
const SLICE_MS = 100;

export interface CanvasRunState {
  running: boolean;
  play: () => void;
  stop: () => void;
  paused: boolean;
  /** The step delay in milliseconds. */
  speed: number;
  runningNodeId: string | null;
  pause: () => void;
  resume: () => void;
  setSpeed: (ms: number) => void;
}

/** What the chain page lends the canvas: its preview of a node's view and a redraw after a success. */
export interface CanvasPreview {
  onPreview(view: string): void;
  onRefreshPreview(): void;
}
let preview: CanvasPreview | null = null;
export function setCanvasPreview(next: CanvasPreview | null): void {
  preview = next;
}
export function previewView(view: string | undefined): void {
  if (view) preview?.onPreview(view);
}

let stopRequested = false;
/** The run under way, until its engine has returned (a stop clears `running` before that). */
let inFlight: Promise<void> | null = null;

const sleep = (ms: number) => new Promise<void>((resolve) => setTimeout(resolve, ms));

interface PendingRun {
  graphIdentity: string;
  runId: string;
}
function readPending(): PendingRun | null {
  try {
    const value = JSON.parse(localStorage.getItem(PENDING_GRAPH_KEY) ?? "null") as PendingRun | null;
    return value && typeof value.graphIdentity === "string" && typeof value.runId === "string" ? value : null;
  } catch {
    return null;
  }
}

const LEVEL: Record<RunStatus, "info" | "warn" | "error"> = { running: "info", success: "info", failed: "error", skipped: "warn" };

function record(nodeId: string, status: RunStatus, result: NodeResult): void {
  graph().updateNode(nodeId, (n) => ({
    ...n,
    status,
    ...(result.data !== undefined ? { outputData: JSON.stringify(result.data) } : {}),
    logs: [...(n.logs ?? []), logEntry(result.message, LEVEL[status])],
  }));
  if (status === "success") preview?.onRefreshPreview();
}

async function before(node: GraphNode): Promise<void> {
  while (useCanvasRun.getState().paused && !stopRequested) await sleep(SLICE_MS);
  if (stopRequested) return;
  useCanvasRun.setState({ runningNodeId: node.id });
  const g = graph();
  g.setView({ pan: centreOn(node, besideInspector(g.viewport), g.zoom), selection: [node.id], inspectorId: node.id });
  previewView(node.view);
  const end = Date.now() + useCanvasRun.getState().speed;
  while (!stopRequested && Date.now() < end) await sleep(Math.min(SLICE_MS, end - Date.now()));
  if (node.fieldId) document.getElementById(node.fieldId)?.focus();
}

async function runCanvas(): Promise<void> {
  stopRequested = false;
  useCanvasRun.setState({ running: true, paused: false });
  try {
    const { nodes, edges } = graph();
    const identity = graphRunIdentity(nodes, edges);
    const pending = readPending();
    const runId = pending && pending.graphIdentity === identity ? pending.runId : newUuidV4();
    localStorage.setItem(PENDING_GRAPH_KEY, JSON.stringify({ graphIdentity: identity, runId }));
    graph().setNodes(resetStatuses);
    try {
      const stopped = () => stopRequested;
      const result = await runGraph(graph().nodes, edges, runId, {
        stopped,
        before,
        update: record,
        approve: (node) => operatorConfirm.ask(node.config?.approval?.prompt || `Approve ${node.label}?`),
        wait: (node) => waitForKey(node.config?.wait?.key || "Space", stopped),
      });
      if (result.success) localStorage.removeItem(PENDING_GRAPH_KEY);
    } catch (e) {
      const message = errorForm(e);
      graph().setNodes((all) => all.map((n) => ({ ...n, status: "failed", logs: [...(n.logs ?? []), logEntry(message, "error")] })));
    }
  } finally {
    useCanvasRun.setState({ running: false, paused: false, runningNodeId: null });
  }
}

export const useCanvasRun = create<CanvasRunState>()((set) => ({
  running: false,
  paused: false,
  speed: SPEED_DEFAULT,
  runningNodeId: null,
  play: () => {
    if (inFlight) return;
    inFlight = runCanvas().finally(() => {
      inFlight = null;
    });
  },
  stop: () => {
    stopRequested = true;
    set({ running: false, paused: false });
  },
  pause: () => set({ paused: true }),
  resume: () => set({ paused: false }),
  setSpeed: (ms) => set({ speed: Math.min(SPEED_MAX, Math.max(SPEED_MIN, Math.round(ms / SPEED_STEP) * SPEED_STEP)) }),
}));

/** The run under way, for callers that wait for it to end (tests). */
export const canvasRunDone = (): Promise<void> => inFlight ?? Promise.resolve();
