import { act, fireEvent, render, screen, waitFor, within } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { useBackupConfigStore } from "../system/backupConfigStore";
import { useCompanyStore } from "../master_data/companyStore";
import { useContextMenuStore } from "../stores/contextMenuStore";
import { useCustomerStore } from "../master_data/customerStore";
import { useErpStore } from "../stores/erpStore";
import { usePartStore } from "../master_data/partStore";
import { useQuoteStore } from "./quoteStore";
import { useSalesOrderStore } from "./salesOrderStore";
import { useToastStore } from "../stores/toastStore";
import { installFakeBackend, refuse, type FakeBackend } from "../test/fakeBackend";
import { useTaxRateStore } from "../ledger/taxRateStore";
import { QuotesScreen } from "./QuotesScreen";
import { SalesOrdersScreen } from "./SalesOrdersScreen";

vi.setConfig({ testTimeout: 30_000 });

const ROW = { id: "so1", order_number: "SO-1001", customer_name: "Acme Tools", status: "open", total: 150, created_at: "2026-12-14 09:30:00" };
const detail = (status: string, lines = LINES) => ({ ...ROW, customer_id: "c1", status, subtotal: 150, tax: 0, notes: null, lines });
const LINES = [
  { id: "l1", part_id: "p1", part_number: "P-1", description: "Bracket", qty: 3, qty_shipped: 1, unit_price: 40, line_total: 120 },
  { id: "l2", part_id: null, part_number: null, description: "Setup", qty: 1, qty_shipped: 1, unit_price: 30, line_total: 30 },
];
const PART = { id: "p1", part_number: "P-1", description: "Bracket", list_price: 40, is_active: true };
const CUSTOMER = { id: "c1", customer_number: "C-1001", name: "Acme Tools", is_active: true };

let backend: FakeBackend;
beforeEach(() => {
  useSalesOrderStore.setState(useSalesOrderStore.getInitialState(), true);
  useQuoteStore.setState(useQuoteStore.getInitialState(), true);
  useCustomerStore.setState(useCustomerStore.getInitialState(), true);
  usePartStore.setState(usePartStore.getInitialState(), true);
  useTaxRateStore.setState(useTaxRateStore.getInitialState(), true);
  useCompanyStore.setState(useCompanyStore.getInitialState(), true);
  useErpStore.setState(useErpStore.getInitialState(), true);
  useToastStore.setState({ toasts: [] });
  useBackupConfigStore.setState({ triggerActions: ["restore_database"] });
  backend = installFakeBackend();
  backend
    .on("list_sales_orders", [ROW])
    .on("get_note_counts", { so1: 2 })
    .on("get_sales_order_detail", detail("open"))
    .on("list_shipments", [])
    .on("list_notes", [])
    .on("list_attachments", [])
    .on("get_company", { name: "Northwind", default_terms: "Net 30" })
    .on("list_parts", [PART])
    .on("list_customers", [CUSTOMER])
    .on("list_tax_rates", []);
});
afterEach(() => backend.uninstall());

const button = (name: string) => screen.getByRole("button", { name });
const calls = (cmd: string) => backend.calls.filter((c) => c.cmd === cmd).map((c) => c.args);
const toasts = () => useToastStore.getState().toasts.map((t) => [t.type, t.message]);
const flush = () => act(async () => undefined);
/** The totals rows under a line table as [label, amount]. */
const totals = () => screen.getAllByTestId(/^totals-/).map((r) => [...r.querySelectorAll("td")].slice(0, 2).map((td) => td.textContent));

async function openOrder(status = "open", lines = LINES) {
  backend.on("get_sales_order_detail", detail(status, lines));
  render(<SalesOrdersScreen />);
  fireEvent.click(await screen.findByText("Acme Tools"));
  return screen.findByTestId("sales-order-detail");
}

