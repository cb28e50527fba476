import { act, fireEvent, render, screen, within } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { installFakeBackend, refuse, type FakeBackend } from "../test/fakeBackend";
import { AccountingScreen } from "./AccountingScreen";
import { useAccountingStore } from "./accountingStore";

vi.setConfig({ testTimeout: 30_000 });

const ACCOUNTS = [
  { id: "a-cash", account_number: "1000", name: "Cash", account_type: "asset", normal_balance: "debit", is_system: true, is_active: true, description: null },
  { id: "a-rev", account_number: "4000", name: "Sales", account_type: "revenue", normal_balance: "credit", is_system: false, is_active: true, description: "Product sales" },
];
const TB = (balanced: boolean) => ({
  as_of: "2026-12-16",
  lines: [
    { account_number: "1000", account_name: "Cash", account_type: "asset", normal_balance: "debit", total_debits: 150, total_credits: 50, net_balance: 100 },
    { account_number: "4000", account_name: "Sales", account_type: "revenue", normal_balance: "credit", total_debits: 0, total_credits: 100, net_balance: 100 },
  ],
  total_debits: 150,
  total_credits: 150,
  is_balanced: balanced,
  documents_waiting: 0,
});
const CF = { from_date: "2026-01-01", to_date: "2026-12-16", cash_from_customers: 0, cash_to_vendors: -200, other_operating: 0, net_operating: -200, net_investing: 0, net_financing: 500, net_change: 300, beginning_cash: 0, ending_cash: 300 };

let backend: FakeBackend;
const flush = () => act(async () => {
  for (let i = 0; i < 5; i++) await Promise.resolve();
});
const tab = async (name: string) => {
  fireEvent.click(screen.getByRole("tab", { name }));
  await flush();
};

beforeEach(() => {
  localStorage.clear();
  useAccountingStore.setState({ accounts: [], entries: [], trialBalance: null, incomeStatement: null, balanceSheet: null, register: null, detail: null, loading: false, error: null });
  backend = installFakeBackend().on("list_accounts", ACCOUNTS).on("list_journal_entries", []).on("trial_balance", TB(true)).on("cash_flow_statement", CF);
});
afterEach(() => backend.uninstall());

describe("the manual journal entry card", () => {
  const open = async () => {
    render(<AccountingScreen />);
    await tab("Journal Entries");
    fireEvent.click(screen.getByRole("button", { name: "+ Manual JE" }));
    await flush();
    return screen.getByRole("region", { name: "Manual Journal Entry" });
  };
  const fill = (card: HTMLElement, label: string, value: string) => fireEvent.change(within(card).getByLabelText(label), { target: { value } });

  it("posts only a balanced entry with a description, through a request key kept across a failed attempt", async () => {
    const card = await open();
    const post = within(card).getByRole("button", { name: "Post Entry" });
    fill(card, "Line 1 account", "a-cash");
    fill(card, "Line 1 debit", "100");
    fill(card, "Line 2 account", "a-rev");
    fill(card, "Line 2 credit", "99.99");
    expect(within(card).getByText("Entry must balance")).toBeTruthy();
    expect(post).toHaveProperty("disabled", true);
    fill(card, "Line 2 credit", "100");
    expect(within(card).queryByText("Entry must balance")).toBeNull();
    expect(post).toHaveProperty("disabled", true); // no description yet
    fireEvent.change(within(card).getByPlaceholderText("Memo"), { target: { value: "Owner deposit" } });
    expect(post).toHaveProperty("disabled", false);

    backend.on("create_manual_je", refuse("Period 2026-12 is locked"));
    fireEvent.click(post);
    await flush();
    expect(within(card).getByRole("alert").textContent).toBe("Period 2026-12 is locked");

    backend.on("create_manual_je", "je1");
    fireEvent.click(post);
    await flush();
    const posts = backend.calls.filter((c) => c.cmd === "create_manual_je");
    expect(posts).toHaveLength(2);
    expect(posts[1].args.requestKey).toBe(posts[0].args.requestKey);
    expect(posts[1].args).toMatchObject({
      description: "Owner deposit",
      lines: [
        { account_id: "a-cash", debit: 100, credit: 0, description: "" },
        { account_id: "a-rev", debit: 0, credit: 100, description: "" },
      ],
    });
    expect(screen.queryByRole("region", { name: "Manual Journal Entry" })).toBeNull();
    expect(backend.names().filter((n) => n === "list_journal_entries")).toHaveLength(2);
    // The posted entry is the one shown.
    expect(backend.calls.filter((c) => c.cmd === "get_journal_entry_detail").map((c) => c.args)).toEqual([{ id: "je1" }]);
  });

  it("removes lines down to two and no further", async () => {
    const card = await open();
    fireEvent.click(within(card).getByRole("button", { name: "+ Line" }));
    expect(within(card).getAllByTestId("je-line")).toHaveLength(3);
    fireEvent.click(within(card).getByRole("button", { name: "Remove line 1" }));
    expect(within(card).getAllByTestId("je-line")).toHaveLength(2);
    expect(within(card).queryByRole("button", { name: /Remove line/ })).toBeNull();
  });
});

