import { act, fireEvent, render, screen, within } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { installFakeBackend, type FakeBackend } from "../test/fakeBackend";
import { ProductClassesCard } from "./ProductClassesCard";
import { useProductClassStore } from "./productClassStore";
import { TaxRatesCard } from "./TaxRatesCard";
import { useTaxRateStore } from "./taxRateStore";
import { useToastStore } from "../stores/toastStore";

vi.setConfig({ testTimeout: 30_000 });

let backend: FakeBackend;
const flush = () => act(async () => {
  for (let i = 0; i < 6; i++) await Promise.resolve();
});

beforeEach(() => {
  useTaxRateStore.setState({ rates: [], loading: false, error: null });
  useProductClassStore.setState({ classes: [], coverage: null, loading: false, error: null });
  backend = installFakeBackend();
});
afterEach(() => backend.uninstall());

describe("the tax-rate card", () => {
  const RATE = { id: "t1", name: "Ohio", rate: 0.0725, description: "State", is_active: true };
  it("refuses a rate above 100 % before any call and sends 8.75 % as 0.0875", async () => {
    backend.on("list_tax_rates", [RATE]).on("create_tax_rate", { id: "t2" });
    render(<TaxRatesCard />);
    await flush();
    expect(screen.getByTestId("tax-rate-row").textContent).toContain("7.25%");
    fireEvent.click(screen.getByRole("button", { name: "+ Add Rate" }));
    fireEvent.change(screen.getByPlaceholderText("e.g. Ohio Sales Tax"), { target: { value: "County" } });
    fireEvent.change(screen.getByPlaceholderText("8.75"), { target: { value: "100.001" } });
    fireEvent.click(screen.getByRole("button", { name: "Create" }));
    await flush();
    expect(screen.getByRole("alert").textContent).toBe("Rate must be between 0 and 100 (e.g. 8.75 for 8.75%).");
    expect(backend.names()).not.toContain("create_tax_rate");

    fireEvent.change(screen.getByPlaceholderText("8.75"), { target: { value: "8.75" } });
    fireEvent.click(screen.getByRole("button", { name: "Create" }));
    await flush();
    expect(backend.calls.find((c) => c.cmd === "create_tax_rate")?.args).toEqual({ input: { name: "County", rate: 0.0875 } });
    expect(backend.calls.at(-1)).toEqual({ cmd: "list_tax_rates", args: { includeInactive: true } });
    expect(useToastStore.getState().toasts.map((t) => [t.type, t.message])).toContainEqual(["success", 'Tax rate "County" created']);
  });

  it("edits a rate with its percent and sends its id", async () => {
    backend.on("list_tax_rates", [RATE]).on("update_tax_rate", null);
    render(<TaxRatesCard />);
    await flush();
    fireEvent.click(screen.getByRole("button", { name: "Edit" }));
    expect(screen.getByPlaceholderText("8.75")).toHaveProperty("value", "7.25");
    fireEvent.click(screen.getByRole("button", { name: "Save Changes" }));
    await flush();
    expect(backend.calls.find((c) => c.cmd === "update_tax_rate")?.args).toEqual({ input: { id: "t1", name: "Ohio", rate: 0.0725, description: "State" } });
  });
});

