// The graph run engine: checks a chain's graph, orders its nodes by their dependencies, runs them one at a
// time, passes each node's result data downstream, follows the branch a condition selects and skips what
// lies behind a failure. Business work goes to the back end through `execute_link_action` under the
// request key "<run id>:<node id>", so a run repeated with the same run id never acts twice.
import { invoke, type CommandName, invokeByName } from "../lib/bridge";
import { downloadSavedFile } from "../lib/opening";
import type { ChainStepArgs, ChainStepCommand } from "../lib/commandModes";
import { isJsonObject } from "../lib/storage";
import { errorForm } from "./condition";
import type { GraphEdge, GraphNode } from "./types";

export interface NodeResult {
  success: boolean;
  message: string;
  data?: unknown;
  branchPath?: "yes" | "no";
}
export type RunStatus = "running" | "success" | "failed" | "skipped";
export interface RunResult {
  success: boolean;
  results: Record<string, NodeResult>;
  status: Record<string, RunStatus>;
}

/** What the caller lends the engine: its stop request, node preparation, progress and operator prompts. */
export interface RunHooks {
  stopped(): boolean;
  before?(node: GraphNode): void | Promise<void>;
  update?(nodeId: string, status: RunStatus, result: NodeResult): void;
  approve?(node: GraphNode): boolean | Promise<boolean>;
  wait?(node: GraphNode): void | Promise<void>;
}

let runInProgress = false;

/** Whether a graph run is under way in this page. */
export function graphRunInProgress(): boolean {
  return runInProgress;
}

/** The identity of a graph for resuming a run: its nodes with everything a node sends, and its edges.
 *  An edited node makes another identity, so a rerun of an edited graph takes a new run id and never
 *  sends the edited node's new data under a key the back end already holds for the old. */
export function graphRunIdentity(nodes: readonly GraphNode[], edges: readonly GraphEdge[]): string {
  return JSON.stringify({
    nodes: nodes.map((n) => ({
      id: n.id,
      type: n.type,
      view: n.view ?? null,
      entityId: n.entityId ?? null,
      fieldId: n.fieldId ?? null,
      config: n.config ?? null,
    })),
    edges,
  });
}

// ---- the action catalogue -------------------------------------------------------------------------

type Params = Record<string, string>;

/** The chain steps an action node runs: every one the back end allows but its CSV imports, which the import
 *  node runs. */
type ActionCommand = Exclude<ChainStepCommand, `import_${string}`>;

interface CatalogueEntry<C extends ActionCommand = ActionCommand> {
  label: string;
  params: readonly string[];
  required?: readonly string[];
  /** The step's arguments: the keys the back end's record of the command declares. */
  args(p: Params): ChainStepArgs[C];
}

const GRAPH_FAULT = "Graph contains duplicate IDs or missing nodes";
const CYCLE = "Workflow contains a cycle; remove it before running";
export const ANOTHER_RUN = "Another workflow is running. Stop it or wait for completion.";
export const SKIPPED_MESSAGE = "Skipped: upstream failed or this branch was not selected";

const orNull = (text: string) => (text === "" ? null : text);
const DECIMAL = /^[+-]?(?:[0-9]+\.?[0-9]*|\.[0-9]+)(?:[eE][+-]?[0-9]+)?$/;

/** A numeric param: trimmed, empty reads 0, anything but a finite decimal number is refused. */
function numberParam(p: Params, name: string): number {
  const text = (p[name] ?? "").trim();
  if (text === "") return 0;
  const n = DECIMAL.test(text) ? Number(text) : NaN;
  if (!Number.isFinite(n)) throw new Error(`Invalid number: ${name}`);
  return n;
}