describe("the sales orders list", () => {
  it("lists orders with their note tag and count, and exports to CSV, a failure as a toast with the text alone", async () => {
    render(<SalesOrdersScreen />);
    const row = (await screen.findByText("Acme Tools")).closest("tr")!;
    expect(row.getAttribute("data-demo-id")).toBe("so1");
    expect([...row.querySelectorAll("td")].map((td) => td.textContent)).toEqual(["SO-10012N", "Acme Tools", "2026-12-14", "$150.00", "open"]);
    expect(screen.getByTestId("on-file").textContent).toBe("1 on file");

    backend.on("export_sales_orders_csv", "/data/sales_orders/sales_orders_2026-12-16.csv").on("open_file", null);
    fireEvent.click(button("Export CSV"));
    await waitFor(() => expect(calls("open_file")).toEqual([{ path: "/data/sales_orders/sales_orders_2026-12-16.csv" }]));
    backend.on("export_sales_orders_csv", refuse("database is locked"));
    fireEvent.click(button("Export CSV"));
    await waitFor(() => expect(toasts()).toEqual([["error", "database is locked"]]));
  });

  it("searches only on submit and shows a list failure under Errata", async () => {
    render(<SalesOrdersScreen />);
    await screen.findByText("Acme Tools");
    fireEvent.change(screen.getByPlaceholderText("Search by order #, customer…"), { target: { value: "so-10" } });
    await flush();
    expect(calls("list_sales_orders")).toEqual([{}]);
    backend.on("list_sales_orders", refuse("no such table: sales_orders"));
    fireEvent.click(button("Search"));
    expect((await screen.findByRole("alert")).textContent).toBe("Errata no such table: sales_orders");
    expect(calls("list_sales_orders")[1]).toEqual({ search: "so-10" });
  });

  it("creates an order from the dialog: only rows with a description or price, quantities and prices read, no tax list without rates", async () => {
    backend.on("create_sales_order", { id: "so2", order_number: "SO-1002" });
    render(<SalesOrdersScreen />);
    await screen.findByText("Acme Tools");
    fireEvent.click(button("+ New Order"));
    const dialog = within(await screen.findByRole("dialog", { name: "New Sales Order" }));
    await screen.findByRole("option", { name: "Acme Tools (C-1001)" });
    expect(backend.names().indexOf("list_parts")).toBeLessThan(backend.names().indexOf("list_customers"));
    expect(dialog.queryByLabelText("Tax Rate")).toBeNull();

    fireEvent.click(button("Create"));
    expect(await dialog.findByText("Customer is required")).toBeTruthy();
    expect(calls("create_sales_order")).toEqual([]);

    fireEvent.change(dialog.getByLabelText(/Customer/), { target: { value: "c1" } });
    fireEvent.change(dialog.getByLabelText("Part for line 1"), { target: { value: "p1" } });
    expect((dialog.getByLabelText("Description for line 1") as HTMLInputElement).value).toBe("Bracket");
    fireEvent.change(dialog.getByLabelText("Qty for line 1"), { target: { value: "0" } });
    fireEvent.click(button("+ Add Line"));
    fireEvent.change(dialog.getByLabelText("Part for line 2"), { target: { value: "p1" } });
    fireEvent.change(dialog.getByLabelText("Description for line 2"), { target: { value: "" } });
    fireEvent.change(dialog.getByLabelText("Price for line 2"), { target: { value: "" } });
    fireEvent.click(button("+ Add Line"));
    fireEvent.change(dialog.getByLabelText("Description for line 3"), { target: { value: "Freight" } });
    fireEvent.change(dialog.getByLabelText("Notes"), { target: { value: "Rush" } });

    backend.on("create_sales_order", refuse("FOREIGN KEY constraint failed"));
    fireEvent.click(button("Create"));
    expect((await dialog.findByRole("alert")).textContent).toBe("FOREIGN KEY constraint failed");
    expect((dialog.getByLabelText("Description for line 3") as HTMLInputElement).value).toBe("Freight");

    backend.on("create_sales_order", { id: "so2", order_number: "SO-1002" });
    fireEvent.click(button("Create"));
    await waitFor(() => expect(screen.queryByRole("dialog")).toBeNull());
    expect(calls("create_sales_order")[1]).toEqual({
      input: {
        customer_id: "c1",
        notes: "Rush",
        tax_rate_id: null,
        lines: [
          { part_id: "p1", description: "Bracket", qty: 1, unit_price: 40 },
          { description: "Freight", qty: 1, unit_price: 0 },
        ],
      },
    });
    expect(toasts()).toContainEqual(["success", "Sales order created"]);
    fireEvent.click(button("+ New Order"));
    const fresh = within(await screen.findByRole("dialog"));
    expect((fresh.getByLabelText(/Customer/) as HTMLSelectElement).value).toBe("");
    expect(fresh.getAllByTestId("line-row")).toHaveLength(1);
  });

  it("offers the active tax rates as name and percentage", async () => {
    backend.on("list_tax_rates", [
      { id: "t1", name: "State", rate: 0.0825, is_active: true },
      { id: "t2", name: "Old", rate: 0.05, is_active: false },
    ]);
    render(<SalesOrdersScreen />);
    await screen.findByText("Acme Tools");
    fireEvent.click(button("+ New Order"));
    const select = (await screen.findByLabelText("Tax Rate")) as HTMLSelectElement;
    expect([...select.options].map((o) => o.textContent)).toEqual(["No tax", "State (8.25%)"]);
  });
});

