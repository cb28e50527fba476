import { act, fireEvent, render, screen, within } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { useErpStore } from "../../../../stores/erpStore";
import { useInvoiceStore } from "../../../../sales/invoiceStore";
import { usePartStore } from "../../../../master_data/partStore";
import { usePurchaseOrderStore } from "../../../../purchasing/purchaseOrderStore";
import { useQuoteStore } from "../../../../sales/quoteStore";
import { useSalesOrderStore } from "../../../../sales/salesOrderStore";
import { useWorkOrderStore } from "../../../../production/workOrderStore";
import { deferred, installFakeBackend, refuse, type FakeBackend } from "../../../../test/fakeBackend";
import { TraceTab } from "./TraceTab";

vi.setConfig({ testTimeout: 30_000 });

const SUMMIT = "Summit Ridge Builders";
const ORDERS = [
  { id: "so1", order_number: "SO-1001", customer_name: SUMMIT, status: "open", total: 11183 },
  { id: "so2", order_number: "SO-1002", customer_name: "Harborline Marine Works", status: "draft", total: 3042.5 },
];
const POS = [
  { id: "po1", po_number: "PO-1001", vendor_name: "Circuitline Components", status: "received", total: 52 },
  { id: "po2", po_number: "PO-1002", vendor_name: "Keystone Steel Supply", status: "draft", total: 10 },
];
const WOS = [
  { id: "wo1", wo_number: "WO-1001", bom_id: "bom1", bom_name: "BOM-1001", output_part_id: "p2", output_part_number: "P-1002", qty_to_produce: 2, status: "in_progress", created_at: "2026-03-01 09:00:00" },
  { id: "wo2", wo_number: "WO-1002", bom_id: "", bom_name: "", output_part_id: "p9", output_part_number: "P-1009", qty_to_produce: 5, status: "draft", created_at: "2026-03-02 09:00:00" },
];
const QUOTES = [
  { id: "q1", quote_number: "Q-1001", customer_name: SUMMIT, status: "converted", total: 11183 },
  { id: "q2", quote_number: "Q-1002", customer_name: "Westwind Energy Systems", status: "sent", total: 5844 },
];
const PARTS = [
  { id: "p1", part_number: "P-1001", description: "Steel Mounting Bracket", qoh: 340, avg_cost: 12.5, is_active: true },
  { id: "p2", part_number: "P-1002", description: "Hex Cap Screw", qoh: 12, avg_cost: 0.4, is_active: true },
];
// Eleven invoices of the order's customer, newest first; the first is settled although its status says
// "sent". One more belongs to another customer.
const INVOICES = [
  ...Array.from({ length: 11 }, (_, i) => ({
    id: `inv${i + 1}`,
    invoice_number: `INV-${1001 + i}`,
    customer_name: SUMMIT,
    status: "sent",
    total: 100,
    balance_due: i === 0 ? 0 : 40,
  })),
  { id: "inv99", invoice_number: "INV-1099", customer_name: "Harborline Marine Works", status: "sent", total: 5000, balance_due: 5000 },
];
const SO_DETAIL = {
  id: "so1",
  order_number: "SO-1001",
  customer_name: SUMMIT,
  status: "open",
  total: 11183,
  lines: [
    { id: "l1", part_id: "p1", part_number: "P-1001", description: "Steel Mounting Bracket", qty: 200, qty_shipped: 50 },
    { id: "l2", part_id: null, part_number: null, description: "Site visit", qty: 1, qty_shipped: 0 },
  ],
};
const PO_DETAIL = {
  id: "po1",
  po_number: "PO-1001",
  vendor_name: "Circuitline Components",
  status: "received",
  total: 52,
  lines: [
    { id: "pl1", part_id: "p1", part_number: "P-1001", description: "Steel Mounting Bracket", qty_ordered: 10, qty_received: 10 },
    { id: "pl2", part_id: null, part_number: null, description: "Freight", qty_ordered: 3, qty_received: 1 },
  ],
};
const PICKS = [
  { component_part_id: "p3", part_number: "P-1003", description: "Control Panel", qty_required: 8, qoh: 12, shortfall: 0 },
  { component_part_id: "p4", part_number: "P-1004", description: "Powder Coat", qty_required: 4000, qoh: 1200, shortfall: 2800 },
];
const BOM = { id: "bom1", bom_number: "BOM-1001", description: "Frame", output_part_description: "Hex Cap Screw", total_cost: 7480 };
const QUOTE_DETAIL = {
  id: "q1",
  quote_number: "Q-1001",
  customer_name: SUMMIT,
  status: "converted",
  total: 11183,
  converted_to_order_id: "so1",
  lines: [{ id: "ql1", part_id: "p1", part_number: "P-1001", description: "Steel Mounting Bracket", qty: 200, unit_price: 24.99, line_total: 4998 }],
};