/** The order lines of a document param: a non-empty JSON array whose quantities and prices are numbers. */
function linesParam(p: Params): unknown[] {
  let lines: unknown;
  try {
    lines = JSON.parse(p.lines ?? "");
  } catch {
    throw new Error("Add at least one order line");
  }
  if (!Array.isArray(lines) || lines.length === 0) throw new Error("Add at least one order line");
  for (const line of lines) {
    const l = isJsonObject(line) ? line : {};
    const qty = l.qty ?? l.qty_ordered;
    const price = l.unit_price ?? l.unit_cost;
    const ok = typeof qty === "number" && Number.isFinite(qty) && qty > 0 && typeof price === "number" && Number.isFinite(price) && price >= 0;
    if (!ok) throw new Error("Lines require positive numeric quantity and nonnegative unit price/cost");
  }
  return lines;
}

const party = (p: Params) => ({ input: { name: p.name, email: orNull(p.email ?? ""), phone: orNull(p.phone ?? "") } });

const CATALOGUE = {
  create_customer: { label: "Create Customer", params: ["name", "email", "phone"], required: ["name"], args: party },
  delete_customer: { label: "Delete Customer", params: ["id"], args: (p) => ({ id: p.id }) },
  create_vendor: { label: "Create Vendor", params: ["name", "email", "phone"], required: ["name"], args: party },
  delete_vendor: { label: "Delete Vendor", params: ["id"], args: (p) => ({ id: p.id }) },
  create_part: {
    label: "Create Part", params: ["description", "uom"], required: ["description"],
    args: (p) => ({ input: { description: p.description, uom: p.uom || "EA" } }),
  },
  create_sales_order: {
    label: "Create Sales Order", params: ["customer_id", "lines"],
    args: (p) => ({ input: { customer_id: p.customer_id, lines: linesParam(p) } }),
  },
  create_quote: {
    label: "Create Quote", params: ["customer_id", "lines"],
    args: (p) => ({ input: { customer_id: p.customer_id, lines: linesParam(p) } }),
  },
  convert_quote_to_order: { label: "Convert Quote", params: ["quote_id"], args: (p) => ({ quoteId: p.quote_id }) },
  generate_invoice: { label: "Generate Invoice", params: ["sales_order_id"], args: (p) => ({ salesOrderId: p.sales_order_id }) },
  update_sales_order_status: { label: "Update SO Status", params: ["id", "status"], args: (p) => ({ id: p.id, status: p.status }) },
  record_payment: {
    label: "Record Payment", params: ["invoice_id", "amount"],
    args: (p) => {
      const amount = numberParam(p, "amount");
      if (!(amount > 0)) throw new Error("Payment must be positive");
      return { invoiceId: p.invoice_id, amount };
    },
  },
  create_native_po: {
    label: "Create PO", params: ["vendor_id", "lines"],
    args: (p) => ({ input: { vendor_id: p.vendor_id, lines: linesParam(p) } }),
  },
  send_native_po: { label: "Send PO", params: ["id"], args: (p) => ({ poId: p.id }) },
  receive_native_po: { label: "Receive PO", params: ["id"], args: (p) => ({ poId: p.id }) },
  create_work_order: {
    label: "Create Work Order", params: ["bom_id", "qty_to_produce"],
    args: (p) => {
      const qty = numberParam(p, "qty_to_produce");
      if (!(qty > 0)) throw new Error("Production quantity must be positive");
      return { input: { bom_id: p.bom_id, qty_to_produce: qty } };
    },
  },
  start_work_order: { label: "Start Work Order", params: ["id"], args: (p) => ({ id: p.id }) },
  complete_work_order: { label: "Complete Work Order", params: ["id"], args: (p) => ({ id: p.id }) },
  create_adjustment: {
    label: "Inventory Adjustment", params: ["part_id", "adjustment_type", "quantity"],
    args: (p) => {
      const qty = numberParam(p, "quantity");
      if (qty === 0) throw new Error("Quantity cannot be zero");
      const delta = p.adjustment_type === "issue" ? -Math.abs(qty) : qty;
      return { input: { part_id: p.part_id, adj_type: p.adjustment_type, qty_delta: delta, reason: "Corvanti Link adjustment" } };
    },
  },
  sync_gl: { label: "Sync GL", params: [], args: () => ({}) },
} satisfies { readonly [C in ActionCommand]: CatalogueEntry<C> };

