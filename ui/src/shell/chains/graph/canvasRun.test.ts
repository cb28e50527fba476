import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { installFakeBackend, refuse, type FakeBackend } from "../../../test/fakeBackend";
import { operatorConfirm } from "../../../chains/runner";
import { defaultPorts, type GraphEdge, type GraphNode, type NodeConfig } from "../../../chains/types";
import { PENDING_GRAPH_KEY, canvasRunDone, setCanvasPreview, useCanvasRun } from "./canvasRun";
import { INSPECTOR_W, NODES_KEY } from "./graphRules";
import { graph, initialGraphState, useGraphStore } from "./graphStore";

const node = (id: string, type: string, config?: NodeConfig, view?: string): GraphNode => ({
  id, type, label: id, x: 0, y: 0, ports: defaultPorts(type), status: "idle", logs: [], ...(config ? { config } : {}), ...(view ? { view } : {}),
});
const edge = (fromNode: string, toNode: string, fromPort = "out"): GraphEdge => ({ id: `${fromNode}-${toNode}`, fromNode, fromPort, toNode, toPort: "in" });
const customer = (name: string): NodeConfig => ({ action: { command: "create_customer", params: { name } } });

// New customer → amount over 5000? → yes: pay the invoice; no: open the invoices.
const BRANCHING = {
  nodes: [
    node("new", "action", customer("Acme"), "customers"),
    node("big", "condition", { condition: { field: "total", operator: "gt", value: "5000" } }),
    node("pay", "action", { action: { command: "record_payment", params: { invoice_id: "${upstream.id}", amount: "10" } } }, "invoices"),
    node("look", "navigate", undefined, "invoices"),
  ],
  edges: [edge("new", "big"), edge("big", "pay", "yes"), edge("big", "look", "no")],
};

let backend: FakeBackend;
const keys = () => backend.calls.filter((c) => c.cmd === "execute_link_action").map((c) => c.args.requestKey as string);
const statuses = () => Object.fromEntries(graph().nodes.map((n) => [n.id, n.status]));
const run = async () => {
  useCanvasRun.getState().play();
  await canvasRunDone();
};

beforeEach(() => {
  backend = installFakeBackend().on("execute_link_action", (a) => (a.command === "create_customer" ? { id: 7, total: 6000 } : { ok: true }));
  useGraphStore.setState({ ...initialGraphState(), viewport: { width: 800, height: 400 } });
  useCanvasRun.setState({ speed: 0, running: false, paused: false, runningNodeId: null });
});
afterEach(() => {
  backend.uninstall();
  setCanvasPreview(null);
});

