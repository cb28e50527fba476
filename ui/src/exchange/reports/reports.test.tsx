import { fireEvent, render, screen, waitFor } from "@testing-library/react";
import { beforeEach, describe, expect, it, vi } from "vitest";
import { installFakeBackend, refuse, type FakeBackend } from "../../test/fakeBackend";
import { useErpStore } from "../../stores/erpStore";
import { useReportStore } from "../reportStore";
import { useVendorBillStore } from "../../payables/vendorBillStore";
import type { PipelineFigures } from "../../ledger/commands";
import { pipelineLanes } from "./PipelineDiagram";
import { ReportsScreen } from "./ReportsScreen";

vi.setConfig({ testTimeout: 30_000 });

const BUCKETS = ["Current", "1-30 days", "31-60 days", "61-90 days", "90+ days"].map((bucket) => ({ bucket, count: 0, total: 0 }));

const ZERO: PipelineFigures = Object.fromEntries(
  [
    "vendors_total", "vendors_active", "po_total", "po_open", "po_open_value", "po_received_value", "parts_active", "inventory_value",
    "units_on_hand", "low_stock", "bom_count", "bom_avg_cost", "wo_total", "wo_open", "wo_open_units", "wo_complete", "customers_total",
    "customers_active", "quotes_total", "quotes_open", "quotes_open_value", "quote_conversion", "so_total", "so_open", "so_value",
    "invoice_total", "billed", "ar_outstanding", "collected", "overdue", "margin", "collected_percent",
  ].map((k) => [k, 0]),
) as unknown as PipelineFigures;

let backend: FakeBackend;

beforeEach(() => {
  useReportStore.setState({ kpis: null, inventory: [], aging: [], salesSummary: null, monthlyTrends: [], lowStockParts: [], loading: false });
  useVendorBillStore.setState({ apAging: [] });
  backend = installFakeBackend()
    .on("get_inventory_valuation", [])
    .on("get_ar_aging", BUCKETS)
    .on("get_ap_aging", [{ bucket: "Current", count: 1, total: 12.5 }])
    .on("get_sales_summary", { total_orders: 0, total_revenue: 0, top_customers: [] })
    .on("get_pipeline_figures", ZERO);
});

const tab = (name: string) => fireEvent.click(screen.getByRole("tab", { name }));

