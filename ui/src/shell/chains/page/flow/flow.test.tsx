import { act, render, screen, within } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { useBomStore } from "../../../../inventory/bomStore";
import { useCustomerStore } from "../../../../master_data/customerStore";
import { useInvoiceStore } from "../../../../sales/invoiceStore";
import { usePartStore } from "../../../../master_data/partStore";
import { usePurchaseOrderStore } from "../../../../purchasing/purchaseOrderStore";
import { useQuoteStore } from "../../../../sales/quoteStore";
import { useSalesOrderStore } from "../../../../sales/salesOrderStore";
import { useVendorStore } from "../../../../master_data/vendorStore";
import { useWorkOrderStore } from "../../../../production/workOrderStore";
import { installFakeBackend, refuse, type FakeBackend } from "../../../../test/fakeBackend";
import { FlowTab } from "./FlowTab";
import { flowFigures } from "./flowFigures";

vi.setConfig({ testTimeout: 30_000 });

// A small business: one of each kind of record that a figure counts or leaves out.
const LISTS = {
  list_vendors: [{ is_active: true }, { is_active: false }],
  list_native_pos: [
    { status: "draft", total: 100 },
    { status: "sent", total: 50 },
    { status: "received", total: 300.5 },
    { status: "cancelled", total: 40 },
  ],
  list_parts: [
    { is_active: true, qoh: 10, avg_cost: 2, reorder_point: 10 },
    { is_active: true, qoh: 5, avg_cost: 1.5, reorder_point: 0 },
    { is_active: true, qoh: 0, avg_cost: 9, reorder_point: 0 },
    { is_active: false, qoh: 100, avg_cost: 10, reorder_point: 500 },
  ],
  list_boms: [{ total_cost: 100 }, { total_cost: 50.4 }],
  list_work_orders: [
    { status: "draft", qty_to_produce: 2 },
    { status: "in_progress", qty_to_produce: 3 },
    { status: "complete", qty_to_produce: 4 },
    { status: "cancelled", qty_to_produce: 1 },
  ],
  list_customers: [{ is_active: true }, { is_active: true }, { is_active: false }],
  list_quotes: [
    { status: "draft", total: 10 },
    { status: "sent", total: 20 },
    { status: "converted", total: 30 },
    { status: "expired", total: 40 },
  ],
  list_sales_orders: [
    { status: "open", total: 100 },
    { status: "draft", total: 50 },
    { status: "shipped", total: 25 },
  ],
  list_invoices: [
    { total: 1000, balance_due: 0, due_date: "2026-01-01", status: "paid" },
    { total: 500, balance_due: 200, due_date: "2026-01-01", status: "sent" },
    { total: 300, balance_due: 300, due_date: "2099-01-01", status: "sent" },
  ],
};

let backend: FakeBackend;
beforeEach(() => {
  const idle = { search: "", error: null, loading: false };
  useVendorStore.setState({ ...idle, vendors: [] });
  usePurchaseOrderStore.setState({ ...idle, pos: [], statusFilter: "" });
  usePartStore.setState({ ...idle, parts: [] });
  useBomStore.setState({ ...idle, boms: [] });
  useWorkOrderStore.setState({ ...idle, workOrders: [], statusFilter: "" });
  useCustomerStore.setState({ ...idle, customers: [] });
  useQuoteStore.setState({ ...idle, quotes: [] });
  useSalesOrderStore.setState({ ...idle, orders: [], statusFilter: "" });
  useInvoiceStore.setState({ ...idle, invoices: [] });
  backend = installFakeBackend();
  for (const [cmd, rows] of Object.entries(LISTS)) backend.on(cmd, rows);
});
afterEach(() => backend.uninstall());

const settle = () =>
  act(async () => {
    for (let i = 0; i < 8; i++) await Promise.resolve();
  });

async function renderFlow() {
  render(<FlowTab />);
  expect(screen.getByText("Loading...")).toBeTruthy();
  await settle();
  return screen.getByTestId("flow-tab");
}

/** Each card of a lane as [title, primary, secondary, pill, health]. */
function laneCards(lane: HTMLElement) {
  return within(lane)
    .queryAllByTestId("pipe-node")
    .map((n) => [
      n.querySelector(".pipe__node-title")?.textContent,
      n.querySelector(".pipe__node-primary")?.textContent,
      n.querySelector(".pipe__node-secondary")?.textContent ?? null,
      n.querySelector(".pipe__pill")?.textContent ?? null,
      n.dataset.health,
    ]);
}