/** The keys an entry sends beyond those its step declares; the check below names any such key. */
type StrayKeys = {
  [C in ActionCommand]: Exclude<keyof ReturnType<(typeof CATALOGUE)[C]["args"]>, keyof ChainStepArgs[C]>;
}[ActionCommand];
true satisfies [StrayKeys] extends [never] ? true : StrayKeys;

export const ACTION_CATALOGUE: Readonly<Record<string, CatalogueEntry>> = CATALOGUE;

// ---- templating -----------------------------------------------------------------------------------

/** Data as templates and conditions read it: JSON text parsed, other values wrapped as `value`. */
function normalise(data: unknown): unknown {
  let current = data;
  while (typeof current === "string") {
    try {
      current = JSON.parse(current);
    } catch {
      return { value: current };
    }
  }
  return isJsonObject(current) ? current : { value: current };
}

/** The value at a dotted path of the input data, or undefined. */
function lookup(data: unknown, path: string): unknown {
  let current = normalise(data);
  for (const name of path.split(".")) {
    if (!isJsonObject(current) || !Object.prototype.hasOwnProperty.call(current, name)) return undefined;
    current = current[name];
  }
  return current;
}

const TEMPLATE = /\$\{(?:upstream|context)\.([A-Za-z0-9_.]+)\}/g;

/** Replaces every "${upstream.PATH}" and "${context.PATH}" by the input data's value at PATH. */
export function templateParam(text: string, data: unknown): string {
  return text.replace(TEMPLATE, (_whole, path: string) => {
    const value = lookup(data, path);
    if (value === undefined || value === null || typeof value === "object") throw new Error(`Missing upstream value: ${path}`);
    return String(value);
  });
}

// ---- executors ------------------------------------------------------------------------------------

const failed = (message: string): NodeResult => ({ success: false, message });

function callLinkAction(command: string, args: unknown, requestKey: string): Promise<unknown> {
  return invoke("execute_link_action", { command, args, requestKey });
}

async function runAction(node: GraphNode, input: unknown, key: string): Promise<NodeResult> {
  const config = node.config?.action;
  if (!config) return failed("Configure the action");
  const entry = Object.prototype.hasOwnProperty.call(ACTION_CATALOGUE, config.command) ? ACTION_CATALOGUE[config.command] : undefined;
  if (!entry) return failed("Choose a supported action command");
  try {
    const params: Params = {};
    for (const [name, value] of Object.entries(config.params ?? {})) params[name] = templateParam(String(value ?? ""), input).trim();
    const missing = (entry.required ?? entry.params).filter((name) => (params[name] ?? "") === "");
    if (missing.length > 0) return failed(`Required fields: ${missing.join(", ")}`);
    const reply = await callLinkAction(config.command, entry.args(params), key);
    return { success: true, message: `${entry.label} completed`, data: reply };
  } catch (e) {
    return failed(`Action failed: ${errorForm(e)}`);
  }
}

/** The entities a chain imports, each with its import command. */
const IMPORT_COMMANDS = new Map<string, ChainStepCommand>([
  ["customers", "import_customers_csv"],
  ["vendors", "import_vendors_csv"],
  ["parts", "import_parts_csv"],
]);

async function runImport(node: GraphNode, key: string): Promise<NodeResult> {
  const config = node.config?.import;
  if (!config) return failed("Configure the import");
  const command = IMPORT_COMMANDS.get(config.entity);
  if (!command) return failed("Unsupported import entity");
  if (!config.csvData) return failed("Attach a CSV file; a saved filename alone does not contain import data.");
  try {
    const reply = await callLinkAction(command, { csvData: config.csvData }, key);
    return { success: true, message: `Imported ${config.entity}`, data: reply };
  } catch (e) {
    return failed(`Import failed: ${errorForm(e)}`);
  }
}

/** The entities a chain exports as CSV, each with its export command. */
const EXPORT_COMMANDS = new Map<string, CommandName>([
  ["customers", "export_customers_csv"],
  ["vendors", "export_vendors_csv"],
  ["parts", "export_parts_csv"],
  ["sales_orders", "export_sales_orders_csv"],
  ["invoices", "export_invoices_csv"],
]);