describe("the sales order detail", () => {
  it.each([
    ["draft", ["Open", "Generate Invoice", "PDF", "Packing Slip"], 0],
    ["open", ["Mark Shipped", "Close Order", "Generate Invoice", "Ship Order", "PDF", "Packing Slip"], 1],
    ["shipped", ["Close Order", "Generate Invoice", "Ship Order", "PDF", "Packing Slip"], 1],
    ["closed", ["PDF", "Packing Slip"], 0],
  ])("a %s order offers %j and %i line Ship controls", async (status, buttons, shipControls) => {
    const card = await openOrder(status);
    expect([...card.querySelectorAll(".sales-actions button")].map((b) => b.textContent)).toEqual(buttons);
    expect(screen.queryAllByRole("button", { name: "Ship" })).toHaveLength(shipControls);
    expect(screen.getAllByText("Done")).toHaveLength(1);
  });

  it("shows the subtotal, tax and total under the lines", async () => {
    backend.on("get_sales_order_detail", { ...detail("open"), subtotal: 665, tax: 48.21, total: 713.21 });
    render(<SalesOrdersScreen />);
    fireEvent.click(await screen.findByText("Acme Tools"));
    await screen.findByTestId("sales-order-detail");
    expect(totals()).toEqual([
      ["Subtotal", "$665.00"],
      ["Tax", "$48.21"],
      ["Total", "$713.21"],
    ]);
  });

  it("moves the status and reloads; a refusal shows on the status line", async () => {
    backend.on("update_sales_order_status", null);
    await openOrder("draft");
    backend.on("get_sales_order_detail", detail("open"));
    fireEvent.click(button("Open"));
    await screen.findByRole("button", { name: "Mark Shipped" });
    expect(calls("update_sales_order_status")).toEqual([{ id: "so1", status: "open" }]);
    backend.on("update_sales_order_status", refuse("Sales order not found"));
    fireEvent.click(document.querySelector('[data-cl-action="so-close"]')!);
    const ask = await screen.findByRole("alertdialog", { name: "Close Order" });
    expect(within(ask).getByTestId("dialog-subject").textContent).toBe("SO-1001 — Acme Tools");
    fireEvent.click(within(ask).getByRole("button", { name: "Cancel" }));
    expect(screen.queryByRole("alertdialog")).toBeNull();
    expect(calls("update_sales_order_status")).toHaveLength(1);
    fireEvent.click(document.querySelector('[data-cl-action="so-close"]')!);
    fireEvent.click(within(await screen.findByRole("alertdialog")).getByRole("button", { name: "Close Order" }));
    expect((await screen.findByTestId("status-line")).textContent).toBe("Error: Sales order not found");
    expect(calls("update_sales_order_status")[1]).toEqual({ id: "so1", status: "closed" });
  });

  it("ships a line: an empty quantity sends nothing; a shipped one offers the invoice; a refusal goes on the status line", async () => {
    await openOrder("open");
    fireEvent.click(button("Ship"));
    await flush();
    expect(toasts()).toEqual([["error", "Enter a quantity to ship"]]);
    expect(calls("ship_so_line")).toEqual([]);

    backend.on("ship_so_line", null);
    const qty = screen.getByPlaceholderText("Max 2");
    // More than is left is refused as typed, never cut to what is left.
    fireEvent.change(qty, { target: { value: "3" } });
    fireEvent.click(button("Ship"));
    expect((await screen.findByTestId("status-line")).textContent).toBe("Error: Cannot ship 3 of P-1: only 2 left to ship");
    expect(calls("ship_so_line")).toEqual([]);

    fireEvent.change(qty, { target: { value: "1.5" } });
    fireEvent.click(button("Ship"));
    const tip = await screen.findByTestId("next-step-tip");
    expect(screen.queryByTestId("status-line")).toBeNull();
    expect(calls("ship_so_line")).toEqual([{ input: { line_id: "l1", qty: 1.5 } }]);
    expect(tip.textContent).toContain("Shipment recorded. Ready to invoice this order?");
    expect((screen.getByPlaceholderText("Max 2") as HTMLInputElement).value).toBe("");

    backend.on("generate_invoice", { id: "inv1", invoice_number: "INV-1001" });
    fireEvent.click(within(tip).getByRole("button", { name: "Generate Invoice" }));
    expect((await screen.findByTestId("next-step-tip")).textContent).toContain("Invoice generated. Want to view it or record a payment?");
    expect(calls("generate_invoice")).toEqual([{ salesOrderId: "so1" }]);
    fireEvent.click(button("Go to Invoices"));
    expect(useErpStore.getState()).toMatchObject({ currentView: "invoices", selectedEntityId: "inv1" });

    backend.on("ship_so_line", refuse("Line already fully shipped"));
    fireEvent.change(screen.getByPlaceholderText("Max 2"), { target: { value: "1" } });
    fireEvent.click(button("Ship"));
    expect((await screen.findByTestId("status-line")).textContent).toBe("Error: Line already fully shipped");
  });

  it("offers Generate Invoice only while the order has none; shipping the rest of an invoiced order offers no invoice", async () => {
    await openOrder("open");
    backend.on("generate_invoice", { id: "inv1", invoice_number: "INV-1001" });
    backend.on("get_sales_order_detail", { ...detail("open"), invoice_id: "inv1", invoice_number: "INV-1001" });
    fireEvent.click(button("Generate Invoice"));
    // The order is read again after the invoice is made, so the button gives way to its invoice.
    fireEvent.click(await screen.findByRole("button", { name: "Open INV-1001" }));
    expect(screen.queryByRole("button", { name: "Generate Invoice" })).toBeNull();
    expect(useErpStore.getState()).toMatchObject({ currentView: "invoices", selectedEntityId: "inv1" });

    backend.on("ship_so_line", null);
    fireEvent.change(screen.getByPlaceholderText("Max 2"), { target: { value: "2" } });
    fireEvent.click(button("Ship"));
    expect((await screen.findByTestId("status-line")).textContent).toBe("Shipment recorded; the order is invoiced as INV-1001");
    expect(screen.queryByText(/Ready to invoice/)).toBeNull();
    expect(calls("generate_invoice")).toHaveLength(1);
  });

  it("asks about a backup first when invoicing is among the chosen actions", async () => {
    useBackupConfigStore.setState({ triggerActions: ["generate_invoice"] });
    backend.on("generate_invoice", refuse("Sales order not found"));
    await openOrder("open");
    fireEvent.click(button("Generate Invoice"));
    expect((await screen.findByRole("alertdialog")).textContent).toContain("Generate Invoice from SO");
    expect(calls("generate_invoice")).toEqual([]);
    fireEvent.click(button("Skip & Continue"));
    expect((await screen.findByTestId("status-line")).textContent).toBe("Error: Sales order not found");
  });

  it("creates a shipment of the remaining lines: all zero sends nothing, a refusal keeps the dialog", async () => {
    await openOrder("open");
    fireEvent.click(button("Ship Order"));
    const dialog = within(await screen.findByRole("dialog", { name: "Create Shipment" }));
    // The detail's line Ship buttons stay behind the dialog; the dialog's own submit is meant.
    const qty = dialog.getByLabelText(/P-1 \(2 remaining\)/) as HTMLInputElement;
    expect(qty.value).toBe("2");
    expect(dialog.queryByText(/Setup/)).toBeNull();
    fireEvent.change(qty, { target: { value: "0" } });
    fireEvent.click(dialog.getByRole("button", { name: "Ship" }));
    expect((await dialog.findByRole("alert")).textContent).toBe("Enter a quantity to ship");
    fireEvent.change(qty, { target: { value: "3" } });
    fireEvent.click(dialog.getByRole("button", { name: "Ship" }));
    await waitFor(() => expect(dialog.getByRole("alert").textContent).toBe("Cannot ship 3 of P-1: only 2 left to ship"));
    expect(calls("create_shipment")).toEqual([]);

    fireEvent.change(qty, { target: { value: "2" } });
    fireEvent.change(dialog.getByLabelText("Carrier"), { target: { value: "UPS" } });
    backend.on("create_shipment", refuse("Insufficient stock for shipment"));
    fireEvent.click(dialog.getByRole("button", { name: "Ship" }));
    expect((await screen.findByTestId("status-line")).textContent).toBe("Error: Insufficient stock for shipment");
    expect(screen.getByRole("dialog", { name: "Create Shipment" })).toBeTruthy();

    backend.on("create_shipment", { id: "sh1", shipment_number: "SH-1001" });
    backend.on("list_shipments", [{ id: "sh1", shipment_number: "SH-1001", carrier: "UPS", tracking_number: null, ship_date: "2026-12-16", line_count: 1 }]);
    fireEvent.click(dialog.getByRole("button", { name: "Ship" }));
    await waitFor(() => expect(screen.queryByRole("dialog")).toBeNull());
    expect(calls("create_shipment")[1]).toEqual({
      input: { sales_order_id: "so1", carrier: "UPS", tracking_number: null, ship_date: new Date().toISOString().slice(0, 10), notes: null, lines: [{ so_line_id: "l1", qty: 2 }] },
    });
    expect(screen.getByTestId("status-line").textContent).toBe("Shipment SH-1001 created");
    const card = await screen.findByTestId("shipments-card");
    expect(within(card).getByText("Shipments (1)")).toBeTruthy();
    expect([...card.querySelectorAll("tbody td")].map((td) => td.textContent)).toEqual(["SH-1001", "UPS", "-", "2026-12-16", "1"]);
  });

  it("prints the order and its packing slip under their names and kinds; a failed save is a PDF failed toast", async () => {
    backend.on("save_export_file", (a) => `/pdf/${String(a.filename)}`).on("open_file", null);
    await openOrder("open");
    await waitFor(() => expect(calls("get_company")).toHaveLength(1));
    await flush();
    fireEvent.click(button("PDF"));
    await waitFor(() => expect(calls("open_file")).toHaveLength(1));
    fireEvent.click(button("Packing Slip"));
    await waitFor(() => expect(calls("open_file")).toHaveLength(2));
    expect(calls("save_export_file").map((a) => [a.filename, a.kind])).toEqual([
      ["SO-1001.pdf", "sales_order_pdf"],
      ["SO-1001-packing-slip.pdf", "packing_slip_pdf"],
    ]);
    const bytes = calls("save_export_file")[0].data as number[];
    expect(String.fromCharCode(...bytes.slice(0, 5))).toBe("%PDF-");

    backend.on("save_export_file", refuse("Failed to write export file"));
    fireEvent.click(button("PDF"));
    await waitFor(() => expect(toasts()).toContainEqual(["error", "PDF failed: Failed to write export file"]));
  });
});

