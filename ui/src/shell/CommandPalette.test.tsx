import { act, fireEvent, render } from "@testing-library/react";
import { useState } from "react";
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { useAuthSessionStore } from "../access/authSessionStore";
import { useConnectionStore } from "../stores/connectionStore";
import { useErpStore } from "../stores/erpStore";
import { DEFAULT_NAV_ORDER } from "../lib/views";
import { deferred, installFakeBackend, refuse, type FakeBackend } from "../test/fakeBackend";
import { CommandPalette, paletteDueDate } from "./CommandPalette";

const SALES_ORDERS = [
  { id: "so1", order_number: "SO-1001", customer_name: "Acme Tooling", status: "open", total: 1234.5 },
  { id: "so2", order_number: "SO-1002", customer_name: "Birch Mills", status: "shipped", total: 99.4 },
  { id: "so3", order_number: "SO-1003", customer_name: "Cobalt Works", status: "draft", total: 0 },
  // Open and invoiced already: generating again would only give back INV-3.
  { id: "so4", order_number: "SO-1004", customer_name: "Cobalt Works", status: "open", total: 10 },
];
const INVOICES = [
  { id: "i1", invoice_number: "INV-1", customer_name: "Acme Tooling", status: "overdue", balance_due: 2500.5 },
  { id: "i2", invoice_number: "INV-2", customer_name: "Birch Mills", status: "paid", balance_due: 0 },
  { id: "i3", invoice_number: "INV-3", customer_name: "Cobalt Works", status: "sent", balance_due: 10 },
];
const QUOTES = [
  { id: "q1", quote_number: "Q-1", customer_name: "Acme Tooling", status: "draft", total: 500 },
  { id: "q2", quote_number: "Q-2", customer_name: "Birch Mills", status: "sent", total: 700 },
];
const CUSTOMERS = [{ id: "c1", customer_number: "C-0001", name: "Acme Tooling" }];
const PARTS = [
  { id: "p1", part_number: "P-0001", description: "Hex bolt", qoh: 0 },
  { id: "p2", part_number: "P-0002", description: "Washer", qoh: 12 },
];

let backend: FakeBackend;
beforeEach(() => {
  backend = installFakeBackend()
    .on("list_sales_orders", SALES_ORDERS)
    .on("list_invoices", INVOICES)
    .on("list_quotes", QUOTES)
    .on("list_customers", CUSTOMERS)
    .on("list_parts", PARTS)
    // The details of the open orders name their invoices.
    .on("get_sales_order_detail", ({ id }: { id: string }) => ({ id, invoice_number: id === "so4" ? "INV-3" : null }));
  useErpStore.setState({ currentView: "dashboard", selectedEntityId: null, navOrder: [...DEFAULT_NAV_ORDER], favoritedViews: [] });
  useAuthSessionStore.setState({ user: null });
  useConnectionStore.setState({ mode: "solo", role: null });
});
afterEach(() => backend.uninstall());

/** The palette as the shell holds it: open until it closes itself. */
function Shelled() {
  const [open, setOpen] = useState(true);
  return (
    <>
      <button type="button" data-testid="reopen" onClick={() => setOpen(true)} />
      <CommandPalette open={open} onClose={() => setOpen(false)} />
    </>
  );
}

async function openPalette() {
  render(<Shelled />);
  await act(async () => undefined);
}

const box = () => document.querySelector<HTMLInputElement>('[aria-label="Command"]');
const type = (text: string) => fireEvent.change(box()!, { target: { value: text } });
const rows = () =>
  [...document.querySelectorAll('[role="option"]')].map((r) => ({
    category: r.querySelector(".hv-palette__category")!.textContent,
    label: r.querySelector(".hv-palette__label")!.textContent,
    subtitle: r.querySelector(".hv-palette__subtitle")?.textContent,
    badge: r.querySelector(".hv-palette__badge")?.textContent,
  }));
const labels = (category?: string) => rows().filter((r) => !category || r.category === category).map((r) => r.label);

