import { act, fireEvent, render, screen } from "@testing-library/react";
import { beforeEach, describe, expect, it, vi } from "vitest";
import { NAV_FAVORITES_KEY, NAV_ORDER_KEY, useErpStore } from "../stores/erpStore";
import { installFakeBackend } from "../test/fakeBackend";
import { Sidebar } from "./Sidebar";
import { DEFAULT_NAV_ORDER, type ViewId } from "../lib/views";

// Rendering the whole frame can take seconds on a busy machine; these tests time nothing.
vi.setConfig({ testTimeout: 30_000 });

beforeEach(() => {
  const backend = installFakeBackend().on("plugin:app|version", "1.0.1");
  useErpStore.setState({ currentView: "dashboard", selectedEntityId: null, sidebarCollapsed: false, navOrder: [...DEFAULT_NAV_ORDER], favoritedViews: [] });
  return backend.uninstall;
});

async function renderSidebar() {
  render(<Sidebar />);
  await act(async () => undefined);
}
// Role queries are slow over 24 entries; the entries are found by their view instead.
const entries = (view: string) => [...document.querySelectorAll<HTMLElement>(`.hv-nav__entry[data-view="${view}"]`)];
const entry = (view: string) => entries(view)[0];
const favourite = (view: string) => entry(view).querySelector<HTMLElement>(".hv-nav__fav")!;
const button = (text: string) => [...document.querySelectorAll("button")].find((b) => b.textContent?.trim() === text)!;
const labels = () => [...document.querySelectorAll(".hv-nav__entry")].map((e) => e.textContent);
const stored = (key: string) => JSON.parse(localStorage.getItem(key) ?? "null");

describe("the sidebar", () => {
  it("shows the brand line with the version and collapses to icons with tooltips", async () => {
    await renderSidebar();
    expect(screen.getByTestId("brand-line").textContent).toBe("HV-QUOR-001 · Rev 1.0.1");
    fireEvent.click(button("« Collapse"));
    expect(useErpStore.getState().sidebarCollapsed).toBe(true);
    expect(screen.queryByText("Quorvalinde")).toBeNull();
    expect(entry("customers").getAttribute("title")).toBe("Customers");
    fireEvent.click(button("»"));
    expect(useErpStore.getState().sidebarCollapsed).toBe(false);
  });

  it("in edit mode opens nothing, marks no entry active, and toggles favourites without moving anything", async () => {
    await renderSidebar();
    const edit = button("Edit");
    expect(edit.title).toBe("Edit navigation order");
    fireEvent.click(edit);
    expect(button("Done").title).toBe("Done editing");
    expect(document.querySelector('[data-active="true"]')).toBeNull();

    fireEvent.click(entry("vendors"));
    expect(favourite("parts").title).toBe("Add to favorites");
    fireEvent.mouseDown(favourite("parts"));
    fireEvent.click(favourite("parts"));
    fireEvent.mouseUp(window);
    fireEvent.click(favourite("mixer"));

    expect(useErpStore.getState().currentView).toBe("dashboard");
    expect(useErpStore.getState().navOrder).toEqual([...DEFAULT_NAV_ORDER]);
    expect(stored(NAV_FAVORITES_KEY)).toEqual(["parts", "mixer"]);
    expect([favourite("parts").title, favourite("mixer").getAttribute("aria-pressed")]).toEqual(["Remove from favorites", "true"]);

    fireEvent.click(favourite("mixer"));
    expect(stored(NAV_FAVORITES_KEY)).toEqual(["parts"]);

    fireEvent.click(button("Done"));
    fireEvent.click(entry("vendors"));
    expect(useErpStore.getState().currentView).toBe("vendors");
  });

  it("drags an entry: each entry entered takes its place, stored at once, until the button is released", async () => {
    await renderSidebar();
    fireEvent.click(button("Edit"));
    fireEvent.mouseDown(entry("dashboard"));
    expect(entry("dashboard").getAttribute("data-dragging")).toBe("true");
    for (const view of ["mixer", "corvanti_link", "sales_orders"]) fireEvent.mouseEnter(entry(view));
    const moved = ["mixer", "corvanti_link", "sales_orders", "dashboard", ...DEFAULT_NAV_ORDER.slice(4)];
    expect(stored(NAV_ORDER_KEY)).toEqual(moved);
    expect(labels().slice(0, 4)).toEqual(["Mixer", "Corvanti Link", "Sales Orders", "Dashboard"]);

    fireEvent.mouseUp(window);
    fireEvent.mouseEnter(entry("parts"));
    expect(stored(NAV_ORDER_KEY)).toEqual(moved);
    expect(entry("dashboard").getAttribute("data-dragging")).toBeNull();
  });

  it("skips ids it does not know and still moves the entry under the pointer", async () => {
    useErpStore.setState({ navOrder: ["parts", "gone" as ViewId, "vendors", "parts"] });
    await renderSidebar();
    expect(labels()).toEqual(["Parts", "Vendors", "Parts"]);
    fireEvent.click(button("Edit"));
    fireEvent.mouseDown(entry("vendors"));
    fireEvent.mouseEnter(entries("parts")[0]);
    expect(stored(NAV_ORDER_KEY)).toEqual(["vendors", "parts", "gone", "parts"]);
  });

  it("moves nothing when the storage refuses the new order", async () => {
    await renderSidebar();
    fireEvent.click(button("Edit"));
    vi.spyOn(Storage.prototype, "setItem").mockImplementation(() => {
      throw new Error("quota");
    });
    fireEvent.mouseDown(entry("dashboard"));
    fireEvent.mouseEnter(entry("mixer"));
    expect(labels().slice(0, 2)).toEqual(["Dashboard", "Mixer"]);
    expect(useErpStore.getState().navOrder).toEqual([...DEFAULT_NAV_ORDER]);
  });
});
