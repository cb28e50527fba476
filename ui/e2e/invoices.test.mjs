// The invoices screen in a browser over the real program: an invoice paid partly and then fully, an
// overpayment confirmed on its warning and the credit it leaves applied to another invoice, a void refused
// for an invoice with applied credit and confirmed for a clean one, the printed invoice read back, a refund of
// the customer's credit taking "Apply Credit" away, and the screen at 1440×900 and 1024×700, sidebar open and
// collapsed.
import assert from "node:assert/strict";
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { basename, join } from "node:path";
import { after, before, beforeEach, describe, it } from "node:test";
import { APP_VERSION_TEXT, SCREENSHOTS, openServedPage, readPdf } from "./harness.mjs";
import { SIZES, allInView, moneyUncovered, showAt } from "./layout.mjs";


describe("the invoices screen", () => {
  let served;
  let page;
  let problems;
  let ok;
  let home;
  const invoices = [];
  let acme;

  const shot = (name) => page.screenshot({ path: join(SCREENSHOTS, name) });
  const go = (view) => page.locator(`.hv-nav__entry[data-view="${view}"]`).first().click();
  const row = (number) => page.locator(".rec-split__list tbody tr[data-demo-id]", { hasText: number });
  const detail = () => page.getByTestId("invoice-detail");
  const message = () => page.getByTestId("status-line");
  const toast = (text) => page.locator(".hv-toast", { hasText: text });
  const payDialog = () => page.getByRole("dialog", { name: "Record Payment" });
  const openInvoice = async (number) => {
    await row(number).locator("td").first().click();
    await detail().locator(".sales-head__number", { hasText: number }).waitFor();
  };

  before(async () => {
    home = mkdtempSync(join(tmpdir(), "plixa-e2e-home-"));
    ({ page, problems, ok } = served = await openServedPage({ env: { HOME: home, XDG_CONFIG_HOME: join(home, ".config") } }));
    await ok("update_company", { input: { name: "Harrow Wire Works", address: "9 Foundry Lane, Millbrook", default_terms: "Net 30" } });
    acme = await ok("create_customer", { input: { name: "Acme Tools", terms: "Net 30" } });
    const beta = await ok("create_customer", { input: { name: "Beta Works", terms: "Net 15" } });
    // Four invoices of $100.00: Acme's first two and third, Beta's fourth.
    for (const customer of [acme, acme, acme, beta]) {
      const order = await ok("create_sales_order", {
        input: { customer_id: customer.id, tax_rate_id: null, lines: [{ description: "Wire forming, per batch", qty: 2, unit_price: 50 }] },
      });
      invoices.push(await ok("generate_invoice", { salesOrderId: order.id }));
    }
    await page.reload();
    await page.locator('[data-testid="strip-rev"]', { hasText: APP_VERSION_TEXT }).waitFor();
    await go("invoices");
    await row("INV-1004").waitFor();
  });

  // A toast lasts a few seconds: one left by the step before (the same words, for another invoice) is closed
  // first, so that each step reads its own.
  beforeEach(async () => {
    await page.evaluate(() => document.querySelectorAll(".hv-toast__close").forEach((b) => b.click()));
    await page.locator(".hv-toast").first().waitFor({ state: "detached" });
  });

  after(async () => {
    await served?.close();
    if (home) rmSync(home, { recursive: true, force: true });
  });

  it("pays an invoice partly and then in full, its row and payments card following", async () => {
    await row("INV-1001").getByRole("button", { name: "Pay" }).click();
    const amount = payDialog().getByLabel("Payment Amount");
    assert.equal(await amount.inputValue(), "100", "the amount starts at the balance due");
    assert.equal(await page.evaluate(() => document.activeElement?.getAttribute("type")), "number", "the amount takes focus");
    await amount.fill("40");
    await shot("invoice-payment-dialog.png");
    await amount.press("Enter");
    await toast("Payment recorded. Remaining balance: $60.00").waitFor();
    await payDialog().waitFor({ state: "detached" });
    assert.deepEqual((await row("INV-1001").locator("td").allTextContents()).slice(4, 6), ["$100.00", "$60.00"]);

    await row("INV-1001").click({ button: "right" });
    await page.getByRole("menuitem", { name: "Record Payment" }).click();
    assert.equal(await payDialog().getByLabel("Payment Amount").inputValue(), "60");
    await payDialog().getByRole("button", { name: "Record Payment" }).click();
    await toast("Payment recorded. Invoice paid in full ✓").waitFor();
    await row("INV-1001").locator(".badge", { hasText: "paid" }).waitFor();
    assert.equal(await row("INV-1001").getByRole("button", { name: "Pay" }).count(), 0, "nothing is left to pay");

    await openInvoice("INV-1001");
    const card = page.getByTestId("payments-credit");
    await card.getByTestId("recovery-payment").nth(1).waitFor();
    assert.match(await card.getByTestId("recovery-payment").first().textContent(), /: received \$40\.00 · invoice \$40\.00 · credit \$0\.00Reverse payment$/);
    assert.equal(await detail().getByTestId("tile-Balance Due").textContent(), "Balance Due$0.00");
    assert.equal(await page.getByRole("button", { name: "Apply Credit" }).count(), 0);
    await shot("invoice-paid-detail.png");
  });

  it("confirms an overpayment on its warning and applies the credit it leaves to another invoice", async () => {
    await row("INV-1002").getByRole("button", { name: "Pay" }).click();
    await payDialog().getByLabel("Payment Amount").fill("125");
    await payDialog().getByRole("button", { name: "Record Payment" }).click();
    await payDialog().getByText("This payment exceeds the balance due ($100.00). Edit the amount or click Record Payment again to confirm.", { exact: true }).waitFor();
    await shot("invoice-overpayment-warning.png");
    await payDialog().getByRole("button", { name: "Record Payment" }).click();
    await toast("Payment recorded. Invoice paid in full ✓").waitFor();

    // The excess became the customer's credit, which the next invoice's card offers.
    await openInvoice("INV-1003");
    await page.getByTestId("payments-credit").getByText("Available customer credit: $25.00", { exact: true }).waitFor();
    await page.getByRole("button", { name: "Apply Credit" }).click();
    const dialog = page.getByRole("dialog", { name: "Apply Customer Credit" });
    assert.equal(await dialog.getByLabel("Credit Amount").inputValue(), "100");
    await dialog.getByLabel("Credit Amount").fill("0");
    await dialog.getByRole("button", { name: "Apply Credit" }).click();
    // The refusal stays in the dialog, and goes with it once the credit is applied.
    await dialog.getByTestId("dialog-error").getByText("Enter a valid credit amount greater than zero.", { exact: true }).waitFor();
    await dialog.getByLabel("Credit Amount").fill("25");
    await dialog.getByRole("button", { name: "Apply Credit" }).click();
    await message().filter({ hasText: "Credit applied. Remaining balance: $75.00" }).waitFor();
    await dialog.waitFor({ state: "detached" });
    assert.equal(await page.getByText("Enter a valid credit amount greater than zero.").count(), 0);
    await page.getByTestId("recovery-credit").filter({ hasText: "applied credit $25.00" }).waitFor();
    await detail().getByTestId("tile-Balance Due").filter({ hasText: "$75.00" }).waitFor();
    await shot("invoice-credit-applied.png");
  });

  it("asks before voiding, shows the refusal for an invoice with applied credit, and voids a clean one", async () => {
    await row("INV-1003").getByRole("button", { name: "Edit" }).click();
    const edit = page.getByRole("dialog", { name: "Edit Invoice" });
    await edit.getByLabel("Status").selectOption("void");
    const question = page.getByRole("alertdialog", { name: "Void Invoice" });
    await question.getByText("Voiding an invoice cannot be undone and will affect your accounts receivable. Are you sure?", { exact: true }).waitFor();
    assert.equal(await page.evaluate(() => document.activeElement?.textContent), "Cancel", "a destructive question starts on Cancel");
    await page.keyboard.press("Escape");
    await question.waitFor({ state: "detached" });
    assert.equal(await edit.getByLabel("Status").inputValue(), "sent", "the list keeps the status it showed");
    await edit.getByLabel("Status").selectOption("void");
    await question.getByRole("button", { name: "Void Invoice" }).click();
    await message().filter({ hasText: "Error: Reverse applied payments or credits before voiding this invoice" }).waitFor();
    await question.waitFor({ state: "detached" });
    await page.keyboard.press("Escape");
    await edit.waitFor({ state: "detached" });

    await row("INV-1004").getByRole("button", { name: "Edit" }).click();
    await edit.getByLabel("Status").selectOption("void");
    await shot("invoice-void-question.png");
    await question.getByRole("button", { name: "Void Invoice" }).click();
    await edit.waitFor({ state: "detached" });
    await row("INV-1004").locator(".badge", { hasText: "void" }).waitFor();
    const voided = await ok("get_invoice_detail", { id: invoices[3].id });
    assert.equal(voided.status, "void");
  });

  it("prints the open invoice as a document its customer can read", async () => {
    await openInvoice("INV-1003");
    const [request, tab] = await Promise.all([
      page.context().waitForEvent("request", (r) => new URL(r.url()).pathname === "/files"),
      page.waitForEvent("popup"),
      page.getByRole("button", { name: "PDF", exact: true }).click(),
    ]);
    await tab.close();
    const path = new URL(request.url()).searchParams.get("path");
    assert.equal(basename(path), "INV-1003.pdf");
    const text = readPdf(path, "invoice-pdf");
    for (const part of ["Harrow Wire Works", "INVOICE", "INV-1003", "Acme Tools", "Wire forming, per batch", "$100.00", "$75.00"])
      assert.ok(text.includes(part), `the invoice shows ${part}:\n${text}`);
  });

  it("takes Apply Credit away once the customer's credit is refunded", async () => {
    const order = await ok("create_sales_order", {
      input: { customer_id: acme.id, tax_rate_id: null, lines: [{ description: "Wire forming, per batch", qty: 2, unit_price: 50 }] },
    });
    await ok("generate_invoice", { salesOrderId: order.id });
    await page.getByRole("button", { name: "Refresh", exact: true }).click();
    await row("INV-1005").getByRole("button", { name: "Pay" }).click();
    await payDialog().getByLabel("Payment Amount").fill("125");
    await payDialog().getByRole("button", { name: "Record Payment" }).click();
    await payDialog().getByTestId("overpay-warning").waitFor();
    await payDialog().getByRole("button", { name: "Record Payment" }).click();
    await toast("Payment recorded. Invoice paid in full ✓").waitFor();

    await openInvoice("INV-1003");
    const card = page.getByTestId("payments-credit");
    await card.getByText("Available customer credit: $25.00", { exact: true }).waitFor();
    const applyCredit = page.getByRole("button", { name: "Apply Credit" });
    await applyCredit.waitFor();
    await card.getByRole("button", { name: "Record credit refund" }).click();
    const refund = page.getByRole("dialog", { name: "Record credit refund" });
    await refund.getByLabel("Refund amount").fill("25");
    await refund.getByLabel("Reason").fill("Returned by cheque");
    await refund.getByRole("button", { name: "Record credit refund" }).click();
    await refund.waitFor({ state: "detached" });
    await card.getByText("Available customer credit: $0.00", { exact: true }).waitFor();
    // The invoice itself did not change, but the credit it could take is gone.
    await applyCredit.waitFor({ state: "detached" });
    assert.equal((await ok("get_customer_detail", { id: acme.id })).credit_balance, 0);
    await detail().getByTestId("tile-Balance Due").filter({ hasText: "$75.00" }).waitFor();
    await shot("invoice-credit-refunded.png");
  });

  for (const size of SIZES) {
    it(`keeps the list's and the invoice's actions in view and its figures uncovered at ${size.name}`, async () => {
      await showAt(page, size);
      await go("invoices");
      await openInvoice("INV-1003");
      await allInView(page, page.locator(".rec-split__list"));
      await allInView(page, detail());
      await allInView(page, page.getByTestId("payments-credit"));
      await moneyUncovered(page, page.locator(".rec-split__list"));
      await moneyUncovered(page, detail(), [".hv-stat__value"]);
      await shot(`invoices-${size.name}.png`);
      for (const cell of [row("INV-1003").locator("td .mono").first(), row("INV-1003").locator("td.rec-num").last().locator("span")])
        assert.ok((await cell.boundingBox()).height < 24, `${await cell.textContent()} keeps to one line`);
      assert.ok((await row("INV-1003").boundingBox()).height < 40, "a row keeps the height of one line");
    });
  }

  it("left nothing in the console", () => {
    assert.deepEqual(problems, []);
  });
});
