// The chain record as the page keeps it in browser storage, mirrors it to the back end and exchanges it:
// a linear list of steps (navigation and button clicks), optionally with a graph of typed nodes that the
// run engine executes. The back end treats the record as opaque JSON.
import type { SharedChain } from "./commands";
import { newUuidV4 } from "../lib/uuid";

export interface ChainBranch {
  /** A condition over `context` (the chain context). */
  condition: string;
  /** 0-based index of the step to go to when the condition holds. */
  goto: number;
  label: string;
}

export interface ChainStep {
  type?: "navigate" | "action";
  view?: string;
  entityId?: string;
  fieldId?: string;
  /** The option chosen in the field `fieldId` (a picker or select): the step makes the same choice. */
  value?: string;
  actionText?: string;
  label: string;
  skipIf?: string;
  branches?: ChainBranch[];
}

export const NODE_TYPES = [
  "navigate", "action", "import", "export", "field", "split2", "split3", "condition", "merge",
  "stop", "archive", "delay", "notify", "approval", "loop", "scan", "wait",
] as const;
export type NodeType = (typeof NODE_TYPES)[number];

export type PortSide = "left" | "right" | "bottom";
export interface GraphPort {
  id: string;
  side: PortSide;
  label?: string;
}

export type NodeStatus = "idle" | "running" | "success" | "failed" | "skipped";
export interface NodeLog {
  timestamp: string;
  message: string;
  level: "info" | "warn" | "error";
}

/** Per-type settings of a node; a node carries the member named after its type. */
export interface NodeConfig {
  action?: { command: string; params: Record<string, string> };
  import?: { entity: string; csvData: string };
  export?: { format: string; entity: string };
  condition?: { field: string; operator: string; value: string };
  archive?: { label: string };
  delay?: { duration: number; unit: string };
  notify?: { method: string; recipient: string; subject: string; message: string };
  approval?: { approver: string; prompt: string };
  loop?: { entity: string; filter: string };
  scan?: { scanType: string; lookupEntity: string; lookupField: string };
  wait?: { key: string; message: string };
}

export interface GraphNode {
  id: string;
  type: NodeType | string;
  label: string;
  x: number;
  y: number;
  ports: GraphPort[];
  view?: string;
  entityId?: string;
  fieldId?: string;
  config?: NodeConfig;
  files?: string[];
  status?: NodeStatus;
  logs?: NodeLog[];
  outputData?: string;
}

export interface GraphEdge {
  id: string;
  fromNode: string;
  fromPort: string;
  toNode: string;
  toPort: string;
  label?: string;
}

export interface ChainGraph {
  nodes: GraphNode[];
  edges: GraphEdge[];
}

export type ChainSource = "recorded" | "manual" | "auto";

export interface ChainRecord {
  id: string;
  name: string;
  description: string;
  persona: string;
  folder?: string;
  steps: ChainStep[];
  graph?: ChainGraph;
  entityScope?: string;
  source: ChainSource | string;
  createdAt: string;
  useCount: number;
  scope?: "shared";
  sharedId?: string;
  sharedVersion?: number;
}

/** What `addLink` takes: a record without the members it makes itself. */
export type NewChain = Omit<ChainRecord, "id" | "createdAt" | "useCount"> & Partial<Pick<ChainRecord, "id" | "createdAt" | "useCount">>;

// ---- ids ------------------------------------------------------------------------------------------

/** The fractional digits of a random number in base 36, cut to `length` characters. */
export function randomPart(length: number, random: () => number = Math.random): string {
  return random().toString(36).split(".")[1]?.slice(0, length) ?? "";
}

export function newChainId(now: number = Date.now()): string {
  return `cl-${now}-${randomPart(6)}`;
}
export function newNodeId(now: number = Date.now()): string {
  return `n-${now}-${randomPart(4)}`;
}
export function newEdgeId(now: number = Date.now()): string {
  return `e-${now}-${randomPart(4)}`;
}

// ---- steps ----------------------------------------------------------------------------------------

export const WAIT_MARKER = "[WAIT]";

/** A step whose label holds the marker waits for the operator before the next step. */
export function isWaitStep(step: ChainStep): boolean {
  return typeof step.label === "string" && step.label.includes(WAIT_MARKER);
}

/** A text as the user reads it: the pause marker is for the player, so every "[WAIT]" and the blank after it go. */
export function withoutWaitMarker(text: string): string {
  return text.split(WAIT_MARKER).map((part, i) => (i > 0 ? part.replace(/^ /, "") : part)).join("").trim();
}

