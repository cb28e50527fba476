import { cleanup, act, fireEvent, render, screen, waitFor, within } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { decodeSharePayload } from "../chains/sharePayload";
import { useBackupConfigStore } from "../system/backupConfigStore";
import { useCompanyStore } from "../master_data/companyStore";
import { useContextMenuStore } from "../stores/contextMenuStore";
import { useErpStore } from "../stores/erpStore";
import { useInvoiceStore } from "./invoiceStore";
import { useToastStore } from "../stores/toastStore";
import { installFakeBackend, refuse, type FakeBackend } from "../test/fakeBackend";
import { InvoicesScreen } from "./InvoicesScreen";
import { invoiceMailLink, isOverdue } from "./invoiceView";
import { company } from "../test/records";

vi.setConfig({ testTimeout: 30_000 });

const day = (offset: number) => new Date(Date.now() + offset * 86_400_000).toISOString().slice(0, 10);
const OPEN = { id: "inv1", invoice_number: "INV-1001", customer_name: "Acme Tools", status: "sent", total: 150, balance_due: 150, due_date: day(-3), created_at: "2026-11-01 09:00:00" };
const PAID = { id: "inv2", invoice_number: "INV-1002", customer_name: "Beta Works", status: "paid", total: 80, balance_due: 0, due_date: day(-3), created_at: "2026-11-02 09:00:00" };
const DUE_LATER = { id: "inv3", invoice_number: "INV-1003", customer_name: "Cobalt Inc", status: "draft", total: 20, balance_due: 20, due_date: day(5), created_at: "2026-11-03 09:00:00" };
const detailOf = (row: typeof OPEN, extra: Record<string, unknown> = {}) => ({
  ...row,
  customer_id: "c1",
  sales_order_id: "so1",
  amount_paid: row.total - row.balance_due,
  notes: null,
  subtotal: row.total,
  tax: 0,
  lines: [{ id: "l1", part_id: "p1", part_number: "P-1", description: "Bracket", qty: 3, unit_price: 50, line_total: 150 }],
  ...extra,
});

let backend: FakeBackend;
let detail: ReturnType<typeof detailOf>;
beforeEach(() => {
  useInvoiceStore.setState(useInvoiceStore.getInitialState(), true);
  useCompanyStore.setState({ ...useCompanyStore.getInitialState(), company: company({ name: "Harrow Wire" }) }, true);
  useErpStore.setState(useErpStore.getInitialState(), true);
  useToastStore.setState({ toasts: [] });
  useBackupConfigStore.setState({ triggerActions: ["restore_database"] });
  localStorage.clear();
  detail = detailOf(OPEN);
  backend = installFakeBackend()
    .on("list_invoices", [OPEN, PAID, DUE_LATER])
    .on("get_note_counts", { inv1: 3 })
    .on("get_invoice_detail", () => detail)
    .on("get_invoice_recovery", { available_credit: 0, payments: [], credits: [] })
    .on("list_notes", [])
    .on("list_attachments", [])
    .on("get_company", { name: "Harrow Wire" })
    .on("get_sales_order_detail", (a) => ({ id: a.id, order_number: "SO-1001" }));
});
afterEach(() => backend.uninstall());

const button = (name: string) => screen.getByRole("button", { name });
const calls = (cmd: string) => backend.calls.filter((c) => c.cmd === cmd).map((c) => c.args);
const toasts = () => useToastStore.getState().toasts.map((t) => [t.type, t.message]);
const statusLine = () => screen.findByTestId("status-line").then((e) => e.textContent);
const rowOf = async (customer: string) => (await screen.findAllByText(customer)).map((e) => e.closest("tr")).find((r) => r)!;
const flush = () => act(async () => undefined);
/** Payment and credit commands carry a request key of their own; the rest is what the test compares. */
const withoutKey = (args: Record<string, unknown>) => {
  const { requestKey, ...rest } = args;
  expect(typeof requestKey).toBe("string");
  return rest;
};

async function openInvoice() {
  render(<InvoicesScreen />);
  fireEvent.click(await rowOf("Acme Tools"));
  return screen.findByTestId("invoice-detail");
}