describe("the reports", () => {
  it("takes the trial balance verdict from is_balanced alone and shows net sides with the result's totals", async () => {
    backend.on("trial_balance", TB(false));
    render(<AccountingScreen />);
    await tab("Trial Balance");
    expect(screen.getByText("✗ Out of Balance")).toBeTruthy();
    const rows = screen.getAllByTestId("tb-row").map((r) => [...r.querySelectorAll("td")].map((td) => td.textContent));
    expect(rows).toEqual([
      ["1000", "Cash", "asset", "100.00", ""],
      ["4000", "Sales", "revenue", "", "100.00"],
    ]);
    // The Totals add up the net figures shown (100 + 100), not every posting (150 / 150).
    expect(screen.getByTestId("tb-totals").textContent).toBe("Totals100.00100.00");
    expect(backend.calls.find((c) => c.cmd === "trial_balance")?.args).toEqual({ asOf: expect.stringMatching(/^\d{4}-\d{2}-\d{2}$/) });
  });

  it("rounds each net side to cents as the back end does: halves away from zero, 1.005 as written", async () => {
    const line = (account_number: string, total_debits: number, total_credits: number) => ({ ...TB(true).lines[0], account_number, total_debits, total_credits });
    backend.on("trial_balance", { ...TB(true), lines: [line("1000", 1.005, 0), line("1010", 0, 0.125), line("1020", 0.3, 0.1)] });
    render(<AccountingScreen />);
    await tab("Trial Balance");
    const sides = screen.getAllByTestId("tb-row").map((r) => [...r.querySelectorAll("td")].slice(3).map((td) => td.textContent));
    expect(sides).toEqual([
      ["1.01", ""],
      ["", "0.13"],
      ["0.20", ""],
    ]);
    expect(screen.getByTestId("tb-totals").textContent).toBe("Totals1.210.13");
  });

  it("shows the investing note when net investing is 0, the financing row otherwise, and marks negative figures", async () => {
    render(<AccountingScreen />);
    await tab("Cash Flow");
    const card = screen.getByTestId("cash-flow");
    expect(within(card).getByText("No activity — post JEs against fixed asset accounts (1500–1999) to populate")).toBeTruthy();
    expect(within(card).getByText("Net cash from financing")).toBeTruthy();
    const marked = within(card).getAllByText("-200.00");
    expect(marked.length).toBe(2); // paid to vendors and the operating total
    for (const figure of marked) expect(figure.className).toContain("acct-neg");
    for (const figure of within(card).getAllByText("500.00")) expect(figure.className).not.toContain("acct-neg");
  });

  it("reports the back-posting's counts beside the button, and its failure", async () => {
    backend.on("sync_gl", { invoices_posted: 2, payments_posted: 1, bills_posted: 0, po_receipts_posted: 3, total_entries_created: 6 });
    render(<AccountingScreen />);
    fireEvent.click(screen.getByRole("button", { name: "Sync GL" }));
    await flush();
    expect(screen.getByTestId("sync-message").textContent).toBe("Synced: 6 new entries (2 inv, 1 pay, 0 bills, 3 PO recv)");
    backend.on("sync_gl", refuse("database is locked"));
    fireEvent.click(screen.getByRole("button", { name: "Sync GL" }));
    await flush();
    expect(screen.getByTestId("sync-message").textContent).toBe("Sync error: database is locked");
  });

  it("runs the open statement again after Sync GL posts, for the date it shows", async () => {
    render(<AccountingScreen />);
    await tab("Trial Balance");
    fireEvent.change(screen.getByLabelText("As of"), { target: { value: "2026-06-30" } });
    fireEvent.click(screen.getByRole("button", { name: "Run" }));
    await flush();
    const after = { ...TB(true), as_of: "2026-06-30", lines: [...TB(true).lines, { account_number: "1100", account_name: "Accounts Receivable", account_type: "asset", normal_balance: "debit", total_debits: 80, total_credits: 0, net_balance: 80 }] };
    backend.on("trial_balance", after);
    backend.on("sync_gl", { invoices_posted: 1, payments_posted: 0, bills_posted: 0, po_receipts_posted: 0, total_entries_created: 1 });
    fireEvent.click(screen.getByRole("button", { name: "Sync GL" }));
    await flush();
    expect(within(screen.getByTestId("trial-balance")).getByText("Accounts Receivable")).toBeTruthy();
    expect(backend.calls.filter((c) => c.cmd === "trial_balance").at(-1)?.args).toEqual({ asOf: "2026-06-30" });

    await tab("Cash Flow");
    const cashFlows = () => backend.names().filter((n) => n === "cash_flow_statement").length;
    const before = cashFlows();
    fireEvent.click(screen.getByRole("button", { name: "Sync GL" }));
    await flush();
    expect(cashFlows()).toBe(before + 1);
  });
});
