import { act, fireEvent, render, screen, waitFor, within } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { documentMoney, letterDocument } from "../../lib/pdf";
import { jsPDF } from "jspdf";
import { useCompanyStore } from "../../master_data/companyStore";
import { useCustomerPoStore } from "../customerPoStore";
import { useToastStore } from "../../stores/toastStore";
import { installFakeBackend, refuse, type FakeBackend } from "../../test/fakeBackend";
import { CustomerPoView } from "./CustomerPoDetail";
import type { HistoryEntry } from "../../production/commands";
import { historyDescription, historyTime, moveRefusalText, poFileName } from "./customerPos";
import { HEADER_SPACING, purchaseOrderColumns, purchaseOrderMeta, purchaseOrderRows } from "./CustomerPoDocument";
import { company } from "../../test/records";

vi.setConfig({ testTimeout: 30_000 });

const ORDERS = [
  { id: "po1", po_number: "CPO-1", total: 1500, entry_date: "2026-03-01T08:00:00Z", status: "open", line_count: 1, created_at: "x", updated_at: "2026-03-02 10:11:12" },
  { id: "po2", po_number: "CPO-2", total: 20, entry_date: null, status: "closed", line_count: 2, created_at: "x", updated_at: "2026-03-03T01:02:03Z" },
];
const line = (id: string, station: string | null, label: string | null, status = "open") => ({
  id, ordline_id: `OL-${id}`, station_id: station, station_label: label, promise_date: "2026-03-10", target_wip_date: null,
  ext_resale: 1234.5, ext_cost: 800, on_target: true, status,
});
const DETAIL = { ...ORDERS[0], line_count: 3, lines: [line("a", "wire", "Wire"), line("b", "gone", null), line("c", "terminal", "Terminal", "completed")] };
const STATIONS = [
  { id: "unreleased", label: "Unreleased" },
  { id: "wire", label: "Wire" },
  { id: "terminal", label: "Terminal" },
];

let backend: FakeBackend;
beforeEach(() => {
  useCustomerPoStore.setState({ orders: [], selectedOrderId: null, selectedOrder: null, statusFilter: null, loading: false, error: null });
  useCompanyStore.setState({ company: null, loading: false });
  useToastStore.setState({ toasts: [] });
  backend = installFakeBackend().on("list_pos", ORDERS).on("get_po_detail", DETAIL).on("list_stations", STATIONS);
});
afterEach(() => backend.uninstall());

async function settle() {
  await act(async () => {
    for (let i = 0; i < 8; i++) await Promise.resolve();
  });
}
const argsOf = (cmd: string) => backend.calls.filter((c) => c.cmd === cmd).map((c) => c.args);
async function openOrder() {
  render(<CustomerPoView />);
  await settle();
  fireEvent.click(screen.getAllByTestId("po-row")[0]);
  await settle();
}
const lineRow = (i: number) => screen.getAllByTestId("line-row")[i];

describe("the orders list", () => {
  it("lists every order with its dates and sends the filter, null for all", async () => {
    render(<CustomerPoView />);
    await settle();
    const [first, second] = screen.getAllByTestId("po-row").map((r) => [...r.querySelectorAll("td")].map((td) => td.textContent));
    expect(first).toEqual(["CPO-1", "$1,500.00", "2026-03-01", "1", "open", "2026-03-02 10:11:12"]);
    expect(second).toEqual(["CPO-2", "$20.00", "—", "2", "closed", "2026-03-03"]);
    fireEvent.change(screen.getByLabelText("Status"), { target: { value: "open" } });
    fireEvent.change(screen.getByLabelText("Status"), { target: { value: "all" } });
    await settle();
    expect(argsOf("list_pos")).toEqual([{ statusFilter: null }, { statusFilter: "open" }, { statusFilter: null }]);
  });

  it("shows a failed load above the rows it had", async () => {
    render(<CustomerPoView />);
    await settle();
    backend.on("list_pos", refuse("database is locked"));
    fireEvent.click(screen.getByRole("button", { name: "Refresh" }));
    await settle();
    expect(screen.getByRole("alert").textContent).toBe("database is locked");
    expect(screen.getAllByTestId("po-row")).toHaveLength(2);
  });

  it("keeps the row marked but shows the placeholder when the order is gone", async () => {
    backend.on("get_po_detail", null);
    await openOrder();
    expect(screen.getByText("Select a purchase order to view details")).toBeTruthy();
    expect(screen.getAllByTestId("po-row")[0].getAttribute("data-selected")).toBe("true");
  });
});

