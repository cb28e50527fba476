// The purchasing and vendor bills screens in a browser over the real program: a part set to be bought by the
// box in its purchasing-units dialog, a purchase order made through the form with that part, a refused order,
// sending, receiving part of it and then the rest, a receipt correction, the order's PDF, the list filtered
// by status; then the order billed, the bill paid, the payment reversed and the bill voided; then at every
// size and theme the bills' and the orders' figures whole and uncovered. Screenshots at 1400×900 and 1024×700.
//
// The company, the vendor and the parts are made through the served commands.
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import { join } from "node:path";
import { after, before, describe, it } from "node:test";
import { APP_VERSION_TEXT, SCREENSHOTS, openServedPage, readPdf } from "./harness.mjs";
import { SIZES, allInView, cutTexts, moneyUncovered, showAt } from "./layout.mjs";

describe("the purchasing and vendor bills screens", () => {
  let served;
  let page;
  let problems;
  let ok;
  const ids = {};

  const shot = (name) => page.screenshot({ path: join(SCREENSHOTS, name), fullPage: true });
  const detail = () => page.getByTestId("po-detail");
  const row = (number) => page.locator(".rec-table tbody tr[data-demo-id]").filter({ hasText: number });
  const confirm = async (title, label) => {
    const dialog = page.getByRole("alertdialog", { name: title });
    await dialog.getByRole("button", { name: label }).click();
    await dialog.waitFor({ state: "detached" });
  };

  before(async () => {
    ({ page, problems, ok } = served = await openServedPage());
    await ok("complete_onboarding", {});
    await ok("update_company", { input: { name: "Harrow Wire Works", address: "1 Mill Lane" } });
    ids.vendor = (await ok("create_vendor", { input: { name: "Steel Supply" } })).id;
    ids.tube = (await ok("create_part", { input: { description: "Steel tube", uom: "EA", avg_cost: 2 } })).id;
    ids.bolt = (await ok("create_part", { input: { description: "Bolt M6", uom: "EA" } })).id;
    // The page reads the company heading when it loads.
    await page.reload();
    await page.locator('[data-testid="strip-rev"]', { hasText: APP_VERSION_TEXT }).waitFor();
  });

  after(() => served?.close());

  it("sets a part's purchasing units in its dialog", async () => {
    await page.locator('.hv-nav__entry[data-view="parts"]').first().click();
    const tube = page.locator(".rec-table tbody tr[data-demo-id]").filter({ hasText: "Steel tube" });
    await tube.getByRole("button", { name: "Purchasing units" }).click();
    const dialog = page.getByRole("dialog", { name: "Purchasing units — P-1001" });
    await dialog.getByText("Inventory and manufacturing use EA. Set how this specific material and stock size is purchased.", { exact: true }).waitFor();
    await dialog.getByLabel("Purchasing unit", { exact: true }).fill("BOX");
    await dialog.getByLabel("Stock units per purchasing unit (EA)").fill("12");
    await dialog.getByText("1 BOX = 12 EA", { exact: true }).waitFor();
    await page.screenshot({ path: join(SCREENSHOTS, "parts-purchasing-units.png") });
    await dialog.getByRole("button", { name: "Save" }).click();
    await dialog.waitFor({ state: "detached" });
    assert.deepEqual(await ok("get_purchase_units", { partId: ids.tube }), { purchase_uom: "BOX", stock_uom: "EA", stock_per_purchase: 12 });
  });

  it("creates an order through the form, with the part's purchasing units on its line", async () => {
    await page.locator('.hv-nav__entry[data-view="purchasing"]').first().click();
    assert.equal(await page.locator("h1").textContent(), "Purchase Orders");
    await page.getByText('No purchase orders yet. Click "+ New PO" to create one.', { exact: true }).waitFor();

    // From the keyboard: N opens the form, Escape leaves it.
    await page.keyboard.press("n");
    const dialog = page.getByRole("dialog", { name: "New Purchase Order" });
    await dialog.waitFor();
    await page.keyboard.press("Escape");
    await dialog.waitFor({ state: "detached" });

    await page.getByRole("button", { name: "+ New PO" }).click();
    await dialog.getByLabel("Vendor *").selectOption({ label: "Steel Supply" });
    await dialog.getByLabel("Expected Date").fill("2027-01-15");
    await dialog.getByLabel("Notes").fill("Deliver to dock 2");
    await dialog.getByLabel("Line 1 part").selectOption({ label: "P-1001 — Steel tube" });
    await dialog.getByLabel("Qty", { exact: true }).fill("3");
    await dialog.getByLabel("Unit Cost", { exact: true }).fill("20");
    await dialog.getByText("Order quantity and unit cost are in BOX. 1 BOX = 12 EA. This line receives 36 EA.", { exact: true }).waitFor();
    await dialog.getByRole("button", { name: "+ Add" }).click();
    await dialog.getByLabel("Line 2 part").selectOption({ label: "P-1002 — Bolt M6" });
    await dialog.getByLabel("Qty", { exact: true }).nth(1).fill("10");
    await dialog.getByLabel("Unit Cost", { exact: true }).nth(1).fill("1.5");
    await dialog.getByText("Order quantity and unit cost are in EA. 1 EA = 1 EA. This line receives 10 EA.", { exact: true }).waitFor();
    await shot("purchasing-new-po.png");
    await dialog.getByRole("button", { name: "Create" }).click();
    await dialog.waitFor({ state: "detached" });
    await row("PO-1001").waitFor();
    const cells = await row("PO-1001").locator("td").allTextContents();
    assert.deepEqual(cells.slice(0, 6), ["PO-1001", "Steel Supply", "draft", "2027-01-15", "2", "$75.00"]);
    assert.ok(cells[6].startsWith(new Date().toISOString().slice(0, 10)), cells[6]);
  });

  it("refuses an order line of quantity 0 inside the dialog, which keeps its entries", async () => {
    await page.getByRole("button", { name: "+ New PO" }).click();
    const dialog = page.getByRole("dialog", { name: "New Purchase Order" });
    await dialog.getByLabel("Vendor *").selectOption({ label: "Steel Supply" });
    await dialog.getByLabel("Line 1 part").selectOption({ label: "P-1002 — Bolt M6" });
    await dialog.getByLabel("Qty", { exact: true }).fill("0");
    await dialog.getByLabel("Unit Cost", { exact: true }).fill("1");
    await dialog.getByText("Order quantity and unit cost are in EA. 1 EA = 1 EA. This line receives 0 EA.", { exact: true }).waitFor();
    await dialog.getByRole("button", { name: "Create" }).click();
    await dialog.getByTestId("dialog-error").getByText("Enter positive finite quantities and nonnegative finite costs", { exact: true }).waitFor();
    assert.equal(await dialog.getByLabel("Qty", { exact: true }).inputValue(), "0");
    await dialog.getByRole("button", { name: "Cancel" }).click();
    await dialog.waitFor({ state: "detached" });
    assert.equal(await page.locator(".rec-table tbody tr[data-demo-id]").count(), 1);
  });

  it("sends the order, receives part of it and then the rest, and corrects a receipt", async () => {
    await row("PO-1001").click();
    await detail().getByText("Vendor: Steel Supply", { exact: true }).waitFor();
    await detail().getByRole("button", { name: "Mark Sent" }).click();
    await confirm("Mark PO Sent", "Mark Sent");
    await detail().locator(".rec-status", { hasText: "sent" }).waitFor();
    assert.equal(await detail().getByRole("button", { name: "Mark Sent" }).count(), 0);

    await detail().getByRole("button", { name: "Receive..." }).click();
    const receive = page.getByRole("dialog", { name: "Receive — PO-1001" });
    assert.equal(await receive.getByLabel("Receive quantity (EA)").inputValue(), "10");
    const qty = receive.getByLabel("Receive quantity (BOX)");
    assert.equal(await qty.inputValue(), "3");
    await qty.fill("1");
    await receive.getByText("Receiving 1 BOX adds 12 EA to inventory.", { exact: true }).waitFor();
    await shot("purchasing-receive.png");
    await receive.getByRole("button", { name: "Confirm Receipt" }).click();
    await receive.waitFor({ state: "detached" });
    const tubeLine = detail().getByTestId("po-line-row").first();
    await tubeLine.getByText("12 EA in stock units", { exact: true }).waitFor();
    const parts = await ok("list_parts", { search: "Steel tube" });
    assert.equal(parts[0].qoh, 12);

    await page.getByRole("button", { name: "Correct receipt — P-1001" }).click();
    const correct = page.getByRole("dialog", { name: "Correct received quantity" });
    await correct.getByLabel("Correct total received").fill("2");
    await correct.getByLabel("Reason").fill("Second box was on the pallet");
    await correct.getByRole("button", { name: "Correct received quantity" }).click();
    await correct.waitFor({ state: "detached" });
    await tubeLine.getByText("24 EA in stock units", { exact: true }).waitFor();

    await detail().getByRole("button", { name: "Receive..." }).click();
    assert.equal(await receive.getByLabel("Receive quantity (BOX)").inputValue(), "1");
    assert.equal(await receive.getByLabel("Receive quantity (EA)").isDisabled(), true);
    await receive.getByRole("button", { name: "Confirm Receipt" }).click();
    await receive.waitFor({ state: "detached" });
    await detail().locator(".rec-status", { hasText: "received" }).waitFor();
    assert.deepEqual(await detail().getByRole("button").evaluateAll((bs) => bs.map((b) => b.textContent || b.getAttribute("aria-label"))), ["PDF", "Close panel"]);
    await row("PO-1001").locator(".rec-status", { hasText: "received" }).waitFor();
    await shot("purchasing-received.png");
  });

  it("prints the order to PO-1001.pdf in the purchase-order folder", async () => {
    const [tab] = await Promise.all([page.waitForEvent("popup"), detail().getByRole("button", { name: "PDF" }).click()]);
    const saved = new URL(tab.url()).searchParams.get("path");
    assert.ok(saved.endsWith(join("purchase_orders", "PO-1001.pdf")), saved);
    assert.equal(readFileSync(saved).subarray(0, 5).toString(), "%PDF-");
    const text = readPdf(saved, "purchasing-po-pdf");
    for (const expected of ["Harrow Wire Works", "PURCHASE ORDER", "PO-1001", "VENDOR", "Steel Supply", "EXPECTED", "2027-01-15", "3 BOX", "$20.00 / BOX", "10 EA", "$1.50 / EA", "$75.00", "Deliver to dock 2"])
      assert.ok(text.includes(expected), `${expected} in:\n${text}`);
    await tab.close();
  });

  it("filters by status at once and fits a small window", async () => {
    await detail().getByRole("button", { name: "Close panel" }).click();
    await page.getByLabel("Status").selectOption("draft");
    await page.getByText('No purchase orders yet. Click "+ New PO" to create one.', { exact: true }).waitFor();
    await page.getByLabel("Status").selectOption("");
    await row("PO-1001").waitFor();
    await page.setViewportSize({ width: 1024, height: 700 });
    await row("PO-1001").click();
    await detail().waitFor();
    const box = await detail().getByRole("button", { name: "Close panel" }).boundingBox();
    assert.ok(box && box.x + box.width <= 1024, "the detail's buttons stay inside the window");
    await shot("purchasing-small.png");
    await page.setViewportSize({ width: 1400, height: 900 });
    assert.deepEqual(problems, []);
  });

  it("bills the received order, pays the bill, reverses the payment and voids the bill", async () => {
    await page.locator('.hv-nav__entry[data-view="vendor_bills"]').first().click();
    await page.getByText("No bills yet.", { exact: true }).waitFor();
    await page.getByRole("button", { name: "+ New Bill" }).click();
    const dialog = page.getByRole("dialog", { name: "New Vendor Bill" });
    await dialog.getByRole("combobox", { name: /^Vendor/ }).selectOption({ label: "V-1001 — Steel Supply" });
    const order = dialog.getByLabel("Received purchase order (optional)");
    await order.locator("option", { hasText: "PO-1001" }).waitFor({ state: "attached" });
    await order.selectOption({ label: "PO-1001" });
    await dialog.getByLabel("Vendor Invoice #").fill("SS-44718");
    await dialog.getByLabel("Amount").fill("75");
    await dialog.getByLabel("Due Date").fill("2027-01-31");
    await dialog.getByRole("button", { name: "Create" }).click();
    await dialog.waitFor({ state: "detached" });
    // The new bill is said and shown.
    await page.getByTestId("vb-notice").getByText(/^Bill \S+ created$/).waitFor();
    await page.getByTestId("vb-bill").waitFor();
    const bill = page.locator(".rec-table tbody tr[data-demo-id]").filter({ hasText: "Steel Supply" });
    await bill.getByRole("button", { name: "Pay" }).waitFor();
    assert.deepEqual(await bill.locator("td").evaluateAll((tds) => [tds[0].querySelector(".vb-vendor-ref")?.textContent, tds[2].textContent]), ["SS-44718", "PO-1001"], "the list names the vendor's invoice and the PO billed");
    await page.getByTestId("vb-bill").getByText(/^Vendor invoice SS-44718 · Against PO-1001 · Created:/).waitFor();
    const tile = (label) => page.getByTestId(`tile-${label}`).locator(".hv-stat__value");
    assert.equal(await tile("Total AP Outstanding").textContent(), "$75.00");
    assert.equal(await tile("Open Bills").textContent(), "1");

    await bill.getByRole("button", { name: "Pay" }).click();
    const pay = page.getByRole("dialog", { name: "Record Bill Payment" });
    assert.equal(await pay.getByLabel("Amount").inputValue(), "75");
    await pay.getByLabel("Amount").fill("80");
    await pay.getByRole("button", { name: "Record Payment" }).click();
    await page.getByTestId("vb-notice").getByText("Error: Payment exceeds the bill balance; vendor prepayments require a separate accounting entry", { exact: true }).waitFor();
    await pay.getByLabel("Amount").fill("75");
    await pay.getByRole("button", { name: "Record Payment" }).click();
    await pay.waitFor({ state: "detached" });
    await page.getByTestId("vb-notice").getByText("Payment recorded. Remaining: $0.00", { exact: true }).waitFor();
    await bill.locator(".rec-status", { hasText: "paid" }).waitFor();
    assert.equal(await tile("Total AP Outstanding").textContent(), "$0.00");

    const history = page.getByTestId("bill-payment-history");
    await history.getByRole("button", { name: "Reverse vendor payment" }).waitFor();
    await shot("vendor-bills-paid.png");
    await history.getByRole("button", { name: "Reverse vendor payment" }).click();
    const reverse = page.getByRole("dialog", { name: "Reverse vendor payment" });
    await reverse.getByLabel("Reason").fill("Paid from the wrong account");
    await reverse.getByRole("button", { name: "Reverse vendor payment" }).click();
    await reverse.waitFor({ state: "detached" });
    await history.getByText("Reversed: Paid from the wrong account", { exact: true }).waitFor();
    await page.getByTestId("vb-bill").locator(".vb-pill", { hasText: "OPEN" }).waitFor();
    await bill.locator(".rec-status", { hasText: "open" }).waitFor();

    await bill.getByRole("button", { name: "Void" }).click();
    const ask = page.getByRole("alertdialog", { name: "Void Bill" });
    await ask.getByRole("button", { name: "Void" }).click();
    await ask.waitFor({ state: "detached" });
    await bill.locator(".rec-status", { hasText: "void" }).waitFor();
    assert.equal(await bill.getByRole("button").count(), 0);
    await page.setViewportSize({ width: 1024, height: 700 });
    await shot("vendor-bills-small.png");
    await page.setViewportSize({ width: 1400, height: 900 });
    assert.deepEqual(problems, []);
  });

  describe("at every size", () => {
    const go = (view) => page.locator(`.hv-nav__entry[data-view="${view}"]`).first().click();
    const figuresWhole = (list) => cutTexts(list, "td.rec-num");

    before(async () => {
      await ok("create_vendor_bill", { input: { vendor_id: ids.vendor, amount: 35, vendor_invoice_number: "SS-45102", due_date: "2027-02-15" } });
    });

    for (const size of SIZES) {
      it(`shows the bills' amounts whole and uncovered, a bill open beside them, at ${size.name}`, async () => {
        await showAt(page, size);
        await go("vendor_bills");
        await page.getByRole("button", { name: "Refresh" }).click();
        const open = row("SS-45102");
        await open.locator(".rec-status", { hasText: "open" }).waitFor();
        const list = page.locator(".rec-split__list");
        await allInView(page, list);
        await moneyUncovered(page, list);
        assert.deepEqual(await figuresWhole(list), []);

        await open.locator("td").nth(1).click();
        const bill = page.getByTestId("vb-bill");
        await bill.waitFor();
        await allInView(page, list);
        await moneyUncovered(page, list);
        await moneyUncovered(page, bill, [".hv-stat__value"]);
        assert.deepEqual(await figuresWhole(list), []);
        assert.deepEqual(await cutTexts(bill, ".hv-stat__value"), []);
        await shot(`vendor-bills-${size.name}.png`);
        await page.getByRole("button", { name: "Close panel" }).click();
        await bill.waitFor({ state: "detached" });
      });

      it(`keeps the orders' figures and the order's actions clear at ${size.name}`, async () => {
        await showAt(page, size);
        await go("purchasing");
        await row("PO-1001").click();
        await detail().waitFor();
        const list = page.locator(".po-screen > .card").first();
        await allInView(page, list);
        await moneyUncovered(page, list);
        assert.deepEqual(await figuresWhole(list), []);
        // The order opens under the list: its lines are scrolled to, as a clerk would.
        await detail().getByTestId("po-line-row").last().scrollIntoViewIfNeeded();
        await allInView(page, detail());
        await moneyUncovered(page, detail(), [".hv-stat__value"]);
        await shot(`purchasing-${size.name}.png`);
        await detail().getByRole("button", { name: "Close panel" }).click();
        await detail().waitFor({ state: "detached" });
      });
    }

    it("left nothing in the console", () => {
      assert.deepEqual(problems, []);
    });
  });
});