describe("the palette's navigation entries", () => {
  it("match by subsequence over label, category and keywords, in the palette's order", async () => {
    await openPalette();
    type("sett");
    expect(labels("Go to")).toEqual(["Quotes", "Parts", "Notes", "Settings"]);
    type("bom");
    expect(labels("Go to")).toEqual(["BOMs"]);
    type("zzz");
    expect(document.querySelector(".hv-palette__empty")!.textContent).toBe('No results for "zzz"');
  });

  it("list favourites first in the palette's order, whatever order they were marked in", async () => {
    useErpStore.setState({ favoritedViews: ["parts", "mixer"] });
    await openPalette();
    expect(labels("★ Favorites")).toEqual(["Mixer", "Parts"]);
    expect(labels().slice(0, 3)).toEqual(["Mixer", "Parts", "Dashboard"]);
    expect(labels("Go to")).not.toContain("Parts");
    expect(labels("Go to")).toHaveLength(19);
  });

  it.each([
    ["solo", null, true],
    ["solo", "user", true],
    ["multi", "admin", true],
    ["multi", "manager", false],
    ["multi", null, false],
  ] as const)("offer Diagnostics in the %s mode to the role %s: %s", async (mode, role, offered) => {
    useConnectionStore.setState({ mode });
    useAuthSessionStore.setState({ user: role ? { user_id: "u", username: "u", role, display_name: null, session_id: "s" } : null });
    await openPalette();
    expect(labels("Go to").includes("Diagnostics")).toBe(offered);
  });

  it("mark the current view and go to a chosen view with Enter, closing", async () => {
    useErpStore.setState({ currentView: "quotes" });
    await openPalette();
    type("quotes");
    const current = document.querySelector('[data-current="true"]')!;
    expect(current.querySelector(".hv-palette__current")!.textContent).toBe("current");
    type("vendor bills");
    fireEvent.keyDown(box()!, { key: "Enter" });
    await act(async () => undefined);
    expect([useErpStore.getState().currentView, box()]).toEqual(["vendor_bills", null]);
  });
});

