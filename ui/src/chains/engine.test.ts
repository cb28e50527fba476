import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { installFakeBackend, refuse, type FakeBackend } from "../test/fakeBackend";
import { SKIPPED_MESSAGE, graphRunInProgress, runGraph, type RunHooks, type RunStatus } from "./engine";
import type { GraphEdge, GraphNode, NodeConfig } from "./types";

let backend: FakeBackend;
beforeEach(() => {
  backend = installFakeBackend();
});
afterEach(() => backend.uninstall());

const node = (id: string, type: string, config?: NodeConfig): GraphNode => ({ id, type, label: id.toUpperCase(), x: 0, y: 0, ports: [], ...(config ? { config } : {}) });
const edge = (from: string, to: string, fromPort = "out", toPort = "in"): GraphEdge => ({ id: `${from}-${to}`, fromNode: from, fromPort, toNode: to, toPort });
const action = (id: string, command: string, params: Record<string, string>) => node(id, "action", { action: { command, params } });
const sent = () => backend.calls.filter((c) => c.cmd === "execute_link_action").map((c) => c.args);

function hooks(extra: Partial<RunHooks> = {}) {
  const updates: [string, RunStatus, string][] = [];
  return {
    updates,
    hooks: { stopped: () => false, update: (id: string, s: RunStatus, r: { message: string }) => updates.push([id, s, r.message]), ...extra } as RunHooks,
  };
}
const run = (nodes: GraphNode[], edges: GraphEdge[], extra?: Partial<RunHooks>) => runGraph(nodes, edges, "run-1", hooks(extra).hooks);

describe("checking the graph", () => {
  it.each<[string, GraphNode[], GraphEdge[], string]>([
    ["a duplicate id", [node("a", "navigate"), node("a", "stop")], [], "Graph contains duplicate IDs or missing nodes"],
    ["an edge to a missing node", [node("a", "navigate")], [edge("a", "b")], "Graph contains duplicate IDs or missing nodes"],
    ["a cycle", [node("a", "navigate"), node("b", "navigate")], [edge("a", "b"), edge("b", "a")], "Workflow contains a cycle; remove it before running"],
    ["a self-loop", [node("a", "navigate")], [edge("a", "a")], "Workflow contains a cycle; remove it before running"],
  ])("refuses %s before anything runs", async (_what, nodes, edges, message) => {
    const { hooks: h, updates } = hooks();
    await expect(runGraph(nodes, edges, "r", h)).rejects.toThrow(message);
    expect(updates).toEqual([]);
    expect(graphRunInProgress()).toBe(false);
  });

  it("runs one graph at a time", async () => {
    let release!: () => void;
    const first = run([node("w", "wait")], [], { wait: () => new Promise<void>((r) => (release = r)) });
    await Promise.resolve();
    expect(graphRunInProgress()).toBe(true);
    await expect(run([node("a", "navigate")], [])).rejects.toThrow("Another workflow is running. Stop it or wait for completion.");
    release();
    expect((await first).success).toBe(true);
    expect(graphRunInProgress()).toBe(false);
  });
});

