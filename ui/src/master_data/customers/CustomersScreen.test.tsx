import { act, fireEvent, render, screen, waitFor, within } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { installFakeBackend, refuse, type FakeBackend } from "../../test/fakeBackend";
import { useCustomerStore } from "../customerStore";
import { useToastStore } from "../../stores/toastStore";
import { firePrefill } from "../../kit/prefill";
import { CustomersScreen } from "./CustomersScreen";

vi.setConfig({ testTimeout: 30_000 });

const ACME = { id: "c1", customer_number: "C-1001", name: "Acme", email: "a@acme.test", phone: null, terms: "Net 30", is_active: true };
const GONE = { id: "c2", customer_number: "C-1002", name: "Gone Ltd", email: null, phone: null, terms: null, is_active: false };
const DETAIL = { ...ACME, address: "1 Main St", credit_limit: 5000, credit_balance: 0, created_at: "2026-03-04 10:00:00", contacts: [] };
const ACTIVITY = { total_revenue: 0, outstanding_ar: 0, open_order_count: 0, last_order_date: null, ytd_sales: 0, last_year_sales: 0, avg_pay_days: null, orders: [], invoices: [] };

let backend: FakeBackend;
beforeEach(() => {
  useCustomerStore.setState(useCustomerStore.getInitialState(), true);
  useToastStore.setState({ toasts: [] });
  backend = installFakeBackend();
  backend.on("list_customers", (a) => (a.includeInactive ? [ACME, GONE] : [ACME]));
  backend.on("get_customer_detail", DETAIL).on("get_customer_activity", ACTIVITY);
});
afterEach(() => backend.uninstall());

const button = (name: string) => screen.getByRole("button", { name });
const calls = (cmd: string) => backend.calls.filter((c) => c.cmd === cmd).map((c) => c.args);
const dialog = () => within(screen.getByRole("dialog"));

async function open() {
  render(<CustomersScreen />);
  await screen.findByText("Acme");
}

describe("the customers list", () => {
  it("shows inactive customers dimmed with a Restore that reloads, and never opens them", async () => {
    await open();
    expect(calls("list_customers")).toEqual([{ includeInactive: false }]);
    fireEvent.click(screen.getByLabelText("Show inactive"));
    const row = (await screen.findByText("Gone Ltd")).closest("tr")!;
    expect(row.getAttribute("data-inactive")).toBe("true");
    expect(within(row).getByText("(inactive)")).toBeTruthy();
    expect(within(row).queryByText("Delete")).toBeNull();
    fireEvent.click(row);
    fireEvent.contextMenu(row);
    expect(calls("get_customer_detail")).toEqual([]);

    backend.on("restore_customer", null);
    fireEvent.click(within(row).getByRole("button", { name: "Restore" }));
    await waitFor(() => expect(calls("list_customers")).toHaveLength(3));
    expect(calls("restore_customer")).toEqual([{ id: "c2" }]);
    expect(calls("list_customers")[2]).toEqual({ includeInactive: true });

    backend.on("restore_customer", refuse("Customer not found"));
    fireEvent.click(within(row).getByRole("button", { name: "Restore" }));
    expect((await screen.findByRole("alert")).textContent).toBe("Customer not found");
  });

  it("searches only when the search is submitted", async () => {
    await open();
    fireEvent.change(screen.getByPlaceholderText("Search customers..."), { target: { value: "ac" } });
    expect(calls("list_customers")).toHaveLength(1);
    fireEvent.click(button("Search"));
    await waitFor(() => expect(calls("list_customers")).toEqual([{ includeInactive: false }, { includeInactive: false, search: "ac" }]));
  });

  it.each([
    ["warnings", { warnings: ["2 open sales order(s) exist for this customer.", "1 unpaid invoice(s) exist for this customer."], blocking: false },
      "Warning: 2 open sales order(s) exist for this customer. 1 unpaid invoice(s) exist for this customer. This customer will be deactivated."],
    ["none", { warnings: [], blocking: false }, "This customer will be deactivated. Are you sure?"],
    ["a failed check", refuse("no such table: invoices"), "This customer will be deactivated. Are you sure?"],
  ])("asks before deactivating, with %s", async (_name, check, message) => {
    backend.on("check_customer_safety", check).on("delete_customer", null);
    await open();
    fireEvent.click(button("Delete"));
    const confirm = await screen.findByRole("alertdialog", { name: "Delete Customer" });
    expect(within(confirm).getByText(message)).toBeTruthy();
    fireEvent.click(within(confirm).getByText("Delete"));
    await waitFor(() => expect(calls("delete_customer")).toEqual([{ id: "c1" }]));
    expect(calls("check_customer_safety")).toEqual([{ id: "c1" }]);
  });
  it("exports to CSV and opens the file; a failed export or a failed opening shows nothing", async () => {
    await open();
    backend.on("export_customers_csv", "/data/customers/customers_2026-12-16.csv").on("open_file", refuse("no opener"));
    fireEvent.click(button("Export CSV"));
    await waitFor(() => expect(calls("open_file")).toEqual([{ path: "/data/customers/customers_2026-12-16.csv" }]));
    backend.on("export_customers_csv", refuse("database is locked"));
    fireEvent.click(button("Export CSV"));
    await waitFor(() => expect(calls("export_customers_csv")).toHaveLength(2));
    await act(async () => undefined);
    expect(useToastStore.getState().toasts).toEqual([]);
    expect(screen.queryByRole("alert")).toBeNull();
  });
});

