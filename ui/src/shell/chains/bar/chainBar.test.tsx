import { act, fireEvent, render, screen, waitFor, within } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { useCorvantiLinkStore } from "../../../chains/corvantiLinkStore";
import { useCustomerStore } from "../../../master_data/customerStore";
import { useErpStore } from "../../../stores/erpStore";
import { installFakeBackend, type FakeBackend } from "../../../test/fakeBackend";
import type { ChainRecord, ChainStep } from "../../../chains/types";
import { useWorkflowStatusStore } from "../../../chains/workflowStatus";
import { ChainBar, SKIP_CYCLE } from "./ChainBar";
import { barChains, readImport, stripText } from "./chainBar";
import { destructiveMatches } from "./destructive";
import { chainSummary, lintSteps, navigationStep, recordedChain } from "./recorder";
import { customerDetail } from "../../../test/records";

vi.setConfig({ testTimeout: 30_000 });

let backend: FakeBackend;
beforeEach(() => {
  backend = installFakeBackend().on("sync_chains", null);
  useCorvantiLinkStore.setState({ links: [], chainFavorites: [], recording: { active: false, steps: [], startedAt: null }, drawerOpen: false });
  useCorvantiLinkStore.getState().stopChain();
  useWorkflowStatusStore.setState({ running: false, message: "", failed: false });
  useErpStore.setState({ currentView: "dashboard", selectedEntityId: null });
});
afterEach(() => backend.uninstall());

const chain = (over: Partial<ChainRecord>): ChainRecord => ({
  id: over.name ?? "c",
  name: "c",
  description: "",
  persona: "General",
  steps: [{ view: "dashboard", label: "Dashboard" }],
  source: "manual",
  createdAt: "2026-12-16T10:00:00.000Z",
  useCount: 0,
  ...over,
});

describe("what a recording becomes", () => {
  const FOUR: ChainStep[] = [
    navigationStep("customers"),
    navigationStep("customers", "c-1"),
    navigationStep("sales_orders"),
    { type: "action", actionText: "+ New Order", view: "sales_orders", label: "Click: + New Order" },
  ];

  it("summarises views, selections and clicks, and scopes the chain to its first action's view", () => {
    expect(FOUR[1]).toEqual({ type: "navigate", view: "customers", entityId: "c-1", label: "Customers → c-1" });
    expect(recordedChain(FOUR, "  ", "Sales", 7)).toEqual({
      name: "Chain 8",
      description: "Customers → select → Sales Orders → + New Order",
      persona: "Sales",
      folder: "Recorded",
      entityScope: "sales_orders",
      steps: FOUR,
      source: "recorded",
    });
    expect(recordedChain([navigationStep("parts")], "Stock check", "General", 0)).toMatchObject({ name: "Stock check", entityScope: "parts" });
    expect(chainSummary([navigationStep("dashboard"), navigationStep("dashboard")])).toBe("2 steps");
  });

  it("warns of unknown views and of actions no button on the page answers", () => {
    document.body.innerHTML = '<button class="btn">Export CSV</button><button data-cl-action="so-new">+ New Order</button>';
    expect(
      lintSteps([
        navigationStep("board"),
        { type: "action", actionText: "Export CSV", view: "customers", label: "Click: Export CSV" },
        { type: "action", actionText: "so-new", view: "sales_orders", label: "x" },
        { type: "action", actionText: "Ship Order", view: "sales_orders", label: "x" },
      ]),
    ).toEqual(['Step 1: references unknown view "board"', 'Step 4: action "Ship Order" — no matching button visible now (may work from a detail view)']);
    document.body.innerHTML = "";
  });
});