/** The label as shown: without its pause marker. */
export function stepLabel(step: ChainStep): string {
  return withoutWaitMarker(step.label ?? "");
}

export function stepType(step: ChainStep): "navigate" | "action" {
  return step.type === "action" ? "action" : "navigate";
}

// ---- node types -----------------------------------------------------------------------------------

export interface NodeTypeInfo {
  label: string;
  icon: string;
  colour: string;
  ports: GraphPort[];
}

const IN: GraphPort = { id: "in", side: "left" };
const OUT: GraphPort = { id: "out", side: "right" };
const through = (label: string, icon: string, colour: string): NodeTypeInfo => ({ label, icon, colour, ports: [IN, OUT] });

export const NODE_TYPE_INFO: Readonly<Record<NodeType, NodeTypeInfo>> = {
  navigate: through("Navigate", "→", "#5bc0eb"),
  action: through("Action", "⚡", "#f7a239"),
  import: through("Import", "⤓", "#4ecdc4"),
  export: through("Export", "⤒", "#a78bfa"),
  field: through("Field", "◎", "#ffd166"),
  split2: {
    label: "Split 2-Way", icon: "∴", colour: "#d0d4dc",
    ports: [IN, { id: "out-a", side: "right", label: "A" }, { id: "out-b", side: "bottom", label: "B" }],
  },
  split3: {
    label: "Split 3-Way", icon: "∵", colour: "#d0d4dc",
    ports: [IN, { id: "out-a", side: "right", label: "A" }, { id: "out-b", side: "right", label: "B" }, { id: "out-c", side: "bottom", label: "C" }],
  },
  condition: {
    label: "Condition", icon: "?", colour: "#ff6b35",
    ports: [IN, { id: "yes", side: "right", label: "Yes" }, { id: "no", side: "bottom", label: "No" }],
  },
  merge: {
    label: "Merge", icon: "⇉", colour: "#8892a4",
    ports: [{ id: "in-a", side: "left", label: "A" }, { id: "in-b", side: "left", label: "B" }, OUT],
  },
  stop: { label: "Stop", icon: "■", colour: "#e74c3c", ports: [IN] },
  archive: through("Archive", "≡", "#6a7080"),
  delay: through("Delay", "⏱", "#f59e0b"),
  notify: through("Notify", "✉", "#06b6d4"),
  approval: {
    label: "Approval", icon: "✔", colour: "#8b5cf6",
    ports: [IN, { id: "approved", side: "right", label: "✔" }, { id: "rejected", side: "bottom", label: "✘" }],
  },
  loop: {
    label: "Loop", icon: "↻", colour: "#10b981",
    ports: [IN, { id: "body", side: "bottom", label: "Each" }, { id: "done", side: "right", label: "Done" }],
  },
  scan: through("Scan", "❐", "#f472b6"),
  wait: through("Wait", "⏸", "#eab308"),
};

export function isNodeType(value: unknown): value is NodeType {
  return typeof value === "string" && (NODE_TYPES as readonly string[]).includes(value);
}

/** The default ports of a type (copies, so a node may change its own). */
export function defaultPorts(type: string): GraphPort[] {
  return isNodeType(type) ? NODE_TYPE_INFO[type].ports.map((p) => ({ ...p })) : [{ ...IN }, { ...OUT }];
}

/** A node as loaded: one without ports gets those of its type. */
export function withPorts(node: GraphNode): GraphNode {
  return Array.isArray(node.ports) && node.ports.length > 0 ? node : { ...node, ports: defaultPorts(node.type) };
}

// ---- linear and graph forms -----------------------------------------------------------------------

/** The steps of a graph saved as a chain: from the first node no edge enters, along each node's last
 *  outgoing edge, until a node repeats or has no way out. */
export function graphToSteps(graph: ChainGraph): ChainStep[] {
  const { nodes, edges } = graph;
  if (nodes.length === 0) return [];
  const entered = new Set(edges.map((e) => e.toNode));
  const byId = new Map(nodes.map((n) => [n.id, n] as const));
  let current: GraphNode | undefined = nodes.find((n) => !entered.has(n.id)) ?? nodes[0];
  const visited = new Set<string>();
  const steps: ChainStep[] = [];
  while (current && !visited.has(current.id)) {
    visited.add(current.id);
    const step: ChainStep = { view: current.view || "dashboard", label: current.label };
    if (current.entityId !== undefined) step.entityId = current.entityId;
    if (current.fieldId !== undefined) step.fieldId = current.fieldId;
    steps.push(step);
    const from: string = current.id;
    const out = edges.filter((e) => e.fromNode === from);
    current = out.length > 0 ? byId.get(out[out.length - 1].toNode) : undefined;
  }
  return steps;
}