let backend: FakeBackend;
beforeEach(() => {
  const idle = { search: "", error: null, loading: false };
  useSalesOrderStore.setState({ ...idle, orders: [], selectedOrder: null, statusFilter: "" });
  usePurchaseOrderStore.setState({ ...idle, pos: [], statusFilter: "" });
  useWorkOrderStore.setState({ ...idle, workOrders: [], statusFilter: "" });
  useQuoteStore.setState({ ...idle, quotes: [], selectedQuote: null });
  useInvoiceStore.setState({ ...idle, invoices: [] });
  usePartStore.setState({ ...idle, parts: [] });
  useErpStore.setState({ currentView: "corvanti_link" });
  backend = installFakeBackend()
    .on("list_sales_orders", ORDERS)
    .on("list_native_pos", POS)
    .on("list_work_orders", WOS)
    .on("list_quotes", QUOTES)
    .on("list_invoices", INVOICES)
    .on("list_parts", PARTS)
    .on("get_sales_order_detail", (a) => (a.id === "so1" ? SO_DETAIL : { ...SO_DETAIL, id: a.id, order_number: "SO-1002", customer_name: "Harborline Marine Works", lines: [] }))
    .on("get_native_po_detail", (a) => (a.id === "po1" ? PO_DETAIL : { ...PO_DETAIL, id: a.id, po_number: "PO-1002", status: "draft" }))
    .on("get_wo_pick_list", PICKS)
    .on("get_bom_detail", BOM)
    .on("get_quote_detail", (a) => (a.id === "q1" ? QUOTE_DETAIL : { ...QUOTE_DETAIL, id: "q2", quote_number: "Q-1002", status: "sent", converted_to_order_id: null }));
});
afterEach(() => backend.uninstall());

const settle = () =>
  act(async () => {
    for (let i = 0; i < 8; i++) await Promise.resolve();
  });
async function renderTrace() {
  render(<TraceTab />);
  await settle();
}
const entries = () => screen.queryAllByTestId("trace-entry").map((e) => e.querySelector(".trace-entry__number")?.textContent);
const search = (value: string) => fireEvent.change(screen.getByPlaceholderText("Search…"), { target: { value } });
const kind = (label: string) => fireEvent.click(screen.getByRole("button", { name: label }));
async function choose(number: string) {
  fireEvent.click(screen.getAllByTestId("trace-entry").find((e) => e.textContent?.includes(number))!);
  await settle();
}
/** The chain as it reads: each card by its title, each arrow by its label ("↓" alone when it has none). */
const outline = () =>
  [...screen.getByTestId("trace-chain").children].map((el) =>
    el.getAttribute("data-testid") === "trace-card"
      ? el.querySelector(".trace-card__title")!.textContent
      : el.getAttribute("data-testid") === "trace-arrow"
        ? `↓ ${el.querySelector(".trace-arrow__label")?.textContent ?? ""}`.trim()
        : el.textContent,
  );
const card = (title: string) => screen.getByRole("region", { name: title });
const lines = (title: string) =>
  within(card(title))
    .queryAllByTestId("trace-line")
    .map((l) => [l.querySelector(".trace-line__main")?.textContent, [...(l.querySelector(".trace-line__figures")?.children ?? [])].map((f) => f.textContent)]);
const argsOf = (cmd: string) => backend.calls.filter((c) => c.cmd === cmd).map((c) => c.args);

