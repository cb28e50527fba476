import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { ChainRecord } from "./types";
import { installFakeBackend, type FakeBackend } from "../test/fakeBackend";
import { FAVORITES_KEY, LINKS_KEY, MODE_KEY, useCorvantiLinkStore } from "./corvantiLinkStore";

let backend: FakeBackend;
const store = () => useCorvantiLinkStore.getState();
const stored = () => JSON.parse(localStorage.getItem(LINKS_KEY) ?? "null") as ChainRecord[];
const flush = () => new Promise((r) => setTimeout(r, 0));
const chain = (name: string, steps: ChainRecord["steps"] = [{ label: "Open", view: "customers" }]) =>
  ({ name, description: "", persona: "Sales", source: "manual", steps }) as const;

beforeEach(() => {
  localStorage.clear();
  backend = installFakeBackend().on("sync_chains", null);
  useCorvantiLinkStore.setState(useCorvantiLinkStore.getInitialState(), true);
  useCorvantiLinkStore.setState({ links: [], chainFavorites: [] });
});
afterEach(() => backend.uninstall());

describe("reading browser storage when the page loads", () => {
  const fresh = async () => {
    vi.resetModules();
    return (await import("./corvantiLinkStore")).useCorvantiLinkStore.getState();
  };

  it("reads the links, the mode and at most four favourites, and falls back on unreadable values", async () => {
    localStorage.setItem(LINKS_KEY, JSON.stringify([{ id: "cl-1", name: "A", steps: [] }]));
    localStorage.setItem(MODE_KEY, "advanced");
    localStorage.setItem(FAVORITES_KEY, JSON.stringify(["a", "b", "c", "d", "e", "f"]));
    let s = await fresh();
    expect(s.links.map((l) => l.id)).toEqual(["cl-1"]);
    expect(s.mode).toBe("advanced");
    expect(s.chainFavorites).toEqual(["a", "b", "c", "d"]);

    localStorage.setItem(LINKS_KEY, "{not json");
    localStorage.setItem(MODE_KEY, "expert");
    localStorage.setItem(FAVORITES_KEY, "[oops");
    s = await fresh();
    expect(s).toMatchObject({ links: [], mode: "simple", chainFavorites: [] });
  });
});

describe("the chain list", () => {
  it("adds with its own id, time and count, updates and removes, writing the whole list each time", () => {
    const added = store().addLink({ ...chain("Flow"), id: "mine", useCount: 9 } as never);
    expect(added.id).toMatch(/^cl-\d+-[0-9a-z]{1,6}$/);
    expect(added.useCount).toBe(0);
    expect(added.createdAt).toMatch(/^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z$/);
    expect(stored()).toEqual([added]);

    store().updateLink(added.id, { folder: "Sales" });
    expect(stored()[0].folder).toBe("Sales");
    store().removeLink(added.id);
    expect(stored()).toEqual([]);
  });

  it("imports only names not yet in the list, judged before the batch is added", () => {
    store().addLink(chain("Existing"));
    store().importLinks([
      { ...chain("Existing"), id: "x1" },
      { ...chain("New"), id: "x2" },
      { ...chain("New"), id: "x3" },
    ] as ChainRecord[]);
    expect(stored().map((l) => [l.name, l.id.startsWith("cl-") ? "cl" : l.id])).toEqual([
      ["Existing", "cl"],
      ["New", "x2"],
      ["New", "x3"],
    ]);
  });

  it("lists folders sorted with Unsorted for none", () => {
    store().addLink({ ...chain("a"), folder: "Sales" });
    store().addLink(chain("b"));
    store().addLink({ ...chain("c"), folder: "" });
    store().addLink({ ...chain("d"), folder: "Accounting" });
    expect(store().getFolders()).toEqual(["Accounting", "Sales", "Unsorted"]);
    expect(store().getLinksInFolder("Unsorted").map((l) => l.name)).toEqual(["b", "c"]);
  });

  it("mirrors the whole list to the back end after every change, and keeps going when the mirror fails", async () => {
    await flush();
    backend.calls.length = 0;
    const a = store().addLink(chain("A"));
    await flush();
    backend.on("sync_chains", () => {
      throw new Error("cache closed");
    });
    store().addLink(chain("B"));
    await flush();
    const mirrors = backend.calls.filter((c) => c.cmd === "sync_chains").map((c) => JSON.parse(String(c.args.chainsJson)));
    expect(mirrors).toEqual([[a], stored()]);
    expect(Object.keys(backend.calls[0].args)).toEqual(["chainsJson"]);
  });

  it("leaves an import node's CSV text out of the mirror, and keeps it in the page's own list", async () => {
    await flush();
    backend.calls.length = 0;
    const csv = "part_number,description\nP-1,Secret bracket\n";
    const node = { id: "n1", type: "import", label: "Load parts", x: 0, y: 0, ports: [], config: { import: { entity: "parts", csvData: csv } } };
    store().addLink({ ...chain("Import"), graph: { nodes: [node], edges: [] } });
    await flush();
    const sent = String(backend.calls.find((c) => c.cmd === "sync_chains")!.args.chainsJson);
    expect(sent).not.toContain("Secret bracket");
    expect(JSON.parse(sent)[0].graph.nodes[0].config.import).toEqual({ entity: "parts", csvData: "" });
    expect(stored()[0].graph!.nodes[0].config!.import!.csvData).toBe(csv);
  });

  it("pins at most four chains, dropping the oldest, and unpins", () => {
    for (const id of ["a", "b", "c", "d", "e"]) store().toggleFavorite(id);
    expect(store().chainFavorites).toEqual(["b", "c", "d", "e"]);
    store().toggleFavorite("c");
    expect(JSON.parse(localStorage.getItem(FAVORITES_KEY)!)).toEqual(["b", "d", "e"]);
    expect([store().isFavorite("b"), store().isFavorite("c")]).toEqual([true, false]);
  });

  it("stores the mode as plain text", () => {
    store().setMode("advanced");
    expect(localStorage.getItem(MODE_KEY)).toBe("advanced");
  });
});