describe("running", () => {
  it("passes a new customer's id downstream and skips what lies behind a failure", async () => {
    backend.on("execute_link_action", (a) => (a.command === "create_customer" ? { id: "c9", customer_number: "C-1009" } : refuse("Customer is inactive")(a)));
    const { hooks: h, updates } = hooks();
    const result = await runGraph(
      [
        action("cust", "create_customer", { name: " Nuts Inc ", email: "", phone: "555" }),
        action("so", "create_sales_order", { customer_id: "${upstream.id}", lines: '[{"part_id":"p1","qty":2,"unit_price":3}]' }),
        node("after", "navigate"),
        node("beyond", "navigate"),
      ],
      [edge("cust", "so"), edge("so", "after"), edge("after", "beyond")],
      "run-7",
      h,
    );
    expect(sent()).toEqual([
      { command: "create_customer", args: { input: { name: "Nuts Inc", email: null, phone: "555" } }, requestKey: "run-7:cust" },
      { command: "create_sales_order", args: { input: { customer_id: "c9", lines: [{ part_id: "p1", qty: 2, unit_price: 3 }] } }, requestKey: "run-7:so" },
    ]);
    expect(result.success).toBe(false);
    expect(result.status).toEqual({ cust: "success", so: "failed", after: "skipped", beyond: "skipped" });
    expect(result.results.cust).toEqual({ success: true, message: "Create Customer completed", data: { id: "c9", customer_number: "C-1009" } });
    expect(result.results.so.message).toBe("Action failed: Customer is inactive");
    expect(updates.slice(0, 2)).toEqual([["cust", "running", "Executing"], ["cust", "success", "Create Customer completed"]]);
    expect(updates).toContainEqual(["beyond", "skipped", SKIPPED_MESSAGE]);
  });

  it("follows the branch a condition selects; a merge runs with the chosen side's data", async () => {
    const nodes = [
      node("start", "navigate"),
      node("cond", "condition", { condition: { field: "total", operator: "not_empty", value: "" } }),
      node("big", "navigate"),
      node("small", "navigate"),
      node("merge", "merge"),
    ];
    const edges = [edge("start", "cond"), edge("cond", "big", "yes"), edge("cond", "small", "no"), edge("big", "merge", "out", "in-a"), edge("small", "merge", "out", "in-b")];
    const result = await run(nodes, edges);
    expect(result.success).toBe(true);
    expect(result.results.cond).toEqual({ success: true, message: "Condition: NO", branchPath: "no", data: {} });
    expect(result.status).toMatchObject({ big: "skipped", small: "success", merge: "success" });
    expect(result.results.merge.message).toBe("Completed: MERGE");
  });

  it("merges the objects of several live inputs, later edges winning, and skips what follows a stop node", async () => {
    backend.on("execute_link_action", (a) => (a.command === "create_customer" ? { id: "c1", a: 1 } : { id: "v1", b: 2 }));
    const result = await run(
      [action("c", "create_customer", { name: "C" }), action("v", "create_vendor", { name: "V" }), node("m", "merge"), node("halt", "stop"), node("after", "navigate")],
      [edge("c", "m", "out", "in-a"), edge("v", "m", "out", "in-b"), edge("m", "halt"), edge("halt", "after")],
    );
    expect(result.results.m.data).toEqual({ id: "v1", a: 1, b: 2 });
    expect(result.status).toMatchObject({ halt: "success", after: "skipped" });
    expect(result.success).toBe(true);
  });

  it("asks for approval and treats a rejection as a failure", async () => {
    const prompts: string[] = [];
    const result = await run([node("ok", "approval", { approval: { approver: "", prompt: "" } }), node("next", "navigate")], [edge("ok", "next", "approved")], {
      approve: (n) => {
        prompts.push(n.label);
        return false;
      },
    });
    expect(prompts).toEqual(["OK"]);
    expect(result.status).toEqual({ ok: "failed", next: "skipped" });
  });

  it("ends the run when preparing a node fails, and stops before the next node", async () => {
    await expect(run([node("a", "navigate")], [], { before: () => Promise.reject(new Error("Field unavailable: qty")) })).rejects.toThrow("Field unavailable: qty");
    let stop = false;
    const result = await run([node("a", "navigate"), node("b", "navigate")], [], { before: () => void (stop = true), stopped: () => stop });
    expect(result).toEqual({ success: false, results: {}, status: { a: "running" } });
  });

  it("ends a stopped delay within a slice", async () => {
    let stop = false;
    const started = Date.now();
    setTimeout(() => (stop = true), 300);
    const result = await run([node("d", "delay", { delay: { duration: 2, unit: "seconds" } })], [], { stopped: () => stop });
    const took = Date.now() - started;
    expect(took).toBeLessThan(1500);
    expect(result.success).toBe(false);
    expect(result.results.d).toMatchObject({ success: false, message: "Delay completed" });
  });
});