describe("the flow overview", () => {
  it("loads every list once with no filter and shows each figure of the business", async () => {
    const flow = await renderFlow();
    expect(backend.calls.map((c) => c.cmd).sort()).toEqual(Object.keys(LISTS).sort());
    expect(backend.calls.every((c) => Object.keys(c.args).length === 0)).toBe(true);

    const summary = screen.getAllByTestId("pipe-summary").map((s) => [s.querySelector(".dash-kpi__label")?.textContent, s.querySelector(".dash-kpi__value")?.textContent]);
    // Revenue 1,800; spend is the received order only; margin (1,800 − 300.5) ÷ 1,800 = 83.3%; inventory
    // 10 × 2 + 5 × 1.5 over active parts.
    expect(summary).toEqual([
      ["Total Revenue", "$1,800"],
      ["PO Spend (COGS)", "$301"],
      ["Gross Margin", "83%"],
      ["AR Outstanding", "$500"],
      ["Inventory Value", "$28"],
    ]);

    const lanes = screen.getAllByTestId("pipe-lane");
    expect(lanes.map((l) => l.getAttribute("aria-label"))).toEqual(["Supply Chain", "Manufacturing", "Sales"]);
    expect(laneCards(lanes[0])).toEqual([
      ["VENDORS", "1", "2 total", null, "blue"],
      ["PURCHASE ORDERS", "2 open", "$150 pending", "$301 spent", "amber"],
      ["PARTS INVENTORY", "3 parts", "15 units on hand", "$28", "amber"],
    ]);
    // The part at its reorder point is low; the one with no reorder point and the inactive one are not.
    expect(within(lanes[0]).getByTestId("pipe-low-stock").textContent).toBe("Low Stock1parts below reorder");
    expect(laneCards(lanes[1])).toEqual([
      ["BILLS OF MATERIALS", "2 BOMs", "$75 avg cost", null, "purple"],
      ["WORK ORDERS", "2 open", "1 completed", "5 units queued", "amber"],
    ]);
    expect(laneCards(lanes[2])).toEqual([
      ["CUSTOMERS", "2", "3 total", null, "green"],
      ["QUOTES", "2 open", "$30 pipeline", "25% conv.", "blue"],
      ["SALES ORDERS", "1 open", "$175", null, "amber"],
      ["INVOICES", "$500", "outstanding", "1 overdue", "amber"],
      ["COLLECTED", "$1,300", "of $1,800 billed", "72% collected", "green"],
    ]);

    const connectors = [...flow.querySelectorAll(".pipe__connector")].map((c) => [...c.children].map((s) => s.textContent));
    expect(connectors).toEqual([
      ["Components issued", "$75 avg BOM cost", "Manufacturing ↓"],
      ["Finished goods", "1 runs complete", "Sales ↓"],
    ]);
    const legend = flow.querySelector(".pipe__legend")!;
    expect([...legend.children].map((c) => [c.textContent, c.querySelector(".pipe__swatch")?.className ?? null])).toEqual([
      ["Node health:", null],
      ["Healthy / complete", "pipe__swatch pipe--green"],
      ["Active / in pipeline", "pipe__swatch pipe--blue"],
      ["Attention needed", "pipe__swatch pipe--amber"],
      ["Manufacturing", "pipe__swatch pipe--purple"],
      ["Empty / no data", "pipe__swatch pipe--neutral"],
    ]);
  });

  it("reads its empty texts and grey cards on an empty business", async () => {
    for (const cmd of Object.keys(LISTS)) backend.on(cmd, []);
    await renderFlow();
    const lanes = screen.getAllByTestId("pipe-lane");
    expect(lanes.flatMap(laneCards)).toEqual([
      ["VENDORS", "0", "0 total", null, "neutral"],
      ["PURCHASE ORDERS", "0 total", "$0 received", null, "neutral"],
      ["PARTS INVENTORY", "0 parts", "0 units on hand", "$0", "neutral"],
      ["BILLS OF MATERIALS", "0 BOMs", "No BOMs yet", null, "neutral"],
      ["WORK ORDERS", "0 total", "None completed", null, "neutral"],
      ["CUSTOMERS", "0", "0 total", null, "neutral"],
      ["QUOTES", "0 total", null, null, "neutral"],
      ["SALES ORDERS", "0 total", "No orders yet", null, "neutral"],
      ["INVOICES", "0 total", "No invoices", null, "neutral"],
      ["COLLECTED", "$0", "No payments yet", null, "neutral"],
    ]);
    expect(screen.getAllByTestId("pipe-summary").map((s) => s.querySelector(".dash-kpi__value")?.textContent)).toEqual(["$0", "$0", "0%", "$0", "$0"]);
    expect(screen.queryByTestId("pipe-low-stock")).toBeNull();
  });

  it("says which list failed and still counts the ones that loaded", async () => {
    backend.on("list_invoices", refuse("database is locked"));
    await renderFlow();
    expect(screen.getByRole("alert").textContent).toBe("database is locked");
    expect(screen.getAllByTestId("pipe-summary")[0].querySelector(".dash-kpi__value")?.textContent).toBe("$0");
    expect(screen.getAllByTestId("pipe-node")[0].querySelector(".pipe__node-secondary")?.textContent).toBe("2 total");
  });
});

describe("the flow figures", () => {
  it.each([
    ["a due date before today with a balance", { total: 10, balance_due: 5, due_date: "2026-06-01" }, 1],
    ["a due date of today, whose midnight has passed", { total: 10, balance_due: 5, due_date: "2026-06-02" }, 1],
    ["a due date after today", { total: 10, balance_due: 5, due_date: "2026-06-03" }, 0],
    ["a settled invoice", { total: 10, balance_due: 0, due_date: "2026-06-01" }, 0],
    ["no due date", { total: 10, balance_due: 5, due_date: null }, 0],
  ])("counts %s as overdue %i time(s)", (_, invoice, count) => {
    const empty = { vendors: [], purchaseOrders: [], parts: [], boms: [], workOrders: [], customers: [], quotes: [], salesOrders: [] };
    expect(flowFigures({ ...empty, invoices: [invoice] }, new Date("2026-06-02T12:00:00Z")).overdue).toBe(count);
  });

  it("gives a negative margin when purchases exceed revenue, rounded half away from zero", () => {
    const empty = { vendors: [], parts: [], boms: [], workOrders: [], customers: [], quotes: [], salesOrders: [] };
    const f = flowFigures({ ...empty, invoices: [{ total: 200, balance_due: 0, due_date: null }], purchaseOrders: [{ status: "received", total: 205 }] });
    expect(f.margin).toBe(-3);
  });
});
