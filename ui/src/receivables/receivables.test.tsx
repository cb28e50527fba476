import { act, fireEvent, render, screen, waitFor, within } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { useBackupConfigStore } from "../system/backupConfigStore";
import { useCustomerStore } from "../master_data/customerStore";
import { useRecurringInvoiceStore } from "./recurringInvoiceStore";
import { useRmaStore } from "./rmaStore";
import { useToastStore } from "../stores/toastStore";
import { installFakeBackend, refuse, type FakeBackend } from "../test/fakeBackend";
import { utcToday } from "../lib/clock";
import { generatedText, isDue, rmaLineInput, templateInput, freshTemplate } from "./receivablesView";
import { RecurringInvoicesScreen } from "./RecurringInvoicesScreen";
import { RmaScreen } from "./RmaScreen";

vi.setConfig({ testTimeout: 30_000 });

let backend: FakeBackend;
afterEach(() => backend.uninstall());

const button = (name: string) => screen.getByRole("button", { name });
const calls = (cmd: string) => backend.calls.filter((c) => c.cmd === cmd).map((c) => c.args);
const flush = () => act(async () => undefined);
const cellsOf = (row: HTMLElement) => [...row.querySelectorAll("td")].map((td) => td.textContent);
const rowOf = async (text: string) => (await screen.findByText(text)).closest("tr")!;