describe("the reports screen", () => {
  it("opens on Inventory Valuation every time and shows the empty reports", async () => {
    const first = render(<ReportsScreen />);
    await screen.findByText("No parts with inventory.");
    expect(screen.getByTestId("report-total").textContent).toBe("$0.00");
    tab("AR Aging");
    await waitFor(() => expect(screen.getAllByTestId("aging-card")).toHaveLength(5));
    expect(screen.getAllByTestId("aging-card").map((c) => c.textContent)).toContain("90+ days$0.000 invoices");
    tab("AP Aging");
    await screen.findByText("1 bill");
    expect(screen.getByTestId("report-total").textContent).toBe("$12.50");
    tab("Pipeline Diagram");
    const margin = (await screen.findAllByTestId("pipe-summary")).find((c) => c.textContent?.startsWith("Gross Margin"));
    expect(margin?.textContent).toBe("Gross Margin0%");
    first.unmount();

    render(<ReportsScreen />);
    expect(screen.getByRole("tab", { selected: true }).textContent).toBe("Inventory Valuation");
  });

  it("lists the invoices or bills of a picked bucket; a second pick folds the list; an invoice opens from its number", async () => {
    backend
      .on("get_ar_aging", BUCKETS.map((b) => (b.bucket === "1-30 days" ? { ...b, count: 2, total: 150 } : b)))
      .on("list_ar_aging_invoices", (a) =>
        a.bucket === "1-30 days"
          ? [
              { id: "i1", number: "INV-1002", party_name: "Acme Tools", due_date: "2026-12-01", days_past_due: 16, balance_due: 100 },
              { id: "i2", number: "INV-1005", party_name: "Beta Works", due_date: "2026-12-10", days_past_due: 7, balance_due: 50 },
            ]
          : [],
      )
      .on("list_ap_aging_bills", (a) => (a.bucket === "Current" ? [{ id: "b1", number: "VB-1001", party_name: "Steel Supply", due_date: "2027-01-31", days_past_due: 0, balance_due: 12.5 }] : []));
    render(<ReportsScreen />);
    tab("AR Aging");
    const card = (label: string) => screen.getAllByTestId("aging-card").find((c) => c.textContent?.startsWith(label))!;
    await waitFor(() => expect(screen.getAllByTestId("aging-card")).toHaveLength(5));
    fireEvent.click(card("1-30 days"));
    const list = await screen.findByTestId("aging-list");
    await waitFor(() => expect(screen.getAllByTestId("aging-row")).toHaveLength(2));
    expect(card("1-30 days").getAttribute("aria-pressed")).toBe("true");
    expect(list.querySelector(".card-header")?.textContent).toBe("1-30 days: 2 invoices");
    expect(screen.getAllByTestId("aging-row").map((r) => [...r.querySelectorAll("td")].map((td) => td.textContent))).toEqual([
      ["INV-1002", "Acme Tools", "2026-12-01", "16", "$100.00"],
      ["INV-1005", "Beta Works", "2026-12-10", "7", "$50.00"],
    ]);
    expect(backend.calls.filter((c) => c.cmd === "list_ar_aging_invoices").map((c) => c.args)).toEqual([{ bucket: "1-30 days" }]);

    fireEvent.click(card("90+ days"));
    expect(await screen.findByText("No invoices in this bucket.")).toBeTruthy();
    fireEvent.click(card("90+ days"));
    expect(screen.queryByTestId("aging-list")).toBeNull();

    fireEvent.click(card("1-30 days"));
    fireEvent.click(await screen.findByRole("button", { name: "INV-1005" }));
    expect(useErpStore.getState()).toMatchObject({ currentView: "invoices", selectedEntityId: "i2" });
  });

  it("lists the bills of an AP bucket with their vendors, and a refusal where the list would be", async () => {
    backend.on("list_ap_aging_bills", (a) => (a.bucket === "Current" ? [{ id: "b1", number: "VB-1001", party_name: "Steel Supply", due_date: "2027-01-31", days_past_due: 0, balance_due: 12.5 }] : refuse("database is locked")(a)));
    render(<ReportsScreen />);
    tab("AP Aging");
    fireEvent.click((await screen.findByText("1 bill")).closest("button")!);
    await screen.findByTestId("aging-row");
    expect([...screen.getByTestId("aging-row").querySelectorAll("td")].map((td) => td.textContent)).toEqual(["VB-1001", "Steel Supply", "2027-01-31", "0", "$12.50"]);
    expect(screen.getByTestId("aging-list").querySelector("thead")?.textContent).toBe("Bill#VendorDue DateDays Past DueBalance Due");
    useVendorBillStore.setState({ apAging: [{ bucket: "Current", count: 1, total: 12.5 }, { bucket: "1-30 days", count: 1, total: 3 }] });
    fireEvent.click((await screen.findByText("1-30 days")).closest("button")!);
    expect((await screen.findByRole("alert")).textContent).toBe("database is locked");
  });

  it("filters the sales summary with only the dates given", async () => {
    render(<ReportsScreen />);
    tab("Sales Summary");
    await screen.findByTestId("sales-total-orders");
    fireEvent.change(screen.getByLabelText("To"), { target: { value: "2030-03-31" } });
    fireEvent.click(screen.getByRole("button", { name: "Filter" }));
    fireEvent.change(screen.getByLabelText("To"), { target: { value: "" } });
    fireEvent.click(screen.getByRole("button", { name: "Filter" }));
    await waitFor(() => expect(backend.calls.filter((c) => c.cmd === "get_sales_summary")).toHaveLength(3));
    expect(backend.calls.filter((c) => c.cmd === "get_sales_summary").map((c) => c.args)).toEqual([{}, { toDate: "2030-03-31" }, {}]);
  });
});

describe("the pipeline's nodes", () => {
  it("read their empty texts on an empty database and their figures otherwise", () => {
    const empty = pipelineLanes(ZERO);
    expect(empty.sales.map((n) => [n.primary, n.secondary ?? null, n.pill ?? null, n.health])).toEqual([
      ["0", "0 total", null, "neutral"],
      ["0 total", null, null, "neutral"],
      ["0 total", "No orders yet", null, "neutral"],
      ["0 total", "No invoices", null, "neutral"],
      ["$0", "No payments yet", null, "neutral"],
    ]);
    const busy = pipelineLanes({
      ...ZERO,
      quotes_total: 3,
      quotes_open: 2,
      quotes_open_value: 12,
      quote_conversion: 33,
      wo_total: 4,
      wo_open: 2,
      wo_open_units: 12,
      wo_complete: 1,
      invoice_total: 2,
      billed: 1200,
      ar_outstanding: 150,
      collected: 1050,
      collected_percent: 88,
      overdue: 1,
    });
    expect(busy.manufacturing[1]).toMatchObject({ primary: "2 open", secondary: "1 completed", pill: "12 units queued", health: "amber" });
    expect(busy.sales[1]).toMatchObject({ primary: "2 open", secondary: "$12 pipeline", pill: "33% conv.", health: "blue" });
    expect(busy.sales[3]).toMatchObject({ primary: "$150", secondary: "outstanding", pill: "1 overdue", health: "amber" });
    expect(busy.sales[4]).toMatchObject({ primary: "$1,050", secondary: "of $1,200 billed", pill: "88% collected", health: "green" });
  });
});
