import { act, fireEvent, render, screen, waitFor } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { useCorvantiLinkStore } from "../chains/corvantiLinkStore";
import { loadNavOrder, useErpStore } from "../stores/erpStore";
import { HOTKEYS_KEY, loadBindings, useHotkeyStore } from "../stores/hotkeyStore";
import { deferred, installFakeBackend, type FakeBackend } from "../test/fakeBackend";
import { Root } from "./Root";
import { DEFAULT_NAV_ORDER, type ViewId } from "../lib/views";
// The screens (and the palette) these tests open, loaded before they start: the shell loads them on first use,
// and their first transform here can take longer than a test waits on a busy machine.
import "./CommandPalette";
import "../master_data/customers/CustomersScreen";
import "./help/HelpView";
import "../board/ProductionBoardView";
import "../purchasing/PurchasingScreen";

// Rendering the whole frame can take seconds on a busy machine; these tests time nothing.
vi.setConfig({ testTimeout: 30_000 });

let backend: FakeBackend;
beforeEach(() => {
  backend = installFakeBackend().on("plugin:app|version", "1.0.1");
  useErpStore.setState({ currentView: "dashboard", selectedEntityId: null, sidebarCollapsed: false, navOrder: [...DEFAULT_NAV_ORDER], favoritedViews: [] });
  useHotkeyStore.setState({ bindings: loadBindings() });
  useCorvantiLinkStore.setState({ recording: { active: false, steps: [], startedAt: null } });
});
afterEach(() => {
  backend.uninstall();
  document.documentElement.removeAttribute("data-hv-theme");
});

/** Draws the page and lets the start-up answers (the version) arrive. */
async function renderShell() {
  render(<Root />);
  await act(async () => undefined);
}

const sidebarLabels = () => [...document.querySelectorAll(".hv-nav__entry")].map((e) => e.textContent);
// Role queries are slow over the whole shell; these look elements up directly.
const heading = () => document.querySelector("h1")!;
const sidebarEntry = (view: string) => document.querySelector<HTMLElement>(`.hv-nav__entry[data-view="${view}"]`)!;
const themeButtons = () => [...document.querySelectorAll<HTMLButtonElement>(".hv-themeswitch button")];
const go = (view: string, entityId: string | null = null) =>
  act(() => useErpStore.setState({ currentView: view as ViewId, selectedEntityId: entityId }));

// A screen loads on first use: under load its module can take a while to come.
const LOADED = { timeout: 10_000 };

describe("the shell frame", () => {
  it("lists the sidebar in the stored order and opens views from it with their titles and sections", async () => {
    localStorage.setItem("quorvalinde-nav-order", '["parts","dashboard","nowhere"]');
    useErpStore.setState({ navOrder: loadNavOrder() });
    await renderShell();
    const labels = sidebarLabels();
    expect(labels.slice(0, 3)).toEqual(["Parts", "Dashboard", "Mixer"]);
    expect(labels).toHaveLength(24);

    fireEvent.click(sidebarEntry("purchasing"));
    expect(useErpStore.getState()).toMatchObject({ currentView: "purchasing", selectedEntityId: null });
    expect(heading().textContent).toBe("Purchase Orders");
    expect(screen.getByText("§ 4.02 Purchase Orders")).toBeTruthy();
    // A screen other than the dashboard loads the first time its view opens.
    await vi.waitFor(() => expect(document.querySelector(".hv-content [data-testid=purchasing-screen]")).toBeTruthy(), LOADED);
    expect(document.querySelector('[data-active="true"]')?.textContent).toBe("Purchasing");
    expect(await screen.findByText("1.0.1", { selector: "[data-testid=strip-rev]" })).toBeTruthy();
  });

  it.each([
    ["help", "Help", "", "[data-testid=help-view]"],
    ["board", "Production Board", "§ 3.04 Production Board", "[data-testid=production-board-view]"],
    ["somewhere_else", "", "", "[data-testid=dashboard-view]"],
  ])("view %s shows the title %j, the section %j and the screen %s", async (view, title, section, screenSelector) => {
    await renderShell();
    go(view);
    expect(heading().textContent).toBe(title);
    expect(document.querySelector(".hv-header .hv-pn")?.textContent ?? "").toBe(section);
    await vi.waitFor(() => expect(document.querySelector(`.hv-content ${screenSelector}`)).toBeTruthy(), LOADED);
  });

  it("shows a dash for the version until it is known, and keeps it when the version cannot be had", async () => {
    const answer = deferred<string>();
    backend.on("plugin:app|version", () => answer.promise);
    await renderShell();
    expect(screen.getByTestId("strip-rev").textContent).toBe("—");
    expect(screen.getByTestId("brand-line").textContent).toBe("HV-QUOR-001 · ");
    await act(async () => answer.reject("not allowed"));
    expect(screen.getByTestId("strip-rev").textContent).toBe("—");
  });
});