describe("the chain bar's rules", () => {
  it("names a step's view in words, never by its id", () => {
    const cases: [ChainStep, string][] = [
      [{ type: "navigate", view: "customers", label: "Customers" }, "→ Customers"],
      [{ type: "navigate", view: "board", label: "Production Board" }, "→ Production Board"],
      [{ type: "navigate", view: "no_such_view", label: "Somewhere" }, "→ Somewhere"],
      [{ type: "action", view: "customers", label: "Click", actionText: "+ New Customer" }, "▶ + New Customer"],
    ];
    for (const [step, text] of cases) expect(stripText(step), step.view).toBe(text);
  });

  it("tops two pinned chains up with the most used one", () => {
    const links = [chain({ id: "a", useCount: 0 }), chain({ id: "b", useCount: 9 }), chain({ id: "c", useCount: 4 }), chain({ id: "p1" }), chain({ id: "d" }), chain({ id: "p2" }), chain({ id: "e" })];
    expect(barChains(links, ["p2", "gone", "p1"]).map((c) => c.id)).toEqual(["p2", "p1", "b"]);
    expect(barChains(links, ["a", "c", "d", "e", "p1"]).map((c) => c.id)).toEqual(["a", "c", "d", "e"]);
  });

  it("finds destructive steps once each, and business commands in a graph", () => {
    expect(
      destructiveMatches({
        steps: [
          { label: "Click Ship Order" },
          { type: "action", actionText: "so-close", label: "Close it" },
          { type: "action", actionText: "so-close", label: "again" },
          { label: "Review the postcode" },
          { label: "Customers" },
        ],
      }),
    ).toEqual(["Click Ship Order", "so-close", "Review the postcode"]);
    expect(
      destructiveMatches({
        steps: [],
        graph: {
          nodes: [
            { id: "n1", type: "navigate", label: "Open invoices", x: 0, y: 0, ports: [] },
            { id: "n2", type: "action", label: "Pay it", x: 0, y: 0, ports: [], config: { action: { command: "record_payment", params: {} } } },
          ],
          edges: [],
        },
      }),
    ).toEqual(["Pay it (record payment)"]);
  });

  it("flags every node whose command writes and every import node, whatever their labels say, and no read", () => {
    const node = (id: string, type: string, label: string, config?: object) => ({ id, type, label, x: 0, y: 0, ports: [], config });
    const run = (command: string) => ({ action: { command, params: {} } });
    expect(
      destructiveMatches({
        steps: [],
        graph: {
          nodes: [
            node("n1", "navigate", "Open purchasing"),
            node("n2", "action", "Order steel", run("create_native_po")),
            node("n3", "action", "Book it in", run("receive_native_po")),
            node("n4", "action", "Adjust", run("create_adjustment")),
            node("n5", "import", "Load parts", { import: { entity: "parts", csvData: "a,b\n" } }),
            node("n6", "action", "Mystery", run("some_new_command")),
            node("n7", "condition", "Enough stock?"),
            node("n8", "action", "Look them up", run("list_customers")),
          ],
          edges: [],
        },
      }),
    ).toEqual(["Order steel (create native po)", "Book it in (receive native po)", "Adjust (create adjustment)", "Load parts (import)", "Mystery (some new command)"]);
  });

  it.each([
    ["text that is not JSON", "{", /JSON/],
    ["a single object", '{"name":"A","steps":[]}', "Expected a JSON array of chains"],
    ["a non-object entry", '[{"name":"A","steps":[]}, 3]', "Array contains a non-object entry"],
    ["a blank name", '[{"name":"  ","steps":[]}]', "Chain missing 'name'"],
    ["no steps", '[{"name":"A"}]', `Chain "A" missing 'steps' array`],
  ])("refuses an import of %s", (_case, text, message) => {
    const read = readImport(text);
    expect("error" in read && read.error).toMatch(message);
  });
});

