import { act, fireEvent, render, screen, waitFor, within } from "@testing-library/react";
import { beforeEach, describe, expect, it, vi } from "vitest";
import { installFakeBackend, refuse, type FakeBackend } from "../../test/fakeBackend";
import { useProductionBoardStore } from "../../board/productionBoardStore";
import { useCompanyStore } from "../../master_data/companyStore";
import type { DashboardKpis } from "../../ledger/commands";
import { useReportStore } from "../reportStore";
import { compactDollars, monthLabel, shortName } from "./chartFormat";
import { topInventory } from "./ChartModules";
import { DashboardView } from "./DashboardView";
import {
  DASHBOARD_CONFIGS_KEY,
  DASHBOARD_MODULES_KEY,
  defaultModuleConfigs,
  loadActiveModules,
  useDashboardLayoutStore,
} from "./dashboardLayout";
import { useProfileStore } from "./profiles";

vi.setConfig({ testTimeout: 30_000 });

const KPIS: DashboardKpis = {
  total_customers: 3,
  total_vendors: 2,
  total_parts: 10,
  inventory_value: 1234.5,
  open_so_count: 2,
  open_so_value: 500,
  open_quote_count: 1,
  open_quote_value: 70,
  overdue_invoice_count: 0,
  overdue_invoice_value: 0,
  low_stock_alert_count: 0,
  open_po_count: 0,
  open_po_value: 0,
  active_wo_count: 0,
};

const stored = (key: string) => JSON.parse(localStorage.getItem(key) ?? "null");
const layout = () => useDashboardLayoutStore.getState();

let backend: FakeBackend;

beforeEach(() => {
  useDashboardLayoutStore.setState({ activeModules: ["kpis", "quick-actions", "trends", "board"], moduleConfigs: defaultModuleConfigs() });
  useReportStore.setState({ kpis: null, inventory: [], aging: [], salesSummary: null, monthlyTrends: [], lowStockParts: [], loading: false });
  useProductionBoardStore.setState({ board: null, kpis: null, error: null });
  useProfileStore.setState({ profiles: [], defaultProfileId: "builtin-default" });
  backend = installFakeBackend()
    .on("get_company", { onboarding_complete: true })
    .on("get_dashboard_kpis", KPIS)
    .on("get_monthly_trends", ({ months }) => Array.from({ length: Number(months) }, (_, i) => ({ month: `2030-${String((i % 12) + 1).padStart(2, "0")}`, revenue: 1, costs: 0, payments_received: 0 })))
    .on("get_low_stock_parts", [])
    .on("get_production_board", { total_lines: 0 })
    .on("get_current_kpis", {})
    .on("get_ar_aging", [{ bucket: "Current", count: 1, total: 10 }])
    .on("list_sales_orders", []);
});

describe("the module layout", () => {
  it("keeps known module ids in their stored order and falls back to the defaults", () => {
    localStorage.setItem(DASHBOARD_MODULES_KEY, JSON.stringify(["low-stock", "no-such-module", "kpis", 7]));
    expect(loadActiveModules()).toEqual(["low-stock", "kpis"]);
    localStorage.setItem(DASHBOARD_MODULES_KEY, "{not json");
    expect(loadActiveModules()).toEqual(["kpis", "quick-actions", "trends", "board"]);
  });

  const unchanged = ["kpis", "quick-actions", "trends", "board"];
  it.each([
    ["adds at the end", () => layout().addModule("low-stock"), ["kpis", "quick-actions", "trends", "board", "low-stock"]],
    ["ignores a module already shown", () => layout().addModule("trends"), unchanged],
    ["removes one", () => layout().removeModule("quick-actions"), ["kpis", "trends", "board"]],
    ["swaps with the one above", () => layout().moveModule("trends", -1), ["kpis", "trends", "quick-actions", "board"]],
    ["swaps with the one below", () => layout().moveModule("kpis", 1), ["quick-actions", "kpis", "trends", "board"]],
    ["does not move the first up", () => layout().moveModule("kpis", -1), unchanged],
    ["does not move the last down", () => layout().moveModule("board", 1), unchanged],
  ])("%s, storing a changed list at once", (_case, act, expected) => {
    act();
    expect(layout().activeModules).toEqual(expected);
    expect(stored(DASHBOARD_MODULES_KEY)).toEqual(expected === unchanged ? null : expected);
  });

  it("lays a settings change over the module's current settings and stores it", () => {
    layout().updateModuleConfig("trends", { months: 24 });
    layout().updateModuleConfig("trends", { chartType: "bar" });
    expect(stored(DASHBOARD_CONFIGS_KEY).trends).toEqual({ chartType: "bar", months: 24, showRevenue: true, showCosts: true, showPayments: true });
  });
});

