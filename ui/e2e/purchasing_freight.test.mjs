// A purchase order of a part and a free-text freight line, received and billed through the page over the real
// program: the receive dialog lists the freight line beside the part, the order becomes "received", one bill
// takes the whole order, and the ledger carries the part in inventory and the freight in other expenses.
//
// The vendor, the part and the order are made through the served commands.
import assert from "node:assert/strict";
import { after, before, describe, it } from "node:test";
import { openServedPage } from "./harness.mjs";

describe("a purchase order with a freight line", () => {
  let served;
  let page;
  let problems;
  let ok;
  const ids = {};

  const detail = () => page.getByTestId("po-detail");
  const row = (number) => page.locator(".rec-table tbody tr[data-demo-id]").filter({ hasText: number });
  const balance = (tb, number) => tb.lines.find((l) => l.account_number === number)?.net_balance ?? 0;

  before(async () => {
    ({ page, problems, ok } = served = await openServedPage());
    await ok("complete_onboarding", {});
    await ok("update_company", { input: { name: "Harrow Wire Works" } });
    ids.vendor = (await ok("create_vendor", { input: { name: "Steel Supply" } })).id;
    ids.bolt = (await ok("create_part", { input: { description: "Bolt M6", uom: "EA" } })).id;
    ids.po = (
      await ok("create_native_po", {
        input: {
          vendor_id: ids.vendor,
          lines: [
            { part_id: ids.bolt, qty_ordered: 10, unit_cost: 1.5 },
            { description: "Freight", qty_ordered: 1, unit_cost: 50 },
          ],
        },
      })
    ).id;
    await page.reload();
  });

  after(() => served?.close());

  it("receives the part and the freight line in full, and the order becomes received", async () => {
    await page.locator('.hv-nav__entry[data-view="purchasing"]').first().click();
    await row("PO-1001").click();
    await detail().getByRole("button", { name: "Receive..." }).click();
    const receive = page.getByRole("dialog", { name: "Receive — PO-1001" });
    const lines = receive.getByTestId("po-receive-line");
    assert.equal(await lines.count(), 2);
    const freight = lines.filter({ hasText: "Freight" });
    await freight.getByText("Non-inventory line: received without moving stock.", { exact: true }).waitFor();
    assert.equal(await freight.getByRole("spinbutton").inputValue(), "1");
    assert.equal(await receive.getByLabel("Receive quantity (EA)").inputValue(), "10");
    await receive.getByRole("button", { name: "Confirm Receipt" }).click();
    await receive.waitFor({ state: "detached" });
    await detail().locator(".rec-status", { hasText: "received" }).waitFor();
    const parts = await ok("list_parts", { search: "Bolt M6" });
    assert.equal(parts[0].qoh, 10);
  });

  it("bills the whole order in one bill, and the ledger keeps the freight out of inventory", async () => {
    await page.locator('.hv-nav__entry[data-view="vendor_bills"]').first().click();
    await page.getByRole("button", { name: "+ New Bill" }).click();
    const dialog = page.getByRole("dialog", { name: "New Vendor Bill" });
    await dialog.getByRole("combobox", { name: /^Vendor/ }).selectOption({ label: "V-1001 — Steel Supply" });
    const order = dialog.getByLabel("Received purchase order (optional)");
    await order.locator("option", { hasText: "PO-1001" }).waitFor({ state: "attached" });
    await order.selectOption({ label: "PO-1001" });
    await dialog.getByLabel("Amount").fill("65");
    await dialog.getByLabel("Due Date").fill("2027-01-31");
    await dialog.getByRole("button", { name: "Create" }).click();
    await dialog.waitFor({ state: "detached" });
    await page.getByTestId("tile-Total AP Outstanding").locator(".hv-stat__value", { hasText: "$65.00" }).waitFor();

    await ok("sync_gl", {});
    const tb = await ok("trial_balance", { asOf: "2999-12-31" });
    console.log(`[books] 1200=${balance(tb, "1200")} 6900=${balance(tb, "6900")} 2150=${balance(tb, "2150")} 2100=${balance(tb, "2100")}`);
    assert.equal(balance(tb, "1200"), 15);
    assert.equal(balance(tb, "6900"), 50);
    assert.equal(balance(tb, "2150"), 0);
    assert.equal(balance(tb, "2100"), 65);
    assert.deepEqual(problems, []);
  });
});