async function runExport(node: GraphNode): Promise<NodeResult> {
  const config = node.config?.export;
  if (!config) return failed("Configure the export");
  if (config.format !== "csv") return failed("Use the entity's PDF button; graph PDF export is not implemented.");
  const command = EXPORT_COMMANDS.get(config.entity);
  if (!command) return failed("Unsupported export entity");
  try {
    const path = await invokeByName<string>(command);
    downloadSavedFile(path);
    return { success: true, message: `Export saved: ${path}`, data: { path } };
  } catch (e) {
    return failed(`Export failed: ${errorForm(e)}`);
  }
}

async function runArchive(node: GraphNode): Promise<NodeResult> {
  const label = node.config?.archive?.label || "Workflow backup";
  try {
    const path = await invoke("backup_database");
    downloadSavedFile(path);
    return { success: true, message: `Backup saved: ${path}`, data: { path, label } };
  } catch (e) {
    return failed(`Backup failed: ${errorForm(e)}`);
  }
}

function numeric(text: string): number | null {
  const t = text.trim();
  if (t === "" || !DECIMAL.test(t)) return null;
  const n = Number(t);
  return Number.isFinite(n) ? n : null;
}

function textForm(value: unknown): string {
  if (value === undefined || value === null) return "";
  return typeof value === "object" ? JSON.stringify(value) : String(value);
}

function runCondition(node: GraphNode, input: unknown): NodeResult {
  const config = node.config?.condition;
  if (!config) return failed("Configure the condition");
  const field = (config.field ?? "").trim();
  if (field === "") return failed("Choose a condition field");
  const text = textForm(lookup(input, field));
  const value = String(config.value ?? "");
  let holds: boolean;
  switch (config.operator) {
    case "eq":
      holds = text === value;
      break;
    case "neq":
      holds = text !== value;
      break;
    case "gt":
    case "lt": {
      const a = numeric(text);
      const b = numeric(value);
      if (a === null || b === null) return failed("Condition requires numeric input");
      holds = config.operator === "gt" ? a > b : a < b;
      break;
    }
    case "contains":
      holds = text.includes(value);
      break;
    case "empty":
      holds = text.trim() === "";
      break;
    case "not_empty":
      holds = text.trim() !== "";
      break;
    default:
      return failed("Unsupported condition operator");
  }
  return { success: true, message: `Condition: ${holds ? "YES" : "NO"}`, branchPath: holds ? "yes" : "no", data: input };
}

const UNIT_MS: Record<string, number> = { seconds: 1000, minutes: 60_000, hours: 3_600_000, days: 86_400_000 };
const SLICE_MS = 100;
const sleep = (ms: number) => new Promise<void>((resolve) => setTimeout(resolve, ms));

async function runDelay(node: GraphNode, input: unknown, hooks: RunHooks): Promise<NodeResult> {
  const duration = node.config?.delay?.duration;
  if (typeof duration !== "number" || !Number.isFinite(duration) || duration < 0) return failed("Configure a valid delay");
  const unit = UNIT_MS[node.config?.delay?.unit ?? ""] ?? 0;
  const end = Date.now() + duration * unit;
  while (!hooks.stopped() && Date.now() < end) await sleep(Math.min(SLICE_MS, end - Date.now()));
  return { success: !hooks.stopped(), message: "Delay completed", data: input };
}

async function executeNode(node: GraphNode, input: unknown, key: string, hooks: RunHooks): Promise<NodeResult> {
  switch (node.type) {
    case "navigate":
    case "field":
    case "split2":
    case "split3":
    case "merge":
    case "stop":
      return { success: true, message: `Completed: ${node.label}`, data: input };
    case "approval":
      return { success: Boolean(await hooks.approve?.(node)), message: "Operator approval", data: input };
    case "wait":
      await hooks.wait?.(node);
      return { success: !hooks.stopped(), message: "Wait completed", data: input };
    case "delay":
      return runDelay(node, input, hooks);
    case "action":
      return runAction(node, input, key);
    case "import":
      return runImport(node, key);
    case "export":
      return runExport(node);
    case "archive":
      return runArchive(node);
    case "condition":
      return runCondition(node, input);
    default:
      return failed(`Node ${node.type} has no business executor`);
  }
}

