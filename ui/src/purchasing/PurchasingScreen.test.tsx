import { act, fireEvent, render, screen, within } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { PENDING_KEY_PREFIX } from "../lib/requestKey";
import { useCompanyStore } from "../master_data/companyStore";
import { useConnectionStore } from "../stores/connectionStore";
import { usePartStore } from "../master_data/partStore";
import { usePurchaseOrderStore } from "./purchaseOrderStore";
import { useToastStore } from "../stores/toastStore";
import { useVendorStore } from "../master_data/vendorStore";
import type { NativePoDetail, NativePoLine } from "./commands";
import { installFakeBackend, refuse, type FakeBackend } from "../test/fakeBackend";
import { purchaseOrderMeta, purchaseOrderRows } from "./PurchaseOrderDocument";
import { PurchasingScreen } from "./PurchasingScreen";

vi.setConfig({ testTimeout: 30_000 });

const LIST = [
  { id: "po2", po_number: "PO-1002", vendor_id: "v1", vendor_name: "Steel Supply", status: "sent", expected_date: null, total: 1234.5, line_count: 2, created_at: "2026-12-02T10:00:00Z" },
  { id: "po1", po_number: "PO-1001", vendor_id: "v1", vendor_name: "Steel Supply", status: "draft", expected_date: "2027-01-15", total: 0, line_count: 0, created_at: "" },
];
const line = (id: string, extra: Partial<NativePoLine>): NativePoLine => ({
  id,
  part_id: "p1",
  part_number: "TUBE",
  description: "Steel tube",
  qty_ordered: 10,
  qty_received: 0,
  unit_cost: 24,
  line_total: 240,
  purchase_uom: "BOX",
  stock_uom: "EA",
  stock_per_purchase: 12,
  ...extra,
});
const detailOf = (status: string, lines: NativePoLine[] = []): NativePoDetail => ({
  id: "po2",
  po_number: "PO-1002",
  vendor_id: "v1",
  vendor_name: "Steel Supply",
  status,
  expected_date: null,
  notes: null,
  subtotal: 1234.5,
  total: 1234.5,
  created_at: "2026-12-02T10:00:00Z",
  lines,
});
const UNITS = { purchase_uom: "BOX", stock_uom: "EA", stock_per_purchase: 12 };

let backend: FakeBackend;
let detail: NativePoDetail;
beforeEach(() => {
  localStorage.clear();
  usePurchaseOrderStore.setState({ pos: [], search: "", statusFilter: "", loading: false, error: null });
  useVendorStore.setState({ vendors: [], search: "" });
  usePartStore.setState({ parts: [], search: "" });
  useCompanyStore.setState({ company: null });
  useToastStore.setState({ toasts: [] });
  detail = detailOf("sent", [line("l1", { qty_received: 4 }), line("l2", { part_id: null, part_number: null, description: "Freight", purchase_uom: "" })]);
  backend = installFakeBackend()
    .on("list_native_pos", LIST)
    .on("list_vendors", [{ id: "v1", vendor_code: "V-1001", name: "Steel Supply", is_active: true }])
    .on("list_parts", [
      { id: "p1", part_number: "TUBE", description: "Steel tube", uom: "EA", avg_cost: 2.5, is_active: true },
      { id: "p2", part_number: "BOLT", description: "", uom: "EA", is_active: true },
    ])
    .on("get_company", { name: "Harrow Wire Works" })
    .on("get_native_po_detail", () => detail)
    .on("get_purchase_units", UNITS)
    .on("list_attachments", [])
    .on("list_notes", []);
});
afterEach(() => {
  backend.uninstall();
  useConnectionStore.setState({ mode: "solo", role: null });
});

const settle = () =>
  act(async () => {
    for (let i = 0; i < 10; i++) await Promise.resolve();
  });
const click = async (el: Element) => {
  fireEvent.click(el);
  await settle();
};
const button = (name: string, inside: HTMLElement = document.body) => within(inside).getByRole("button", { name });
const argsOf = (cmd: string) => backend.calls.filter((c) => c.cmd === cmd).map((c) => c.args);
const tableRows = () => [...document.querySelectorAll(".rec-table tbody tr[data-demo-id]")].map((r) => [...r.querySelectorAll("td")].map((td) => td.textContent));
const toasts = () => useToastStore.getState().toasts.map((t) => [t.type, t.message]);
const banner = () => screen.queryByRole("alert")?.textContent ?? null;