describe("the recurring invoices view", () => {
  const today = utcToday();
  const DUE = { id: "t1", ri_number: "RI-1001", customer_id: "c1", customer_name: "Acme Tools", description: "Support plan", interval_days: 30, next_due_date: today, enabled: true };
  const PAUSED = { ...DUE, id: "t2", ri_number: "RI-1002", description: null, next_due_date: "2020-01-01", enabled: false };
  const LATER = { ...DUE, id: "t3", ri_number: "RI-1003", next_due_date: "2999-01-01", interval_days: 7 };
  let templates: Record<string, unknown>[];

  beforeEach(() => {
    useRecurringInvoiceStore.setState(useRecurringInvoiceStore.getInitialState(), true);
    useCustomerStore.setState(useCustomerStore.getInitialState(), true);
    localStorage.clear();
    templates = [DUE, PAUSED, LATER];
    backend = installFakeBackend()
      .on("list_recurring_invoices", () => templates)
      .on("list_customers", [
        { id: "c1", customer_number: "C-1001", name: "Acme Tools", is_active: true },
        { id: "c2", customer_number: "C-1002", name: "Gone Ltd", is_active: false },
      ]);
  });

  it("counts and marks only enabled templates due by today, and pauses, resumes and deletes after asking", async () => {
    backend.on("toggle_recurring_invoice", false).on("delete_recurring_invoice", null);
    render(<RecurringInvoicesScreen />);
    const due = await rowOf("RI-1001");
    expect(cellsOf(due)).toEqual(["RI-1001", "Acme Tools", "Support plan", "Every 30d", `${today} ⚡`, "Active", "PauseDelete"]);
    expect(cellsOf(await rowOf("RI-1002"))).toEqual(["RI-1002", "Acme Tools", "—", "Every 30d", "2020-01-01", "Paused", "ResumeDelete"]);
    expect(cellsOf(await rowOf("RI-1003"))[4]).toBe("2999-01-01");
    expect(button("Generate Due (1)").className).toContain("btn-primary");

    fireEvent.click(within(due).getByRole("button", { name: "Pause" }));
    await waitFor(() => expect(calls("toggle_recurring_invoice")).toEqual([{ id: "t1" }]));
    templates = [{ ...DUE, enabled: false }, PAUSED, LATER];
    fireEvent.click(within(await rowOf("RI-1002")).getByRole("button", { name: "Resume" }));
    expect(await screen.findByRole("button", { name: "Generate Due" })).toBeTruthy();

    fireEvent.click(within(await rowOf("RI-1003")).getByRole("button", { name: "Delete" }));
    const question = within(await screen.findByRole("alertdialog", { name: "Delete Template" }));
    expect(question.getByText("This recurring template will be permanently deleted.")).toBeTruthy();
    expect(calls("delete_recurring_invoice")).toEqual([]);
    fireEvent.click(question.getByRole("button", { name: "Delete" }));
    await waitFor(() => expect(screen.queryByRole("alertdialog")).toBeNull());
    expect(calls("delete_recurring_invoice")).toEqual([{ id: "t3" }]);
  });

  it.each([
    [1, "Generated 1 invoice."],
    [3, "Generated 3 invoices."],
    [0, "No invoices due today."],
  ])("generates due invoices: %i made reads %s", async (count, text) => {
    backend.on("generate_due_invoices", count);
    render(<RecurringInvoicesScreen />);
    fireEvent.click(await screen.findByRole("button", { name: "Generate Due (1)" }));
    expect((await screen.findByTestId("status-line")).textContent).toBe(`${text}✕`);
    expect(Object.keys(calls("generate_due_invoices")[0])).toEqual(["requestKey"]);
    fireEvent.click(button("Dismiss"));
    expect(screen.queryByTestId("status-line")).toBeNull();
  });

  it("re-sends the same request key after a failed run", async () => {
    backend.on("generate_due_invoices", refuse("database is locked"));
    render(<RecurringInvoicesScreen />);
    fireEvent.click(await screen.findByRole("button", { name: "Generate Due (1)" }));
    expect((await screen.findByTestId("status-line")).textContent).toBe("Error: database is locked✕");
    backend.on("generate_due_invoices", 1);
    fireEvent.click(button("Generate Due (1)"));
    await waitFor(() => expect(calls("generate_due_invoices")).toHaveLength(2));
    const [first, second] = calls("generate_due_invoices");
    expect(second.requestKey).toBe(first.requestKey);
    expect(await screen.findByText("Generated 1 invoice.")).toBeTruthy();
  });

  it("creates a template from the dialog, sending only lines with a quantity and a price, and keeps it open on a refusal", async () => {
    backend.on("create_recurring_invoice", refuse("At least one line is required"));
    render(<RecurringInvoicesScreen />);
    fireEvent.click(await screen.findByRole("button", { name: "+ New Template" }));
    const dialog = within(await screen.findByRole("dialog", { name: "New Recurring Invoice Template" }));
    expect([...(dialog.getByLabelText(/^Customer/) as HTMLSelectElement).options].map((o) => o.text)).toEqual(["— select customer —", "C-1001 — Acme Tools"]);
    expect((dialog.getByLabelText("Interval") as HTMLSelectElement).value).toBe("30");
    expect((dialog.getByLabelText(/^First Invoice Date/) as HTMLInputElement).value).toBe(today);

    fireEvent.click(dialog.getByRole("button", { name: "Create" }));
    expect(await dialog.findByText("Customer is required")).toBeTruthy();
    expect(calls("create_recurring_invoice")).toEqual([]);
    fireEvent.change(dialog.getByLabelText(/^Customer/), { target: { value: "c1" } });
    fireEvent.click(dialog.getByRole("button", { name: "Create" }));
    expect((await screen.findByTestId("status-line")).textContent).toBe("Error: At least one line is required✕");
    expect(calls("create_recurring_invoice")[0]).toEqual({
      input: { customer_id: "c1", interval_days: 30, next_due_date: today, lines: [] },
    });

    fireEvent.change(dialog.getByLabelText("Description (optional)"), { target: { value: "Support plan" } });
    fireEvent.change(dialog.getByLabelText("Interval"), { target: { value: "90" } });
    fireEvent.change(dialog.getByLabelText("Description for line 1"), { target: { value: "Hosting" } });
    fireEvent.change(dialog.getByLabelText("Unit Price for line 1"), { target: { value: "12.5" } });
    fireEvent.change(dialog.getByLabelText("Qty for line 1"), { target: { value: "2" } });
    fireEvent.click(dialog.getByRole("button", { name: "+ Line" }));
    fireEvent.change(dialog.getByLabelText("Unit Price for line 2"), { target: { value: "40" } });
    fireEvent.change(dialog.getByLabelText("Qty for line 2"), { target: { value: "abc" } });
    fireEvent.click(dialog.getByRole("button", { name: "+ Line" }));
    fireEvent.change(dialog.getByLabelText("Unit Price for line 3"), { target: { value: "5" } });
    expect(dialog.getByTestId("template-total").textContent).toBe("Total: $30.00");
    fireEvent.click(dialog.getByRole("button", { name: "+ Line" }));
    fireEvent.click(dialog.getByRole("button", { name: "Remove line 4" }));
    expect(dialog.getAllByTestId("template-line")).toHaveLength(3);

    backend.on("create_recurring_invoice", { id: "t9" });
    fireEvent.click(dialog.getByRole("button", { name: "Create" }));
    await waitFor(() => expect(screen.queryByRole("dialog")).toBeNull());
    expect(screen.getByTestId("status-line").textContent).toBe("Template created✕");
    expect(calls("create_recurring_invoice")[1]).toEqual({
      input: {
        customer_id: "c1",
        description: "Support plan",
        interval_days: 90,
        next_due_date: today,
        lines: [
          { description: "Hosting", qty: 2, unit_price: 12.5 },
          { description: null, qty: 1, unit_price: 5 },
        ],
      },
    });
    fireEvent.click(button("+ New Template"));
    const fresh = within(await screen.findByRole("dialog"));
    expect((fresh.getByLabelText(/^Customer/) as HTMLSelectElement).value).toBe("");
    expect(fresh.getAllByTestId("template-line")).toHaveLength(1);
  });

  it("shows a list failure in the banner and the empty text", async () => {
    templates = [];
    render(<RecurringInvoicesScreen />);
    expect(await screen.findByText("No recurring templates yet.")).toBeTruthy();
    backend.on("list_recurring_invoices", refuse("no such table: recurring_invoices"));
    fireEvent.click(button("Refresh"));
    expect((await screen.findByRole("alert")).textContent).toBe("no such table: recurring_invoices");
  });
});