describe("the chain bar", () => {
  const start = (c: ChainRecord) => {
    useCorvantiLinkStore.setState({ links: [c] });
    useCorvantiLinkStore.getState().startChain(c.id);
  };

  it("records the current view and record at once when RECORD starts, and saves under Chain n", async () => {
    useErpStore.setState({ currentView: "customers", selectedEntityId: "c-1" });
    render(<ChainBar />);
    fireEvent.click(screen.getByRole("button", { name: "RECORD" }));
    expect(useCorvantiLinkStore.getState().recording.steps).toEqual([{ type: "navigate", view: "customers", entityId: "c-1", label: "Customers → c-1" }]);
    expect(screen.getByText("REC 1 steps")).toBeTruthy();
    expect(document.documentElement.hasAttribute("data-cl-recording")).toBe(true);
    fireEvent.click(screen.getByRole("button", { name: "SAVE" }));
    const dialog = await screen.findByTestId("save-chain-dialog");
    fireEvent.submit(dialog);
    expect(useCorvantiLinkStore.getState().links).toMatchObject([{ name: "Chain 1", folder: "Recorded", source: "recorded", entityScope: "customers", persona: "General" }]);
    expect(screen.queryByTestId("save-chain-dialog")).toBeNull();
    expect(document.documentElement.hasAttribute("data-cl-recording")).toBe(false);
  });

  it("shows the lint warnings once, then saves anyway", async () => {
    render(<ChainBar />);
    fireEvent.click(screen.getByRole("button", { name: "RECORD" }));
    act(() => useCorvantiLinkStore.getState().recordStep(navigationStep("board")));
    fireEvent.click(screen.getByRole("button", { name: "SAVE" }));
    fireEvent.change(await screen.findByPlaceholderText("e.g. Voucher Close"), { target: { value: "Board walk" } });
    fireEvent.click(screen.getByRole("button", { name: "SAVE CHAIN" }));
    expect(screen.getByTestId("lint-warnings").textContent).toContain('⚠ Lint · 1 warningStep 2: references unknown view "board"Save again to ignore and continue.');
    expect(useCorvantiLinkStore.getState().links).toEqual([]);
    fireEvent.click(screen.getByRole("button", { name: "SAVE ANYWAY" }));
    expect(useCorvantiLinkStore.getState().links.map((l) => l.name)).toEqual(["Board walk"]);
  });

  it("asks before a destructive chain and runs it once confirmed", async () => {
    const ship = chain({ id: "s", name: "Ship it", steps: [{ view: "sales_orders", label: "Click Ship Order" }] });
    useCorvantiLinkStore.setState({ links: [ship] });
    render(<ChainBar />);
    fireEvent.click(screen.getByRole("button", { name: /Ship it/ }));
    const ask = await screen.findByTestId("destructive-dialog");
    expect(within(ask).getByText("→ Click Ship Order")).toBeTruthy();
    expect(useCorvantiLinkStore.getState().activeChainId).toBeNull();
    fireEvent.click(within(ask).getByRole("button", { name: "Run chain →" }));
    await waitFor(() => expect(useCorvantiLinkStore.getState().activeChainId).toBe("s"));
  });

  it("stops a skip condition that cycles instead of looping", async () => {
    vi.useFakeTimers();
    try {
      useErpStore.setState({ currentView: "customers" });
      useCustomerStore.setState({ selectedCustomer: customerDetail({ id: "c-1", terms: "closed" }) });
      start(
        chain({
          id: "loop",
          name: "Loop",
          steps: [
            { view: "customers", label: "A", skipIf: "entity.terms == 'closed'" },
            { view: "customers", label: "B", skipIf: "entity.terms == 'closed'", branches: [{ condition: "true", goto: 0, label: "back" }] },
          ],
        }),
      );
      render(<ChainBar />);
      fireEvent.click(screen.getByRole("button", { name: "NEXT" }));
      await act(async () => vi.advanceTimersByTime(1000));
      expect(useCorvantiLinkStore.getState().activeChainId).toBeNull();
      expect(useWorkflowStatusStore.getState()).toMatchObject({ failed: true, message: SKIP_CYCLE });
    } finally {
      vi.useRealTimers();
    }
  });

  it("moves on from a pause with Space, except while typing in a field", async () => {
    start(chain({ id: "w", name: "Wait", steps: [{ view: "dashboard", label: "[WAIT] Check the figures" }, { view: "dashboard", label: "Done" }] }));
    render(
      <>
        <input aria-label="notes" />
        <ChainBar />
      </>,
    );
    expect(screen.getByTestId("current-step").textContent).toBe("⏸ Pause Check the figures Space");
    const field = screen.getByLabelText("notes");
    fireEvent.keyDown(field, { key: " ", code: "Space" });
    expect(useCorvantiLinkStore.getState().activeStepIndex).toBe(0);
    fireEvent.keyDown(document.body, { key: " ", code: "Space" });
    expect(useCorvantiLinkStore.getState().activeStepIndex).toBe(1);
  });

  it("stays full while a status message shows, and collapses once it is dismissed", () => {
    useCorvantiLinkStore.setState({ links: [chain({ id: "x" })] });
    useWorkflowStatusStore.setState({ message: "Completed Month end", failed: false, running: false });
    render(<ChainBar />);
    fireEvent.click(screen.getByTitle("Hide Corvanti Link bar"));
    expect(localStorage.getItem("quorvalinde-cl-bar-collapsed")).toBe("1");
    expect(screen.getByRole("status").textContent).toBe("Completed Month end");
    expect(document.documentElement.style.getPropertyValue("--hv-cl-bar-reserve")).toBe("72px");
    fireEvent.click(screen.getByRole("button", { name: "Dismiss" }));
    expect(screen.getByText("1 chain hidden")).toBeTruthy();
    expect(document.documentElement.style.getPropertyValue("--hv-cl-bar-reserve")).toBe("22px");
  });

  it("imports pasted chains from the drawer, skipping names already there", async () => {
    useCorvantiLinkStore.setState({ links: [chain({ id: "a", name: "Existing" })] });
    render(<ChainBar />);
    fireEvent.click(screen.getByRole("button", { name: "▲ ALL CHAINS (1)" }));
    fireEvent.click(await screen.findByRole("button", { name: "IMPORT" }));
    const area = screen.getByLabelText("Chains JSON");
    fireEvent.change(area, { target: { value: '{"name":"Solo","steps":[]}' } });
    fireEvent.click(screen.getByRole("button", { name: "Import" }));
    expect(screen.getByTestId("import-error").textContent).toBe("ErrataExpected a JSON array of chains");
    fireEvent.change(area, { target: { value: '[{"id":"x1","name":"Existing","steps":[]},{"id":"x2","name":"New one","steps":[]}]' } });
    fireEvent.click(screen.getByRole("button", { name: "Import" }));
    expect(useCorvantiLinkStore.getState().links.map((l) => l.id)).toEqual(["a", "x2"]);
    expect(screen.queryByTestId("import-dialog")).toBeNull();
  });
});