describe("overdue", () => {
  const now = Date.parse("2026-06-10T00:00:00.000Z");
  it.each([
    ["due today at 00:00 UTC, the moment after it", { due_date: "2026-06-10", balance_due: 1 }, now + 1, true],
    ["due today, at exactly 00:00 UTC", { due_date: "2026-06-10", balance_due: 1 }, now, false],
    ["due tomorrow", { due_date: "2026-06-11", balance_due: 1 }, now + 86_399_000, false],
    ["due yesterday and settled", { due_date: "2026-06-09", balance_due: 0 }, now, false],
    ["without a due date", { due_date: null, balance_due: 5 }, now, false],
  ])("%s", (_name, invoice, at, overdue) => {
    expect(isOverdue(invoice, at)).toBe(overdue);
  });
});

describe("the invoices list", () => {
  it("shows each invoice with its note count, overdue mark, balance colour and only the actions it allows", async () => {
    render(<InvoicesScreen />);
    const open = await rowOf("Acme Tools");
    expect(calls("list_invoices")).toEqual([{}]);
    expect(open.getAttribute("data-demo-id")).toBe("inv1");
    expect([...open.querySelectorAll("td")].map((td) => td.textContent)).toEqual([
      "INV-10013", "Acme Tools", "2026-11-01", OPEN.due_date, "$150.00", "$150.00", "overdue", "EditPay",
    ]);
    expect(open.querySelector(".inv-overdue")?.textContent).toBe(OPEN.due_date);
    expect(open.querySelector(".inv-open")).not.toBeNull();
    const paid = await rowOf("Beta Works");
    expect([...paid.querySelectorAll("td")].slice(5).map((td) => td.textContent)).toEqual(["$0.00", "paid", "Edit"]);
    expect(paid.querySelector(".inv-overdue, .inv-open")).toBeNull();
    const later = await rowOf("Cobalt Inc");
    expect(later.querySelector(".inv-overdue")).toBeNull();
    expect(within(later).getByText("draft")).toBeTruthy();

    const menu = () => useContextMenuStore.getState().items.map((i) => i.label);
    fireEvent.contextMenu(open);
    expect(menu()).toEqual(["Copy INV-1001", "Edit", "Record Payment"]);
    fireEvent.contextMenu(paid);
    expect(menu()).toEqual(["Copy INV-1002", "Edit"]);
    // The row's buttons open their dialog without selecting the invoice.
    fireEvent.click(within(open).getByRole("button", { name: "Pay" }));
    expect(await screen.findByRole("dialog", { name: "Record Payment" })).toBeTruthy();
    expect(calls("get_invoice_detail")).toEqual([]);
  });

  it("searches on submit, shows a list failure in the banner and the empty list's text", async () => {
    backend.on("list_invoices", []);
    render(<InvoicesScreen />);
    expect(await screen.findByText("No invoices yet. Generate from a sales order.")).toBeTruthy();
    fireEvent.change(screen.getByPlaceholderText("Search invoices..."), { target: { value: "acme" } });
    backend.on("list_invoices", refuse("no such table: invoices"));
    fireEvent.click(button("Search"));
    expect((await screen.findByRole("alert")).textContent).toBe("no such table: invoices");
    expect(calls("list_invoices")[1]).toEqual({ search: "acme" });
  });

  it("opens the invoice another screen names, once the list holds invoices", async () => {
    useErpStore.getState().navigateToEntity("invoices", "inv1");
    render(<InvoicesScreen />);
    expect(await screen.findByTestId("invoice-detail")).toBeTruthy();
    expect(calls("get_invoice_detail")).toEqual([{ id: "inv1" }]);
  });

  it("exports the list and opens the file, dropping a failure", async () => {
    backend.on("export_invoices_csv", "/data/invoices/invoices.csv").on("open_file", null);
    render(<InvoicesScreen />);
    await rowOf("Acme Tools");
    fireEvent.click(button("Export CSV"));
    await waitFor(() => expect(calls("open_file")).toEqual([{ path: "/data/invoices/invoices.csv" }]));
    backend.on("export_invoices_csv", refuse("Failed to write export file"));
    fireEvent.click(button("Export CSV"));
    await flush();
    expect(toasts()).toEqual([]);
    expect(screen.queryByTestId("status-line")).toBeNull();
  });
});

