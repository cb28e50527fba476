import { act, fireEvent, render } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { useErpStore } from "../stores/erpStore";
import { installFakeBackend, refuse, type FakeBackend } from "../test/fakeBackend";
import { ScanBar } from "./ScanBar";

const PARTS = [
  { id: "p1", part_number: "P-0001", description: "Hex bolt", barcode: "g/12-34" },
  { id: "p2", part_number: "P-0002", description: "", barcode: "" },
];

let backend: FakeBackend;
beforeEach(() => {
  vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout", "performance", "Date"] });
  backend = installFakeBackend().on("list_parts", PARTS);
  useErpStore.setState({ currentView: "dashboard", selectedEntityId: null });
});
afterEach(() => {
  backend.uninstall();
  vi.useRealTimers();
});

const field = () => document.querySelector<HTMLInputElement>('[aria-label="Scan barcode"]')!;
const auto = () => document.querySelector<HTMLButtonElement>(".hv-scan__auto")!;
const searches = () => backend.calls.filter((c) => c.cmd === "list_parts").map((c) => c.args.search);
const matches = () => [...document.querySelectorAll(".hv-scan__part .hv-scan__number")].map((n) => n.textContent);

/** Lets timers run and the fake back end answer. */
async function wait(ms: number) {
  await act(async () => {
    vi.advanceTimersByTime(ms);
    await Promise.resolve();
  });
  await act(async () => undefined);
}

/** Keys as a scanner or a person types them: `gap` milliseconds apart, at `target`. */
async function typeKeys(keys: string[], gap: number, target: Element = document.body) {
  for (const key of keys) {
    fireEvent.keyDown(target, { key });
    await wait(gap);
  }
}

function renderBox(on = true) {
  render(<ScanBar />);
  if (on) fireEvent.click(auto());
}

describe("the scan capture with AUTO on", () => {
  it("takes a fast burst ended by Enter once, searches it and shows it in the box", async () => {
    renderBox();
    expect(field().placeholder).toBe("Auto-scanning...");
    await typeKeys([..."g/12-34", "Enter"], 5);
    await wait(200);
    expect(searches()).toEqual(["g/12-34"]);
    expect(backend.calls[0].args).toEqual({ search: "g/12-34", includeInactive: false, limit: 25 });
    expect(field().value).toBe("g/12-34");
    expect(document.querySelector(".hv-scan__heading")!.textContent).toBe("2 matches");
    expect(matches()).toEqual(["P-0001", "P-0002"]);
  });

  it("ends a burst without Enter after 100 ms of silence", async () => {
    renderBox();
    await typeKeys([..."ABC12345"], 5);
    expect(searches()).toEqual([]);
    await wait(100);
    expect(searches()).toEqual(["ABC12345"]);
  });

  it.each([
    ["two quick keys", ["a", "b"], 5],
    ["three keys typed by hand", ["a", "b", "c"], 200],
  ])("drops %s", async (_, keys, gap) => {
    renderBox();
    await typeKeys([...keys, "Enter"], gap);
    await wait(300);
    expect(searches()).toEqual([]);
  });

  it("leaves keys aimed at another field to that field, and stops when AUTO goes off", async () => {
    renderBox();
    const other = document.createElement("input");
    document.body.appendChild(other);
    await typeKeys([..."ABC12345", "Enter"], 5, other);
    fireEvent.click(auto());
    await typeKeys([..."XYZ98765", "Enter"], 5);
    await wait(200);
    other.remove();
    expect(searches()).toEqual([]);
    expect(field().placeholder).toBe("Scan barcode...");
  });

  it("keeps the Enter that ends a scan from pressing the focused button", async () => {
    renderBox();
    await typeKeys([..."ABC1"], 5, auto());
    const enter = new KeyboardEvent("keydown", { key: "Enter", bubbles: true, cancelable: true });
    act(() => void auto().dispatchEvent(enter));
    expect(enter.defaultPrevented).toBe(true);
    await wait(10);
    expect(searches()).toEqual(["ABC1"]);
  });
});

describe("the scan box", () => {
  it("searches 150 ms after typing stops, moves through the matches and opens the chosen part with Enter", async () => {
    renderBox(false);
    fireEvent.change(field(), { target: { value: "P-00" } });
    await wait(100);
    fireEvent.change(field(), { target: { value: "P-000" } });
    await wait(150);
    expect(searches()).toEqual(["P-000"]);
    fireEvent.keyDown(field(), { key: "ArrowDown" });
    fireEvent.keyDown(field(), { key: "ArrowDown" });
    expect(document.querySelector('.hv-scan__part[aria-selected="true"] .hv-scan__number')!.textContent).toBe("P-0002");
    fireEvent.keyDown(field(), { key: "Enter" });
    expect(useErpStore.getState()).toMatchObject({ currentView: "parts", selectedEntityId: "p2" });
    expect([field().value, matches()]).toEqual(["", []]);
  });

  it("searches a code typed over an earlier list instead of opening that list's part", async () => {
    renderBox(false);
    fireEvent.change(field(), { target: { value: "P-000" } });
    await wait(150);
    expect(matches()).toEqual(["P-0001", "P-0002"]);
    fireEvent.change(field(), { target: { value: "XYZ-9" } });
    fireEvent.keyDown(field(), { key: "Enter" });
    await wait(0);
    expect(searches()).toEqual(["P-000", "XYZ-9"]);
    expect(useErpStore.getState().currentView).toBe("dashboard");
  });

  it("searches the typed text on Enter with no list open, and says when nothing matches or the search fails", async () => {
    backend.on("list_parts", []);
    renderBox(false);
    fireEvent.change(field(), { target: { value: "  nothing " } });
    fireEvent.keyDown(field(), { key: "Enter" });
    await wait(0);
    expect(searches()).toEqual(["nothing"]);
    expect(document.querySelector(".hv-scan__none")!.textContent).toBe("No parts found");
    await wait(300);
    expect(searches()).toEqual(["nothing"]);

    backend.on("list_parts", refuse("database is locked"));
    fireEvent.change(field(), { target: { value: "again" } });
    await wait(150);
    expect(document.querySelector(".hv-scan__none")!.textContent).toBe("No parts found");
  });

  it("closes the list on Escape and on a press of the mouse outside, and opens a part with a click", async () => {
    renderBox(false);
    fireEvent.change(field(), { target: { value: "P" } });
    await wait(150);
    fireEvent.keyDown(field(), { key: "Escape" });
    expect(matches()).toEqual([]);
    fireEvent.keyDown(field(), { key: "Enter" });
    await wait(0);
    fireEvent.mouseDown(document.body);
    expect(matches()).toEqual([]);
    fireEvent.keyDown(field(), { key: "Enter" });
    await wait(0);
    expect(document.querySelector(".hv-scan__barcode")!.textContent).toBe("g/12-34");
    fireEvent.click(document.querySelectorAll(".hv-scan__part")[0]);
    expect(useErpStore.getState()).toMatchObject({ currentView: "parts", selectedEntityId: "p1" });
  });
});