describe("global keys", () => {
  const paletteOpen = () => document.querySelector(".hv-app")!.getAttribute("data-palette-open");

  it("opens the palette with its key and closes it with Escape, opens help with F1, and leaves keys typed in fields alone", async () => {
    await renderShell();
    fireEvent.keyDown(window, { key: "G", shiftKey: true });
    expect(paletteOpen()).toBe("true");
    // The palette is loaded after the first paint; a key that comes first opens it once it is there.
    await waitFor(() => expect(document.activeElement).toBe(document.querySelector('[aria-label="Command"]')), LOADED);
    fireEvent.keyDown(document.activeElement!, { key: "Escape" });
    expect(paletteOpen()).toBe("false");

    const field = document.createElement("input");
    document.body.appendChild(field);
    fireEvent.keyDown(field, { key: "g" });
    fireEvent.keyDown(field, { key: "F1" });
    field.remove();
    expect([paletteOpen(), useErpStore.getState().currentView]).toEqual(["false", "dashboard"]);

    const f1 = new KeyboardEvent("keydown", { key: "F1", cancelable: true, bubbles: true });
    act(() => void window.dispatchEvent(f1));
    expect(f1.defaultPrevented).toBe(true);
    expect(useErpStore.getState().currentView).toBe("help");
  });

  it("follows a changed binding", async () => {
    localStorage.setItem(HOTKEYS_KEY, '{"command_palette":"f2"}');
    useHotkeyStore.setState({ bindings: loadBindings() });
    await renderShell();
    fireEvent.keyDown(window, { key: "g" });
    expect(paletteOpen()).toBe("false");
    fireEvent.keyDown(window, { key: "F2" });
    expect(paletteOpen()).toBe("true");
    await act(async () => undefined);
  });

  it("goes to a view chosen in the palette, where N opens the new record and stays quiet while the dialog is open", async () => {
    backend.on("list_customers", []);
    await renderShell();
    fireEvent.keyDown(window, { key: "g" });
    const box = await screen.findByLabelText<HTMLInputElement>("Command", {}, LOADED);
    fireEvent.change(box, { target: { value: "customers" } });
    expect([...document.querySelectorAll('[role="option"] .hv-palette__label')].map((o) => o.textContent)).toEqual(["Customers"]);
    fireEvent.keyDown(box, { key: "Enter" });
    await act(async () => undefined);
    expect([useErpStore.getState().currentView, paletteOpen()]).toEqual(["customers", "false"]);
    await screen.findByRole("button", { name: /New Customer/ }, LOADED);

    fireEvent.keyDown(window, { key: "n" });
    const dialog = document.querySelector('[role="dialog"][aria-label="New Customer"]');
    expect(dialog).toBeTruthy();
    expect(document.activeElement).toBe(dialog!.querySelector("input"));
    fireEvent.keyDown(window, { key: "g" });
    expect(paletteOpen()).toBe("false");
  });
});