describe("recording", () => {
  it("collects steps between start and stop and hands them back once", () => {
    store().recordStep({ type: "navigate", view: "customers", label: "Customers" });
    store().startRecording();
    store().recordStep({ type: "action", actionText: "Save", view: "customers", label: "Click: Save" });
    const recording = store().stopRecording();
    expect(recording.steps).toEqual([{ type: "action", actionText: "Save", view: "customers", label: "Click: Save" }]);
    expect(recording.startedAt).not.toBeNull();
    expect(store().recording).toEqual({ active: false, steps: [], startedAt: null });
  });
});

describe("playing a linear chain", () => {
  const steps = (n: number) => Array.from({ length: n }, (_, i) => ({ label: `Step ${i}`, view: "customers" }));

  it("does nothing for a chain without steps", () => {
    const empty = store().addLink(chain("Empty", []));
    store().startChain(empty.id);
    expect(store()).toMatchObject({ activeChainId: null, activeStepIndex: -1 });
    expect(store().links[0].useCount).toBe(0);
  });

  it("gathers context only while playing, advances, and counts a use only when it ends past the last step", () => {
    const c = store().addLink(chain("Two", steps(2)));
    store().setChainContext({ customer_id: "c1" });
    expect(store().chainContext).toEqual({});
    store().startChainHeadless(c.id);
    expect(store()).toMatchObject({ activeChainId: c.id, activeStepIndex: 0, isHeadless: true });
    expect(stored()[0].useCount).toBe(0);
    store().setChainContext({ customer_id: "c1" });
    store().setChainContext({ customer_id: "c2", customer_name: "Nuts" });
    expect(store().runContext).toEqual({ customer_id: "c2", customer_name: "Nuts" });
    expect(store().getChainContextValue("customer_id")).toBe("c2");
    expect(store().advanceChain()?.label).toBe("Step 1");
    expect(store().getCurrentStep()?.label).toBe("Step 1");
    expect(store().advanceChain()).toBeUndefined();
    expect(store()).toMatchObject({ activeChainId: null, activeStepIndex: -1, chainContext: {}, runContext: null, isHeadless: false });
    expect(stored()[0].useCount).toBe(1);
  });

  it("counts no use for a chain stopped before its end", () => {
    const c = store().addLink(chain("Two", steps(2)));
    store().startChain(c.id);
    store().stopChain();
    expect(stored()[0].useCount).toBe(0);
  });

  it("follows the first branch that holds, passing over broken conditions and ignoring destinations outside", () => {
    const branching = steps(4);
    branching[0] = {
      ...branching[0],
      branches: [
        { condition: "context.x ==", goto: 1, label: "broken" },
        { condition: "context.customer_id != null", goto: 3, label: "existing" },
        { condition: "true", goto: 2, label: "never reached" },
      ],
    } as never;
    branching[3] = { ...branching[3], branches: [{ condition: "true", goto: 0, label: "again" }] } as never;
    const c = store().addLink(chain("Branches", branching));
    store().startChain(c.id);
    store().setChainContext({ customer_id: "c1" });
    expect(store().advanceChain()?.label).toBe("Step 3");
    expect(store().advanceChain()?.label).toBe("Step 0");

    const outside = steps(3);
    outside[0] = { ...outside[0], branches: [{ condition: "true", goto: 5, label: "far" }, { condition: "true", goto: 2, label: "x" }] } as never;
    const d = store().addLink(chain("Outside", outside));
    store().startChain(d.id);
    expect(store().advanceChain()?.label).toBe("Step 1");
  });
});