describe("the trace picker", () => {
  it("loads the lists once and starts on sales orders with the hint", async () => {
    await renderTrace();
    expect(backend.names().sort()).toEqual(["list_invoices", "list_native_pos", "list_parts", "list_quotes", "list_sales_orders", "list_work_orders"]);
    expect(screen.getByRole("button", { name: "Sales Orders" }).getAttribute("aria-pressed")).toBe("true");
    expect(entries()).toEqual(["SO-1001", "SO-1002"]);
    expect(screen.getAllByTestId("trace-entry")[0].textContent).toBe(`SO-1001open${SUMMIT} · $11,183.00`);
    expect(screen.getByText("Select an entity on the left to trace its lifecycle")).toBeTruthy();
    expect(screen.getByText("Work orders show BOM + component parts. Quotes trace through to invoices.")).toBeTruthy();
  });

  it.each([
    ["Sales Orders", "so-1002", ["SO-1002"]],
    ["Sales Orders", "SUMMIT ridge", ["SO-1001"]],
    ["Sales Orders", "  harbor ", ["SO-1002"]],
    ["Purchase Orders", "keystone", ["PO-1002"]],
    ["Purchase Orders", "po-100", ["PO-1001", "PO-1002"]],
    ["Work Orders", "wo-1001", ["WO-1001"]],
    ["Work Orders", "p-1009", ["WO-1002"]],
    ["Work Orders", "bom-1001", ["WO-1001"]],
    ["Quotes", "westwind", ["Q-1002"]],
    ["Quotes", "Q-1001", ["Q-1001"]],
  ])("on %s, %j finds %j", async (kindLabel, text, found) => {
    await renderTrace();
    kind(kindLabel);
    search(text);
    expect(entries()).toEqual(found);
  });

  it("says when nothing matches, and a new kind clears the search and the choice", async () => {
    await renderTrace();
    search("Westwind");
    expect(entries()).toEqual([]);
    expect(screen.getByText("No results.")).toBeTruthy();
    search("");
    await choose("SO-1001");
    expect(screen.getByText("Sales Order lifecycle trace")).toBeTruthy();

    kind("Work Orders");
    expect((screen.getByPlaceholderText("Search…") as HTMLInputElement).value).toBe("");
    expect(screen.getByText("Select an entity on the left to trace its lifecycle")).toBeTruthy();
    expect(screen.getAllByTestId("trace-entry").map((e) => e.textContent)).toEqual(["WO-1001in progressP-1002 × 2", "WO-1002draftP-1009 × 5"]);
    kind("Purchase Orders");
    expect(screen.getAllByTestId("trace-entry")[0].textContent).toBe("PO-1001receivedCircuitline Components · $52.00");
  });

  it("shows at most 200 sales orders", async () => {
    const many = Array.from({ length: 250 }, (_, i) => ({ id: `s${i}`, order_number: `SO-${2000 + i}`, customer_name: "Bulk Buyer", status: "open", total: 1 }));
    backend.on("list_sales_orders", many);
    await renderTrace();
    expect(entries()).toHaveLength(200);
    expect(entries()[199]).toBe("SO-2199");
    search("SO-224");
    expect(entries()).toEqual(["SO-2240", "SO-2241", "SO-2242", "SO-2243", "SO-2244", "SO-2245", "SO-2246", "SO-2247", "SO-2248", "SO-2249"]);
  });
});