describe("the dashboard", () => {
  it("fetches its figures on opening in order, and shows the strip once the figures arrive", async () => {
    render(<DashboardView />);
    await screen.findByText("§ On the shop floor");
    expect(backend.names().slice(0, 6)).toEqual([
      "get_company",
      "get_dashboard_kpis",
      "get_monthly_trends",
      "get_low_stock_parts",
      "get_production_board",
      "get_current_kpis",
    ]);
    const stats = screen.getAllByTestId("dash-stat").map((s) => s.textContent);
    expect(stats).toEqual(["Overdue Invoices$0All invoices current", "Low Stock Alerts0Inventory healthy", "Active Work Orders0Shop floor idle"]);
    // The production module waits for order lines; the other three defaults are shown.
    expect(screen.queryByTestId("dashboard-module-board")).toBeNull();
    expect(screen.getByTestId("dashboard-module-kpis")).toBeTruthy();
  });

  it.each([
    [1, 1250.4, "Overdue Invoices$1,2501 invoice past due"],
    [3, 99, "Overdue Invoices$993 invoices past due"],
  ])("reads %i overdue invoices in the strip", async (count, value, text) => {
    backend.on("get_dashboard_kpis", { ...KPIS, overdue_invoice_count: count, overdue_invoice_value: value });
    render(<DashboardView />);
    await waitFor(() => expect(screen.getAllByTestId("dash-stat")[0].textContent).toBe(text));
    expect(screen.getAllByTestId("dash-stat")[0].className).toContain("hv-stat--alert");
  });

  it("adds a module from the menu, disables the menu when all are shown and says so when none is", async () => {
    render(<DashboardView />);
    fireEvent.click(screen.getByRole("button", { name: "+ Add Module" }));
    const menu = screen.getByRole("menu");
    expect(within(menu).getAllByRole("menuitem").map((b) => b.textContent)).toEqual([
      "Recent Sales Orders",
      "AR Aging (Cards)",
      "AR Aging (Chart)",
      "Low Stock Alerts",
      "Inventory Value Chart",
      "Top Customers Chart",
    ]);
    fireEvent.click(within(menu).getByText("AR Aging (Cards)"));
    expect(screen.queryByRole("menu")).toBeNull();
    await screen.findByTestId("dash-aging-card");
    expect(layout().activeModules.at(-1)).toBe("ar-aging");

    act(() => layout().setActiveModules(["kpis", "quick-actions", "trends", "recent-so", "ar-aging", "ar-aging-chart", "board", "low-stock", "inventory-chart", "top-customers"]));
    expect((screen.getByRole("button", { name: "+ Add Module" }) as HTMLButtonElement).disabled).toBe(true);

    act(() => layout().setActiveModules(["kpis"]));
    const frame = screen.getByTestId("dashboard-module-kpis");
    expect((within(frame).getByRole("button", { name: "Move up" }) as HTMLButtonElement).disabled).toBe(true);
    expect((within(frame).getByRole("button", { name: "Move down" }) as HTMLButtonElement).disabled).toBe(true);
    fireEvent.click(within(frame).getByRole("button", { name: "Remove module" }));
    expect(screen.getByText('No modules on dashboard. Click "+ Add Module" to get started.')).toBeTruthy();
    expect(stored(DASHBOARD_MODULES_KEY)).toEqual([]);
  });

  it("asks for the trend months set in the module, and Refresh fetches every shown module again", async () => {
    layout().setActiveModules(["trends", "ar-aging"]);
    render(<DashboardView />);
    await screen.findByTestId("dash-aging-card");
    const frame = screen.getByTestId("dashboard-module-trends");
    fireEvent.click(within(frame).getByRole("button", { name: "Configure" }));
    // The settings panel is drawn with the chart library, loaded on first use.
    fireEvent.click(await within(frame).findByRole("button", { name: "24mo" }));
    await waitFor(() => expect(useReportStore.getState().monthlyTrends).toHaveLength(24));

    backend.calls.length = 0;
    fireEvent.click(screen.getByRole("button", { name: "Refresh" }));
    await waitFor(() => expect(backend.names()).toContain("get_ar_aging"));
    const months = backend.calls.filter((c) => c.cmd === "get_monthly_trends").map((c) => c.args.months);
    expect(new Set(months)).toEqual(new Set([24]));
    expect(backend.names()).not.toContain("get_company");
  });

  it("Reset asks, naming the profile, and applies the default profile's layout only when confirmed", async () => {
    layout().setActiveModules(["low-stock"]);
    render(<DashboardView />);
    fireEvent.click(screen.getByRole("button", { name: "↺ Reset" }));
    expect(within(screen.getByRole("alertdialog")).getByTestId("dialog-subject").textContent).toBe("Default");
    fireEvent.click(within(screen.getByRole("alertdialog")).getByRole("button", { name: "Cancel" }));
    expect(layout().activeModules).toEqual(["low-stock"]);
    fireEvent.click(screen.getByRole("button", { name: "↺ Reset" }));
    await act(async () => fireEvent.click(within(screen.getByRole("alertdialog")).getByRole("button", { name: "Reset" })));
    expect(screen.queryByRole("alertdialog")).toBeNull();
    expect(layout().activeModules).toEqual(["kpis", "quick-actions", "trends", "board"]);
    expect(screen.getByRole("button", { name: "↺ Reset" }).getAttribute("title")).toBe("Reset dashboard to default profile");
  });

  // The chart library is loaded only once the company's record is read and the dashboard is not the
  // onboarding wizard: until then a chart module holds its place.
  it.each([
    ["a company past its set-up", { onboarding_complete: true }, true],
    ["a record that cannot be read", refuse("no database"), true],
    ["a company in set-up", { onboarding_complete: false }, false],
  ])("draws the charts after the company's record is read, for %s", async (_case, answer, charted) => {
    useCompanyStore.setState(useCompanyStore.getInitialState(), true);
    let release!: () => void;
    const held = new Promise<void>((resolve) => (release = resolve));
    backend.on("get_company", (args) => held.then(() => (typeof answer === "function" ? answer(args) : answer)));
    render(<DashboardView />);
    await waitFor(() => expect(backend.names()).toContain("get_current_kpis"));
    const trends = screen.getByTestId("dashboard-module-trends");
    expect(trends.querySelector(".hv-chart-loading")).not.toBeNull();
    expect(screen.queryByTestId("trends-chart")).toBeNull();
    await act(async () => release());
    if (charted) expect(await screen.findByTestId("trends-chart")).toBeTruthy();
    else await waitFor(() => expect(screen.queryByTestId("dashboard-view")).toBeNull());
  });

  it("shows the reorder outcome of the low-stock module", async () => {
    layout().setActiveModules(["low-stock"]);
    backend.on("get_low_stock_parts", [{ id: "p1", part_number: "P-1", description: null, category: null, qoh: 1, reorder_point: 10, units_below: 9 }]);
    backend.on("list_native_pos", []);
    render(<DashboardView />);
    const button = await screen.findByRole("button", { name: "Auto-Reorder" });
    expect(screen.getByTestId("dash-low-stock").textContent).toBe("P-1—1109");
    for (const [answer, text] of [
      [0, "No parts have a preferred vendor set."],
      [1, "Created 1 draft PO — check Purchasing."],
      [3, "Created 3 draft POs — check Purchasing."],
    ] as const) {
      backend.on("create_reorder_pos", answer);
      fireEvent.click(button);
      await screen.findByText(text);
    }
    backend.on("create_reorder_pos", refuse("database is locked"));
    fireEvent.click(button);
    expect((await screen.findByRole("alert")).textContent).toBe("Error: database is locked");
  });
});