async function renderScreen() {
  render(<PurchasingScreen />);
  await settle();
}
async function openRow(index: number) {
  await click(document.querySelectorAll(".rec-table tbody tr[data-demo-id]")[index]);
  return screen.getByTestId("po-detail");
}

describe("the purchase order list", () => {
  it("lists orders, loads vendors and parts, reloads at once on a status and only on Search for text", async () => {
    await renderScreen();
    expect(tableRows()).toEqual([
      ["PO-1002", "Steel Supply", "sent", "—", "2", "$1,234.50", "2026-12-02"],
      ["PO-1001", "Steel Supply", "draft", "2027-01-15", "0", "$0.00", "—"],
    ]);
    expect(backend.names()).toEqual(expect.arrayContaining(["list_vendors", "list_parts", "get_company"]));
    expect(argsOf("list_native_pos")).toEqual([{}]);

    fireEvent.change(screen.getByLabelText("Status"), { target: { value: "sent" } });
    await settle();
    fireEvent.change(screen.getByPlaceholderText("Search POs..."), { target: { value: "steel" } });
    await settle();
    expect(argsOf("list_native_pos")).toEqual([{}, { statusFilter: "sent" }]);
    await click(button("Search"));
    expect(argsOf("list_native_pos")[2]).toEqual({ search: "steel", statusFilter: "sent" });
  });

  it("says how to begin when there are none, and shows a failed list in the banner", async () => {
    backend.on("list_native_pos", []);
    await renderScreen();
    expect(screen.getByText('No purchase orders yet. Click "+ New PO" to create one.')).toBeTruthy();
    backend.on("list_native_pos", refuse("database is locked"));
    await click(button("Refresh"));
    expect(banner()).toBe("database is locked");
  });

  it.each([
    [0, "No parts below reorder point with a preferred vendor."],
    [1, "Created 1 reorder PO."],
    [3, "Created 3 reorder POs."],
  ])("auto-reorder making %i order(s) says so", async (made, message) => {
    backend.on("create_reorder_pos", made);
    await renderScreen();
    await click(button("Auto-Reorder"));
    expect(screen.getByTestId("po-reorder").textContent).toBe(message);
    expect(screen.getByTestId("po-reorder").className).toBe("po-reorder");
  });

  it("shows a failed reorder run in red", async () => {
    backend.on("create_reorder_pos", refuse("database is locked"));
    await renderScreen();
    await click(button("Auto-Reorder"));
    expect(screen.getByTestId("po-reorder").textContent).toBe("Error: database is locked");
    expect(screen.getByTestId("po-reorder").className).toContain("po-reorder--error");
  });
});