describe("the invoice detail", () => {
  it("shows figures, dates, links to the customer and order, the lines and the panels", async () => {
    detail = detailOf(OPEN, { amount_paid: 150.004, balance_due: -0.004, notes: "Deliver Monday", subtotal: 138.5, tax: 11.5 });
    const pane = within(await openInvoice());
    expect(pane.getByTestId("tile-Total").textContent).toBe("Total$150.00");
    expect(pane.getByTestId("tile-Paid").textContent).toBe("Paid$150.00");
    expect(pane.getByTestId("tile-Balance Due").textContent).toBe("Balance Due$0.00");
    expect(pane.getByText("Deliver Monday")).toBeTruthy();
    expect(screen.getByText("Line Items (1)")).toBeTruthy();
    expect([...screen.getByTestId("invoice-line").querySelectorAll("td")].map((td) => td.textContent)).toEqual(["P-1", "Bracket", "3", "$50.00", "$150.00"]);
    expect(screen.getAllByTestId(/^totals-/).map((r) => [...r.querySelectorAll("td")].map((td) => td.textContent))).toEqual([
      ["Subtotal", "$138.50"],
      ["Tax", "$11.50"],
      ["Total", "$150.00"],
    ]);
    expect(screen.getByText("Payments and customer credit")).toBeTruthy();
    expect(calls("get_invoice_recovery")).toEqual([{ invoiceId: "inv1" }]);
    // A settled invoice is not overdue, whatever its due date.
    expect(pane.queryByText("OVERDUE")).toBeNull();
    expect(screen.queryByRole("button", { name: "Apply Credit" })).toBeNull();

    // The order is named by its number beside the link that opens it.
    await waitFor(() => expect(pane.getByTestId("invoice-order").textContent).toBe("SO-1001 View SO"));
    expect(calls("get_sales_order_detail")).toEqual([{ id: "so1" }]);
    fireEvent.click(pane.getByRole("button", { name: "View SO" }));
    expect(useErpStore.getState()).toMatchObject({ currentView: "sales_orders", selectedEntityId: "so1" });
    fireEvent.click(pane.getByRole("button", { name: "Acme Tools" }));
    expect(useErpStore.getState()).toMatchObject({ currentView: "customers", selectedEntityId: "c1" });
  });

  it("marks an overdue invoice and hides the pane with its ✕", async () => {
    const pane = within(await openInvoice());
    expect(pane.getByText("OVERDUE")).toBeTruthy();
    expect(pane.getByText(OPEN.due_date).className).toBe("inv-overdue");
    fireEvent.click(button("Close panel"));
    await waitFor(() => expect(screen.queryByTestId("invoice-detail")).toBeNull());
  });

  it("shows the invoice as a QR code of its number and customer", async () => {
    const pane = within(await openInvoice());
    fireEvent.click(pane.getByRole("button", { name: "Show QR code for INV-1001 — Acme Tools" }));
    const dialog = screen.getByTestId("share-qr-dialog");
    expect(dialog.querySelector("h2")?.textContent).toBe("INV-1001 — Acme Tools");
    expect(screen.getByTestId("qr-description").textContent).toBe("Entity: INV-1001 — Acme Tools (invoices)");
    // The code's text, as Copy Raw hands it out, is the invoice's record payload.
    const writeText = vi.fn(() => Promise.resolve());
    Object.defineProperty(navigator, "clipboard", { value: { writeText }, configurable: true });
    fireEvent.click(screen.getByRole("button", { name: "Copy Raw" }));
    const [[raw]] = writeText.mock.calls as unknown as [[string]];
    expect(decodeSharePayload(raw)).toEqual({ t: "e", v: "invoices", id: "inv1", l: "INV-1001 — Acme Tools" });
    expect(screen.getByText(`${raw.length} chars · QR payload`)).toBeTruthy();
  });

  it("writes the e-mail message with the company name, or Us without a company", async () => {
    backend.on("open_file", null);
    await openInvoice();
    fireEvent.click(button("Email"));
    const link = invoiceMailLink(detail, "Harrow Wire");
    await waitFor(() => expect(calls("open_file")).toEqual([{ path: link }]));
    expect(decodeURIComponent(link)).toBe(
      "mailto:?subject=Invoice INV-1001 from Harrow Wire&body=Dear Acme Tools,\n\nPlease find your invoice INV-1001 for $150.00 attached.\n\nThank you for your business.",
    );
    expect(invoiceMailLink(detail, null)).toContain(encodeURIComponent("Invoice INV-1001 from Us"));
  });
});