describe("global keys and the scan box", () => {
  const paletteOpen = () => document.querySelector(".hv-app")!.getAttribute("data-palette-open");
  const advance = (ms: number) => act(() => void vi.advanceTimersByTime(ms));

  it("keep a scanner burst's keys from the shortcuts, while a key pressed alone still works", async () => {
    backend.on("list_parts", []);
    await renderShell();
    vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout", "performance"] });
    try {
      fireEvent.click(document.querySelector(".hv-scan__auto")!);
      for (const key of [..."g/n12", "Enter"]) {
        fireEvent.keyDown(document.body, { key });
        advance(5);
      }
      advance(200);
      await act(async () => undefined);
      expect(paletteOpen()).toBe("false");
      expect(document.activeElement).toBe(document.body);
      expect(backend.calls.filter((c) => c.cmd === "list_parts").map((c) => c.args.search)).toEqual(["g/n12"]);
      expect(document.querySelector<HTMLInputElement>('[aria-label="Scan barcode"]')!.value).toBe("g/n12");

      fireEvent.keyDown(document.body, { key: "g" });
      advance(60);
      expect(paletteOpen()).toBe("true");
      await act(async () => undefined);
    } finally {
      vi.useRealTimers();
    }
  });

  it("puts the scan box before the search box in the header", async () => {
    await renderShell();
    const tools = [...document.querySelector(".hv-header__tools")!.children];
    expect(tools[0].getAttribute("data-qa-label")).toBe("ScanBar");
    expect(tools[1].hasAttribute("data-global-search") || tools[1].querySelector("[data-global-search]") !== null).toBe(true);
  });
});

describe("the chain recorder hooks", () => {
  it("records navigations and screen button clicks while recording, and nothing in settings or from the sidebar", async () => {
    await renderShell();
    act(() => useCorvantiLinkStore.setState({ recording: { active: true, steps: [], startedAt: null } }));
    go("customers", "c-1");
    const save = document.createElement("button");
    save.textContent = "  Save ";
    document.querySelector("main")!.appendChild(save);
    fireEvent.click(save);
    fireEvent.click(sidebarEntry("settings"));
    fireEvent.click(save);
    act(() => useCorvantiLinkStore.setState({ recording: { active: false, steps: useCorvantiLinkStore.getState().recording.steps, startedAt: null } }));
    go("parts");

    expect(useCorvantiLinkStore.getState().recording.steps).toEqual([
      { type: "navigate", view: "customers", entityId: "c-1", label: "Customers → c-1" },
      { type: "action", actionText: "Save", view: "customers", label: "Click: Save" },
      { type: "navigate", view: "settings", label: "Settings" },
    ]);
  });
});

describe("themes", () => {
  const pressed = () => themeButtons().filter((b) => b.getAttribute("aria-pressed") === "true").map((b) => b.textContent);

  it.each([
    [null, "workshop", "WRK"],
    ["paper", "manila", "MNL"],
    ["Manila", "workshop", "WRK"],
    ["ink", "ink", "INK"],
  ])("a stored theme %j shows %s and is written back", async (stored, theme, label) => {
    if (stored !== null) localStorage.setItem("hv-theme", stored);
    await renderShell();
    expect(document.documentElement.getAttribute("data-hv-theme")).toBe(theme);
    expect(localStorage.getItem("hv-theme")).toBe(theme);
    expect(pressed()).toEqual([label]);
  });

  it("switches with the theme buttons and stores the choice as plain text", async () => {
    await renderShell();
    const group = document.querySelector(".hv-themeswitch")!;
    expect([group.getAttribute("role"), group.getAttribute("aria-label")]).toEqual(["group", "Theme"]);
    expect(themeButtons().map((b) => [b.textContent, b.title])).toEqual([
      ["MNL", "Manila — light"],
      ["WRK", "Workshop — warm dark"],
      ["INK", "Ink — presentation"],
    ]);
    fireEvent.click(themeButtons()[0]);
    expect(document.documentElement.getAttribute("data-hv-theme")).toBe("manila");
    expect(localStorage.getItem("hv-theme")).toBe("manila");
  });
});
