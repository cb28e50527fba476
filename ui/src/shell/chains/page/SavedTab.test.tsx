import { act, fireEvent, render, screen, waitFor, within } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { SEED_CHAINS } from "../../../chains/seeds";
import type { ChainRecord } from "../../../chains/types";
import { useCorvantiLinkStore } from "../../../chains/corvantiLinkStore";
import { useErpStore } from "../../../stores/erpStore";
import { installFakeBackend, refuse, type FakeBackend } from "../../../test/fakeBackend";
import { ChainPage } from "./ChainPage";

vi.setConfig({ testTimeout: 30_000 });

let backend: FakeBackend;
beforeEach(() => {
  backend = installFakeBackend().on("sync_chains", null);
  useCorvantiLinkStore.setState({ links: [], mode: "simple" });
  useCorvantiLinkStore.getState().stopChain();
  useErpStore.setState({ currentView: "corvanti_link", selectedEntityId: null });
});
afterEach(() => backend.uninstall());

const chain = (over: Partial<ChainRecord>): ChainRecord => ({
  id: over.name ?? "c",
  name: "c",
  description: "",
  persona: "General",
  folder: "Mine",
  steps: [],
  source: "recorded",
  createdAt: "2026-12-16T10:00:00.000Z",
  useCount: 0,
  ...over,
});
const SEEDED = "cl-seed-version";
const links = () => useCorvantiLinkStore.getState().links;
const card = (name: string) => screen.getAllByTestId("chain-card").find((c) => c.getAttribute("data-chain") === name)!;
const openFolder = (name: string) => fireEvent.click(screen.getByRole("button", { name: new RegExp(`^${name}\\d+$`) }));

describe("the saved chains", () => {
  it("loads the seeded chains the first time only, and lists them by folder", () => {
    const { unmount } = render(<ChainPage />);
    expect(links().map((l) => l.name)).toEqual(SEED_CHAINS.map((c) => c.name));
    expect(screen.getByText("Folders (4)")).toBeTruthy();
    expect(screen.getByText("Select a folder to view saved Corvanti Links")).toBeTruthy();
    openFolder("Purchasing");
    expect(screen.getAllByTestId("chain-card").map((c) => c.getAttribute("data-chain"))).toEqual(["PO Receive & Stock"]);
    openFolder("Purchasing");
    expect(screen.queryAllByTestId("chain-card")).toEqual([]);
    unmount();

    render(<ChainPage />);
    expect(links()).toHaveLength(SEED_CHAINS.length);
  });

  it("shows a card's steps, use count, and share or unshare by where the chain lives", () => {
    localStorage.setItem(SEEDED, "v6-branching-demo-trimmed");
    useCorvantiLinkStore.setState({
      links: [
        chain({ name: "Local", useCount: 3, steps: [{ view: "parts", label: "[WAIT] Count the bin" }] }),
        chain({ name: "Team", scope: "shared", sharedId: "s1" }),
      ],
    });
    render(<ChainPage />);
    openFolder("Mine");
    const local = within(card("Local"));
    expect(local.getByText("Used 3x")).toBeTruthy();
    expect(local.getByRole("listitem").textContent).toBe("Count the bin");
    expect(local.getByRole("button", { name: "Share" }).getAttribute("title")).toBe("Push to shared team library");
    expect(local.queryByText("SHARED")).toBeNull();
    const team = within(card("Team"));
    expect(team.getByText("SHARED")).toBeTruthy();
    expect(team.getByRole("button", { name: "Unshare" }).getAttribute("title")).toBe("Remove from shared library");
    expect(team.queryByRole("button", { name: "Delete" })).toBeNull();
    expect(team.queryByText(/^Used/)).toBeNull();
  });

  it("asks before deleting a chain, naming it", () => {
    localStorage.setItem(SEEDED, "v6-branching-demo-trimmed");
    useCorvantiLinkStore.setState({ links: [chain({ name: "Keep" }), chain({ name: "Drop" })] });
    render(<ChainPage />);
    openFolder("Mine");
    fireEvent.click(within(card("Drop")).getByRole("button", { name: "Delete" }));
    const dialog = screen.getByRole("alertdialog");
    expect(within(dialog).getByTestId("dialog-subject").textContent).toBe("Drop");
    fireEvent.click(within(dialog).getByRole("button", { name: "Cancel" }));
    expect(links()).toHaveLength(2);
    fireEvent.click(within(card("Drop")).getByRole("button", { name: "Delete" }));
    fireEvent.click(within(screen.getByRole("alertdialog")).getByRole("button", { name: "Delete" }));
    expect(links().map((l) => l.name)).toEqual(["Keep"]);
  });
});