describe("the product-class card", () => {
  const CLASS = {
    id: "c1", code: "RAW", description: "Raw material", inventory_account: "1300", revenue_account: null, cos_account: "5000",
    cos_labor_account: null, cos_overhead_account: null, cos_outsource_account: null, voucher_account: "2100",
    default_vendor_id: "v1", default_vendor_name: "Acme", leadtime_days: 4, force_resale: false, block_autopick: true,
    non_inventory_default: false, inspection_instructions: "Check", shipping_instructions: "Dry", is_default: true, is_active: true,
    source_ref: null, part_count: 3, mapped_slots: 3,
  };
  const ACCOUNTS = [
    { id: "a1", account_number: "1300", name: "Inventory", account_type: "asset", normal_balance: "debit", is_system: true, is_active: true, description: null },
    { id: "a2", account_number: "4000", name: "Sales", account_type: "revenue", normal_balance: "credit", is_system: true, is_active: true, description: null },
    { id: "a3", account_number: "5000", name: "COGS", account_type: "cogs", normal_balance: "debit", is_system: true, is_active: true, description: null },
  ];
  const COVERAGE = { total_classes: 1, fully_mapped: 0, partially_mapped: 1, unmapped: 0, unclassified_parts: 1200, total_parts: 1203 };

  it("lists classes with coverage and saves an edit as the changed fields only, keeping an inactive mapped account", async () => {
    backend.on("list_product_classes", [CLASS]).on("get_class_mapping_coverage", COVERAGE).on("list_accounts", ACCOUNTS).on("update_product_class", null);
    render(<ProductClassesCard />);
    await flush();
    expect([...screen.getByTestId("product-class-row").querySelectorAll("td")].map((td) => td.textContent).slice(0, 6)).toEqual([
      "RAW (default)", "Raw material", "3", "3/7", "fallback", "1300",
    ]);
    const coverage = screen.getByTestId("class-coverage");
    expect(coverage.textContent).toBe(
      "GL mapping coverage: 0 fully mapped, 1 partial, 0 unmapped of 1 classes. 1,200 of 1,203 parts have no class — those always post to fallback accounts.",
    );
    expect(coverage.className).toBe("acct-warn");

    fireEvent.click(screen.getByRole("button", { name: "Edit" }));
    const form = screen.getByTestId("product-class-form");
    // 2100 is not among the active accounts, yet the slot still shows it.
    expect(within(form).getByLabelText(/Voucher \/ AP/)).toHaveProperty("value", "2100");
    fireEvent.change(within(form).getByLabelText(/^Revenue/), { target: { value: "4000" } });
    fireEvent.click(within(form).getByRole("button", { name: "Save Changes" }));
    await flush();
    expect(backend.calls.find((c) => c.cmd === "update_product_class")?.args).toEqual({ id: "c1", input: { code: "RAW", revenue_account: "4000" } });
    expect(screen.queryByTestId("product-class-form")).toBeNull();
  });

  it("removes a class only after a question naming it, and says what became of it", async () => {
    backend.on("list_product_classes", [CLASS]).on("get_class_mapping_coverage", COVERAGE).on("list_accounts", ACCOUNTS);
    backend.on("delete_product_class", "Deactivated — 3 part(s) still reference this class");
    render(<ProductClassesCard />);
    await flush();
    fireEvent.click(within(screen.getByTestId("product-class-row")).getByRole("button", { name: "Remove" }));
    const question = screen.getByRole("alertdialog");
    expect(within(question).getByTestId("dialog-subject").textContent).toBe("RAW — Raw material");
    fireEvent.click(within(question).getByRole("button", { name: "Cancel" }));
    expect(backend.names()).not.toContain("delete_product_class");
    fireEvent.click(within(screen.getByTestId("product-class-row")).getByRole("button", { name: "Remove" }));
    fireEvent.click(within(screen.getByRole("alertdialog")).getByRole("button", { name: "Remove" }));
    await flush();
    expect(backend.calls.find((c) => c.cmd === "delete_product_class")?.args).toEqual({ id: "c1" });
    expect(screen.queryByRole("alertdialog")).toBeNull();
    expect(screen.getByText("RAW: Deactivated — 3 part(s) still reference this class")).toBeTruthy();
  });

  it("asks for a code before sending a new class, and reports the backfill", async () => {
    backend.on("list_product_classes", []).on("get_class_mapping_coverage", { ...COVERAGE, total_classes: 0, partially_mapped: 0, unclassified_parts: 0 }).on("list_accounts", ACCOUNTS);
    backend.on("backfill_classes_from_category", [0, 0]);
    render(<ProductClassesCard />);
    await flush();
    expect(screen.getByText("No product classes yet. Postings will use the system default accounts.")).toBeTruthy();
    expect(screen.getByTestId("class-coverage").textContent).toContain("All 1,203 parts are classified.");
    fireEvent.click(screen.getByRole("button", { name: "+ New class" }));
    fireEvent.click(screen.getByRole("button", { name: "Create" }));
    await flush();
    expect(screen.getByRole("alert").textContent).toBe("Code is required.");
    expect(backend.names()).not.toContain("create_product_class");
    fireEvent.click(screen.getByRole("button", { name: "Attach parts by category" }));
    await flush();
    expect(screen.getByRole("status").textContent).toMatch(/^No parts matched\./);
  });
});
