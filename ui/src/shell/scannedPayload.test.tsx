import { act, fireEvent, render, screen, within } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { encodeSharePayload } from "../chains/sharePayload";
import { useCorvantiLinkStore } from "../chains/corvantiLinkStore";
import { useErpStore } from "../stores/erpStore";
import { installFakeBackend, type FakeBackend } from "../test/fakeBackend";
import { PREFILL_EVENT } from "../kit/prefill";
import { ScanBar } from "./ScanBar";

const started = vi.hoisted(() => [] as unknown[]);
vi.mock("../chains/runner", () => ({ startChainByName: async (chain: unknown) => void started.push(chain) }));

let backend: FakeBackend;
beforeEach(() => {
  started.length = 0;
  backend = installFakeBackend().on("list_parts", []);
  useErpStore.setState({ currentView: "dashboard", selectedEntityId: null });
  useCorvantiLinkStore.setState(useCorvantiLinkStore.getInitialState(), true);
});
afterEach(() => backend.uninstall());

const field = () => screen.getByLabelText("Scan barcode") as HTMLInputElement;
const searches = () => backend.calls.filter((c) => c.cmd === "list_parts").map((c) => c.args.search);

async function scan(code: string) {
  fireEvent.change(field(), { target: { value: code } });
  fireEvent.keyDown(field(), { key: "Enter" });
  await act(async () => undefined);
}

const CHAIN = {
  t: "c",
  n: "Month end",
  s: [
    { t: "n", v: "invoices", l: "Open invoices" },
    { t: "a", v: "invoices", a: "Export CSV" },
    { t: "n", v: "customers", id: "c-1" },
  ],
};
const EXPANDED = {
  name: "Month end",
  description: "Scanned chain: Month end",
  persona: "Auto",
  folder: "Scanned",
  source: "auto",
  steps: [
    { type: "navigate", view: "invoices", label: "Open invoices" },
    { type: "action", view: "invoices", actionText: "Export CSV", label: "Click: Export CSV" },
    { type: "navigate", view: "customers", entityId: "c-1", label: "customers" },
  ],
};

describe("a scanned share payload", () => {
  it("opens a record link's view for its record and empties the box, with no part search", async () => {
    render(<ScanBar />);
    await scan(encodeSharePayload({ t: "e", v: "invoices", id: "inv-7", l: "INV-7" }));
    expect(useErpStore.getState()).toMatchObject({ currentView: "invoices", selectedEntityId: "inv-7" });
    expect([field().value, searches()]).toEqual(["", []]);
  });

  it("hands a prefill to the screen on show without changing the view", async () => {
    const heard: unknown[] = [];
    const listen = (e: Event) => heard.push((e as CustomEvent).detail);
    document.addEventListener(PREFILL_EVENT, listen);
    try {
      render(<ScanBar />);
      await scan(encodeSharePayload({ t: "f", v: "parts", f: { description: "Hinge", qoh: 3 } }));
    } finally {
      document.removeEventListener(PREFILL_EVENT, listen);
    }
    expect(heard).toEqual([{ view: "parts", fields: { description: "Hinge", qoh: 3 } }]);
    expect(useErpStore.getState().currentView).toBe("dashboard");
  });

  const lowerCased = `qvlqr:${encodeSharePayload({ t: "e", v: "parts", id: "p" }).slice(6)}`;
  it.each([
    ["an unknown kind", encodeSharePayload({ t: "zz", v: "parts" }), []],
    ["a record link to no known view", encodeSharePayload({ t: "e", v: "nowhere", id: "x" }), []],
    ["a text that does not decode", "QVLQR:not base64!", ["QVLQR:not base64!"]],
    ["the prefix in other letters", lowerCased, [lowerCased]],
  ])("takes %s without acting, or searches the parts for it", async (_, code, expected) => {
    render(<ScanBar />);
    await scan(code);
    expect(searches()).toEqual(expected);
    expect(useErpStore.getState().currentView).toBe("dashboard");
  });
});

describe("a scanned chain", () => {
  it("runs only once the question is answered with Run, named and with its steps shown", async () => {
    render(<ScanBar />);
    await scan(encodeSharePayload(CHAIN));
    const dialog = within(screen.getByRole("alertdialog", { name: "Run scanned chain?" }));
    expect(dialog.getByTestId("dialog-subject").textContent).toBe("Month end");
    expect([...screen.getByTestId("scanned-chain-steps").querySelectorAll("li > span:first-child")].map((s) => s.textContent)).toEqual([
      "Open invoices",
      "Click: Export CSV",
      "customers",
    ]);
    expect([started, field().value]).toEqual([[], ""]);
    fireEvent.click(dialog.getByText("Run"));
    await act(async () => undefined);
    expect(started).toEqual([EXPANDED]);
    expect(screen.queryByRole("alertdialog")).toBeNull();
  });

  it("is kept in the chain list without running by Save, and forgotten by Cancel", async () => {
    render(<ScanBar />);
    await scan(encodeSharePayload({ ...CHAIN, p: "Sales" }));
    fireEvent.click(screen.getByText("Cancel"));
    expect([started, useCorvantiLinkStore.getState().links]).toEqual([[], []]);

    await scan(encodeSharePayload({ ...CHAIN, p: "Sales" }));
    fireEvent.click(screen.getByText("Save"));
    expect(started).toEqual([]);
    expect(useCorvantiLinkStore.getState().links).toMatchObject([{ ...EXPANDED, persona: "Sales" }]);

    // Scanned again, the saved chain of that name is the one that would run: Save is not offered twice.
    await scan(encodeSharePayload({ ...CHAIN, s: [{ t: "n", v: "vendors", l: "Somewhere else" }] }));
    const dialog = within(screen.getByRole("alertdialog"));
    expect(dialog.getByText(/You already have a chain named "Month end"/)).toBeTruthy();
    expect(screen.getByTestId("scanned-chain-steps").textContent).toContain("Open invoices");
    expect((dialog.getByText("Save") as HTMLButtonElement).disabled).toBe(true);
  });

  it("with a record opens the record at once and asks before the chain, always as persona Auto", async () => {
    render(<ScanBar />);
    await scan(encodeSharePayload({ t: "ec", v: "customers", id: "c-9", n: "Follow up", p: "Sales", s: [{ t: "n", v: "quotes" }] }));
    expect(useErpStore.getState()).toMatchObject({ currentView: "customers", selectedEntityId: "c-9" });
    fireEvent.click(screen.getByText("Run"));
    await act(async () => undefined);
    expect(started).toMatchObject([{ name: "Follow up", persona: "Auto", steps: [{ type: "navigate", view: "quotes", label: "quotes" }] }]);
  });
});