describe("a sales order's trace", () => {
  it("follows the order from its customer through its lines to the customer's invoices, on the chain page", async () => {
    const answer = deferred();
    backend.on("get_sales_order_detail", () => answer.promise);
    await renderTrace();
    await choose("SO-1001");
    expect(screen.getByText("Loading order...")).toBeTruthy();
    answer.resolve(SO_DETAIL);
    await settle();

    expect(argsOf("get_sales_order_detail")).toEqual([{ id: "so1" }]);
    expect(useErpStore.getState().currentView).toBe("corvanti_link");
    expect(screen.getByRole("heading", { name: "Sales Order lifecycle trace" })).toBeTruthy();
    expect(outline()).toEqual(["Customer", "↓ placed Sales Order", "Sales Order", "↓", "Line items", "↓ invoiced", "Invoices"]);
    expect(card("Customer").textContent).toBe(`Customer${SUMMIT}`);
    expect(card("Sales Order").textContent).toBe("Sales OrderSO-1001open$11,183.00");
    expect(lines("Line items")).toEqual([
      ["P-1001 — Steel Mounting BracketQOH: 340", ["ordered 200", "shipped 50"]],
      ["Site visit", ["ordered 1", "shipped 0"]],
    ]);
    // Five of the customer's eleven invoices show; the settled one reads paid whatever its status.
    expect(lines("Invoices")).toEqual([
      ["INV-1001", ["$100.00", "paid"]],
      ["INV-1002", ["$100.00", "sent"]],
      ["INV-1003", ["$100.00", "sent"]],
      ["INV-1004", ["$100.00", "sent"]],
      ["INV-1005", ["$100.00", "sent"]],
    ]);
    // The sums cover the first ten: 100 + 9 × 60 collected, 9 × 40 outstanding.
    expect(within(card("Invoices")).getByTestId("trace-sums").textContent).toBe("Collected$640.00Outstanding$360.00");
  });

  it("leaves its loading state and says so when the order cannot be read", async () => {
    backend.on("get_sales_order_detail", refuse("Query returned no rows"));
    await renderTrace();
    await choose("SO-1001");
    expect(screen.getByRole("alert").textContent).toBe("Could not load order detail. Query returned no rows");
    expect(screen.queryByText("Loading order...")).toBeNull();
  });

  it("shows the order last chosen when an earlier answer comes late", async () => {
    const first = deferred();
    backend.on("get_sales_order_detail", (a) => (a.id === "so1" ? first.promise : { ...SO_DETAIL, id: "so2", order_number: "SO-1002", customer_name: "Harborline Marine Works", lines: [] }));
    await renderTrace();
    await choose("SO-1001");
    await choose("SO-1002");
    first.resolve(SO_DETAIL);
    await settle();
    expect(card("Sales Order").textContent).toContain("SO-1002");
    expect(lines("Invoices")).toEqual([["INV-1099", ["$5,000.00", "sent"]]]);
  });
});

describe("a purchase order's trace", () => {
  it("shows each line's stock and cost now, how much came in, and the inventory note once all is received", async () => {
    await renderTrace();
    kind("Purchase Orders");
    await choose("PO-1001");
    expect(screen.getByRole("heading", { name: "Purchase Order lifecycle trace" })).toBeTruthy();
    expect(outline()).toEqual(["Vendor", "↓ fulfilled by Purchase Order", "Purchase Order", "↓ line items ordered", "Line items", "↓ parts added to inventory", "Inventory"]);
    expect(card("Vendor").textContent).toBe("VendorCircuitline Components");
    expect(lines("Line items")).toEqual([
      ["P-1001 — Steel Mounting BracketQOH now: 340 · Avg cost: $12.50", ["ordered 10", "received 10", "100% received"]],
      ["Freight", ["ordered 3", "received 1", "33% received"]],
    ]);
    expect(card("Inventory").textContent).toContain("✓ All items received — inventory updated, weighted avg cost recalculated");

    await choose("PO-1002");
    expect(outline()).toEqual(["Vendor", "↓ fulfilled by Purchase Order", "Purchase Order", "↓ line items ordered", "Line items"]);
  });

  it("says so when the order cannot be read", async () => {
    const answer = deferred();
    backend.on("get_native_po_detail", () => answer.promise);
    await renderTrace();
    kind("Purchase Orders");
    await choose("PO-1001");
    expect(screen.getByText("Loading PO…")).toBeTruthy();
    answer.reject(new Error("disk I/O error"));
    await settle();
    expect(screen.getByRole("alert").textContent).toBe("Could not load PO detail.");
  });
});