describe("an order's lines", () => {
  it("shows the head and lines; a completed line offers only History, a line without a label its station id", async () => {
    await openOrder();
    const detail = screen.getByTestId("legacy-po-detail");
    expect(within(detail).getByText("Entry: 2026-03-01 · 3 lines")).toBeTruthy();
    expect(within(lineRow(1)).getByText("gone")).toBeTruthy();
    const buttons = (i: number) => within(lineRow(i)).getAllByRole("button").map((b) => b.textContent);
    expect(buttons(0)).toEqual(["Move", "Complete", "History"]);
    expect(buttons(2)).toEqual(["History"]);
  });

  it("offers the configured stations but the line's own, shows a refused move, and closes after a move", async () => {
    await openOrder();
    fireEvent.click(within(lineRow(0)).getByText("Move"));
    await settle();
    const dialog = screen.getByTestId("move-line-dialog");
    expect(within(dialog).getByText("Move Line OL-a")).toBeTruthy();
    const options = [...dialog.querySelectorAll("option")].map((o) => [o.value, o.textContent]);
    expect(options).toEqual([["", "Select station..."], ["unreleased", "Unreleased"], ["terminal", "Terminal"]]);
    const move = within(dialog).getByRole("button", { name: "Move" });
    expect(move).toHaveProperty("disabled", true);

    backend.on("move_order_line", refuse("Invalid station transition: 'wire' -> 'unreleased'"));
    fireEvent.change(within(dialog).getByLabelText("Move to"), { target: { value: "unreleased" } });
    fireEvent.click(move);
    await settle();
    expect(within(screen.getByTestId("move-line-dialog")).getByRole("alert").textContent).toBe(
      "The workflow does not allow a line to move from Wire to Unreleased.",
    );

    backend.on("move_order_line", null);
    const again = screen.getByTestId("move-line-dialog");
    fireEvent.change(within(again).getByLabelText("Move to"), { target: { value: "terminal" } });
    fireEvent.click(within(again).getByRole("button", { name: "Move" }));
    await settle();
    expect(screen.queryByTestId("move-line-dialog")).toBeNull();
    expect(argsOf("move_order_line").at(-1)).toEqual({ request: { line_id: "a", to_station: "terminal", moved_by: "operator" } });
    expect(argsOf("get_po_detail")).toHaveLength(2);
  });

  it.each([
    ["Invalid station transition: 'wire' -> 'gone'", "The workflow does not allow a line to move from Wire to gone."],
    ["Order line not found: a", "Order line not found: a"],
  ])("words the refusal %j as %j", (message, shown) => expect(moveRefusalText(message, STATIONS)).toBe(shown));

  it("completes a line at once and reloads; a failure shows in an alert", async () => {
    const alert = vi.spyOn(window, "alert").mockImplementation(() => undefined);
    await openOrder();
    backend.on("complete_order_line", null);
    fireEvent.click(within(lineRow(0)).getByText("Complete"));
    await settle();
    expect(argsOf("complete_order_line")).toEqual([{ lineId: "a" }]);
    expect(argsOf("get_po_detail")).toHaveLength(2);

    backend.on("complete_order_line", refuse("Order line already completed: a"));
    fireEvent.click(within(lineRow(0)).getByText("Complete"));
    await settle();
    expect(alert).toHaveBeenCalledWith("Failed to complete line: Order line already completed: a");
    alert.mockRestore();
  });

  it("shows a line's history newest-last with its descriptions, and an empty history when it cannot be read", async () => {
    backend.on("get_order_line_history", [
      { event_type: "OrderLineCreated", event_data: { station_id: "wire" }, created_at: "2026-03-01T08:00:00.123Z", sequence_id: 1 },
      { event_type: "OrderLineMoved", event_data: { from_station: "wire", to_station: "terminal" }, created_at: "2026-03-02T09:30:00+00:00", sequence_id: 2 },
    ]);
    await openOrder();
    fireEvent.click(within(lineRow(0)).getByText("History"));
    await settle();
    const entries = screen.getAllByTestId("history-entry").map((e) => e.textContent);
    expect(entries).toEqual(["Order Line CreatedCreated at wire2026-03-01 08:00:00#1", "Order Line Movedwire -> terminal2026-03-02 09:30:00+00:00#2"]);
    fireEvent.click(within(screen.getByTestId("line-history-dialog")).getByRole("button", { name: "Close" }));
    backend.on("get_order_line_history", refuse("boom"));
    fireEvent.click(within(lineRow(1)).getByText("History"));
    await settle();
    expect(screen.getByText("No history found")).toBeTruthy();
  });

  it.each<[string, Record<string, unknown>, string]>([
    ["OrderLineCreated", { station_id: "" }, "Created at unknown"],
    ["OrderLinePromiseDateUpdated", { new_date: "2026-04-01" }, "none -> 2026-04-01"],
    ["OrderLinePromiseDateUpdated", { old_date: "2026-03-01", new_date: "2026-04-01" }, "2026-03-01 -> 2026-04-01"],
    ["OrderLineCompleted", {}, "Marked complete"],
    ["SomethingElse", { a: 1 }, '{"a":1}'],
  ])("describes %s %j as %j", (event_type, event_data, text) => {
    expect(historyDescription({ event_type, event_data, created_at: "", sequence_id: 1 } as HistoryEntry)).toBe(text);
  });

  it("reads a time without a date separator whole", () => {
    expect(historyTime("2026-03-01 08:00:00")).toBe("2026-03-01 08:00:00");
  });
});