describe("coming back to the screen", () => {
  it("reads the invoice left open again, with the customer's credit and the payments card", async () => {
    await openInvoice();
    cleanup();
    // Meanwhile a payment was recorded elsewhere (a chain, another window): the store still holds the old invoice.
    detail = detailOf(OPEN, { amount_paid: 100, balance_due: 50 });
    const before = { detail: calls("get_invoice_detail").length, credit: calls("get_customer_detail").length, card: calls("get_invoice_recovery").length };
    render(<InvoicesScreen />);
    await waitFor(() => expect(screen.getByTestId("tile-Balance Due").textContent).toBe("Balance Due$50.00"));
    await flush();
    expect(calls("get_invoice_detail").length).toBe(before.detail + 1);
    expect(calls("get_customer_detail").length).toBeGreaterThan(before.credit);
    expect(calls("get_invoice_recovery").length).toBeGreaterThan(before.card);
  });
});

describe("payments", () => {
  async function payDialog() {
    await openInvoice();
    fireEvent.click(within(await rowOf("Acme Tools")).getByRole("button", { name: "Pay" }));
    const dialog = await screen.findByRole("dialog", { name: "Record Payment" });
    return within(dialog);
  }
  const submit = (dialog: ReturnType<typeof within>) => fireEvent.click(dialog.getByRole("button", { name: "Record Payment" }));

  it("fills the balance and pays it in full after the check", async () => {
    backend
      .on("check_payment_safety", { balance_due: 150, amount_paid: 0, already_paid: false, would_overpay: false })
      .on("record_payment", 0);
    const dialog = await payDialog();
    const [lists, details] = [calls("list_invoices").length, calls("get_invoice_detail").length];
    expect((dialog.getByLabelText(/Payment Amount/) as HTMLInputElement).value).toBe("150");
    expect(dialog.getByText("Any amount over the balance due is applied as a customer credit.")).toBeTruthy();
    submit(dialog);
    await waitFor(() => expect(screen.queryByRole("dialog")).toBeNull());
    expect(calls("check_payment_safety")).toEqual([{ invoiceId: "inv1", paymentAmount: 150 }]);
    expect(calls("record_payment").map(withoutKey)).toEqual([{ invoiceId: "inv1", amount: 150 }]);
    expect(toasts()).toEqual([["success", "Payment recorded. Invoice paid in full ✓"]]);
    // The list and the open invoice are read again.
    expect(calls("list_invoices")).toHaveLength(lists + 1);
    expect(calls("get_invoice_detail")).toHaveLength(details + 1);
  });

  it("warns of an overpayment and records it on the second submit; a new amount clears the warning", async () => {
    backend
      .on("check_payment_safety", { balance_due: 150, amount_paid: 0, already_paid: false, would_overpay: true })
      .on("record_payment", 0);
    const dialog = await payDialog();
    fireEvent.change(dialog.getByLabelText(/Payment Amount/), { target: { value: "200" } });
    submit(dialog);
    const warning = "This payment exceeds the balance due ($150.00). Edit the amount or click Record Payment again to confirm.";
    expect((await dialog.findByTestId("overpay-warning")).textContent).toBe(warning);
    expect(calls("record_payment")).toEqual([]);
    fireEvent.change(dialog.getByLabelText(/Payment Amount/), { target: { value: "250" } });
    expect(dialog.queryByTestId("overpay-warning")).toBeNull();
    submit(dialog);
    await dialog.findByTestId("overpay-warning");
    submit(dialog);
    await waitFor(() => expect(screen.queryByRole("dialog")).toBeNull());
    expect(calls("record_payment").map(withoutKey)).toEqual([{ invoiceId: "inv1", amount: 250 }]);
    expect(calls("check_payment_safety")).toHaveLength(3);
  });

  it("stops on an invoice already paid, and keeps the dialog on a refusal with the same request key for the retry", async () => {
    backend.on("check_payment_safety", { balance_due: 0, amount_paid: 150, already_paid: true, would_overpay: true });
    let dialog = await payDialog();
    submit(dialog);
    expect(await statusLine()).toBe("Error: This invoice is already paid in full.");
    await waitFor(() => expect(screen.queryByRole("dialog")).toBeNull());

    backend
      .on("check_payment_safety", { balance_due: 150, amount_paid: 0, already_paid: false, would_overpay: false })
      .on("record_payment", refuse("Period 2026-12 is locked"));
    fireEvent.click(within(await rowOf("Acme Tools")).getByRole("button", { name: "Pay" }));
    dialog = within(await screen.findByRole("dialog", { name: "Record Payment" }));
    fireEvent.change(dialog.getByLabelText(/Payment Amount/), { target: { value: "40" } });
    submit(dialog);
    await waitFor(() => expect(screen.getByTestId("status-line").textContent).toBe("Error: Period 2026-12 is locked"));
    expect(screen.getByRole("dialog", { name: "Record Payment" })).toBeTruthy();
    backend.on("record_payment", 110);
    submit(dialog);
    await waitFor(() => expect(screen.queryByRole("dialog")).toBeNull());
    expect(toasts()).toEqual([["success", "Payment recorded. Remaining balance: $110.00"]]);
    // The refusal went with the payment that worked.
    expect(screen.queryByTestId("status-line")).toBeNull();
    const [first, second] = calls("record_payment");
    expect(second.requestKey).toBe(first.requestKey);
  });

  it("asks about a backup first when payments are among the chosen actions", async () => {
    useBackupConfigStore.setState({ triggerActions: ["record_invoice_payment"] });
    backend.on("check_payment_safety", { balance_due: 150, amount_paid: 0, already_paid: false, would_overpay: false }).on("record_payment", 0);
    const dialog = await payDialog();
    submit(dialog);
    expect((await screen.findByRole("alertdialog")).textContent).toContain("Record Invoice Payment");
    expect(calls("check_payment_safety")).toEqual([]);
    fireEvent.click(button("Skip & Continue"));
    await waitFor(() => expect(calls("record_payment")).toHaveLength(1));
  });
});