describe("a work order's trace", () => {
  it("shows the bill of materials, each component against stock, and the output part", async () => {
    const bom = deferred();
    backend.on("get_bom_detail", () => bom.promise);
    await renderTrace();
    kind("Work Orders");
    await choose("WO-1001");
    expect(screen.getByText("Loading BOM…")).toBeTruthy();
    bom.resolve(BOM);
    await settle();

    expect(argsOf("get_wo_pick_list")).toEqual([{ id: "wo1" }]);
    expect(argsOf("get_bom_detail")).toEqual([{ id: "bom1" }]);
    expect(outline()).toEqual(["Work Order", "↓ uses Bill of Materials", "Bill of Materials", "↓ requires components", "Components", "↓ produces output part", "Output Part"]);
    expect(card("Work Order").textContent).toBe("Work OrderWO-1001in progress× 2");
    expect(card("Bill of Materials").textContent).toBe("Bill of MaterialsBOM-1001Frame$7,480.00");
    expect(lines("Components")).toEqual([
      ["P-1003Control Panel", ["need 8", "QOH 12", "✓ OK"]],
      ["P-1004Powder Coat", ["need 4000", "QOH 1200", "⚠ short 2800"]],
    ]);
    expect(card("Output Part").textContent).toBe("Output PartP-1002Hex Cap Screw");
  });

  it.each([
    ["a work order without a BOM", "WO-1002", {}, ["No BOM linked", "Loading trace…"]],
    ["a BOM that cannot be read", "WO-1001", { bom: refuse("Query returned no rows") }, ["Failed to load BOM details"]],
    ["a BOM without components", "WO-1001", { picks: [] }, ["No components defined."]],
  ])("says so for %s", async (_, number, answers: { bom?: unknown; picks?: unknown }, texts) => {
    if (answers.bom) backend.on("get_bom_detail", answers.bom);
    if (answers.picks) backend.on("get_wo_pick_list", answers.picks);
    if (number === "WO-1002") backend.on("get_wo_pick_list", () => new Promise(() => undefined));
    await renderTrace();
    kind("Work Orders");
    await choose(number);
    for (const t of texts) expect(screen.getByText(t)).toBeTruthy();
  });

  it("says the work order is not found once it left the list", async () => {
    await renderTrace();
    kind("Work Orders");
    await choose("WO-1001");
    act(() => useWorkOrderStore.setState({ workOrders: [WOS[1]] }));
    expect(screen.getByText("Work order not found.")).toBeTruthy();
  });
});

describe("a quote's trace", () => {
  it("follows a converted quote to its order, the invoices and what was collected", async () => {
    await renderTrace();
    kind("Quotes");
    await choose("Q-1001");
    expect(argsOf("get_quote_detail")).toEqual([{ id: "q1" }]);
    expect(argsOf("get_sales_order_detail")).toEqual([{ id: "so1" }]);
    expect(screen.getByRole("heading", { name: "Quote lifecycle trace" })).toBeTruthy();
    expect(outline()).toEqual([
      "Customer",
      "↓ requested quote",
      "Quote",
      "↓",
      "Line items",
      "↓ converted to Sales Order",
      "Sales Order",
      "↓ invoiced",
      "Invoices",
      "↓ payment status",
      "Payment status",
    ]);
    expect(lines("Line items")).toEqual([["P-1001 — Steel Mounting Bracket", ["200 × $24.99", "$4,998.00"]]]);
    expect(within(card("Sales Order")).getByText("Order line items")).toBeTruthy();
    expect(lines("Sales Order")).toEqual([
      ["P-1001 — Steel Mounting Bracket", ["shipped: 50/200"]],
      ["Site visit", ["shipped: 0/1"]],
    ]);
    expect(lines("Invoices")).toHaveLength(5);
    expect(card("Payment status").textContent).toBe("Payment statusCollected$640.00Outstanding$360.00");
  });

  it("stops at the quote while it is not converted", async () => {
    await renderTrace();
    kind("Quotes");
    await choose("Q-1002");
    expect(outline()).toEqual(["Customer", "↓ requested quote", "Quote", "↓", "Line items", "Quote not yet converted to a Sales Order."]);
    expect(argsOf("get_sales_order_detail")).toEqual([]);
  });

  it("says so when the quote cannot be read", async () => {
    const answer = deferred();
    backend.on("get_quote_detail", () => answer.promise);
    await renderTrace();
    kind("Quotes");
    await choose("Q-1001");
    expect(screen.getByText("Loading trace…")).toBeTruthy();
    answer.reject(new Error("database is locked"));
    await settle();
    expect(screen.getByRole("alert").textContent).toBe("Could not load quote detail.");
  });
});