describe("the open order", () => {
  it.each([
    ["draft", ["Mark Sent", "Receive...", "Cancel PO", "PDF", "Close panel"]],
    ["sent", ["Receive...", "Cancel PO", "PDF", "Close panel"]],
    ["received", ["PDF", "Close panel"]],
    ["cancelled", ["PDF", "Close panel"]],
  ])("a %s order offers %j", async (status, buttons) => {
    detail = detailOf(status);
    await renderScreen();
    const panel = await openRow(0);
    expect(within(panel).getAllByRole("button").map((b) => b.textContent || b.getAttribute("aria-label"))).toEqual(buttons);
    expect(within(panel).getByText("No lines")).toBeTruthy();
  });

  it("offers a read-only user no change, only the document and hiding the panel", async () => {
    useConnectionStore.setState({ mode: "multi", role: "readonly" });
    detail = detailOf("draft");
    await renderScreen();
    expect(screen.queryByRole("button", { name: "+ New PO" })).toBeNull();
    expect(screen.queryByRole("button", { name: "Auto-Reorder" })).toBeNull();
    expect(within(await openRow(0)).getAllByRole("button").map((b) => b.textContent || b.getAttribute("aria-label"))).toEqual(["PDF", "Close panel"]);
  });

  it("shows lines in purchase units with what came in stock units (a free-text line without units), and the correction per received line", async () => {
    // What came in is restated in stock units only where some came and the units differ.
    detail.lines.push(
      line("l3", { part_number: "BOLT", description: "Bolt", purchase_uom: "EA", stock_uom: "EA", stock_per_purchase: 1, qty_received: 3 }),
      line("l4", { part_number: "PIPE" }),
    );
    await renderScreen();
    const panel = await openRow(0);
    const cells = within(panel)
      .getAllByTestId("po-line-row")
      .map((r) => [...r.querySelectorAll("td")].map((td) => td.textContent));
    expect(cells).toEqual([
      ["TUBE", "Steel tube", "10 BOX", "4 BOX48 EA in stock units", "$24.00 / BOX", "$240.00"],
      ["—", "Freight", "10", "0", "$24.00", "$240.00"],
      ["BOLT", "Bolt", "10 EA", "3 EA", "$24.00 / EA", "$240.00"],
      ["PIPE", "Steel tube", "10 BOX", "0 BOX", "$24.00 / BOX", "$240.00"],
    ]);
    expect(button("Correct receipt — TUBE")).toBeTruthy();
    expect(document.querySelector('tr[data-selected="true"]')?.getAttribute("data-demo-id")).toBe("po2");
  });

  it("asks before sending, sends and shows the order read again; a refused cancel goes to the banner", async () => {
    detail = detailOf("draft");
    backend.on("send_native_po", () => {
      detail = detailOf("sent");
      return null;
    });
    await renderScreen();
    await click(button("Mark Sent", await openRow(0)));
    const ask = screen.getByRole("alertdialog", { name: "Mark PO Sent" });
    expect(within(ask).getByText("Mark this PO as sent to the vendor?")).toBeTruthy();
    await click(button("Mark Sent", ask));
    expect(argsOf("send_native_po")).toEqual([{ poId: "po2" }]);
    expect(screen.queryByRole("alertdialog")).toBeNull();
    expect(within(screen.getByTestId("po-detail")).queryByRole("button", { name: "Mark Sent" })).toBeNull();

    backend.on("cancel_native_po", refuse("Only draft or sent purchase orders can be cancelled"));
    await click(button("Cancel PO", screen.getByTestId("po-detail")));
    const cancel = screen.getByRole("alertdialog", { name: "Cancel PO" });
    expect(within(cancel).getByText("Cancel this purchase order?")).toBeTruthy();
    await click(button("Cancel PO", cancel));
    expect(screen.queryByRole("alertdialog")).toBeNull();
    expect(banner()).toBe("Only draft or sent purchase orders can be cancelled");
  });

  it("receives what remains on every line, a free-text one without stock; a failed receipt stays in the dialog and keeps its request key for the retry", async () => {
    let attempts = 0;
    backend.on("receive_native_po_lines", (a) => (++attempts === 1 ? refuse("database is locked")(a) : null));
    await renderScreen();
    await click(button("Receive...", await openRow(0)));
    const dialog = screen.getByRole("dialog", { name: "Receive — PO-1002" });
    const input = within(dialog).getByLabelText("Receive quantity (BOX)") as HTMLInputElement;
    expect(input.value).toBe("6");
    expect(within(dialog).getByText("Ordered: 10 BOX · Received: 4 BOX · Remaining: 6 BOX")).toBeTruthy();
    expect(within(dialog).getByText("Receiving 6 BOX adds 72 EA to inventory.")).toBeTruthy();
    expect(within(dialog).getAllByTestId("po-receive-line")).toHaveLength(2);
    expect(within(dialog).getByText("Non-inventory line: received without moving stock.")).toBeTruthy();
    expect((within(dialog).getByLabelText("Receive quantity") as HTMLInputElement).value).toBe("10");
    // More than remains is refused before anything is sent, never cut to what remains.
    fireEvent.change(input, { target: { value: "8" } });
    await click(button("Confirm Receipt", dialog));
    expect(within(dialog).getByTestId("dialog-error").textContent).toBe("Cannot receive 8 BOX of TUBE: only 6 BOX remaining");
    expect(argsOf("receive_native_po_lines")).toEqual([]);

    fireEvent.change(input, { target: { value: "2" } });
    await click(button("Confirm Receipt", dialog));
    expect(within(dialog).getByTestId("dialog-error").textContent).toBe("database is locked");
    expect(input.value).toBe("2");

    await click(button("Confirm Receipt", dialog));
    expect(screen.queryByRole("dialog")).toBeNull();
    expect(toasts()).toContainEqual(["success", "Received 2 lines on PO-1002"]);
    const [first, second] = argsOf("receive_native_po_lines");
    expect(first).toEqual({
      poId: "po2",
      lines: [
        { line_id: "l1", qty: 2 },
        { line_id: "l2", qty: 10 },
      ],
      requestKey: expect.any(String),
    });
    expect(second.requestKey).toBe(first.requestKey);
    expect(Object.keys(localStorage).filter((k) => k.startsWith(PENDING_KEY_PREFIX))).toEqual([]);
  });

  it("sends an empty list when every quantity is cleared; Max fills what remains", async () => {
    backend.on("receive_native_po_lines", null);
    await renderScreen();
    await click(button("Receive...", await openRow(0)));
    const input = screen.getByLabelText("Receive quantity (BOX)") as HTMLInputElement;
    fireEvent.change(input, { target: { value: "" } });
    fireEvent.change(screen.getByLabelText("Receive quantity"), { target: { value: "" } });
    expect(screen.getByText("Receiving 0 BOX adds 0 EA to inventory.")).toBeTruthy();
    await click(button("Confirm Receipt"));
    expect(argsOf("receive_native_po_lines")[0]).toMatchObject({ lines: [] });

    await click(button("Receive...", screen.getByTestId("po-detail")));
    fireEvent.change(screen.getByLabelText("Receive quantity (BOX)"), { target: { value: "1" } });
    await click(within(screen.getAllByTestId("po-receive-line")[0]).getByRole("button", { name: "Max" }));
    expect((screen.getByLabelText("Receive quantity (BOX)") as HTMLInputElement).value).toBe("6");
  });

  it("prints the order as PO-1002.pdf in the purchase-order folder; a failure shows a toast", async () => {
    backend.on("save_export_file", (a) => `/docs/PDFs/purchase_orders/${String(a.filename)}`).on("open_file", null);
    await renderScreen();
    await click(button("PDF", await openRow(0)));
    // The PDF library loads on the first print.
    await vi.waitFor(() => expect(argsOf("open_file")).toHaveLength(1));
    const [saved] = argsOf("save_export_file");
    expect(saved).toMatchObject({ filename: "PO-1002.pdf", kind: "purchase_order_pdf" });
    expect(String.fromCharCode(...(saved.data as number[]).slice(0, 5))).toBe("%PDF-");
    expect(argsOf("open_file")).toEqual([{ path: "/docs/PDFs/purchase_orders/PO-1002.pdf" }]);

    backend.on("save_export_file", refuse("Permission denied"));
    await click(button("PDF"));
    await vi.waitFor(() => expect(toasts()).toContainEqual(["error", "PDF failed: Permission denied"]));
  });
});

