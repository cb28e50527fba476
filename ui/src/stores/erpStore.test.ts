import { afterEach, describe, expect, it, vi } from "vitest";
import { DEFAULT_NAV_ORDER } from "../lib/views";

// The store reads its two keys when the page's script runs, so each case loads a fresh module.
async function freshStore() {
  vi.resetModules();
  return (await import("./erpStore")).useErpStore;
}

const rest = (...first: string[]) => [...first, ...DEFAULT_NAV_ORDER.filter((v) => !first.includes(v))];

describe("useErpStore", () => {
  afterEach(() => vi.restoreAllMocks());

  it.each([
    ["absent", null, [...DEFAULT_NAV_ORDER]],
    ["not JSON", "[parts", [...DEFAULT_NAV_ORDER]],
    ["not an array", '{"0":"parts"}', [...DEFAULT_NAV_ORDER]],
    ["a partial order", '["parts","dashboard"]', rest("parts", "dashboard")],
    ["unknown ids and a repeat", '["nowhere","settings",7,"settings"]', ["settings", "settings", ...rest().filter((v) => v !== "settings")]],
  ])("loads the sidebar order when the stored value is %s", async (_name, stored, expected) => {
    if (stored !== null) localStorage.setItem("quorvalinde-nav-order", stored);
    const store = await freshStore();
    expect(store.getState().navOrder).toEqual(expected);
  });

  it("starts on the dashboard with the stored known favourites and writes nothing at load", async () => {
    localStorage.setItem("quorvalinde-nav-favorites", '["vendors","gone","parts"]');
    const setItem = vi.spyOn(Storage.prototype, "setItem");
    const s = (await freshStore()).getState();
    expect(s.favoritedViews).toEqual(["vendors", "parts"]);
    expect([s.currentView, s.selectedEntityId, s.sidebarCollapsed]).toEqual(["dashboard", null, false]);
    expect(setItem).not.toHaveBeenCalled();
  });

  it("navigates: a view alone clears the record, a record view keeps it until cleared", async () => {
    const store = await freshStore();
    store.getState().navigateToEntity("customers", "c1");
    expect(store.getState()).toMatchObject({ currentView: "customers", selectedEntityId: "c1" });
    store.getState().clearSelectedEntity();
    expect(store.getState()).toMatchObject({ currentView: "customers", selectedEntityId: null });
    store.getState().navigateToEntity("vendors", "v1");
    store.getState().setView("parts");
    expect(store.getState()).toMatchObject({ currentView: "parts", selectedEntityId: null });
  });

  it("stores the order and the favourites whole after each change", async () => {
    const store = await freshStore();
    store.getState().reorderNav(["settings", "dashboard"]);
    expect(localStorage.getItem("quorvalinde-nav-order")).toBe('["settings","dashboard"]');
    store.getState().toggleFavorite("parts");
    store.getState().toggleFavorite("vendors");
    store.getState().toggleFavorite("parts");
    expect(store.getState().favoritedViews).toEqual(["vendors"]);
    expect(localStorage.getItem("quorvalinde-nav-favorites")).toBe('["vendors"]');
  });

  it("changes nothing when the storage refuses the write", async () => {
    const store = await freshStore();
    vi.spyOn(Storage.prototype, "setItem").mockImplementation(() => {
      throw new DOMException("quota", "QuotaExceededError");
    });
    expect(() => store.getState().reorderNav(["settings"])).toThrow();
    expect(() => store.getState().toggleFavorite("parts")).toThrow();
    expect(store.getState().navOrder).toEqual([...DEFAULT_NAV_ORDER]);
    expect(store.getState().favoritedViews).toEqual([]);
  });
});