describe("the step editor", () => {
  const STEPS = [
    { type: "navigate" as const, view: "customers", label: "Pick" },
    { type: "action" as const, view: "sales_orders", actionText: "+ New Order", label: "New order" },
    { type: "navigate" as const, view: "invoices", label: "Bill" },
  ];
  beforeEach(() => {
    localStorage.setItem(SEEDED, "v6-branching-demo-trimmed");
    useCorvantiLinkStore.setState({ links: [chain({ name: "Flow", steps: STEPS })] });
    render(<ChainPage />);
    openFolder("Mine");
    fireEvent.click(within(card("Flow")).getByRole("button", { name: "Edit" }));
  });
  const editor = () => within(screen.getByTestId("chain-editor"));
  const rows = () => editor().getAllByTestId("step-row").map((r) => [(r.querySelector("input") as HTMLInputElement).value, r.querySelector(".badge")!.textContent]);

  it("reorders, relabels and saves the steps; an empty name keeps the old one", () => {
    expect(rows()).toEqual([["Pick", "NAV"], ["New order", "ACT"], ["Bill", "NAV"]]);
    expect((editor().getByRole("button", { name: "Move step 1 up" }) as HTMLButtonElement).disabled).toBe(true);
    expect((editor().getByRole("button", { name: "Move step 3 down" }) as HTMLButtonElement).disabled).toBe(true);
    fireEvent.click(editor().getByRole("button", { name: "Move step 3 up" }));
    fireEvent.click(editor().getByRole("button", { name: "Move step 1 down" }));
    fireEvent.change(editor().getByLabelText("Step 3 label"), { target: { value: "Open the order" } });
    fireEvent.change(editor().getByPlaceholderText("Chain name"), { target: { value: "   " } });
    expect(links()[0].steps.map((s) => s.label)).toEqual(["Pick", "New order", "Bill"]);
    fireEvent.click(editor().getByRole("button", { name: "Save" }));
    expect(links()[0].name).toBe("Flow");
    expect(links()[0].steps).toEqual([STEPS[2], STEPS[0], { ...STEPS[1], label: "Open the order" }]);
    expect(within(card("Flow")).getAllByRole("listitem").map((li) => li.textContent)).toEqual(["Bill", "Pick", "Open the order"]);
  });

  it("cancel drops the changes", () => {
    fireEvent.change(editor().getByPlaceholderText("Chain name"), { target: { value: "Renamed" } });
    fireEvent.click(editor().getByRole("button", { name: "Remove step 2" }));
    fireEvent.click(editor().getByRole("button", { name: "Cancel" }));
    expect(links()[0]).toMatchObject({ name: "Flow", steps: STEPS });
    expect(within(card("Flow")).getAllByRole("listitem")).toHaveLength(3);
  });

  it("removing every step shows the hint; the saved empty chain then plays nothing", () => {
    for (let i = 0; i < 3; i++) fireEvent.click(editor().getByRole("button", { name: "Remove step 1" }));
    expect(editor().getByText("No steps. A chain needs at least one step — cancel or record a new chain instead.")).toBeTruthy();
    fireEvent.click(editor().getByRole("button", { name: "Save" }));
    expect(links()[0].steps).toEqual([]);
    fireEvent.click(within(card("Flow")).getByRole("button", { name: "Play" }));
    expect(useCorvantiLinkStore.getState().activeChainId).toBeNull();
    expect(links()[0].useCount).toBe(0);
    expect(screen.queryByTestId("playing-banner")).toBeNull();
  });
});

