// Every action answers, in a browser over the real program at 1024×700: a shipment or a receipt of more than is
// left is refused as typed and nothing is cut; a new work order and a new return say so and open; hours below
// zero are refused in their prompt; the Complete question starts on Cancel; Escape on the production report
// gives focus back to its button; two bills of one vendor for the same amount tell apart by the vendor's invoice
// number, beside an open bill, at both sizes. Screenshots of the refusals and of the bill list.
//
// The records are made through the served commands; what is checked is done in the page.
import assert from "node:assert/strict";
import { join } from "node:path";
import { after, before, describe, it } from "node:test";
import { SCREENSHOTS, openServedPage } from "./harness.mjs";
import { SIZES, showAt } from "./layout.mjs";

describe("every action answers", () => {
  let served;
  let page;
  let problems;
  let ok;
  const ids = {};

  const shot = (name) => page.screenshot({ path: join(SCREENSHOTS, name) });
  const go = (view) => page.locator(`.hv-nav__entry[data-view="${view}"]`).first().click();
  const row = (text) => page.locator(".rec-table tbody tr[data-demo-id]").filter({ hasText: text });
  const toast = (text) => page.locator(".hv-toast", { hasText: text }).waitFor();
  const focused = () => page.evaluate(() => document.activeElement?.textContent ?? null);

  before(async () => {
    ({ page, problems, ok } = served = await openServedPage());
    await ok("complete_onboarding", {});
    await ok("update_company", { input: { name: "Harrow Wire Works" } });
    ids.customer = (await ok("create_customer", { input: { name: "Acme Tools" } })).id;
    ids.vendor = (await ok("create_vendor", { input: { name: "Steel Supply" } })).id;
    ids.bracket = (await ok("create_part", { input: { description: "Bracket", uom: "EA", avg_cost: 2, list_price: 5, qoh: 100 } })).id;
    ids.frame = (await ok("create_part", { input: { description: "Frame", uom: "EA" } })).id;
    const bom = await ok("create_bom", { input: { output_part_id: ids.frame, qty_produced: 1, lines: [{ component_part_id: ids.bracket, qty: 1 }] } });
    ids.bom = bom.id;
    await ok("add_bom_operation", { input: { bom_id: bom.id, operation_name: "Weld frame", work_center: "Welding", estimated_hours: 2, labor_rate: 55 } });
    await page.reload();
    await page.locator('[data-testid="strip-rev"]').waitFor();
    await showAt(page, SIZES.find((s) => s.name === "1024"));
  });

  after(() => served?.close());

  it("refuses a shipment of more than is left to ship, and ships nothing", async () => {
    const order = await ok("create_sales_order", { input: { customer_id: ids.customer, tax_rate_id: null, lines: [{ part_id: ids.bracket, description: "Bracket", qty: 60, unit_price: 5 }] } });
    await ok("update_sales_order_status", { id: order.id, status: "open" });
    await go("sales_orders");
    await row(order.order_number).click();
    const ship = page.getByTestId("so-line-ship");
    await ship.getByPlaceholder("Max 60").fill("75");
    await ship.getByRole("button", { name: "Ship" }).click();
    await page.getByTestId("status-line").getByText("Error: Cannot ship 75 of P-1001: only 60 left to ship", { exact: true }).waitFor();
    await shot("answers-ship-refused.png");
    const after = await ok("get_sales_order_detail", { id: order.id });
    assert.equal(after.lines[0].qty_shipped, 0, "nothing was shipped");

    // The whole remainder ships, and the refusal goes with the success.
    await ship.getByPlaceholder("Max 60").fill("60");
    await ship.getByRole("button", { name: "Ship" }).click();
    await page.getByTestId("next-step-tip").getByText("Shipment recorded. Ready to invoice this order?", { exact: true }).waitFor();
    await page.getByTestId("status-line").waitFor({ state: "detached" });
    assert.equal((await ok("get_sales_order_detail", { id: order.id })).lines[0].qty_shipped, 60);
  });

  it("refuses a receipt of more than remains in its dialog, then receives what remains and says so", async () => {
    const po = await ok("create_native_po", { input: { vendor_id: ids.vendor, lines: [{ part_id: ids.bracket, qty_ordered: 15, unit_cost: 2 }] } });
    await ok("send_native_po", { poId: po.id });
    await go("purchasing");
    await row(po.po_number).click();
    await page.getByTestId("po-detail").getByRole("button", { name: "Receive..." }).click();
    const dialog = page.getByRole("dialog", { name: `Receive — ${po.po_number}` });
    await dialog.getByLabel("Receive quantity (EA)").fill("20");
    await dialog.getByRole("button", { name: "Confirm Receipt" }).click();
    await dialog.getByTestId("dialog-error").getByText("Cannot receive 20 EA of P-1001: only 15 EA remaining", { exact: true }).waitFor();
    await shot("answers-receive-refused.png");
    assert.equal((await ok("get_native_po_detail", { id: po.id })).lines[0].qty_received, 0, "nothing was received");

    await dialog.getByRole("button", { name: "Max" }).click();
    await dialog.getByRole("button", { name: "Confirm Receipt" }).click();
    await dialog.waitFor({ state: "detached" });
    await toast(`Received 15 EA of P-1001 on ${po.po_number}`);
    assert.equal((await ok("get_native_po_detail", { id: po.id })).lines[0].qty_received, 15);
  });

  it("names and opens a new work order; refuses hours below zero in the prompt; starts Complete on Cancel; Escape on the report gives focus back", async () => {
    await go("work_orders");
    await page.getByRole("button", { name: "+ New Work Order" }).click();
    const dialog = page.getByRole("dialog", { name: "New Work Order" });
    await dialog.getByLabel("BOM *").selectOption(ids.bom);
    await dialog.getByLabel("Qty to Produce").fill("2");
    await dialog.getByRole("button", { name: "Create" }).click();
    await dialog.waitFor({ state: "detached" });
    await toast("Work order WO-1001 created");
    const detail = page.getByTestId("wo-detail");
    await detail.getByText("WO-1001", { exact: true }).first().waitFor();

    await detail.getByRole("button", { name: "Start" }).click();
    const start = page.getByRole("alertdialog", { name: "Start Work Order" });
    await start.getByRole("button", { name: "Start" }).click();
    await start.waitFor({ state: "detached" });

    await detail.getByRole("button", { name: "Operations" }).click();
    const weld = page.getByTestId("wo-operation-row").filter({ hasText: "Weld frame" });
    await weld.getByRole("button", { name: "Record Hours" }).click();
    const hours = page.getByRole("dialog", { name: "Weld frame" });
    await hours.getByLabel("Record hours:").fill("-2");
    await hours.getByRole("button", { name: "Save" }).click();
    await hours.getByTestId("dialog-error").getByText("Enter the hours worked, more than 0", { exact: true }).waitFor();
    await shot("answers-hours-refused.png");
    await hours.getByLabel("Record hours:").fill("1.5");
    await hours.getByRole("button", { name: "Save" }).click();
    await hours.waitFor({ state: "detached" });
    await toast("Labor recorded");

    await detail.getByRole("button", { name: "Complete", exact: true }).click();
    const complete = page.getByRole("alertdialog", { name: "Complete Work Order" });
    await complete.waitFor();
    assert.equal(await focused(), "Cancel", "the question that cannot be undone starts on Cancel");
    await page.keyboard.press("Enter");
    await complete.waitFor({ state: "detached" });
    assert.equal((await ok("get_work_order_detail", { id: (await ok("list_work_orders", {}))[0].id })).status, "in_progress");

    const report = page.getByRole("button", { name: "Report production", exact: true });
    await report.click();
    const reportDialog = page.getByRole("dialog", { name: "Report production" });
    await reportDialog.waitFor();
    await page.keyboard.press("Escape");
    await reportDialog.waitFor({ state: "detached" });
    assert.equal(await focused(), "Report production", "focus is back on the button that opened the dialog");
  });

  it("names and opens a new return", async () => {
    await go("rma");
    await page.getByRole("button", { name: "+ New RMA" }).click();
    const dialog = page.getByRole("dialog", { name: "New Return Authorization" });
    await dialog.getByLabel(/Customer/).selectOption({ label: "Acme Tools" });
    await dialog.getByRole("button", { name: "Create RMA" }).click();
    await toast("RMA-1001 created");
    await page.getByRole("dialog", { name: "RMA-1001" }).getByText("Return Lines", { exact: true }).waitFor();
  });

  it("tells two like bills of one vendor apart by the vendor's invoice number beside an open bill, at both sizes", async () => {
    await ok("create_vendor_bill", { input: { vendor_id: ids.vendor, amount: 120, vendor_invoice_number: "SS-44718" } });
    await ok("create_vendor_bill", { input: { vendor_id: ids.vendor, amount: 120, vendor_invoice_number: "SS-45102" } });
    await page.keyboard.press("Escape");
    await go("vendor_bills");
    await row("SS-44718").click();
    await page.getByTestId("vb-bill").waitFor();
    for (const size of SIZES.filter((s) => s.name === "1440" || s.name === "1024")) {
      await showAt(page, size);
      for (const ref of ["SS-44718", "SS-45102"]) {
        const cell = row(ref).locator(".vb-vendor-ref");
        assert.ok(await cell.isVisible(), `${ref} shows at ${size.name}`);
        const box = await cell.boundingBox();
        assert.ok(box && box.x >= 0 && box.x + box.width <= size.width, `${ref} lies inside the window at ${size.name}`);
      }
      await shot(`answers-bills-${size.name}.png`);
    }
    assert.deepEqual(problems, []);
  });
});