describe("node executors", () => {
  const one = async (n: GraphNode, input?: unknown) => {
    const nodes = input === undefined ? [n] : [node("src", "navigate"), n];
    const result = await runGraph(nodes, input === undefined ? [] : [edge("src", n.id)], "r", { stopped: () => false, before: () => undefined });
    return result.results[n.id];
  };

  it.each<[string, GraphNode, string]>([
    ["unknown command", action("a", "drop_tables", {}), "Choose a supported action command"],
    ["missing upstream value", action("a", "record_payment", { invoice_id: "${upstream.total}", amount: "1" }), "Action failed: Error: Missing upstream value: total"],
    ["zero payment", action("a", "record_payment", { invoice_id: "i1", amount: "0" }), "Action failed: Error: Payment must be positive"],
    ["empty amount", action("a", "record_payment", { invoice_id: "i1", amount: " " }), "Required fields: amount"],
    ["text amount", action("a", "record_payment", { invoice_id: "i1", amount: "12abc" }), "Action failed: Error: Invalid number: amount"],
    ["no lines", action("a", "create_quote", { customer_id: "c1", lines: "[]" }), "Action failed: Error: Add at least one order line"],
    ["text quantity", action("a", "create_native_po", { vendor_id: "v", lines: '[{"qty_ordered":"2","unit_cost":1}]' }), "Action failed: Error: Lines require positive numeric quantity and nonnegative unit price/cost"],
    ["zero production", action("a", "create_work_order", { bom_id: "b", qty_to_produce: "0" }), "Action failed: Error: Production quantity must be positive"],
    ["zero adjustment", action("a", "create_adjustment", { part_id: "p", adjustment_type: "receipt", quantity: "0" }), "Action failed: Error: Quantity cannot be zero"],
    ["unconfigured action", node("a", "action"), "Configure the action"],
    ["unconfigured import", node("a", "import"), "Configure the import"],
    ["import without data", node("a", "import", { import: { entity: "parts", csvData: "" } }), "Attach a CSV file; a saved filename alone does not contain import data."],
    ["import of orders", node("a", "import", { import: { entity: "orders", csvData: "x" } }), "Unsupported import entity"],
    ["pdf export", node("a", "export", { export: { format: "pdf", entity: "parts" } }), "Use the entity's PDF button; graph PDF export is not implemented."],
    ["export of boms", node("a", "export", { export: { format: "csv", entity: "boms" } }), "Unsupported export entity"],
    ["import of an object member", node("a", "import", { import: { entity: "constructor", csvData: "x" } }), "Unsupported import entity"],
    ["export of an object member", node("a", "export", { export: { format: "csv", entity: "toString" } }), "Unsupported export entity"],
    ["condition without a field", node("a", "condition", { condition: { field: " ", operator: "eq", value: "" } }), "Choose a condition field"],
    ["text compared as a number", node("a", "condition", { condition: { field: "value", operator: "lt", value: "5" } }), "Condition requires numeric input"],
    ["unknown operator", node("a", "condition", { condition: { field: "value", operator: "like", value: "5" } }), "Unsupported condition operator"],
    ["negative delay", node("a", "delay", { delay: { duration: -1, unit: "seconds" } }), "Configure a valid delay"],
    ["notify", node("a", "notify"), "Node notify has no business executor"],
    ["scan", node("a", "scan"), "Node scan has no business executor"],
  ])("%s fails with its message", async (_what, n, message) => {
    backend.on("execute_link_action", null);
    expect(await one(n)).toMatchObject({ success: false, message });
    if (!message.startsWith("Action failed: Error: Missing")) expect(sent()).toEqual([]);
  });

  it.each<[string, string, number]>([
    ["issue", "5", -5],
    ["issue", "-5", -5],
    ["receipt", "-5", -5],
    ["receipt", " 2.5 ", 2.5],
  ])("an adjustment of type %s with quantity %s sends %d", async (type, quantity, delta) => {
    backend.on("execute_link_action", null);
    expect((await one(action("a", "create_adjustment", { part_id: "p1", adjustment_type: type, quantity }))).success).toBe(true);
    expect(sent()[0].args).toEqual({ input: { part_id: "p1", adj_type: type, qty_delta: delta, reason: "Corvanti Link adjustment" } });
  });

  it("templates from JSON text and wrapped values, and compares upstream fields", async () => {
    backend.on("execute_link_action", null);
    const payment = action("pay", "record_payment", { invoice_id: "${context.invoice.id}", amount: "${upstream.invoice.total}" });
    const nodes = [action("src", "sync_gl", {}), payment];
    backend.on("execute_link_action", (a) => (a.command === "sync_gl" ? JSON.stringify({ invoice: { id: "i1", total: 12.5 } }) : null));
    const result = await runGraph(nodes, [edge("src", "pay")], "r", { stopped: () => false });
    expect(result.results.pay.message).toBe("Record Payment completed");
    expect(sent()[1].args).toEqual({ invoiceId: "i1", amount: 12.5 });

    const cond = (operator: string, value: string) => node("c", "condition", { condition: { field: "value", operator, value } });
    backend.on("execute_link_action", "Nuts");
    const compare = async (operator: string, value: string) => {
      const r = await runGraph([action("src", "sync_gl", {}), cond(operator, value)], [edge("src", "c")], "r", { stopped: () => false });
      return r.results.c.message;
    };
    expect(await compare("contains", "ut")).toBe("Condition: YES");
    expect(await compare("eq", "nuts")).toBe("Condition: NO");
    expect(await compare("not_empty", "")).toBe("Condition: YES");
  });

  it("exports and backs up through their commands, and prefixes their failures", async () => {
    backend.on("export_parts_csv", "/data/exports/parts.csv").on("backup_database", refuse("disk full"));
    expect(await one(node("x", "export", { export: { format: "csv", entity: "parts" } }))).toEqual({
      success: true, message: "Export saved: /data/exports/parts.csv", data: { path: "/data/exports/parts.csv" },
    });
    expect(await one(node("b", "archive"))).toEqual({ success: false, message: "Backup failed: disk full" });
    backend.on("backup_database", "/data/backups/b.db");
    expect((await one(node("b", "archive", { archive: { label: "Month end" } }))).data).toEqual({ path: "/data/backups/b.db", label: "Month end" });
    expect(backend.calls.find((c) => c.cmd === "backup_database")?.args).toEqual({});
  });

  it("imports the attached text under the node's key", async () => {
    backend.on("execute_link_action", { imported: 2, skipped: 0, errors: [] });
    expect(await one(node("imp", "import", { import: { entity: "vendors", csvData: "name\nA\nB" } }))).toMatchObject({ success: true, message: "Imported vendors" });
    expect(sent()).toEqual([{ command: "import_vendors_csv", args: { csvData: "name\nA\nB" }, requestKey: "r:imp" }]);
  });
});