describe("the printed order", () => {
  it("does nothing without the company record, else saves under a safe name and opens the file", async () => {
    await openOrder();
    fireEvent.click(screen.getByRole("button", { name: "PDF" }));
    await settle();
    expect(backend.names()).not.toContain("save_export_file");

    act(() => useCompanyStore.setState({ company: company({ name: "Acme", address: null, phone: "555", email: null, tax_id: "12-3" }) }));
    backend.on("save_export_file", "/data/exports/purchase_orders/CPO-1.pdf").on("open_file", refuse("no opener"));
    fireEvent.click(screen.getByRole("button", { name: "PDF" }));
    await waitFor(() => expect(argsOf("open_file")).toHaveLength(1));
    const [saved] = argsOf("save_export_file");
    expect(saved.filename).toBe("CPO-1.pdf");
    expect(saved.kind).toBe("purchase_order_pdf");
    const bytes = saved.data as number[];
    expect(String.fromCharCode(...bytes.slice(0, 5))).toBe("%PDF-");
    expect(argsOf("open_file")).toEqual([{ path: "/data/exports/purchase_orders/CPO-1.pdf" }]);
    expect(useToastStore.getState().toasts.map((t) => [t.type, t.message])).toEqual([
      ["warning", "PDF saved to /data/exports/purchase_orders/CPO-1.pdf. It could not open automatically. Open the saved file with your PDF viewer. Details: no opener"],
    ]);
    expect(screen.getByRole("button", { name: "PDF" })).toHaveProperty("disabled", false);
  });

  it("reports a failed save in an error toast", async () => {
    useCompanyStore.setState({ company: company({ name: "Acme" }) });
    backend.on("save_export_file", refuse("Failed to write export file"));
    await openOrder();
    fireEvent.click(screen.getByRole("button", { name: "PDF" }));
    await waitFor(() => expect(useToastStore.getState().toasts).toHaveLength(1));
    expect(useToastStore.getState().toasts.map((t) => t.message)).toEqual(["PDF failed: Failed to write export file"]);
  });

  it.each([
    ["CPO-1001", "CPO-1001.pdf"],
    ["../../etc/passwd", "passwd.pdf"],
    ["C:\\temp\\PO 7", "PO 7.pdf"],
    ["..", "purchase-order.pdf"],
    ["PO:1*2?", "PO12.pdf"],
    ["", "purchase-order.pdf"],
  ])("names the file of PO %j %j", (number, name) => {
    expect(poFileName(number)).toBe(name);
  });

  it("prints the label or a dash for the station, dates before T, money with two decimals and the minus after $", () => {
    expect(purchaseOrderRows(DETAIL)).toEqual([
      ["OL-a", "Wire", "2026-03-10", "$1,234.50", "$800.00", "open"],
      ["OL-b", "—", "2026-03-10", "$1,234.50", "$800.00", "open"],
      ["OL-c", "Terminal", "2026-03-10", "$1,234.50", "$800.00", "completed"],
    ]);
    expect(purchaseOrderMeta(DETAIL)).toEqual([
      { label: "Entry Date", value: "2026-03-01" },
      { label: "Status", value: "Open" },
      { label: "Lines", value: "3" },
    ]);
    expect([documentMoney(-1234567.891), documentMoney(0), documentMoney(-0.001)]).toEqual(["$-1,234,567.89", "$0.00", "$0.00"]);
  });

  it("keeps every header and cell clear of its neighbours, with a wide order's figures", () => {
    const doc = letterDocument(jsPDF);
    const left = 40;
    const width = doc.internal.pageSize.getWidth() - 2 * left;
    const columns = purchaseOrderColumns(left, width);
    const wide = { lines: [{ ordline_id: "OL-2026-00042", station_label: "Final Inspection", promise_date: "2026-12-31", ext_resale: -1234567.89, ext_cost: 987654.32, status: "completed" }] };
    const spans = (texts: string[], size: number, spacing: number) => {
      doc.setFontSize(size);
      return texts.map((t, i) => {
        const w = doc.getTextWidth(t) + spacing * t.length;
        const { x, right } = columns[i];
        return right ? [x - w, x] : [x, x + w];
      });
    };
    for (const row of [
      spans(columns.map((c) => c.header.toUpperCase()), 8, HEADER_SPACING),
      spans(purchaseOrderRows(wide)[0], 9, 0),
    ]) {
      for (let i = 1; i < row.length; i++) expect(row[i][0] - row[i - 1][1]).toBeGreaterThanOrEqual(8);
      expect(row.at(-1)![1]).toBeLessThanOrEqual(left + width);
    }
  });
});