describe("editing and voiding", () => {
  async function editDialog() {
    render(<InvoicesScreen />);
    fireEvent.click(within(await rowOf("Acme Tools")).getByRole("button", { name: "Edit" }));
    return within(await screen.findByRole("dialog", { name: "Edit Invoice" }));
  }

  it("saves the due date, notes and status, leaving out what is empty, and keeps the dialog on a refusal", async () => {
    backend.on("update_invoice", refuse("Cannot mark paid while a balance remains"));
    const dialog = await editDialog();
    expect((dialog.getByLabelText("Due Date") as HTMLInputElement).value).toBe(OPEN.due_date);
    expect((dialog.getByLabelText("Notes") as HTMLInputElement).value).toBe("");
    fireEvent.change(dialog.getByLabelText("Status"), { target: { value: "paid" } });
    fireEvent.click(dialog.getByRole("button", { name: "Save" }));
    expect(await statusLine()).toBe("Error: Cannot mark paid while a balance remains");
    expect(screen.getByRole("dialog", { name: "Edit Invoice" })).toBeTruthy();

    backend.on("update_invoice", null);
    fireEvent.change(dialog.getByLabelText("Due Date"), { target: { value: "" } });
    fireEvent.change(dialog.getByLabelText("Notes"), { target: { value: "Call first" } });
    fireEvent.click(dialog.getByRole("button", { name: "Save" }));
    await waitFor(() => expect(screen.queryByRole("dialog")).toBeNull());
    expect(calls("update_invoice")).toEqual([
      { input: { id: "inv1", due_date: OPEN.due_date, status: "paid" } },
      { input: { id: "inv1", notes: "Call first", status: "paid" } },
    ]);
  });

  it("asks before voiding: Cancel keeps the edit with its status, a refusal closes only the question, confirming voids", async () => {
    const dialog = await editDialog();
    fireEvent.change(dialog.getByLabelText("Status"), { target: { value: "void" } });
    let question = within(await screen.findByRole("alertdialog", { name: "Void Invoice" }));
    expect(question.getByText("Voiding an invoice cannot be undone and will affect your accounts receivable. Are you sure?")).toBeTruthy();
    expect(calls("update_invoice")).toEqual([]);
    fireEvent.click(question.getByRole("button", { name: "Cancel" }));
    await waitFor(() => expect(screen.queryByRole("alertdialog")).toBeNull());
    expect((dialog.getByLabelText("Status") as HTMLSelectElement).value).toBe("sent");

    backend.on("update_invoice", refuse("Cannot void an invoice with payments or applied credit"));
    fireEvent.change(dialog.getByLabelText("Status"), { target: { value: "void" } });
    question = within(await screen.findByRole("alertdialog"));
    fireEvent.click(question.getByRole("button", { name: "Void Invoice" }));
    expect(await statusLine()).toBe("Error: Cannot void an invoice with payments or applied credit");
    expect(screen.queryByRole("alertdialog")).toBeNull();
    expect(screen.getByRole("dialog", { name: "Edit Invoice" })).toBeTruthy();

    backend.on("update_invoice", null);
    fireEvent.change(dialog.getByLabelText("Status"), { target: { value: "void" } });
    fireEvent.click(within(await screen.findByRole("alertdialog")).getByRole("button", { name: "Void Invoice" }));
    await waitFor(() => expect(screen.queryByRole("dialog")).toBeNull());
    expect(screen.queryByRole("alertdialog")).toBeNull();
    expect(calls("update_invoice")).toEqual([{ input: { id: "inv1", status: "void" } }, { input: { id: "inv1", status: "void" } }]);
  });
});

