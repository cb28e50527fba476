import { createElement, useState } from "react";
import { render, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { FormDialog, SelectField } from "../kit/dialogs";
import { useCorvantiLinkStore } from "./corvantiLinkStore";
import { useErpStore } from "../stores/erpStore";
import { installFakeBackend, refuse, type FakeBackend } from "../test/fakeBackend";
import {
  SAVED_GRAPH_RUN_PREFIX,
  SCREEN_POLL_MS,
  automationInProgress,
  handleScheduleFired,
  playStep,
  refreshSharedChains,
  runSavedGraph,
  shareChain,
  skipWaitingRun,
  startChainByName,
} from "./runner";
import type { ChainRecord, ChainStep, GraphNode } from "./types";
import { useWorkflowStatusStore } from "./workflowStatus";

let backend: FakeBackend;
const store = () => useCorvantiLinkStore.getState();
const status = () => useWorkflowStatusStore.getState();
const erp = () => useErpStore.getState();
const originalRects = Element.prototype.getClientRects;

const linear = (name: string, steps: ChainStep[]) => store().addLink({ name, description: "", persona: "Sales", source: "manual", steps });

beforeEach(() => {
  localStorage.clear();
  document.body.innerHTML = "";
  backend = installFakeBackend().on("sync_chains", null);
  useCorvantiLinkStore.setState(useCorvantiLinkStore.getInitialState(), true);
  useCorvantiLinkStore.setState({ links: [] });
  useWorkflowStatusStore.setState({ running: false, message: "", failed: false, waiting: false });
  useErpStore.setState({ currentView: "dashboard", selectedEntityId: null });
  // jsdom lays nothing out: a button counts as shown unless it is hidden.
  Element.prototype.getClientRects = function (this: Element) {
    return (this.closest("[hidden]") ? [] : [{}]) as unknown as DOMRectList;
  };
});
afterEach(() => {
  backend.uninstall();
  Element.prototype.getClientRects = originalRects;
});

const buttons = (html: string) => {
  document.body.innerHTML = html;
  const clicks: string[] = [];
  document.querySelectorAll("button").forEach((b, i) => b.addEventListener("click", () => clicks.push(String(i))));
  return clicks;
};

describe("playing a step", () => {
  it("opens the view with the record named by the context", async () => {
    const c = linear("Flow", [{ label: "Customer", view: "customers", entityId: "${Context.customer_id}" }]);
    store().startChain(c.id);
    store().setChainContext({ customer_id: "c7" });
    expect(await playStep(c.steps[0])).toBe(true);
    expect(erp()).toMatchObject({ currentView: "customers", selectedEntityId: "c7" });
  });

  it("stops the chain when the context lacks the record", async () => {
    const c = linear("Flow", [{ label: "Customer", view: "customers", entityId: "${context.customer_id}" }]);
    store().startChain(c.id);
    expect(await playStep(c.steps[0])).toBe(false);
    expect(status()).toMatchObject({ failed: true, message: "Recorded workflow stopped: Error: Missing workflow context for ${context.customer_id}" });
    expect(store().activeChainId).toBeNull();
    expect(erp().currentView).toBe("dashboard");
  });

  it("clicks the one shown, enabled button carrying the action, and refuses when there is not exactly one", async () => {
    let clicks = buttons(`<button data-cl-action="so-new">+ New Order</button><button disabled>so-new</button><div hidden><button>so-new</button></div>`);
    expect(await playStep({ type: "action", actionText: "so-new", label: "Click" })).toBe(true);
    expect(clicks).toEqual(["0"]);

    clicks = buttons(`<button> Ship Order </button><button data-cl-action="Ship Order">Ship</button>`);
    expect(await playStep({ type: "action", actionText: "Ship Order", label: "Click" })).toBe(false);
    expect(clicks).toEqual([]);
    expect(status().message).toBe(
      "Recorded workflow stopped: Error: Action 'Ship Order' needs exactly one available button; found 2. Open the correct record and retry.",
    );
    expect(await playStep({ type: "action", label: "Click" })).toBe(false);
    expect(status().message).toBe("Recorded workflow stopped: Error: Recorded action has no target");
  });

  it("focuses a field by id or name, and names one that is missing", async () => {
    document.body.innerHTML = `<input name="qty" /><input id="note" />`;
    expect(await playStep({ label: "Qty", fieldId: "qty" })).toBe(true);
    expect(document.activeElement?.getAttribute("name")).toBe("qty");
    expect(await playStep({ label: "Lost", fieldId: "nowhere" })).toBe(false);
    expect(status().message).toBe("Recorded workflow stopped: Error: Field unavailable: nowhere");
  });

  it("checks the whole chain first and plays nothing of a broken one", async () => {
    const c = linear("Broken", [{ label: "a", view: "customers" }, { label: "b", branches: [{ condition: "true", goto: 9, label: "far" }] }]);
    store().startChain(c.id);
    expect(await playStep(c.steps[0])).toBe(false);
    expect(status().message).toBe("Recorded workflow stopped: Error: Step 2: Error: Branch destination is outside the workflow");
    expect(erp().currentView).toBe("dashboard");
  });

  it("reports nothing when the chain was stopped while the step settled", async () => {
    const c = linear("Flow", [{ label: "Customers", view: "customers" }]);
    store().startChain(c.id);
    const played = playStep(c.steps[0]);
    store().stopChain();
    expect(await played).toBe(false);
    expect(status()).toMatchObject({ failed: false, message: "" });
  });
});

describe("a click a dialog answers", () => {
  /** A form dialog with a required picker; "Create" closes it once a BOM is picked. */
  function Dialog() {
    const [open, setOpen] = useState(true);
    const [bom, setBom] = useState("");
    if (!open) return null;
    return createElement(
      FormDialog,
      { title: "New Work Order", submitLabel: "Create", onClose: () => setOpen(false), onSubmit: async () => setOpen(false) },
      createElement(SelectField, {
        id: "wo-new-bom", label: "BOM", required: true, value: bom, onChange: setBom,
        children: [createElement("option", { key: "", value: "" }, "— select BOM —"), createElement("option", { key: "b1", value: "b1" }, "BOM-1001")],
      }),
    );
  }
  const create: ChainStep = { type: "action", actionText: "Create", view: "work_orders", label: "Click: Create" };
  // The page draws as it does in a browser, between tasks, so the runner sees the dialog answer.
  const actEnvironment = globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean };
  beforeEach(() => (actEnvironment.IS_REACT_ACT_ENVIRONMENT = false));
  afterEach(() => (actEnvironment.IS_REACT_ACT_ENVIRONMENT = true));

  it("stops the chain at a refusal, with the dialog's words and without counting a use", async () => {
    useErpStore.setState({ currentView: "work_orders" });
    const c = linear("New WO", [{ label: "Work Orders", view: "work_orders" }, create]);
    render(createElement(Dialog));
    store().startChain(c.id);
    store().advanceChain();
    expect(await playStep(create)).toBe(false);
    expect(status()).toMatchObject({ failed: true, message: "Recorded workflow stopped: Error: Step 2 'Create' was refused: BOM is required" });
    expect(store().activeChainId).toBeNull();
    expect(store().links[0].useCount).toBe(0);
    expect(screen.getByRole("dialog", { name: "New Work Order" })).toBeTruthy();
  });

  it("makes the recorded pick in the dialog's picker, then goes on once the dialog has taken the click and closed", async () => {
    useErpStore.setState({ currentView: "work_orders" });
    render(createElement(Dialog));
    const pick = (value: string) => playStep({ view: "work_orders", fieldId: "wo-new-bom", value, label: "Choose: BOM → BOM-1001" });
    expect(await pick("gone")).toBe(false);
    expect(status().message).toBe("Recorded workflow stopped: Error: Choice unavailable: Choose: BOM → BOM-1001");
    expect(await pick("b1")).toBe(true);
    expect(screen.getByRole<HTMLSelectElement>("combobox", { name: /BOM/ }).value).toBe("b1");
    expect(await playStep(create)).toBe(true);
    expect(screen.queryByRole("dialog")).toBeNull();
  });
});