describe("the suggestions panel", () => {
  beforeEach(() => localStorage.setItem(SEEDED, "v6-branching-demo-trimmed"));
  const panel = () => within(screen.getByTestId("suggestions"));

  it("reads the newest 500 audit entries, lists the suggested chains and adds one as an automatic chain", async () => {
    let answer: ((rows: unknown) => void) | null = null;
    backend.on("list_audit_log", () => new Promise((resolve) => (answer = resolve)));
    render(<ChainPage />);
    fireEvent.click(panel().getByRole("button", { name: "Analyze Workflows" }));
    expect((panel().getByRole("button", { name: "Analyzing..." }) as HTMLButtonElement).disabled).toBe(true);
    await waitFor(() => expect(answer).not.toBeNull());
    await act(async () => answer!([
      { entity_type: "sales_order", created_at: "2026-12-16 09:20:00" },
      { entity_type: "customer", created_at: "2026-12-16 09:05:00" },
    ]));
    expect(await panel().findByText("1 chain")).toBeTruthy();
    expect(backend.calls.filter((c) => c.cmd === "list_audit_log")).toEqual([{ cmd: "list_audit_log", args: { limit: 500 } }]);
    const item = within(panel().getByTestId("suggestion"));
    expect(item.getByText("New Customer Onboarding")).toBeTruthy();
    expect(item.getByText("Sales · Sales Workflows")).toBeTruthy();
    fireEvent.click(item.getByRole("button", { name: "+ Add" }));
    expect((item.getByRole("button", { name: "Added" }) as HTMLButtonElement).disabled).toBe(true);
    expect(links()).toEqual([expect.objectContaining({ name: "New Customer Onboarding", source: "auto", folder: "Sales Workflows" })]);
    expect(screen.getByRole("button", { name: /^Sales Workflows1$/ })).toBeTruthy();

    // The header folds the list; Refresh reads the log again.
    fireEvent.click(panel().getByRole("button", { name: /AI Suggestions/ }));
    expect(panel().queryByTestId("suggestion")).toBeNull();
    backend.on("list_audit_log", []);
    fireEvent.click(panel().getByRole("button", { name: "Refresh" }));
    expect(await panel().findByText("4 chains")).toBeTruthy();
    fireEvent.click(panel().getByRole("button", { name: /AI Suggestions/ }));
    expect(panel().getAllByTestId("suggestion")).toHaveLength(4);
  });

  it("says so when the audit log cannot be read, and can try again", async () => {
    backend.on("list_audit_log", refuse("database is locked"));
    render(<ChainPage />);
    fireEvent.click(panel().getByRole("button", { name: "Analyze Workflows" }));
    expect((await panel().findByRole("alert")).textContent).toBe("Could not read the audit log: database is locked");
    expect((panel().getByRole("button", { name: "Analyze Workflows" }) as HTMLButtonElement).disabled).toBe(false);
  });
});

describe("the playing banner", () => {
  it("follows the playing chain, moves on with Next Step and stops", async () => {
    localStorage.setItem(SEEDED, "v6-branching-demo-trimmed");
    vi.useFakeTimers({ toFake: ["setTimeout"] });
    try {
      useCorvantiLinkStore.setState({
        links: [chain({ name: "Walk", steps: [{ view: "corvanti_link", label: "Look" }, { view: "corvanti_link", label: "[WAIT] Check the count" }] })],
      });
      render(<ChainPage />);
      act(() => useCorvantiLinkStore.getState().startChain("Walk"));
      const banner = () => screen.getByTestId("playing-banner");
      expect(banner().textContent).toBe("Playing: WalkStep 1 of 2 — LookNext StepStop");
      fireEvent.click(within(banner()).getByRole("button", { name: "Next Step" }));
      await act(async () => vi.runAllTimersAsync());
      expect(banner().textContent).toBe("Waiting: WalkStep 2 of 2 — Check the count — Press Space to continuePress SpaceStop");
      expect(within(banner()).queryByRole("button", { name: "Next Step" })).toBeNull();
      fireEvent.click(within(banner()).getByRole("button", { name: "Stop" }));
      expect(screen.queryByTestId("playing-banner")).toBeNull();
      expect(useCorvantiLinkStore.getState().activeChainId).toBeNull();
    } finally {
      vi.useRealTimers();
    }
  });
});
