import { act, fireEvent, render, screen, within } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { localDate } from "../lib/clock";
import { useBackupConfigStore } from "../system/backupConfigStore";
import { useConnectionStore } from "../stores/connectionStore";
import { useErpStore } from "../stores/erpStore";
import type { VendorBill } from "../purchasing/commands";
import { useVendorBillStore } from "./vendorBillStore";
import { useVendorStore } from "../master_data/vendorStore";
import { installFakeBackend, refuse, type FakeBackend } from "../test/fakeBackend";
import { VendorBillsScreen } from "./VendorBillsScreen";

vi.setConfig({ testTimeout: 30_000 });

const yesterday = new Date(Date.now() - 86_400_000).toISOString().slice(0, 10);
const bill = (id: string, status: string, amount: number, balance_due: number, due_date: string | null = null): VendorBill => ({
  id,
  bill_number: `VB-${id}`,
  vendor_id: "v1",
  vendor_name: "Steel Supply",
  status,
  amount,
  balance_due,
  due_date,
  created_at: "2026-12-01T09:00:00Z",
});

let backend: FakeBackend;
let bills: VendorBill[];
let payments: unknown[];
beforeEach(() => {
  localStorage.clear();
  useVendorBillStore.setState({ bills: [], loading: false, error: null });
  useVendorStore.setState({ vendors: [], search: "", selectedVendor: null });
  useBackupConfigStore.setState({ triggerActions: [] });
  bills = [bill("1001", "open", 100, 100, yesterday), { ...bill("1002", "open", 80, 50.25), po_id: "po1", po_number: "PO-1001", vendor_invoice_number: "INV-778/A" }, bill("1003", "paid", 40, 0), bill("1004", "void", 30, 0)];
  payments = [];
  backend = installFakeBackend()
    .on("list_vendor_bills", (a) => (a.statusFilter === "open" ? bills.filter((b) => b.status === "open") : bills))
    .on("list_vendors", [
      { id: "v1", vendor_code: "V-1001", name: "Steel Supply", is_active: true },
      { id: "v2", vendor_code: "V-1002", name: "Bolt Brothers", is_active: true },
      { id: "v3", vendor_code: "V-1003", name: "Gone Ltd", is_active: false },
    ])
    .on("list_native_pos", (a) =>
      [
        { id: "po1", po_number: "PO-1001", vendor_id: "v1", status: "received" },
        { id: "po2", po_number: "PO-1002", vendor_id: "v1", status: "draft" },
        { id: "po3", po_number: "PO-1003", vendor_id: "v1", status: "cancelled" },
        { id: "po4", po_number: "PO-1004", vendor_id: "v2", status: "sent" },
      ].filter((p) => p.vendor_id === a.vendorId),
    )
    .on("get_bill_payment_history", () => payments)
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
const rowOf = (number: string) => [...document.querySelectorAll<HTMLElement>(".rec-table tbody tr[data-demo-id]")].find((r) => r.textContent?.includes(number))!;
const cells = (number: string) => [...rowOf(number).querySelectorAll("td")].map((td) => td.textContent);
const tile = (label: string) => screen.getByTestId(`tile-${label}`).querySelector(".hv-stat__value")!.textContent;
const notice = () => screen.queryByTestId("vb-notice")?.textContent ?? null;

async function renderScreen() {
  render(<VendorBillsScreen />);
  await settle();
}

describe("the bill list", () => {
  it("sums what is open, counts the overdue, names the vendor's invoice and the PO billed, and offers Pay and Void on open bills only", async () => {
    await renderScreen();
    expect([tile("Total AP Outstanding"), tile("Open Bills"), tile("Overdue Bills")]).toEqual(["$150.25", "2", "1"]);
    expect(cells("VB-1001")).toEqual(["VB-1001", "Steel Supply", "—", "open", "$100.00", "$100.00", yesterday, "PayVoid"]);
    expect(rowOf("VB-1001").querySelector(".vb-overdue")).toBeTruthy();
    expect(cells("VB-1002")).toEqual(["VB-1002INV-778/A", "Steel Supply", "PO-1001", "open", "$80.00", "$50.25", "—", "PayVoid"]);
    expect(cells("VB-1004")).toEqual(["VB-1004", "Steel Supply", "—", "void", "$30.00", "—", "—", ""]);
    expect(argsOf("list_vendor_bills")[0]).toEqual({ vendorId: null, statusFilter: null, offset: null, limit: null });
  });

  it("offers a read-only user no new bill, payment, void or reversal", async () => {
    useConnectionStore.setState({ mode: "multi", role: "readonly" });
    payments = [
      { id: "pay1", amount: 30, payment_date: "2026-12-05", reversed_at: null, reversal_reason: null },
      { id: "pay2", amount: 5, payment_date: "2026-12-06 10:11:12", reversed_at: null, reversal_reason: null },
    ];
    await renderScreen();
    expect(screen.queryByRole("button", { name: "+ New Bill" })).toBeNull();
    expect(cells("VB-1001").at(-1)).toBe("");
    await click(rowOf("VB-1001"));
    // A payment stamped with a time reads by its date like the others.
    expect(within(screen.getByTestId("bill-payment-history")).getAllByTestId("bill-payment").map((p) => p.textContent)).toEqual(["2026-12-05: $30.00", "2026-12-06: $5.00"]);
  });

  it("opens a bill beside the list, closes it on a second click, and opens its vendor from the name", async () => {
    await renderScreen();
    await click(rowOf("VB-1004"));
    const card = screen.getByTestId("vb-bill");
    expect(within(card).getByText("VOID").className).toBe("vb-pill vb-pill--green");
    expect(document.querySelector(".rec-split")?.getAttribute("data-detail")).toBe("true");
    await click(rowOf("VB-1004"));
    expect(screen.queryByTestId("vb-bill")).toBeNull();

    backend.on("get_vendor_detail", { id: "v1", name: "Steel Supply", contacts: [] });
    await click(rowOf("VB-1001"));
    expect(within(screen.getByTestId("vb-bill")).getByText("OPEN").className).toBe("vb-pill vb-pill--orange");
    expect(within(screen.getByTestId("vb-bill")).getByText(/^Expense bill · Created:/)).toBeTruthy();
    await click(rowOf("VB-1002"));
    expect(within(screen.getByTestId("vb-bill")).getByText(/^Vendor invoice INV-778\/A · Against PO-1001 · Created:/)).toBeTruthy();
    await click(button("Steel Supply", screen.getByTestId("vb-bill")));
    expect(useErpStore.getState().currentView).toBe("vendors");
    expect(useVendorStore.getState().selectedVendor?.id).toBe("v1");
  });
});

describe("a new bill", () => {
  it("offers the chosen vendor's orders that are not cancelled, clears the order with the vendor, and sends the record", async () => {
    backend.on("create_vendor_bill", { id: "b9", bill_number: "VB-1005" });
    await renderScreen();
    await click(button("+ New Bill"));
    const dialog = screen.getByRole("dialog", { name: "New Vendor Bill" });
    const vendor = within(dialog).getByLabelText(/^Vendor \*/);
    expect([...vendor.querySelectorAll("option")].map((o) => o.textContent)).toEqual(["— select vendor —", "V-1001 — Steel Supply", "V-1002 — Bolt Brothers"]);
    fireEvent.change(vendor, { target: { value: "v1" } });
    await settle();
    const order = within(dialog).getByLabelText("Received purchase order (optional)") as HTMLSelectElement;
    expect([...order.querySelectorAll("option")].map((o) => o.textContent)).toEqual(["Expense bill - no PO", "PO-1001", "PO-1002"]);
    expect(argsOf("list_native_pos")).toEqual([{ vendorId: "v1" }]);
    fireEvent.change(order, { target: { value: "po2" } });
    fireEvent.change(vendor, { target: { value: "v2" } });
    await settle();
    expect(order.value).toBe("");
    fireEvent.change(vendor, { target: { value: "v1" } });
    await settle();
    fireEvent.change(order, { target: { value: "po1" } });
    fireEvent.change(within(dialog).getByLabelText(/^Amount/), { target: { value: "75.5" } });
    fireEvent.change(within(dialog).getByLabelText("Vendor Invoice #"), { target: { value: "   " } });
    await click(button("Create", dialog));
    expect(argsOf("create_vendor_bill")).toEqual([{ input: { vendor_id: "v1", po_id: "po1", amount: 75.5 } }]);
    expect(screen.queryByRole("dialog")).toBeNull();

    await click(button("+ New Bill"));
    const next = screen.getByRole("dialog", { name: "New Vendor Bill" });
    fireEvent.change(within(next).getByLabelText(/^Vendor \*/), { target: { value: "v2" } });
    fireEvent.change(within(next).getByLabelText("Vendor Invoice #"), { target: { value: "INV-778/A" } });
    fireEvent.change(within(next).getByLabelText(/^Amount/), { target: { value: "12" } });
    await click(button("Create", next));
    expect(argsOf("create_vendor_bill")[1]).toEqual({ input: { vendor_id: "v2", amount: 12, vendor_invoice_number: "INV-778/A" } });
  });

  it("marks an empty vendor and amount at their fields and sends nothing; a refusal keeps the dialog with its values", async () => {
    backend.on("create_vendor_bill", refuse("Vendor not found"));
    await renderScreen();
    await click(button("+ New Bill"));
    const dialog = screen.getByRole("dialog", { name: "New Vendor Bill" });
    fireEvent.change(within(dialog).getByLabelText("Notes"), { target: { value: "March freight" } });
    await click(button("Create", dialog));
    expect(within(dialog).getByText("Vendor is required")).toBeTruthy();
    expect(within(dialog).getByText("Amount is required")).toBeTruthy();
    expect(argsOf("create_vendor_bill")).toEqual([]);

    fireEvent.change(within(dialog).getByLabelText(/^Vendor \*/), { target: { value: "v2" } });
    fireEvent.change(within(dialog).getByLabelText(/^Amount/), { target: { value: "35" } });
    await click(button("Create", dialog));
    expect(argsOf("create_vendor_bill")).toEqual([{ input: { vendor_id: "v2", amount: 35, notes: "March freight" } }]);
    expect(within(dialog).getByTestId("dialog-error").textContent).toBe("Vendor not found");
    expect((within(dialog).getByLabelText("Notes") as HTMLInputElement).value).toBe("March freight");
  });

  it("says the new bill was made, replacing an old error, and shows it", async () => {
    backend.on("create_vendor_bill", refuse("database is locked"));
    await renderScreen();
    await click(button("+ New Bill"));
    const dialog = screen.getByRole("dialog", { name: "New Vendor Bill" });
    fireEvent.change(within(dialog).getByLabelText(/^Vendor \*/), { target: { value: "v1" } });
    fireEvent.change(within(dialog).getByLabelText(/^Amount/), { target: { value: "12" } });
    await click(button("Create", dialog));
    expect(notice()).toBe("Error: database is locked✕");
    backend.on("create_vendor_bill", { id: "1001", bill_number: "VB-1001" });
    await click(button("Create", dialog));
    expect(screen.queryByRole("dialog")).toBeNull();
    expect(notice()).toBe("Bill VB-1001 created✕");
    expect(screen.getByTestId("vb-bill").textContent).toContain("VB-1001");
  });

  it("puts a failed order load into the notice and offers only the expense bill", async () => {
    backend.on("list_native_pos", refuse("database is locked"));
    await renderScreen();
    await click(button("+ New Bill"));
    const dialog = screen.getByRole("dialog", { name: "New Vendor Bill" });
    fireEvent.change(within(dialog).getByLabelText(/^Vendor \*/), { target: { value: "v1" } });
    await settle();
    expect(notice()).toBe("database is locked✕");
    expect(within(dialog).getByLabelText("Received purchase order (optional)").querySelectorAll("option")).toHaveLength(1);
  });
});

describe("paying, reversing and voiding", () => {
  it("pre-fills the whole balance and today's local date, then says what remains", async () => {
    backend.on("record_bill_payment", () => {
      bills = bills.map((b) => (b.id === "1002" ? { ...b, status: "paid", balance_due: 0 } : b));
      return 0;
    });
    await renderScreen();
    await click(button("Pay", rowOf("VB-1002")));
    const dialog = screen.getByRole("dialog", { name: "Record Bill Payment" });
    expect((within(dialog).getByLabelText(/^Amount/) as HTMLInputElement).value).toBe("50.25");
    expect((within(dialog).getByLabelText(/^Payment Date/) as HTMLInputElement).value).toBe(localDate(new Date()));
    await click(button("Record Payment", dialog));
    expect(argsOf("record_bill_payment")).toEqual([
      { input: { bill_id: "1002", amount: 50.25, payment_date: localDate(new Date()), note: null }, requestKey: expect.any(String) },
    ]);
    expect(notice()).toBe("Payment recorded. Remaining: $0.00✕");
    expect(cells("VB-1002")[3]).toBe("paid");
    expect([tile("Open Bills"), tile("Overdue Bills")]).toEqual(["1", "1"]);
  });

  it("keeps the payment dialog open with the refusal in the notice", async () => {
    backend.on("record_bill_payment", refuse("Payment exceeds the bill balance; vendor prepayments require a separate accounting entry"));
    await renderScreen();
    await click(button("Pay", rowOf("VB-1001")));
    fireEvent.change(screen.getByLabelText(/^Amount/), { target: { value: "500" } });
    await click(button("Record Payment"));
    expect(notice()).toBe("Error: Payment exceeds the bill balance; vendor prepayments require a separate accounting entry✕");
    expect(screen.getByRole("dialog", { name: "Record Bill Payment" })).toBeTruthy();
  });

  it("reverses a payment with a reason, then shows the raised balance and the reloaded history", async () => {
    payments = [{ id: "pay1", amount: 30, payment_date: "2026-12-05", reversed_at: null, reversal_reason: null }];
    bills = [bill("1001", "open", 100, 70)];
    backend.on("reverse_bill_payment", (a) => {
      payments = [{ id: "pay1", amount: 30, payment_date: "2026-12-05", reversed_at: "2026-12-06T10:00:00Z", reversal_reason: a.reason }];
      bills = [bill("1001", "open", 100, 100)];
      return 100;
    });
    await renderScreen();
    await click(rowOf("VB-1001"));
    const history = screen.getByTestId("bill-payment-history");
    expect(within(history).getByTestId("bill-payment").textContent).toBe("2026-12-05: $30.00Reverse vendor payment");
    await click(button("Reverse vendor payment", history));
    const dialog = screen.getByRole("dialog", { name: "Reverse vendor payment" });
    fireEvent.change(within(dialog).getByLabelText("Reason"), { target: { value: "Paid twice" } });
    await click(button("Reverse vendor payment", dialog));
    expect(argsOf("reverse_bill_payment")).toEqual([{ id: "pay1", reason: "Paid twice", requestKey: expect.any(String) }]);
    expect(screen.getByTestId("tile-Balance Due").textContent).toBe("Balance Due$100.00");
    expect(within(screen.getByTestId("bill-payment-history")).getByTestId("bill-payment").textContent).toBe("2026-12-05: $30.00Reversed: Paid twice");
  });

  it("voids after the confirmation; a refusal stays in the confirmation", async () => {
    let attempts = 0;
    backend.on("void_vendor_bill_with_reversal", (a) => {
      if (++attempts === 1) return refuse("Cannot void a bill with payments")(a);
      bills = bills.map((b) => (b.id === "1002" ? { ...b, status: "void", balance_due: 0 } : b));
      return null;
    });
    await renderScreen();
    await click(button("Void", rowOf("VB-1002")));
    const ask = screen.getByRole("alertdialog", { name: "Void Bill" });
    expect(within(ask).getByText(/This will mark the bill as void/).textContent).toBe(
      "This will mark the bill as void and clear the balance. If accounting is active, a reversing journal entry will be created. Are you sure?",
    );
    await click(button("Void", ask));
    expect(within(ask).getByTestId("dialog-error").textContent).toBe("Cannot void a bill with payments");
    await click(button("Void", ask));
    expect(argsOf("void_vendor_bill_with_reversal")).toEqual([{ id: "1002" }, { id: "1002" }]);
    expect(screen.queryByRole("alertdialog")).toBeNull();
    expect(cells("VB-1002")[3]).toBe("void");
  });

  it("asks about a backup first when the user chose it for voids; cancelling it voids nothing", async () => {
    useBackupConfigStore.setState({ triggerActions: ["void_vendor_bill"] });
    backend.on("void_vendor_bill_with_reversal", null);
    await renderScreen();
    await click(button("Void", rowOf("VB-1002")));
    await click(button("Void", screen.getByRole("alertdialog", { name: "Void Bill" })));
    const question = screen.getByRole("alertdialog", { name: "Back up before continuing?" });
    await click(button("Cancel", question));
    expect(argsOf("void_vendor_bill_with_reversal")).toEqual([]);
    expect(screen.getByRole("alertdialog", { name: "Void Bill" })).toBeTruthy();
    await click(button("Void", screen.getByRole("alertdialog", { name: "Void Bill" })));
    await click(button("Skip & Continue", screen.getByRole("alertdialog", { name: "Back up before continuing?" })));
    expect(argsOf("void_vendor_bill_with_reversal")).toEqual([{ id: "1002" }]);
    expect(screen.queryByRole("alertdialog")).toBeNull();
  });
});