describe("starting by name", () => {
  it("starts the chain of that name, else adds the given chain as automatic and starts it", async () => {
    const existing = linear("Scan flow", [{ label: "Parts", view: "parts" }]);
    await startChainByName({ name: "Scan flow", description: "Scanned chain: Scan flow", persona: "Auto", folder: "Scanned", steps: [{ label: "Other", view: "vendors" }] } as never);
    expect(store().links).toHaveLength(1);
    expect(store().links[0].useCount).toBe(0);
    expect(erp().currentView).toBe("parts");
    expect(store().activeChainId).toBe(existing.id);

    await startChainByName({ name: "New scan", description: "", persona: "Auto", folder: "Scanned", steps: [{ label: "Vendors", view: "vendors" }] } as never);
    const added = store().links[1];
    expect(added).toMatchObject({ name: "New scan", source: "auto", useCount: 0, folder: "Scanned" });
    expect(store().activeChainId).toBe(added.id);
    expect(erp().currentView).toBe("vendors");
  });
});

describe("the shared library", () => {
  const row = (id: string, extra: Record<string, unknown> = {}) => ({
    id, name: `Shared ${id}`, description: "d", persona: "AP", folder: "Accounting", entity_scope: null,
    steps_json: JSON.stringify([{ label: "Invoices", view: "invoices" }]), graph_json: null,
    created_by: null, created_at: "2026-01-02T03:04:05.000Z", updated_at: "x", use_count: 3, version: 2, ...extra,
  });

  it("replaces the shared chains after the local ones and keeps the list on a failure", async () => {
    const local = linear("Local", []);
    useCorvantiLinkStore.setState({ links: [...store().links, { ...local, id: "shared-old", scope: "shared", sharedId: "old" }] });
    backend.on("list_shared_chains", [row("s1"), row("s2", { steps_json: "{bad", graph_json: '{"nodes":[],"edges":[]}' })]);
    await refreshSharedChains();
    expect(store().links.map((l) => l.id)).toEqual([local.id, "shared-s1", "shared-s2"]);
    expect(store().links[1]).toEqual({
      id: "shared-s1", name: "Shared s1", description: "d", persona: "AP", folder: "Accounting",
      steps: [{ label: "Invoices", view: "invoices" }], source: "manual", createdAt: "2026-01-02T03:04:05.000Z",
      useCount: 3, scope: "shared", sharedId: "s1", sharedVersion: 2,
    });
    expect(store().links[2]).toMatchObject({ steps: [], graph: { nodes: [], edges: [] } });

    backend.on("list_shared_chains", refuse("database is locked"));
    await refreshSharedChains();
    expect(store().links).toHaveLength(3);
  });

  it("shares a new chain as version 0 under a new id, and a library chain under its own", async () => {
    backend.on("save_shared_chain", null).on("list_shared_chains", []);
    const local = linear("Local", [{ label: "a" }]);
    await shareChain(local);
    await shareChain({ ...local, sharedId: "s9", sharedVersion: 4 });
    const sent = backend.calls.filter((c) => c.cmd === "save_shared_chain").map((c) => c.args.chain as Record<string, unknown>);
    // The library needs a folder: a chain without one is shared under "Unsorted", where the page lists it.
    expect(sent[0]).toMatchObject({ name: "Local", description: "", folder: "Unsorted", steps_json: '[{"label":"a"}]', graph_json: null, created_by: null, version: 0, entity_scope: null });
    expect(sent[0].id).toMatch(/^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/);
    expect(sent[1]).toMatchObject({ id: "s9", version: 4 });
    expect(Object.keys(sent[0])).toEqual([
      "id", "name", "description", "persona", "folder", "entity_scope", "steps_json", "graph_json", "created_by", "created_at", "updated_at", "use_count", "version",
    ]);
  });
});