describe("the printed order", () => {
  it("prints quantities and costs in purchase units and the expected date only when set", () => {
    const order = { ...detail, status: "sent", expected_date: "2027-01-15" };
    expect(purchaseOrderRows(order)).toEqual([
      ["TUBE", "Steel tube", "10 BOX", "$24.00 / BOX", "$240.00"],
      ["—", "Freight", "10", "$24.00", "$240.00"],
    ]);
    expect(purchaseOrderMeta(order)).toEqual([
      { label: "Date", value: "2026-12-02" },
      { label: "Status", value: "Sent" },
      { label: "Expected", value: "2027-01-15" },
    ]);
    expect(purchaseOrderMeta({ ...order, expected_date: null, created_at: "" }).map((m) => m.value)).toEqual(["—", "Sent"]);
  });
});

describe("a new order", () => {
  async function openForm() {
    await renderScreen();
    const opener = button("+ New PO");
    expect(opener.getAttribute("data-cl-action")).toBe("po-new");
    await click(opener);
    return screen.getByRole("dialog", { name: "New Purchase Order" });
  }

  it("shows each part line's units, drops lines without qty or cost with a warning, and sends numbers", async () => {
    backend.on("create_native_po", { id: "po3", po_number: "PO-1003" });
    const dialog = await openForm();
    fireEvent.change(within(dialog).getByLabelText("Vendor *"), { target: { value: "v1" } });
    fireEvent.change(within(dialog).getByLabelText("Expected Date"), { target: { value: "2027-02-01" } });
    fireEvent.change(within(dialog).getByLabelText("Line 1 part"), { target: { value: "p1" } });
    expect(within(dialog).getByText("Loading purchasing units…")).toBeTruthy();
    await settle();
    // The part brings its description and its cost per BOX (12 EA at $2.50).
    expect((within(dialog).getByLabelText("Line 1 description") as HTMLInputElement).value).toBe("Steel tube");
    expect((within(dialog).getAllByLabelText("Unit Cost")[0] as HTMLInputElement).value).toBe("30");
    fireEvent.change(within(dialog).getAllByLabelText("Qty")[0], { target: { value: "2" } });
    fireEvent.change(within(dialog).getAllByLabelText("Unit Cost")[0], { target: { value: "30.5" } });
    expect(within(dialog).getByText("Order quantity and unit cost are in BOX. 1 BOX = 12 EA. This line receives 24 EA.")).toBeTruthy();

    await click(button("+ Add", dialog));
    fireEvent.change(within(dialog).getByLabelText("Line 2 part"), { target: { value: "p2" } });
    await click(button("+ Add", dialog));
    fireEvent.change(within(dialog).getByLabelText("Line 3 description"), { target: { value: "Freight" } });
    fireEvent.change(within(dialog).getAllByLabelText("Unit Cost")[2], { target: { value: "7" } });
    await settle();
    expect(argsOf("get_purchase_units").map((a) => a.partId)).toEqual(["p1", "p1", "p2"]);
    // The running total counts the lines that will be sent: 2 × $30.50 and the freight.
    expect(within(dialog).getByTestId("running-total").textContent).toBe("$68.00");
    expect(within(dialog).queryByTestId("running-subtotal")).toBeNull();

    await click(button("Create", dialog));
    expect(argsOf("create_native_po")).toEqual([
      {
        input: {
          vendor_id: "v1",
          expected_date: "2027-02-01",
          lines: [
            { part_id: "p1", description: "Steel tube", qty_ordered: 2, unit_cost: 30.5 },
            { description: "Freight", qty_ordered: 1, unit_cost: 7 },
          ],
        },
      },
    ]);
    expect(toasts()).toEqual([
      ["warning", "1 line(s) dropped (missing qty or cost): BOLT"],
      ["success", "Purchase order PO-1003 created"],
    ]);
    expect(screen.queryByRole("dialog")).toBeNull();
    await settle();
    expect(argsOf("get_native_po_detail").at(-1)).toEqual({ id: "po3" });
    expect(screen.getByTestId("po-detail")).toBeTruthy();
  });

  it("stops when a part's units changed since they were shown, showing the new ones", async () => {
    const dialog = await openForm();
    fireEvent.change(within(dialog).getByLabelText("Vendor *"), { target: { value: "v1" } });
    fireEvent.change(within(dialog).getByLabelText("Line 1 part"), { target: { value: "p1" } });
    fireEvent.change(within(dialog).getAllByLabelText("Unit Cost")[0], { target: { value: "5" } });
    await settle();
    backend.on("get_purchase_units", { ...UNITS, stock_per_purchase: 10 });
    await click(button("Create", dialog));
    expect(argsOf("create_native_po")).toEqual([]);
    expect(within(dialog).getByTestId("dialog-error").textContent).toBe(
      "Purchasing setup changed. Review quantities and costs before creating this order.",
    );
    expect(within(dialog).getByText("Order quantity and unit cost are in BOX. 1 BOX = 10 EA. This line receives 10 EA.")).toBeTruthy();
  });

  it("keeps the dialog open with the back end's refusal", async () => {
    backend.on("create_native_po", refuse("Enter positive finite quantities and nonnegative finite costs"));
    const dialog = await openForm();
    fireEvent.change(within(dialog).getByLabelText("Vendor *"), { target: { value: "v1" } });
    fireEvent.change(within(dialog).getAllByLabelText("Qty")[0], { target: { value: "0" } });
    fireEvent.change(within(dialog).getAllByLabelText("Unit Cost")[0], { target: { value: "5" } });
    await click(button("Create", dialog));
    expect(within(dialog).getByTestId("dialog-error").textContent).toBe("Enter positive finite quantities and nonnegative finite costs");
    expect(screen.getByRole("dialog", { name: "New Purchase Order" })).toBeTruthy();
  });
});