describe("running the canvas", () => {
  it("runs the chosen branch, records statuses, output and logs, previews each view, and forgets the run id on success", async () => {
    graph().setCanvas(structuredClone(BRANCHING));
    const preview = { onPreview: vi.fn(), onRefreshPreview: vi.fn() };
    setCanvasPreview(preview);
    await run();

    expect(statuses()).toEqual({ new: "success", big: "success", pay: "success", look: "skipped" });
    const pay = backend.calls.find((c) => c.args.command === "record_payment")!;
    expect(pay.args.args).toEqual({ invoiceId: "7", amount: 10 });
    const made = graph().nodes.find((n) => n.id === "new")!;
    expect(made.outputData).toBe('{"id":7,"total":6000}');
    expect(made.logs!.map((l) => [l.level, l.message])).toEqual([["info", "Executing"], ["info", "Create Customer completed"]]);
    expect(graph().nodes.find((n) => n.id === "look")!.logs!.map((l) => l.level)).toEqual(["warn"]);
    expect(preview.onPreview.mock.calls).toEqual([["customers"], ["invoices"]]);
    expect(preview.onRefreshPreview).toHaveBeenCalledTimes(3);
    expect(localStorage.getItem(PENDING_GRAPH_KEY)).toBeNull();
    expect(useCanvasRun.getState()).toMatchObject({ running: false, runningNodeId: null });
    // The camera ended on the last node run, centred in the part of the viewport its inspector leaves
    // (centred in the whole viewport, the pan would be 300 across).
    expect(graph().selection).toEqual(["pay"]);
    expect(graph().pan).toEqual({ x: 300 - INSPECTOR_W / 2, y: 164 });
    // The statuses are part of the stored canvas.
    expect(JSON.parse(localStorage.getItem(NODES_KEY)!).map((n: GraphNode) => n.status)).toEqual(["success", "success", "success", "skipped"]);
  });

  it("keeps the run id after a failure and reuses it for the same graph, also after a move; a new edge makes a new run", async () => {
    backend.on("execute_link_action", (a) => (a.command === "create_customer" ? { id: 7, total: 6000 } : refuse("Invoice not found")(a)));
    graph().setCanvas(structuredClone(BRANCHING));
    await run();
    expect(statuses()).toMatchObject({ pay: "failed" });
    expect(graph().nodes.find((n) => n.id === "pay")!.logs!.at(-1)).toMatchObject({ level: "error", message: "Action failed: Invoice not found" });
    const [first] = keys()[0].split(":");
    expect(JSON.parse(localStorage.getItem(PENDING_GRAPH_KEY)!).runId).toBe(first);

    graph().updateNode("pay", { x: 400, y: 200 });
    await run();
    expect(keys().slice(2).map((k) => k.split(":")[0])).toEqual([first, first]);
    // Every node starts the rerun idle with an empty log.
    expect(graph().nodes.find((n) => n.id === "new")!.logs).toHaveLength(2);

    graph().setEdges((e) => [...e, edge("look", "pay")]);
    await run();
    expect(keys().at(-1)!.split(":")[0]).not.toBe(first);
  });

  it("marks every node failed when the graph cannot run at all", async () => {
    graph().setCanvas({ nodes: [node("a", "navigate"), node("b", "navigate")], edges: [edge("a", "b"), edge("b", "a")] });
    await run();
    for (const n of graph().nodes) {
      expect(n.status).toBe("failed");
      expect(n.logs!.at(-1)).toMatchObject({ level: "error", message: "Error: Workflow contains a cycle; remove it before running" });
    }
  });

  it("stops before the next node, clears running at once and ignores PLAY until the run has ended", async () => {
    useCanvasRun.setState({ speed: 2000 });
    graph().setCanvas({ nodes: [node("a", "navigate"), node("b", "navigate")], edges: [edge("a", "b")] });
    useCanvasRun.getState().play();
    await vi.waitFor(() => expect(useCanvasRun.getState().runningNodeId).toBe("a"));
    useCanvasRun.getState().stop();
    expect(useCanvasRun.getState().running).toBe(false);
    useCanvasRun.getState().play();
    await canvasRunDone();
    expect(statuses()).toEqual({ a: "running", b: "idle" });
    expect(localStorage.getItem(PENDING_GRAPH_KEY)).not.toBeNull();
  });

  it("holds while paused, asks the operator at an approval and waits for the node's key", async () => {
    const ask = vi.spyOn(operatorConfirm, "ask").mockReturnValue(false);
    graph().setCanvas({
      nodes: [
        node("hold", "wait", { wait: { key: "Enter", message: "" } }),
        node("ok", "approval", { approval: { approver: "", prompt: "" } }),
        node("after", "navigate"),
      ],
      edges: [edge("hold", "ok"), edge("ok", "after", "approved")],
    });
    useCanvasRun.getState().play();
    await vi.waitFor(() => expect(useCanvasRun.getState().runningNodeId).toBe("hold"));
    useCanvasRun.getState().pause();
    window.dispatchEvent(new KeyboardEvent("keydown", { key: " " }));
    window.dispatchEvent(new KeyboardEvent("keydown", { key: "enter" }));
    await new Promise((r) => setTimeout(r, 250));
    expect(useCanvasRun.getState().runningNodeId).toBe("hold");
    expect(ask).not.toHaveBeenCalled();
    useCanvasRun.getState().resume();
    await canvasRunDone();
    expect(ask).toHaveBeenCalledWith("Approve ok?");
    expect(statuses()).toEqual({ hold: "success", ok: "failed", after: "skipped" });
    ask.mockRestore();
  });
});