/** The graph of a linear chain as the editor opens it: one node per step in rows of five, joined in order. */
export function stepsToGraph(chain: Pick<ChainRecord, "id" | "steps">): ChainGraph {
  const nodes = chain.steps.map((step, i): GraphNode => {
    const wait = isWaitStep(step);
    const type: NodeType = wait ? "wait" : step.type === "action" || step.fieldId ? "field" : "navigate";
    const node: GraphNode = {
      id: `${chain.id}-${i}`,
      type,
      label: stepLabel(step),
      x: 80 + (i % 5) * 240,
      y: 80 + Math.floor(i / 5) * 120,
      ports: defaultPorts(type),
      view: step.view || "dashboard",
    };
    if (step.entityId !== undefined) node.entityId = step.entityId;
    if (step.fieldId !== undefined) node.fieldId = step.fieldId;
    if (wait) node.config = { wait: { key: "Space", message: step.label } };
    return node;
  });
  const edges: GraphEdge[] = [];
  for (let i = 1; i < nodes.length; i++) {
    edges.push({ id: `${chain.id}-e${i}`, fromNode: nodes[i - 1].id, fromPort: "out", toNode: nodes[i].id, toPort: "in" });
  }
  return { nodes, edges };
}

/** A graph as it is kept in a chain: without the canvas-only status and logs of its nodes. */
export function graphForSaving(graph: ChainGraph): ChainGraph {
  return {
    nodes: graph.nodes.map(({ status: _status, logs: _logs, ...node }) => node),
    edges: graph.edges.map((e) => ({ ...e })),
  };
}

// ---- the shared library's wire form ---------------------------------------------------------------

/** The folder of a chain that names none. */
export const UNSORTED = "Unsorted";

export function toSharedWire(chain: ChainRecord, now: Date = new Date()): SharedChain {
  return {
    id: chain.sharedId ?? newUuidV4(),
    name: chain.name,
    description: chain.description ?? "",
    persona: chain.persona,
    // The library needs a folder: a chain without one goes where the page shows it, under "Unsorted".
    folder: chain.folder || UNSORTED,
    entity_scope: chain.entityScope ?? null,
    steps_json: JSON.stringify(chain.steps ?? []),
    graph_json: chain.graph ? JSON.stringify(chain.graph) : null,
    created_by: null,
    created_at: chain.createdAt,
    updated_at: now.toISOString(),
    use_count: chain.useCount,
    version: chain.sharedVersion ?? 0,
  };
}

function parseOr<T>(text: string | null, fallback: T, accept: (value: unknown) => boolean): T {
  if (text === null) return fallback;
  try {
    const value: unknown = JSON.parse(text);
    return accept(value) ? (value as T) : fallback;
  } catch {
    return fallback;
  }
}

const isGraph = (v: unknown) =>
  typeof v === "object" && v !== null && Array.isArray((v as ChainGraph).nodes) && Array.isArray((v as ChainGraph).edges);

/** A row of the shared library back in the record form. */
export function fromSharedRow(row: SharedChain): ChainRecord {
  const sharedId = row.id;
  const chain: ChainRecord = {
    id: `shared-${sharedId}`,
    name: row.name,
    description: row.description,
    persona: row.persona,
    steps: parseOr<ChainStep[]>(row.steps_json, [], Array.isArray),
    source: "manual",
    createdAt: row.created_at,
    useCount: row.use_count,
    scope: "shared",
    sharedId,
    sharedVersion: row.version,
    folder: row.folder,
  };
  if (row.entity_scope !== null) chain.entityScope = row.entity_scope;
  const graph = parseOr<ChainGraph | null>(row.graph_json, null, isGraph);
  if (graph) chain.graph = graph;
  return chain;
}

// ---- exchange -------------------------------------------------------------------------------------

/** The chain bar's export: the records exactly as stored, indented by two spaces. */
export function exportChains(chains: readonly ChainRecord[]): string {
  return JSON.stringify(chains, null, 2);
}