describe("what the receivables screens work out", () => {
  it("counts a template due by its text date, enabled only", () => {
    expect(isDue({ enabled: true, next_due_date: "2026-06-10" }, "2026-06-10")).toBe(true);
    expect(isDue({ enabled: true, next_due_date: "2026-06-11" }, "2026-06-10")).toBe(false);
    expect(isDue({ enabled: false, next_due_date: "2026-06-01" }, "2026-06-10")).toBe(false);
    expect(generatedText(2)).toBe("Generated 2 invoices.");
  });

  it("sends an empty or zero line quantity as 1 and an empty price as 0", () => {
    expect(rmaLineInput("r1", { part_id: " ", quantity: "", unit_price: "", reason: "  " })).toEqual({ rma_id: "r1", quantity: 1, unit_price: 0 });
    expect(rmaLineInput("r1", { part_id: " p1 ", quantity: "0", unit_price: "2.5", reason: " Bent " })).toEqual({
      rma_id: "r1", part_id: "p1", quantity: 1, unit_price: 2.5, reason: "Bent",
    });
    expect(templateInput({ ...freshTemplate(), lines: [{ description: "", qty: "1", unit_price: "0" }] }).lines).toEqual([]);
  });
});

describe("the returns view", () => {
  const DRAFT = { id: "r1", rma_number: "RMA-1001", customer_id: "c1", customer_name: "Acme Tools", status: "draft", original_so_id: null, notes: "Bent on arrival", created_at: "2026-12-01 10:00:00" };
  const AUTHORIZED = { ...DRAFT, id: "r2", rma_number: "RMA-1002", status: "authorized", notes: null };
  const RECEIVED = { ...DRAFT, id: "r3", rma_number: "RMA-1003", status: "received", notes: null };
  const CLOSED = { ...DRAFT, id: "r4", rma_number: "RMA-1004", status: "closed", notes: null };
  const LINE = { id: "l1", rma_id: "r2", part_id: "p1", part_number: "P-1", part_description: "Bracket", quantity: 2, unit_price: 12.5, reason: null };
  let details: Record<string, Record<string, unknown>>;

  beforeEach(() => {
    useRmaStore.setState(useRmaStore.getInitialState(), true);
    useBackupConfigStore.setState({ triggerActions: ["restore_database"] });
    localStorage.clear();
    details = {
      r1: { credit_issued: 0, ...DRAFT, lines: [] },
      r2: { credit_issued: 0, ...AUTHORIZED, lines: [LINE] },
      r3: { credit_issued: 0, ...RECEIVED, lines: [{ ...LINE, rma_id: "r3" }] },
      r4: { credit_issued: 25, ...CLOSED, lines: [] },
    };
    backend = installFakeBackend()
      .on("list_rmas", [DRAFT, AUTHORIZED, RECEIVED, CLOSED])
      .on("list_customers", [
        { id: "c2", name: "Zeta Supply" },
        { id: "c1", name: "Acme Tools" },
      ])
      .on("get_rma_detail", (a) => details[a.id as string]);
  });

  const openRma = async (number: string) => {
    render(<RmaScreen />);
    fireEvent.click(await rowOf(number));
    return within(await screen.findByTestId("rma-detail"));
  };

  it("lists returns with the actions each state allows", async () => {
    render(<RmaScreen />);
    expect(cellsOf(await rowOf("RMA-1001"))).toEqual(["RMA-1001", "Acme Tools", "Draft", "2026-12-01", "Bent on arrival", "Authorize"]);
    expect(cellsOf(await rowOf("RMA-1002")).slice(2)).toEqual(["Authorized", "2026-12-01", "—", "ReceiveClose"]);
    expect(cellsOf(await rowOf("RMA-1003")).at(-1)).toBe("Close");
    expect(cellsOf(await rowOf("RMA-1004")).at(-1)).toBe("");
    expect(calls("list_customers")).toEqual([{}]);
  });

  it("authorizes from the row without opening it, and shows a refusal with Error:", async () => {
    backend.on("authorize_rma", null);
    render(<RmaScreen />);
    fireEvent.click(within(await rowOf("RMA-1001")).getByRole("button", { name: "Authorize" }));
    await waitFor(() => expect(calls("authorize_rma")).toEqual([{ id: "r1" }]));
    await waitFor(() => expect(calls("list_rmas")).toHaveLength(2));
    expect(calls("get_rma_detail")).toEqual([]);
    backend.on("close_rma", refuse("RMA not found or already closed"));
    fireEvent.click(within(await rowOf("RMA-1002")).getByRole("button", { name: "Close" }));
    let ask = await screen.findByRole("alertdialog", { name: "Close RMA" });
    expect(within(ask).getByTestId("dialog-subject").textContent).toBe("RMA-1002 — Acme Tools");
    expect(ask.textContent).toContain("This return has not been received");
    fireEvent.click(within(ask).getByRole("button", { name: "Cancel" }));
    expect(calls("close_rma")).toEqual([]);
    fireEvent.click(within(await rowOf("RMA-1003")).getByRole("button", { name: "Close" }));
    ask = await screen.findByRole("alertdialog", { name: "Close RMA" });
    fireEvent.click(within(ask).getByRole("button", { name: "Close RMA" }));
    expect((await screen.findByTestId("rma-error")).textContent).toBe("Error: RMA not found or already closed");
    expect(calls("close_rma")).toEqual([{ id: "r3" }]);
  });

  it("receives under the backup prompt and reloads the open return", async () => {
    useBackupConfigStore.setState({ triggerActions: ["receive_rma"] });
    backend.on("receive_rma", () => {
      details.r2 = { ...details.r2, status: "received" };
      return null;
    });
    const card = await openRma("RMA-1002");
    fireEvent.click(card.getByRole("button", { name: "Receive (Return to Stock)" }));
    expect((await screen.findByRole("alertdialog")).textContent).toContain("Receive RMA / Return");
    expect(calls("receive_rma")).toEqual([]);
    fireEvent.click(button("Skip & Continue"));
    await waitFor(() => expect(calls("receive_rma")).toEqual([{ id: "r2" }]));
    expect(await card.findByText("Received")).toBeTruthy();
    expect(card.getByRole("button", { name: "Close RMA" })).toBeTruthy();
    expect(card.getByRole("button", { name: "Issue return credit" })).toBeTruthy();
    expect(card.queryByRole("button", { name: "+ Add Line" })).toBeNull();
    expect(card.queryByRole("button", { name: /Remove line/ })).toBeNull();
  });

  it("offers the return credit only once received and not yet credited", async () => {
    let card = await openRma("RMA-1002");
    expect(card.queryByRole("button", { name: "Issue return credit" })).toBeNull();
    fireEvent.click(button("Close dialog"));
    await waitFor(() => expect(screen.queryByTestId("rma-detail")).toBeNull());
    fireEvent.click(await rowOf("RMA-1004"));
    card = within(await screen.findByTestId("rma-detail"));
    expect(card.getByText("Return credit issued: $25.00")).toBeTruthy();
    expect(card.queryByRole("button", { name: "Issue return credit" })).toBeNull();
    expect(card.getByText("No lines yet")).toBeTruthy();
  });

  it("adds a line for a part picked by its number, refusing one without a part at the field", async () => {
    backend
      .on("list_parts", [
        { id: "p1", part_number: "P-1", description: "Bracket", list_price: 12.5, is_active: true },
        { id: "p2", part_number: "P-2", description: "Retired", list_price: 1, is_active: false },
      ])
      .on("add_rma_line", refuse("Return exceeds the quantity shipped on this sales order"));
    const card = await openRma("RMA-1002");
    expect(cellsOf(card.getByTestId("rma-line"))).toEqual(["P-1", "Bracket", "2", "$12.50", "—", "×"]);
    fireEvent.click(card.getByRole("button", { name: "+ Add Line" }));
    const entry = within(card.getByTestId("rma-line-entry"));
    const part = entry.getByLabelText(/Part/) as HTMLSelectElement;
    await waitFor(() => expect([...part.options].map((o) => o.text)).toEqual(["Select part...", "P-1 - Bracket"]));
    fireEvent.change(entry.getByLabelText("Qty"), { target: { value: "" } });
    fireEvent.change(entry.getByLabelText("Reason"), { target: { value: "Wrong item" } });
    fireEvent.click(entry.getByRole("button", { name: "Add Line" }));
    expect(await entry.findByText("Part is required")).toBeTruthy();
    expect(part.getAttribute("aria-invalid")).toBe("true");
    expect(calls("add_rma_line")).toEqual([]);

    fireEvent.change(part, { target: { value: "p1" } });
    expect((entry.getByLabelText("Unit Price") as HTMLInputElement).value).toBe("12.5");
    expect(entry.queryByText("Part is required")).toBeNull();
    fireEvent.click(entry.getByRole("button", { name: "Add Line" }));
    expect((await entry.findByRole("alert")).textContent).toBe("Return exceeds the quantity shipped on this sales order");
    expect(calls("add_rma_line")[0]).toEqual({ input: { rma_id: "r2", part_id: "p1", quantity: 1, unit_price: 12.5, reason: "Wrong item" } });

    backend.on("add_rma_line", "l2");
    fireEvent.click(entry.getByRole("button", { name: "Add Line" }));
    await waitFor(() => expect(card.queryByTestId("rma-line-entry")).toBeNull());
    expect(calls("get_rma_detail")).toHaveLength(2);

    backend.on("remove_rma_line", refuse("RMA line not found"));
    fireEvent.click(card.getByRole("button", { name: "Remove line P-1" }));
    const ask = await screen.findByRole("alertdialog", { name: "Remove Line" });
    expect(within(ask).getByTestId("dialog-subject").textContent).toBe("P-1 — Bracket");
    fireEvent.click(within(ask).getByRole("button", { name: "Remove" }));
    expect((await card.findByTestId("rma-error")).textContent).toBe("Error removing line: RMA line not found");
  });

  it("creates a return for a customer, turning the order number typed into the order's id", async () => {
    backend
      .on("list_sales_orders", (a) => (a.search === "so-1001" ? [{ id: "so-id-1", order_number: "SO-1001" }, { id: "so-id-2", order_number: "SO-10012" }] : []))
      .on("get_sales_order_detail", refuse("Query returned no rows"))
      .on("create_rma", { ...DRAFT, id: "r9", rma_number: "RMA-1009" });
    details.r9 = { credit_issued: 0, ...DRAFT, id: "r9", rma_number: "RMA-1009", lines: [] };
    render(<RmaScreen />);
    fireEvent.click(await screen.findByRole("button", { name: "+ New RMA" }));
    const dialog = within(await screen.findByRole("dialog", { name: "New Return Authorization" }));
    const customer = dialog.getByLabelText(/Customer/) as HTMLSelectElement;
    expect([...customer.options].map((o) => o.text)).toEqual(["— Select customer —", "Acme Tools", "Zeta Supply"]);
    expect((dialog.getByRole("button", { name: "Create RMA" }) as HTMLButtonElement).disabled).toBe(true);
    fireEvent.change(customer, { target: { value: "c1" } });

    fireEvent.change(dialog.getByPlaceholderText("SO-1001 or leave blank"), { target: { value: " SO-9999 " } });
    fireEvent.click(dialog.getByRole("button", { name: "Create RMA" }));
    expect((await dialog.findByRole("alert")).textContent).toBe("Sales order SO-9999 not found");
    expect(calls("create_rma")).toEqual([]);

    fireEvent.change(dialog.getByPlaceholderText("SO-1001 or leave blank"), { target: { value: "so-1001" } });
    fireEvent.change(dialog.getByPlaceholderText("Reason for return..."), { target: { value: "  Wrong size " } });
    fireEvent.click(dialog.getByRole("button", { name: "Create RMA" }));
    // The new return is named and opened, ready for its lines.
    expect((await screen.findByRole("dialog", { name: "RMA-1009" })).textContent).toContain("Return Lines");
    expect(calls("create_rma")).toEqual([{ input: { customer_id: "c1", original_so_id: "so-id-1", notes: "Wrong size" } }]);
    expect(calls("list_rmas")).toHaveLength(2);
    expect(calls("get_rma_detail")).toEqual([{ id: "r9" }]);
    expect(useToastStore.getState().toasts.map((t) => t.message)).toContain("RMA-1009 created");
    await flush();
  });
});