describe("the report store", () => {
  it("keeps the previous answer when a call fails, and leaves empty dates out of the sales summary", async () => {
    backend.on("get_inventory_valuation", [{ part_number: "P-1", description: null, category: null, qoh: 1, avg_cost: 2, extended_value: 2 }]);
    await useReportStore.getState().fetchInventory();
    backend.on("get_inventory_valuation", refuse("disk I/O error"));
    await useReportStore.getState().fetchInventory();
    expect(useReportStore.getState().inventory).toHaveLength(1);
    expect(useReportStore.getState().loading).toBe(false);

    backend.on("get_sales_summary", { total_orders: 0, total_revenue: 0, top_customers: [] });
    await useReportStore.getState().fetchSalesSummary("", "2030-01-31");
    await useReportStore.getState().fetchSalesSummary();
    expect(backend.calls.filter((c) => c.cmd === "get_sales_summary").map((c) => c.args)).toEqual([{ toDate: "2030-01-31" }, {}]);
  });
});

describe("chart labels", () => {
  it.each([
    [2_345_678, 1, 0, "$2.3M"],
    [1_000_000, 2, 1, "$1.00M"],
    [45_600, 1, 0, "$46K"],
    [45_600, 2, 1, "$45.6K"],
    [999, 1, 0, "$999"],
    [0, 1, 0, "$0"],
  ])("compacts %d with %i and %i decimals to %s", (value, m, k, text) => {
    expect(compactDollars(value, m, k)).toBe(text);
  });

  it("names months and cuts long names", () => {
    expect(monthLabel("2024-03")).toBe("Mar 24");
    expect(monthLabel("2030-12")).toBe("Dec 30");
    expect(shortName("Sixteen chars ok")).toBe("Sixteen chars ok");
    expect(shortName("Seventeen chars!!")).toBe("Seventeen char…");
  });

  it("charts the parts of the highest stock value first", () => {
    const rows = [5, 50, 20].map((v, i) => ({ part_number: `P-${i}`, description: null, category: null, qoh: 1, avg_cost: v, extended_value: v }));
    expect(topInventory(rows, 2).map((r) => r.part_number)).toEqual(["P-1", "P-2"]);
  });
});
