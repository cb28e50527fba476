// The customers screen in a browser on a fresh database: create, edit, search, deactivate with the safety
// check's warning, restore, the detail with a contact, and the open customer's credit read again after an
// overpayment recorded on the invoices screen, with screenshots.
import assert from "node:assert/strict";
import { join } from "node:path";
import { after, before, describe, it } from "node:test";
import { SCREENSHOTS, openServedPage } from "./harness.mjs";
import { fillDialog, listedNames, row } from "./records.mjs";

describe("the customers screen", () => {
  let served;
  let page;
  let problems;
  let ok;

  before(async () => {
    ({ page, problems, ok } = served = await openServedPage());
    await page.locator('.hv-nav__entry[data-view="customers"]').first().click();
  });

  after(() => served?.close());

  it("creates, edits and searches customers", async () => {
    await page.getByText('No customers yet. Click "+ New Customer" to create one.', { exact: true }).waitFor();
    for (const [name, email] of [["Acme Tools", "buy@acme.test"], ["Beta Works", ""]]) {
      await page.getByRole("button", { name: "+ New Customer" }).click();
      await fillDialog(page, { "Name *": name, Email: email, Terms: "Net 30" }, "Create");
      await page.getByText(`Customer "${name}" created`, { exact: true }).waitFor();
    }
    assert.deepEqual(await listedNames(page), ["Acme Tools", "Beta Works"]);
    assert.equal(await row(page, "Acme Tools").locator("td").first().textContent(), "C-1001");

    await row(page, "Beta Works").getByRole("button", { name: "Edit" }).click();
    await fillDialog(page, { Phone: "555-0100" }, "Save");
    await row(page, "Beta Works").getByText("555-0100", { exact: true }).waitFor();

    await page.getByPlaceholder("Search customers...").fill("beta");
    assert.deepEqual(await listedNames(page), ["Acme Tools", "Beta Works"], "typing alone does not search");
    await page.getByRole("button", { name: "Search", exact: true }).click();
    await page.waitForFunction(() => document.querySelectorAll(".rec-table tbody tr[data-demo-id]").length === 1);
    assert.deepEqual(await listedNames(page), ["Beta Works"]);
    await page.getByPlaceholder("Search customers...").fill("");
    await page.getByPlaceholder("Search customers...").press("Enter");
    await page.waitForFunction(() => document.querySelectorAll(".rec-table tbody tr[data-demo-id]").length === 2);
    await page.screenshot({ path: join(SCREENSHOTS, "customers-list.png") });
  });

  it("warns of open documents before deactivating, and restores", async () => {
    const id = await row(page, "Acme Tools").getAttribute("data-demo-id");
    // An open order and the unpaid invoice made from it, through the commands the sales screens use.
    const order = await ok("create_sales_order", { input: { customer_id: id, tax_rate_id: null, lines: [{ description: "Cable drum", qty: 1, unit_price: 90 }] } });
    await ok("update_sales_order_status", { id: order.id, status: "open" });
    await ok("generate_invoice", { salesOrderId: order.id });

    await row(page, "Acme Tools").getByRole("button", { name: "Delete" }).click();
    const confirm = page.getByRole("alertdialog", { name: "Delete Customer" });
    await confirm.waitFor();
    assert.equal(
      await confirm.locator(".hv-dialog__message").textContent(),
      "Warning: 1 open sales order(s) exist for this customer. 1 unpaid invoice(s) exist for this customer. This customer will be deactivated.",
    );
    await page.screenshot({ path: join(SCREENSHOTS, "customers-deactivate-warning.png") });
    await confirm.getByRole("button", { name: "Delete" }).click();
    await row(page, "Acme Tools").waitFor({ state: "detached" });
    assert.deepEqual(await listedNames(page), ["Beta Works"]);

    await page.getByLabel("Show inactive").check();
    const gone = row(page, "Acme Tools");
    await gone.getByText("(inactive)", { exact: true }).waitFor();
    assert.equal(await gone.getAttribute("data-inactive"), "true");
    assert.equal(await gone.getByRole("button", { name: "Delete" }).count(), 0);
    await page.screenshot({ path: join(SCREENSHOTS, "customers-inactive.png") });
    await gone.getByRole("button", { name: "Restore" }).click();
    await row(page, "Acme Tools").getByRole("button", { name: "Delete" }).waitFor();
    await page.getByLabel("Show inactive").uncheck();
    await page.waitForFunction(() => document.querySelectorAll(".rec-table tbody tr[data-demo-id]").length === 2);
    assert.deepEqual(problems, []);
  });

  it("shows the credit an overpayment on the invoices screen left, when the customer is opened again", async () => {
    const nav = (view) => page.locator(`.hv-nav__entry[data-view="${view}"]`).first().click();
    await row(page, "Acme Tools").locator(".rec-name").click();
    const detail = page.getByTestId("customer-detail");
    await detail.locator(".rec-card-title", { hasText: "Acme Tools" }).waitFor();
    assert.equal(await detail.getByText("Credit Balance:").count(), 0);

    await nav("invoices");
    await page.locator(".rec-split__list tbody tr", { hasText: "INV-1001" }).getByRole("button", { name: "Pay" }).click();
    const pay = page.getByRole("dialog", { name: "Record Payment" });
    await pay.getByLabel("Payment Amount").fill("120");
    await pay.getByRole("button", { name: "Record Payment" }).click();
    await pay.getByTestId("overpay-warning").waitFor();
    await pay.getByRole("button", { name: "Record Payment" }).click();
    await pay.waitFor({ state: "detached" });

    await nav("customers");
    await detail.getByText(/^\$[\d,]+\.\d{2} available to apply to invoices$/).waitFor();
    assert.equal(await detail.locator(".rec-green").textContent(), "$30.00");
    await page.getByTestId("tile-Outstanding AR").filter({ hasText: "$0.00" }).waitFor();
    await page.screenshot({ path: join(SCREENSHOTS, "customers-credit-after-overpayment.png") });
    assert.deepEqual(problems, []);
  });
});