const actionNode = (id: string, command: string, params: Record<string, string>): GraphNode => ({
  id, type: "action", label: id, x: 0, y: 0, ports: [], config: { action: { command, params } },
});
const graphChain = (nodes: GraphNode[]): ChainRecord =>
  store().addLink({
    name: "Graph", description: "", persona: "Sales", source: "manual", steps: [],
    graph: { nodes, edges: nodes.slice(1).map((n, i) => ({ id: `e${i}`, fromNode: nodes[i].id, fromPort: "out", toNode: n.id, toPort: "in" })) },
  });

describe("saved graph runs", () => {
  const keys = () => backend.calls.filter((c) => c.cmd === "execute_link_action").map((c) => c.args.requestKey as string);

  it("keeps the run id after a failure, reuses it for the unchanged graph, and takes a new one once a node is edited", async () => {
    let fail = true;
    backend.on("execute_link_action", (a) => {
      if (a.command === "create_sales_order" && fail) return refuse("Customer not found")(a);
      return { id: "c1", customer_number: "C-1001" };
    });
    const c = graphChain([actionNode("n1", "create_customer", { name: "Nuts Inc" }), actionNode("n2", "create_sales_order", { customer_id: "${upstream.id}", lines: '[{"qty":1,"unit_price":2}]' })]);
    await runSavedGraph(c);
    expect(status()).toMatchObject({ running: false, failed: true, message: "Workflow failed. Action failed: Customer not found" });
    const runId = keys()[0].split(":")[0];
    expect(keys()).toEqual([`${runId}:n1`, `${runId}:n2`]);
    expect(JSON.parse(localStorage.getItem(SAVED_GRAPH_RUN_PREFIX + c.id)!).runId).toBe(runId);

    fail = false;
    await runSavedGraph(c);
    expect(keys().slice(2)).toEqual([`${runId}:n1`, `${runId}:n2`]);
    expect(status()).toMatchObject({ failed: false, message: "Completed Graph" });
    expect(localStorage.getItem(SAVED_GRAPH_RUN_PREFIX + c.id)).toBeNull();

    fail = true;
    await runSavedGraph(c);
    const edited = { ...c, graph: { ...c.graph!, nodes: [c.graph!.nodes[0], actionNode("n2", "create_sales_order", { customer_id: "c1", lines: '[{"qty":2,"unit_price":2}]' })] } };
    await runSavedGraph(edited);
    const [failedRun, editedRun] = [keys()[4].split(":")[0], keys()[6].split(":")[0]];
    expect(editedRun).not.toBe(failedRun);
  });

  it("ends a playing chain, ignores a second start while running, and refuses a graph without nodes", async () => {
    const flow = linear("Flow", [{ label: "a", view: "customers" }]);
    store().startChain(flow.id);
    const empty = { ...graphChain([]), name: "Empty" };
    await runSavedGraph(empty);
    expect(store().activeChainId).toBeNull();
    expect(status()).toMatchObject({ running: false, failed: true, message: "Error: Saved workflow has no graph nodes" });

    useWorkflowStatusStore.setState({ running: true, message: "Running other", failed: false });
    expect(automationInProgress()).toBe(true);
    await runSavedGraph(graphChain([actionNode("n1", "sync_gl", {})]));
    expect(status().message).toBe("Running other");
  });
});