describe("the quotes screen", () => {
  const QUOTES = [
    { id: "q1", quote_number: "Q-1001", customer_name: "Acme Tools", status: "draft", total: 99, expiration_date: "2027-01-31", created_at: "2026-12-01 08:00:00" },
    { id: "q2", quote_number: "Q-1002", customer_name: "Beta Works", status: "converted", total: 10, expiration_date: null, created_at: "2026-12-02 08:00:00" },
  ];

  async function openQuotes() {
    backend.on("list_quotes", QUOTES).on("get_quote_detail", { ...QUOTES[0], subtotal: 99, tax: 0, notes: null, lines: [] });
    render(<QuotesScreen />);
    return (await screen.findByText("Acme Tools")).closest("tr")!;
  }

  it("shows the selected quote's lines and totals on screen", async () => {
    const row = await openQuotes();
    expect(screen.queryByTestId("quote-line")).toBeNull();
    backend.on("get_quote_detail", { ...QUOTES[0], subtotal: 90, tax: 9, total: 99, notes: null, lines: LINES.map((l) => ({ ...l, qty_shipped: 0 })) });
    fireEvent.click(row);
    expect(await screen.findByText("Q-1001 Lines (2)")).toBeTruthy();
    expect(screen.getAllByTestId("quote-line").map((r) => [...r.querySelectorAll("td")].map((td) => td.textContent))).toEqual([
      ["P-1", "Bracket", "3", "$40.00", "$120.00"],
      ["—", "Setup", "1", "$30.00", "$30.00"],
    ]);
    expect(totals()).toEqual([
      ["Subtotal", "$90.00"],
      ["Tax", "$9.00"],
      ["Total", "$99.00"],
    ]);
  });

  it("offers conversion only for quotes not yet converted, in the row and its menu", async () => {
    const row = await openQuotes();
    const converted = screen.getByText("Beta Works").closest("tr")!;
    expect(within(row).getByRole("button", { name: "Convert to SO" })).toBeTruthy();
    expect(within(converted).queryByRole("button", { name: "Convert to SO" })).toBeNull();
    expect(within(converted).getByText("—")).toBeTruthy();
    const menu = () => useContextMenuStore.getState().items.map((i) => i.label);
    fireEvent.contextMenu(row);
    expect(menu()).toEqual(["Copy Q-1001", "Edit", "Convert to Sales Order"]);
    fireEvent.contextMenu(converted);
    expect(menu()).toEqual(["Copy Q-1002", "Edit"]);
  });

  it("converts at once and points to the new order; a refusal is a Convert failed toast", async () => {
    const row = await openQuotes();
    backend.on("convert_quote_to_order", { id: "so9", order_number: "SO-1009" });
    fireEvent.click(within(row).getByRole("button", { name: "Convert to SO" }));
    expect((await screen.findByTestId("next-step-tip")).textContent).toContain("Quote converted to Sales Order. Ready to ship or invoice?");
    expect(calls("convert_quote_to_order")).toEqual([{ quoteId: "q1" }]);
    fireEvent.click(button("Go to Sales Orders"));
    expect(useErpStore.getState()).toMatchObject({ currentView: "sales_orders", selectedEntityId: "so9" });

    backend.on("convert_quote_to_order", refuse("Quote has already been converted"));
    fireEvent.click(within(row).getByRole("button", { name: "Convert to SO" }));
    await waitFor(() => expect(toasts()).toContainEqual(["error", "Convert failed: Quote has already been converted"]));
  });

  it("edits the expiry and status, leaving out what is empty; a refusal stays in the dialog and on the message line", async () => {
    const row = await openQuotes();
    fireEvent.click(within(row).getByRole("button", { name: "Edit" }));
    const dialog = within(await screen.findByRole("dialog", { name: "Edit Quote" }));
    expect((dialog.getByLabelText("Expiration Date") as HTMLInputElement).value).toBe("2027-01-31");
    const status = dialog.getByLabelText("Status") as HTMLSelectElement;
    expect([...status.options].map((o) => o.value)).toEqual(["draft", "sent", "expired"]);
    fireEvent.change(status, { target: { value: "sent" } });

    backend.on("update_quote", refuse("Quote not found"));
    fireEvent.click(button("Save"));
    expect((await dialog.findByRole("alert")).textContent).toBe("Quote not found");
    expect(screen.getByTestId("status-line").textContent).toBe("Error: Quote not found");

    backend.on("update_quote", null);
    fireEvent.click(button("Save"));
    await waitFor(() => expect(screen.queryByRole("dialog")).toBeNull());
    expect(calls("update_quote")[1]).toEqual({ input: { id: "q1", expiration_date: "2027-01-31", status: "sent" } });
  });

  it("prints the selected quote as {number}.pdf", async () => {
    backend.on("save_export_file", "/pdf/Q-1001.pdf").on("open_file", null);
    const row = await openQuotes();
    expect(screen.queryByRole("button", { name: "PDF" })).toBeNull();
    fireEvent.click(row);
    await waitFor(() => expect(calls("get_company")).toHaveLength(1));
    fireEvent.click(await screen.findByRole("button", { name: "PDF" }));
    await waitFor(() => expect(calls("save_export_file").map((a) => [a.filename, a.kind])).toEqual([["Q-1001.pdf", "quote_pdf"]]));
  });
});