describe("the customer forms", () => {
  it("ignores a blank name, sends a name untrimmed with the empty fields left out, and says so", async () => {
    backend.on("create_customer", { id: "c9", customer_number: "C-1009" });
    await open();
    fireEvent.click(button("+ New Customer"));
    fireEvent.change(dialog().getByLabelText("Name *"), { target: { value: "   " } });
    fireEvent.click(dialog().getByText("Create"));
    await act(async () => undefined);
    expect(calls("create_customer")).toEqual([]);

    fireEvent.change(dialog().getByLabelText("Name *"), { target: { value: " Beta " } });
    fireEvent.change(dialog().getByLabelText("Credit Limit"), { target: { value: "1500.5" } });
    fireEvent.click(dialog().getByText("Create"));
    await waitFor(() => expect(screen.queryByRole("dialog")).toBeNull());
    expect(calls("create_customer")).toEqual([{ input: { name: " Beta ", credit_limit: 1500.5 } }]);
    expect(useToastStore.getState().toasts.map((t) => t.message)).toEqual(['Customer " Beta " created']);
  });

  it("keeps a refused create open with its values", async () => {
    backend.on("create_customer", refuse("database is locked"));
    await open();
    fireEvent.click(button("+ New Customer"));
    fireEvent.change(dialog().getByLabelText("Name *"), { target: { value: "Beta" } });
    fireEvent.click(dialog().getByText("Create"));
    await waitFor(() => expect(dialog().getByText("Create")).toBeTruthy());
    expect((dialog().getByLabelText("Name *") as HTMLInputElement).value).toBe("Beta");
  });

  it("edits a customer that is not open with address and credit limit empty, sending only what is filled", async () => {
    backend.on("update_customer", null);
    await open();
    fireEvent.click(button("Edit"));
    expect((dialog().getByLabelText("Address") as HTMLInputElement).value).toBe("");
    fireEvent.change(dialog().getByLabelText("Name"), { target: { value: "" } });
    fireEvent.change(dialog().getByLabelText("Phone"), { target: { value: "555" } });
    fireEvent.click(dialog().getByText("Save"));
    await waitFor(() => expect(screen.queryByRole("dialog")).toBeNull());
    expect(calls("update_customer")).toEqual([{ input: { id: "c1", email: "a@acme.test", phone: "555", terms: "Net 30" } }]);
  });
});

describe("the customer detail", () => {
  it("shows the record and the empty activity, fills the edit form from it, and adds a contact", async () => {
    backend.on("create_contact", "k1");
    await open();
    fireEvent.click(screen.getByText("Acme"));
    const detail = await screen.findByTestId("customer-detail");
    expect(within(detail).getByText("$5,000.00")).toBeTruthy();
    expect(within(detail).getByText("2026-03-04")).toBeTruthy();
    expect(within(detail).queryByText("Credit Balance:")).toBeNull();
    expect(await screen.findByText("No orders yet")).toBeTruthy();
    expect(within(screen.getByTestId("tile-Last Order")).getByText("None")).toBeTruthy();

    fireEvent.click(screen.getAllByRole("button", { name: "Edit" })[0]);
    expect((dialog().getByLabelText("Address") as HTMLInputElement).value).toBe("1 Main St");
    expect((dialog().getByLabelText("Credit Limit") as HTMLInputElement).value).toBe("5000");
    fireEvent.click(dialog().getByText("Cancel"));

    fireEvent.click(button("Add customer contact"));
    fireEvent.click(dialog().getByText("Save contact"));
    expect(dialog().getByText("First name is required")).toBeTruthy();
    expect(calls("create_contact")).toEqual([]);
    fireEvent.change(dialog().getByLabelText("First name *"), { target: { value: "Ann" } });
    fireEvent.click(dialog().getByLabelText("Primary contact"));
    fireEvent.click(dialog().getByText("Save contact"));
    await waitFor(() => expect(screen.queryByRole("dialog")).toBeNull());
    expect(calls("create_contact")).toEqual([
      { input: { first_name: "Ann", last_name: "", title: "", email: "", phone: "", is_primary: true, customer_id: "c1" } },
    ]);
  });
});

describe("a scanned prefill", () => {
  it("fills the new-customer form's given fields as text and opens it; other targets and nulls change nothing", async () => {
    backend.on("create_customer", { id: "c9", customer_number: "C-1009" });
    await open();
    act(() => firePrefill("parts", { name: "Not for me" }));
    expect(screen.queryByRole("dialog")).toBeNull();
    act(() => firePrefill("customers", { name: "Birch Mills", credit_limit: 2500, terms: null, fax: "ignored" }));
    expect(dialog().getByText("New Customer")).toBeTruthy();
    expect((dialog().getByLabelText(/^Name/) as HTMLInputElement).value).toBe("Birch Mills");
    expect((dialog().getByLabelText("Credit Limit") as HTMLInputElement).value).toBe("2500");
    expect((dialog().getByLabelText("Terms") as HTMLInputElement).value).toBe("");
    fireEvent.click(dialog().getByText("Create"));
    await waitFor(() => expect(calls("create_customer")).toEqual([{ input: { name: "Birch Mills", credit_limit: 2500 } }]));
  });
});