describe("applying customer credit", () => {
  const withCredit = (credit: number) => backend.on("get_customer_detail", (a) => ({ id: a.id, name: "Acme Tools", credit_balance: credit }));

  it("is offered only while the customer has credit, filled with the balance due", async () => {
    withCredit(0);
    await openInvoice();
    await flush();
    expect(screen.queryByRole("button", { name: "Apply Credit" })).toBeNull();
    expect(calls("get_customer_detail")).toEqual([{ id: "c1" }]);
    cleanup();
    withCredit(40);
    await openInvoice();
    fireEvent.click(await screen.findByRole("button", { name: "Apply Credit" }));
    const dialog = within(await screen.findByRole("dialog", { name: "Apply Customer Credit" }));
    expect((dialog.getByLabelText("Credit Amount") as HTMLInputElement).value).toBe("150");
  });

  it("refuses an amount not above zero, applies a valid one and reports the remaining balance", async () => {
    withCredit(200);
    backend.on("apply_credit", 100);
    await openInvoice();
    fireEvent.click(await screen.findByRole("button", { name: "Apply Credit" }));
    const dialog = within(await screen.findByRole("dialog", { name: "Apply Customer Credit" }));
    const amount = dialog.getByLabelText("Credit Amount") as HTMLInputElement;
    expect(amount.value).toBe("150");
    expect(dialog.getByText("Pulls from the customer's available credit balance.")).toBeTruthy();
    for (const bad of ["0", "-5"]) {
      fireEvent.change(amount, { target: { value: bad } });
      fireEvent.click(dialog.getByRole("button", { name: "Apply Credit" }));
      await flush();
      expect(dialog.getByTestId("dialog-error").textContent).toBe("Enter a valid credit amount greater than zero.");
    }
    expect(toasts()).toEqual([]);
    expect(screen.getByRole("dialog", { name: "Apply Customer Credit" })).toBeTruthy();
    expect(calls("apply_credit")).toEqual([]);

    fireEvent.change(amount, { target: { value: "50" } });
    fireEvent.click(dialog.getByRole("button", { name: "Apply Credit" }));
    expect(await statusLine()).toBe("Credit applied. Remaining balance: $100.00");
    expect(screen.queryByRole("dialog")).toBeNull();
    expect(screen.queryByText("Enter a valid credit amount greater than zero.")).toBeNull();
    expect(calls("apply_credit").map(withoutKey)).toEqual([{ customerId: "c1", invoiceId: "inv1", amount: 50 }]);
  });

  it("keeps a refusal in the open dialog", async () => {
    withCredit(200);
    backend.on("apply_credit", refuse("Insufficient customer credit"));
    await openInvoice();
    fireEvent.click(await screen.findByRole("button", { name: "Apply Credit" }));
    const dialog = within(await screen.findByRole("dialog", { name: "Apply Customer Credit" }));
    fireEvent.click(dialog.getByRole("button", { name: "Apply Credit" }));
    expect((await dialog.findByTestId("dialog-error")).textContent).toBe("Insufficient customer credit");
    expect(screen.getByRole("dialog", { name: "Apply Customer Credit" })).toBeTruthy();
  });
});