describe("the palette's live records", () => {
  it("are built from the five lists in their order, with actions only for open orders without an invoice and draft or open quotes", async () => {
    await openPalette();
    expect(rows().filter((r) => !["Go to", "★ Favorites"].includes(r.category!))).toEqual([
      { category: "Sales Order", label: "SO-1001", subtitle: "Acme Tooling · $1,235", badge: "open" },
      { category: "Action", label: "Generate Invoice → SO-1001", subtitle: "Acme Tooling · $1,235", badge: undefined },
      { category: "Sales Order", label: "SO-1002", subtitle: "Birch Mills · $99", badge: "shipped" },
      { category: "Sales Order", label: "SO-1003", subtitle: "Cobalt Works · $0", badge: "draft" },
      { category: "Sales Order", label: "SO-1004", subtitle: "Cobalt Works · $10", badge: "open" },
      { category: "Invoice", label: "INV-1", subtitle: "Acme Tooling · $2,501 due", badge: "overdue" },
      { category: "Invoice", label: "INV-3", subtitle: "Cobalt Works · $10 due", badge: "sent" },
      { category: "Quote", label: "Q-1", subtitle: "Acme Tooling · $500", badge: "draft" },
      { category: "Action", label: "Convert to Sales Order → Q-1", subtitle: "Acme Tooling · $500", badge: undefined },
      { category: "Customer", label: "C-0001 — Acme Tooling", subtitle: undefined, badge: undefined },
      { category: "Part", label: "P-0001", subtitle: "Hex bolt · out of stock", badge: "out of stock" },
      { category: "Part", label: "P-0002", subtitle: "Washer", badge: undefined },
    ]);
    expect(document.querySelector(".hv-palette__count")!.textContent).toBe("12 live records");
    expect(backend.calls.filter((c) => c.cmd.startsWith("list_"))).toEqual([
      { cmd: "list_sales_orders", args: { search: "", statusFilter: null } },
      { cmd: "list_invoices", args: { search: "" } },
      { cmd: "list_quotes", args: { search: "" } },
      { cmd: "list_customers", args: { search: "" } },
      { cmd: "list_parts", args: { search: "" } },
    ]);
  });

  it("leave out a list whose command fails, and reload on every opening with the query emptied", async () => {
    backend.on("list_invoices", refuse("database is locked"));
    await openPalette();
    expect(labels("Invoice")).toEqual([]);
    expect(labels("Sales Order")).toHaveLength(4);
    type("acme");
    fireEvent.keyDown(box()!, { key: "Escape" });
    backend.on("list_invoices", INVOICES);
    fireEvent.click(document.querySelector('[data-testid="reopen"]')!);
    await act(async () => undefined);
    expect(box()!.value).toBe("");
    expect(labels("Invoice")).toEqual(["INV-1", "INV-3"]);
  });

  it("keep the last records listed while an opening reloads them, but offer their actions only from the fresh lists", async () => {
    await openPalette();
    expect(labels("Action")).toContain("Generate Invoice → SO-1001");
    fireEvent.keyDown(box()!, { key: "Escape" });
    // SO-1001 is invoiced meanwhile; the reopened palette's lists are slow to come.
    const orders = deferred();
    backend.on("list_sales_orders", () => orders.promise);
    backend.on("get_sales_order_detail", ({ id }: { id: string }) => ({ id, invoice_number: id === "so1" || id === "so4" ? "INV-9" : null }));
    fireEvent.click(document.querySelector('[data-testid="reopen"]')!);
    await act(async () => undefined);
    expect(labels("Sales Order")).toContain("SO-1001");
    expect(labels("Action")).toEqual([]);
    await act(async () => orders.resolve(SALES_ORDERS));
    await act(async () => undefined);
    expect(labels("Action").filter((l) => l.startsWith("Generate Invoice"))).toEqual([]);
    expect(labels("Action")).toContain("Convert to Sales Order → Q-1");
  });

  it("run the invoice action once, due thirty local days ahead, then show the invoices closed", async () => {
    const answer = deferred();
    backend.on("generate_invoice", () => answer.promise);
    await openPalette();
    type("generate");
    fireEvent.keyDown(box()!, { key: "Enter" });
    fireEvent.keyDown(box()!, { key: "Enter" });
    await act(async () => undefined);
    expect(box()!.disabled).toBe(true);
    expect(document.querySelector(".hv-palette__running")!.textContent).toBe("running…");
    await act(async () => answer.resolve({ id: "inv-9" }));
    expect(backend.calls.filter((c) => c.cmd === "generate_invoice")).toEqual([
      { cmd: "generate_invoice", args: { salesOrderId: "so1", dueDate: paletteDueDate() } },
    ]);
    expect([useErpStore.getState().currentView, box()]).toEqual(["invoices", null]);
  });

  it.each([
    ["inv-1", "INV-1"],
    ["INV-3", "INV-3"],
    ["generate", "Generate Invoice → SO-1001"],
  ])("typing %s selects %s first: an action never over a record the user typed", async (query, selected) => {
    await openPalette();
    type(query);
    expect(document.querySelector('[aria-selected="true"] .hv-palette__label')!.textContent).toBe(selected);
  });

  it("open the typed invoice on Enter, sending no invoice action", async () => {
    await openPalette();
    type("inv-1");
    expect(labels()[0]).toBe("Generate Invoice → SO-1001");
    fireEvent.keyDown(box()!, { key: "Enter" });
    await act(async () => undefined);
    expect(backend.calls.filter((c) => c.cmd === "generate_invoice")).toEqual([]);
    expect([useErpStore.getState().currentView, box()]).toEqual(["invoices", null]);
  });

  it("stay open with the query and the view unchanged when an action fails", async () => {
    backend.on("convert_quote_to_order", refuse("Quote has already been converted"));
    await openPalette();
    type("convert to sales");
    expect(labels()).toEqual(["Convert to Sales Order → Q-1"]);
    fireEvent.keyDown(box()!, { key: "Enter" });
    await act(async () => undefined);
    await act(async () => undefined);
    expect([box()!.value, box()!.disabled, useErpStore.getState().currentView]).toEqual(["convert to sales", false, "dashboard"]);
    expect(backend.calls.filter((c) => c.cmd === "convert_quote_to_order")).toEqual([{ cmd: "convert_quote_to_order", args: { quoteId: "q1" } }]);
  });
});

describe("paletteDueDate", () => {
  it("counts thirty days in the local calendar, also late in the evening west of UTC", () => {
    const zone = process.env.TZ;
    process.env.TZ = "America/New_York";
    try {
      expect(paletteDueDate(new Date(2025, 0, 31, 23, 45))).toBe("2025-03-02");
      expect(paletteDueDate(new Date(2024, 11, 15, 0, 5))).toBe("2025-01-14");
    } finally {
      if (zone === undefined) delete process.env.TZ;
      else process.env.TZ = zone;
    }
  });
});