describe("scheduled runs", () => {
  const fired = (chainId: string, source = "local") => ({ dispatched_at: "2026-12-16 08:00:00", schedule_id: "sch-1", chain_id: chainId, chain_source: source });
  const finished = () => backend.calls.filter((c) => c.cmd === "finish_scheduled_run").map((c) => c.args);

  // The schedule as the back end holds it while its firing runs; a test switches it off.
  let scheduleOn = true;
  beforeEach(() => {
    scheduleOn = true;
    backend
      .on("begin_scheduled_run", true)
      .on("finish_scheduled_run", null)
      .on("list_shared_chains", [])
      .on("list_chain_schedules", () => [{ id: "sch-1", enabled: scheduleOn, last_run_at: "2026-12-16 08:00:00", last_run_status: "running" }]);
  });
  const until = async (holds: () => boolean) => {
    while (!holds()) await new Promise((r) => setTimeout(r, SCREEN_POLL_MS / 5));
  };
  const filledField = () => {
    const field = document.body.appendChild(document.createElement("input"));
    field.value = "Brightwell";
    field.focus();
    return field;
  };
  /** The user starts typing as soon as a run has opened `view`; `stop` ends the watch. */
  const typingOnceOpened = (view: string) => {
    const typing = { field: null as HTMLInputElement | null, stop: () => {} };
    typing.stop = useErpStore.subscribe((s) => {
      if (s.currentView === view && typing.field === null) typing.field = filledField();
    });
    return typing;
  };

  it("runs a navigation-only chain headless to the end, counting one use", async () => {
    const c = linear("Nightly", [{ label: "Parts", view: "parts" }, { label: "Board", view: "board" }]);
    await handleScheduleFired(fired(c.id));
    expect(finished()).toEqual([{ id: "sch-1", dispatchedAt: "2026-12-16 08:00:00", status: "completed" }]);
    expect(erp().currentView).toBe("board");
    expect(store().links[0].useCount).toBe(1);
    expect(store().activeChainId).toBeNull();
  });

  it("waits while the user types in a filled field, says so in the bar, then runs once the field is left", async () => {
    const c = linear("Nightly", [{ label: "Board", view: "board" }]);
    const field = document.body.appendChild(document.createElement("input"));
    field.value = "Brightwell";
    field.focus();
    const run = handleScheduleFired(fired(c.id));
    await new Promise((r) => setTimeout(r, 3 * SCREEN_POLL_MS));
    expect(status().message).toBe("Scheduled 'Nightly' is waiting: save or clear the form you are filling in and it runs.");
    expect(erp().currentView).toBe("dashboard");
    expect(finished()).toEqual([]);
    // A second firing meanwhile is put off rather than stacked behind the first.
    await handleScheduleFired(fired(c.id));
    expect(finished().map((f) => f.status)).toEqual(["deferred"]);

    field.blur();
    await run;
    field.remove();
    expect(finished().map((f) => f.status)).toEqual(["deferred", "completed"]);
    expect(erp().currentView).toBe("board");
    expect(status().message).toBe("");
  });

  it("does not run a waiting run that the user skips or whose schedule is switched off, and reports it skipped", async () => {
    const c = linear("Nightly", [{ label: "Board", view: "board" }]);
    const cases: [string, () => void, string][] = [
      ["skipped", () => skipWaitingRun(), "Skipped the scheduled run of 'Nightly'."],
      ["switched off", () => (scheduleOn = false), "Scheduled 'Nightly' was switched off and did not run."],
    ];
    for (const [name, act, said] of cases) {
      backend.calls.length = 0;
      scheduleOn = true;
      const field = filledField();
      const run = handleScheduleFired(fired(c.id));
      await until(() => status().waiting);
      act();
      await run;
      field.remove();
      expect(finished().map((f) => f.status), name).toEqual(["skipped"]);
      expect(erp().currentView, name).toBe("dashboard");
      expect(status(), name).toMatchObject({ waiting: false, failed: false, message: said });
      expect(store().links[0].useCount, name).toBe(0);
    }
  });

  it("looks at the schedule again when the screen comes free: switched off meanwhile, it does not run", async () => {
    const c = linear("Nightly", [{ label: "Board", view: "board" }]);
    const field = filledField();
    const run = handleScheduleFired(fired(c.id));
    await until(() => status().waiting);
    scheduleOn = false;
    field.blur();
    await run;
    field.remove();
    expect(finished().map((f) => f.status)).toEqual(["skipped"]);
    expect(erp().currentView).toBe("dashboard");
  });

  it("waits again before each later step while the user is busy", async () => {
    const c = linear("Nightly", [{ label: "Parts", view: "parts" }, { label: "Board", view: "board" }]);
    // The user starts typing as soon as the first step has opened its screen.
    const typing = typingOnceOpened("parts");
    const run = handleScheduleFired(fired(c.id));
    await until(() => status().waiting);
    expect(erp().currentView).toBe("parts");
    typing.field!.blur();
    await run;
    typing.stop();
    expect(finished().map((f) => f.status)).toEqual(["completed"]);
    expect(erp().currentView).toBe("board");
  });

  it("defers while a chain plays, refuses one that needs an operator, and fails one it cannot find", async () => {
    const playing = linear("Playing", [{ label: "a", view: "customers" }]);
    const waiting = linear("Waiting", [{ label: "[WAIT] Open the PO", view: "purchasing" }]);
    store().startChain(playing.id);
    await handleScheduleFired(fired(waiting.id));
    expect(store().activeChainId).toBe(playing.id);
    store().stopChain();
    await handleScheduleFired(fired(waiting.id));
    expect(status()).toMatchObject({ failed: true, message: "Scheduled 'Waiting' needs supervised playback. Use graph actions for unattended business operations." });
    expect(erp().currentView).toBe("dashboard");
    await handleScheduleFired(fired("s-gone", "shared"));
    expect(finished().map((f) => f.status)).toEqual(["deferred", "needs_operator", "failed"]);
    expect(backend.names()).toContain("list_shared_chains");
  });

  it("does nothing for a firing claimed elsewhere, and says so when the outcome cannot be recorded", async () => {
    const c = linear("Nightly", [{ label: "Parts", view: "parts" }]);
    backend.on("begin_scheduled_run", false);
    await handleScheduleFired(fired(c.id));
    expect(finished()).toEqual([]);
    expect(erp().currentView).toBe("dashboard");

    backend.on("begin_scheduled_run", true).on("finish_scheduled_run", refuse("Schedule not found"));
    await handleScheduleFired(fired(c.id));
    expect(status()).toMatchObject({ failed: true, message: "Schedule result could not be recorded: Schedule not found" });
  });

  it("runs a scheduled graph past a field it focused itself, and waits before a screen while the user types", async () => {
    const node = (id: string, extra: Partial<GraphNode>): GraphNode => ({ id, type: "navigate", label: id, x: 0, y: 0, ports: [], ...extra });
    document.body.innerHTML = `<input id="qty" value="5">`;
    const own = graphChain([node("n1", { type: "field", fieldId: "qty" }), node("n2", { view: "board" })]);
    await handleScheduleFired(fired(own.id));
    expect(finished().map((f) => f.status)).toEqual(["completed"]);
    expect(erp().currentView).toBe("board");

    const c = graphChain([node("n1", { view: "parts" }), node("n2", { view: "customers" })]);
    const typing = typingOnceOpened("parts");
    const run = handleScheduleFired(fired(c.id));
    await until(() => status().waiting);
    expect(erp().currentView).toBe("parts");
    typing.field!.blur();
    await run;
    typing.stop();
    expect(finished().map((f) => f.status)).toEqual(["completed", "completed"]);
    expect(erp().currentView).toBe("customers");
  });

  it("reports a graph chain that fails as failed", async () => {
    backend.on("execute_link_action", refuse("Unknown customer"));
    const c = graphChain([actionNode("n1", "sync_gl", {}), actionNode("n2", "delete_customer", { id: "x" })]);
    await handleScheduleFired(fired(c.id));
    expect(finished().map((f) => f.status)).toEqual(["failed"]);
  });
});
