// The vendors screen in a browser on a fresh database: create, edit, search, the selected vendor's
// purchasing figures and address on its lines, deactivate with the safety check's warning, and restore, with
// screenshots. The purchase orders and the bill are made through the served commands.
import assert from "node:assert/strict";
import { join } from "node:path";
import { after, before, describe, it } from "node:test";
import { SCREENSHOTS, openServedPage } from "./harness.mjs";
import { fillDialog, listedNames, row } from "./records.mjs";

describe("the vendors screen", () => {
  let served;
  let page;
  let problems;
  let ok;

  before(async () => {
    ({ page, problems, ok } = served = await openServedPage());
    await page.locator('.hv-nav__entry[data-view="vendors"]').first().click();
  });

  after(() => served?.close());

  it("creates, edits and searches vendors", async () => {
    await page.getByText('No vendors yet. Click "+ New Vendor" to create one.', { exact: true }).waitFor();
    for (const name of ["Steel Supply", "Bolt Brothers"]) {
      await page.getByRole("button", { name: "+ New Vendor" }).click();
      await fillDialog(page, { "Name *": name, Terms: "Net 45", "Lead Time (days)": "7" }, "Create");
      await page.getByText(`Vendor "${name}" created`, { exact: true }).waitFor();
    }
    assert.deepEqual(await listedNames(page), ["Bolt Brothers", "Steel Supply"]);
    assert.equal(await row(page, "Steel Supply").locator("td").first().textContent(), "V-1001");

    await row(page, "Steel Supply").getByRole("button", { name: "Edit" }).click();
    await fillDialog(page, { Email: "sales@steel.test" }, "Save");
    await row(page, "Steel Supply").getByText("sales@steel.test", { exact: true }).waitFor();
    assert.equal(await row(page, "Steel Supply").getByText("Net 45").count(), 1, "the untouched terms are kept");

    await page.getByPlaceholder("Search vendors...").fill("steel");
    await page.getByRole("button", { name: "Search", exact: true }).click();
    await page.waitForFunction(() => document.querySelectorAll(".rec-table tbody tr[data-demo-id]").length === 1);
    assert.deepEqual(await listedNames(page), ["Steel Supply"]);
    await page.screenshot({ path: join(SCREENSHOTS, "vendors-search.png") });
    await page.getByPlaceholder("Search vendors...").fill("");
    await page.getByRole("button", { name: "Refresh" }).click();
    await page.waitForFunction(() => document.querySelectorAll(".rec-table tbody tr[data-demo-id]").length === 2);
  });

  it("warns of open documents before deactivating, and restores", async () => {
    const id = await row(page, "Steel Supply").getAttribute("data-demo-id");
    const order = (cost) => ok("create_native_po", { input: { vendor_id: id, lines: [{ description: "Steel bar", qty_ordered: 1, unit_cost: cost }] } });
    const sent = await order(40);
    await ok("send_native_po", { poId: sent.id });
    await order(15);
    await ok("create_vendor_bill", { input: { vendor_id: id, amount: 40 } });
    await ok("update_vendor", { input: { id, address: "415 Mill Road\nSan Jose, CA 95134" } });

    await row(page, "Steel Supply").click();
    const tile = (label) => page.getByTestId(`tile-${label}`).locator(".hv-stat__value");
    await tile("Total POs").waitFor();
    // The address keeps its lines: the street above the town, not run together on one line.
    const address = page.locator(".rec-field--wide", { hasText: "Address:" });
    assert.equal(await address.innerText(), "Address:415 Mill Road\nSan Jose, CA 95134");
    assert.deepEqual(
      await Promise.all(["Total POs", "Open POs", "Total Bills", "AP Outstanding"].map((l) => tile(l).textContent())),
      ["2", "2", "1", "$40.00"],
    );
    await page.screenshot({ path: join(SCREENSHOTS, "vendors-purchasing-tiles.png") });
    await page.locator(".rec-split__close").click();

    await row(page, "Steel Supply").click({ button: "right" });
    await page.getByRole("menuitem", { name: "Delete" }).click();
    const confirm = page.getByRole("alertdialog", { name: "Delete Vendor" });
    await confirm.waitFor();
    assert.equal(
      await confirm.locator(".hv-dialog__message").textContent(),
      "Warning: 2 open purchase order(s) exist for this vendor. 1 unpaid vendor bill(s) exist for this vendor. This vendor will be deactivated.",
    );
    await page.screenshot({ path: join(SCREENSHOTS, "vendors-deactivate-warning.png") });
    await confirm.getByRole("button", { name: "Delete" }).click();
    await row(page, "Steel Supply").waitFor({ state: "detached" });

    await page.getByLabel("Show inactive").check();
    const gone = row(page, "Steel Supply");
    await gone.getByText("(inactive)", { exact: true }).waitFor();
    assert.equal(await gone.getAttribute("data-inactive"), "true");
    await gone.getByRole("button", { name: "Restore" }).click();
    await row(page, "Steel Supply").getByRole("button", { name: "Delete" }).waitFor();
    await page.screenshot({ path: join(SCREENSHOTS, "vendors-restored.png") });
    assert.deepEqual(problems, []);
  });
});
