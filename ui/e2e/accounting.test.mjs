// The accounting screen and its two settings cards in a browser over the real program: a manual entry
// posted through the form and found in the journal, the trial balance and the other reports; a locked
// month refusing a posting and the documents Sync GL could not post in it; a tax rate and a product class created and edited; a screenshot of each tab.
import assert from "node:assert/strict";
import { join } from "node:path";
import { after, before, describe, it } from "node:test";
import { SCREENSHOTS, openServedPage } from "./harness.mjs";

const pad = (n) => String(n).padStart(2, "0");
const now = new Date();
const TODAY = `${now.getFullYear()}-${pad(now.getMonth() + 1)}-${pad(now.getDate())}`;
const MONTH = `${now.getFullYear()}-${pad(now.getMonth() + 1)}`;
const MONTH_NAMES = ["Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"];

describe("the accounting screen", () => {
  let served;
  let page;
  let call;
  let ok;
  let cells;
  let cash;
  let equity;
  let problems;

  const shot = (name) => page.screenshot({ path: join(SCREENSHOTS, name), fullPage: true });
  const openTab = async (name, testId) => {
    await page.getByRole("tab", { name, exact: true }).click();
    await page.getByTestId(testId).waitFor();
  };

  before(async () => {
    ({ page, problems, call, ok, cells } = served = await openServedPage());
    const accounts = await ok("list_accounts", { includeInactive: false });
    cash = accounts.find((a) => a.account_type === "asset");
    equity = accounts.find((a) => a.account_type === "equity");
    assert.ok(cash && equity, "the seeded chart has an asset and an equity account");
  });

  after(() => served?.close());

  it("shows the chart of accounts grouped by type", async () => {
    await page.locator('.hv-nav__entry[data-view="accounting"]').first().click();
    await page.getByTestId("acct-tab-coa").waitFor();
    await page.locator('[data-testid="account-row"]').first().waitFor();
    const groups = await page.$$eval('[data-testid="acct-tab-coa"] section .card-header', (hs) => hs.map((h) => h.textContent));
    assert.deepEqual(groups, ["ASSET", "LIABILITY", "EQUITY", "REVENUE", "COGS", "EXPENSE"].filter((g) => groups.includes(g)));
    assert.ok(groups.includes("ASSET") && groups.includes("EQUITY"));
    const row = (await cells("account-row")).find((r) => r[0] === cash.account_number);
    assert.equal(row[4], "Active");
    await shot("accounting-coa.png");
  });

  it("runs the back-posting from the header and reports its counts", async () => {
    await page.getByRole("button", { name: "Sync GL" }).click();
    await page.getByTestId("sync-message").filter({ hasText: "Synced: 0 new entries (0 inv, 0 pay, 0 bills, 0 PO recv)" }).waitFor();
    assert.equal(await page.getByRole("button", { name: "Sync GL" }).isDisabled(), false);
  });

  it("posts a manual entry and finds it in the journal, its detail and the trial balance", async () => {
    await openTab("Journal Entries", "acct-tab-je");
    await page.getByText('No entries. Click "Sync GL" to post transactions.', { exact: true }).waitFor();
    await page.getByRole("button", { name: "+ Manual JE" }).click();
    const card = page.getByRole("region", { name: "Manual Journal Entry" });
    assert.equal(await card.locator('input[type="date"]').inputValue(), TODAY);
    await card.getByLabel("Line 1 account").selectOption(cash.id);
    await card.getByLabel("Line 1 debit").fill("1500");
    await card.getByLabel("Line 2 account").selectOption(equity.id);
    await card.getByLabel("Line 2 credit").fill("1499.99");
    await card.getByPlaceholder("Memo").fill("Owner investment");
    await card.getByText("Entry must balance", { exact: true }).waitFor();
    assert.equal(await card.getByRole("button", { name: "Post Entry" }).isDisabled(), true);
    await card.getByLabel("Line 2 credit").fill("1500");
    await card.getByLabel("Line 2 memo").fill("Capital paid in");
    await shot("accounting-manual-entry.png");
    await card.getByRole("button", { name: "Post Entry" }).click();
    await card.waitFor({ state: "detached" });
    await page.getByRole("status").filter({ hasText: "Journal entry posted" }).waitFor();

    // The posted entry's detail is shown at once, without a click in the list.
    const detail = page.getByTestId("je-detail");
    await detail.waitFor();
    await page.locator('[data-testid="je-row"]').first().waitFor();
    const [entry] = await cells("je-row");
    assert.deepEqual(entry.slice(1), [TODAY, "Owner investment", "Manual", "1,500.00"]);
    assert.match(await detail.textContent(), new RegExp(`${entry[0]} — Owner investment`));
    assert.deepEqual(await cells("je-detail-line"), [
      [`${cash.account_number} ${cash.name}`, "1,500.00", "", ""],
      [`${equity.account_number} ${equity.name}`, "", "1,500.00", "Capital paid in"],
    ]);
    await shot("accounting-journal.png");

    await openTab("Trial Balance", "acct-tab-tb");
    await page.getByTestId("trial-balance").waitFor();
    await page.getByText("✓ Balanced", { exact: true }).waitFor();
    const tb = await cells("tb-row");
    assert.deepEqual(tb.find((r) => r[0] === cash.account_number).slice(3), ["1,500.00", ""]);
    assert.deepEqual(tb.find((r) => r[0] === equity.account_number).slice(3), ["", "1,500.00"]);
    assert.deepEqual(await cells("tb-totals"), [["Totals", "1,500.00", "1,500.00"]]);
    await shot("accounting-trial-balance.png");
  });

  it("shows the other reports over the same entry", async () => {
    await openTab("P&L", "acct-tab-pl");
    await page.getByTestId("income-statement").waitFor();
    assert.deepEqual(await cells("pl-net-income"), [["Net Income", "0.00"]]);
    await shot("accounting-pl.png");

    await openTab("Balance Sheet", "acct-tab-bs");
    await page.getByTestId("balance-sheet").waitFor();
    await page.getByText("✓ Balanced", { exact: true }).waitFor();
    assert.equal(await page.getByTestId("bs-total").textContent(), "Total Liabilities & Equity: 1,500.00");
    await shot("accounting-balance-sheet.png");

    await openTab("Register", "acct-tab-register");
    assert.equal(await page.getByRole("button", { name: "Run", exact: true }).isDisabled(), true);
    await page.getByLabel("Account", { exact: true }).selectOption(cash.id);
    await page.getByRole("button", { name: "Run", exact: true }).click();
    await page.locator('[data-testid="register-row"]').first().waitFor();
    const [reg] = await cells("register-row");
    assert.deepEqual(reg.slice(1), [TODAY, "Owner investment", "1,500.00", "", "1,500.00"]);
    await shot("accounting-register.png");

    await openTab("Cash Flow", "acct-tab-cf");
    await page.getByTestId("cash-flow").waitFor();
    await page.getByText("Operating cash flows derived from recorded invoice payments and vendor bill payments.", { exact: true }).waitFor();
    await shot("accounting-cash-flow.png");
  });

  it("locks this month and then refuses a posting dated in it", async () => {
    await openTab("Fiscal Periods", "acct-tab-periods");
    await page.getByText("No periods yet. Add a period above to start tracking.", { exact: true }).waitFor();
    await page.getByLabel("Month").selectOption(String(now.getMonth() + 1));
    await page.getByRole("button", { name: "Add Period" }).click();
    await page.locator('[data-testid="period-row"]').first().waitFor();
    const label = `${MONTH_NAMES[now.getMonth()]} ${now.getFullYear()}`;
    assert.deepEqual(await cells("period-row"), [[label, "Open", "—", "Lock"]]);
    await page.getByRole("button", { name: "Lock", exact: true }).click();
    await page.getByRole("button", { name: "Unlock", exact: true }).waitFor();
    const [locked] = await cells("period-row");
    assert.equal(locked[1], "Locked");
    assert.match(locked[2], /^\d{4}-\d{2}-\d{2}$/);
    await shot("accounting-periods.png");

    await openTab("Journal Entries", "acct-tab-je");
    await page.getByRole("button", { name: "+ Manual JE" }).click();
    const card = page.getByRole("region", { name: "Manual Journal Entry" });
    await card.getByLabel("Line 1 account").selectOption(cash.id);
    await card.getByLabel("Line 1 debit").fill("20");
    await card.getByLabel("Line 2 account").selectOption(equity.id);
    await card.getByLabel("Line 2 credit").fill("20");
    await card.getByPlaceholder("Memo").fill("Late deposit");
    await card.getByRole("button", { name: "Post Entry" }).click();
    await card.getByRole("alert").filter({ hasText: `Accounting period ${MONTH} is locked` }).waitFor();
    await shot("accounting-locked-refusal.png");
    assert.equal((await cells("je-row")).length, 1);
    assert.equal((await ok("list_journal_entries", {})).length, 1);
  });

  it("lists the documents Sync GL could not post with the way out, and the statements say they wait", async () => {
    // A bill made while its month is locked: no open day between its date and today, so it waits.
    const vendor = await ok("create_vendor", { input: { name: "Steel Co" } });
    const made = await ok("create_vendor_bill", { input: { vendor_id: vendor.id, amount: 75 } });
    const [bill] = (await ok("list_vendor_bills", {})).filter((b) => b.id === made.id);
    await page.getByRole("button", { name: "Sync GL" }).click();
    const panel = page.getByRole("region", { name: "Documents not posted" });
    await panel.waitFor();
    assert.equal(await panel.locator(".card-header").textContent(), "1 document could not be posted");
    assert.deepEqual(await cells("not-posted-row"), [["Vendor bill", bill.bill_number, `Accounting period ${MONTH} is locked`]]);
    assert.match(await page.getByTestId("not-posted-way-out").textContent(), /unlock the month on the Fiscal Periods tab, or change the document's date/);
    await shot("accounting-not-posted.png");

    await openTab("Trial Balance", "acct-tab-tb");
    await page.getByTestId("documents-waiting").filter({ hasText: "1 document is not in the ledger yet" }).waitFor();
    await openTab("Balance Sheet", "acct-tab-bs");
    await page.getByTestId("documents-waiting").filter({ hasText: "1 document is not in the ledger yet" }).waitFor();

    // The way out: the month opened again, the next run posts the bill and the list is gone.
    await openTab("Fiscal Periods", "acct-tab-periods");
    await page.getByRole("button", { name: "Unlock", exact: true }).click();
    await page.getByRole("button", { name: "Lock", exact: true }).waitFor();
    await page.getByRole("button", { name: "Sync GL" }).click();
    await page.getByTestId("sync-message").filter({ hasText: "Synced: 1 new entries (0 inv, 0 pay, 1 bills, 0 PO recv)" }).waitFor();
    await panel.waitFor({ state: "detached" });
    // The tab shows the trial balance it last read until the new one comes, so wait for the line to go.
    await openTab("Trial Balance", "acct-tab-tb");
    await page.getByTestId("trial-balance").waitFor();
    await page.getByTestId("documents-waiting").waitFor({ state: "detached" });
  });

  it("runs the open trial balance again when Sync GL posts, without leaving the tab", async () => {
    await openTab("Trial Balance", "acct-tab-tb");
    const receivable = () => page.getByTestId("tb-row").filter({ hasText: "Accounts Receivable" });
    assert.equal(await receivable().count(), 0, "no receivable before the invoice");
    const customer = await ok("create_customer", { input: { name: "Larch Fittings" } });
    const order = await ok("create_sales_order", { input: { customer_id: customer.id, tax_rate_id: null, lines: [{ description: "Hinges", qty: 4, unit_price: 2.5 }] } });
    const invoice = await ok("generate_invoice", { salesOrderId: order.id });
    await ok("update_invoice", { input: { id: invoice.id, status: "sent" } });
    await page.getByRole("button", { name: "Sync GL" }).click();
    await page.getByTestId("sync-message").filter({ hasText: "Synced: 1 new entries (1 inv, 0 pay, 0 bills, 0 PO recv)" }).waitFor();
    // The figures on the open tab are the ledger's after the sync: the invoice's receivable is there.
    await receivable().waitFor();
    const [row] = await receivable().evaluateAll((rs) => rs.map((r) => [...r.querySelectorAll("td")].map((td) => td.textContent)));
    assert.equal(row[3], "10.00");
    await shot("accounting-trial-balance-after-sync.png");
  });

  it("creates and edits a tax rate and a product class in settings, keeping what the form does not show", async () => {
    // A class with instructions the card does not show, made through its command.
    await ok("create_product_class", { input: { code: "RAW", description: "Raw material", inventory_account: cash.account_number, inspection_instructions: "Check the heat number" } });
    await page.locator('.hv-nav__entry[data-view="settings"]').first().click();
    const rates = page.getByTestId("tax-rates-card");
    await rates.waitFor();
    await rates.getByText("No tax rates yet. Add one to apply tax to invoices and quotes.", { exact: true }).waitFor();
    await rates.getByRole("button", { name: "+ Add Rate" }).click();
    await rates.getByPlaceholder("e.g. Ohio Sales Tax").fill("Ohio Sales Tax");
    await rates.getByPlaceholder("8.75", { exact: true }).fill("8.75");
    await rates.getByRole("button", { name: "Create" }).click();
    await rates.locator('[data-testid="tax-rate-row"]').first().waitFor();
    assert.deepEqual(await cells("tax-rate-row"), [["Ohio Sales Tax", "8.75%", "—", "Active", "EditDeactivate"]]);
    await rates.getByRole("button", { name: "Edit" }).click();
    await rates.getByPlaceholder("8.75", { exact: true }).fill("7.5");
    await rates.getByPlaceholder("State + county combined rate").fill("State and county");
    await rates.getByRole("button", { name: "Save Changes" }).click();
    await rates.getByText("7.5%", { exact: true }).waitFor();
    assert.deepEqual(await cells("tax-rate-row"), [["Ohio Sales Tax", "7.5%", "State and county", "Active", "EditDeactivate"]]);
    assert.equal((await ok("list_tax_rates", {}))[0].rate, 0.075);

    const classes = page.getByTestId("product-classes-card");
    await classes.locator('[data-testid="product-class-row"]').first().waitFor();
    assert.deepEqual((await cells("product-class-row"))[0].slice(0, 6), ["RAW", "Raw material", "0", "1/7", "fallback", cash.account_number]);
    await classes.getByRole("button", { name: "Edit" }).click();
    const form = classes.getByTestId("product-class-form");
    await form.getByPlaceholder("Raw material").fill("Raw stock");
    await form.getByLabel("Lead time (days)").fill("5");
    await form.getByRole("checkbox", { name: "Block auto-pick" }).check();
    await shot("accounting-settings-class-form.png");
    await form.getByRole("button", { name: "Save Changes" }).click();
    await form.waitFor({ state: "detached" });
    await classes.getByText("Raw stock", { exact: true }).waitFor();
    const [stored] = await ok("list_product_classes", { includeInactive: true });
    assert.equal(stored.description, "Raw stock");
    assert.equal(stored.leadtime_days, 5);
    assert.equal(stored.block_autopick, true);
    assert.equal(stored.inventory_account, cash.account_number);
    assert.equal(stored.inspection_instructions, "Check the heat number");
    await classes.getByTestId("class-coverage").waitFor();
    await rates.screenshot({ path: join(SCREENSHOTS, "accounting-settings-tax-rates.png") });
    await classes.screenshot({ path: join(SCREENSHOTS, "accounting-settings-classes.png") });
    assert.deepEqual(problems, []);
  });
});