// ---- checking, ordering, running ------------------------------------------------------------------

/** The run order: waves of the nodes whose every input comes from an earlier wave, in list order. */
export function runOrder(nodes: readonly GraphNode[], edges: readonly GraphEdge[]): GraphNode[] {
  const ids = new Set(nodes.map((n) => n.id));
  if (ids.size !== nodes.length || edges.some((e) => !ids.has(e.fromNode) || !ids.has(e.toNode))) throw new Error(GRAPH_FAULT);
  let pending = [...nodes];
  const order: GraphNode[] = [];
  while (pending.length > 0) {
    const waiting = new Set(pending.map((n) => n.id));
    const wave = pending.filter((n) => edges.every((e) => e.toNode !== n.id || !waiting.has(e.fromNode)));
    if (wave.length === 0) throw new Error(CYCLE);
    order.push(...wave);
    const done = new Set(wave.map((n) => n.id));
    pending = pending.filter((n) => !done.has(n.id));
  }
  return order;
}

/** The input of a node: the one live source's data, or the merged objects of several, or {}. */
function inputOf(live: readonly GraphEdge[], results: Record<string, NodeResult>): unknown {
  if (live.length === 0) return {};
  if (live.length === 1) return results[live[0].fromNode]?.data;
  const merged: Record<string, unknown> = {};
  for (const edge of live) {
    const data = results[edge.fromNode]?.data;
    if (isJsonObject(data)) Object.assign(merged, data);
  }
  return merged;
}

/** Runs a graph under `runId`; refuses while another run is under way or when the graph is unsound. */
export async function runGraph(nodes: readonly GraphNode[], edges: readonly GraphEdge[], runId: string, hooks: RunHooks): Promise<RunResult> {
  if (runInProgress) throw new Error(ANOTHER_RUN);
  runInProgress = true;
  try {
    const order = runOrder(nodes, edges);
    const byId = new Map(nodes.map((n) => [n.id, n] as const));
    const results: Record<string, NodeResult> = {};
    const status: Record<string, RunStatus> = {};
    const blocked = new Set<string>();
    const report = (id: string, s: RunStatus, result: NodeResult) => hooks.update?.(id, s, result);
    let stopped = false;

    for (const node of order) {
      if (hooks.stopped()) {
        stopped = true;
        break;
      }
      const incoming = edges.filter((e) => e.toNode === node.id);
      const upstreamFault = incoming.some((e) => status[e.fromNode] === "failed" || blocked.has(e.fromNode));
      const live = incoming.filter((e) => {
        const result = results[e.fromNode];
        if (status[e.fromNode] !== "success" || byId.get(e.fromNode)?.type === "stop") return false;
        return result?.branchPath === undefined || e.fromPort === result.branchPath;
      });
      if ((incoming.length > 0 && live.length === 0) || upstreamFault) {
        if (upstreamFault) blocked.add(node.id);
        status[node.id] = "skipped";
        report(node.id, "skipped", failed(SKIPPED_MESSAGE));
        continue;
      }
      const input = inputOf(live, results);
      status[node.id] = "running";
      report(node.id, "running", { success: false, message: "Executing" });
      await hooks.before?.(node);
      if (hooks.stopped()) {
        stopped = true;
        break;
      }
      let result: NodeResult;
      try {
        result = await executeNode(node, input, `${runId}:${node.id}`, hooks);
      } catch (e) {
        result = failed(errorForm(e));
      }
      results[node.id] = result;
      status[node.id] = result.success ? "success" : "failed";
      report(node.id, status[node.id], result);
    }
    const anyFailed = Object.values(status).some((s) => s === "failed");
    return { success: !stopped && !hooks.stopped() && !anyFailed, results, status };
  } finally {
    runInProgress = false;
  }
}
