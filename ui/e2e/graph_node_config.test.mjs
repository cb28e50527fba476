// A graph node configured through the inspector in a browser against the real back end: an action node
// placed from the palette becomes "Create PO" for a vendor, with one order line whose part fills its
// description and shows how the part is bought; the canvas run then creates exactly that purchase order.
import assert from "node:assert/strict";
import { join } from "node:path";
import { after, before, describe, it } from "node:test";
import { SCREENSHOTS, openServedPage } from "./harness.mjs";

describe("configuring a graph node", () => {
  let served;
  let page;
  let problems;
  let ok;
  const ids = {};

  before(async () => {
    ({ page, problems, ok } = served = await openServedPage());
    ids.vendor = (await ok("create_vendor", { input: { name: "Harbor Steel" } })).id;
    ids.bolt = (await ok("create_part", { input: { description: "Hex bolt M10", uom: "EA" } })).id;
    await ok("set_purchase_units", { partId: ids.bolt, purchaseUom: "BOX", stockPerPurchase: 12 });
  });
  after(() => served?.close());

  const inspector = () => page.getByTestId("graph-inspector");
  const shot = (name) => page.screenshot({ path: join(SCREENSHOTS, name) });

  it("makes an action node a purchase order with a part line through the inspector", async () => {
    await page.locator('.hv-nav__entry[data-view="corvanti_link"]').first().click();
    const chainPage = page.getByTestId("chain-page");
    await chainPage.getByRole("button", { name: "Switch to Advanced →" }).click();
    await chainPage.getByRole("tab", { name: "Graph" }).click();
    await page.getByTestId("palette-action").click();
    const node = page.getByTestId("graph-node");
    await node.dblclick();

    await inspector().getByLabel("Command").selectOption({ label: "Create PO" });
    const vendor = inspector().getByLabel("Vendor");
    await vendor.locator(`option[value="${ids.vendor}"]`).waitFor({ state: "attached" });
    await vendor.selectOption(ids.vendor);
    await inspector().getByRole("button", { name: "Add order line" }).click();
    const part = inspector().getByLabel("Part (optional)");
    await part.locator(`option[value="${ids.bolt}"]`).waitFor({ state: "attached" });
    await part.selectOption(ids.bolt);
    await inspector().getByText("Quantity and cost use BOX. Current setup: 1 BOX = 12 EA. The order uses the part setup at execution.", { exact: true }).waitFor();
    assert.equal(await inspector().getByLabel("Description").inputValue(), "Hex bolt M10");

    // Typing goes to the field, not to the canvas: letters are dropped and Backspace deletes no node.
    const qty = inspector().getByLabel("Quantity");
    await qty.fill("");
    await qty.pressSequentially("2x4");
    await qty.press("Backspace");
    await qty.pressSequentially("5");
    assert.equal(await qty.inputValue(), "25");
    await inspector().getByLabel("Unit cost").fill("1.25");
    assert.equal(await node.count(), 1);
    await inspector().scrollIntoViewIfNeeded();
    await shot("graph-node-config-po.png");

    const stored = await page.evaluate(() => JSON.parse(localStorage.getItem("cl-graph-nodes") ?? "[]"));
    assert.deepEqual(stored[0].config.action, {
      command: "create_native_po",
      params: { vendor_id: ids.vendor, lines: JSON.stringify([{ description: "Hex bolt M10", qty_ordered: 25, unit_cost: 1.25, part_id: ids.bolt }]) },
    });

    // The chain page's own ▶ Play: on a canvas this narrow the open inspector lies over the editor's panel.
    await page.getByRole("button", { name: "▶ Play", exact: true }).click();
    await inspector().getByTestId("inspector-status").filter({ hasText: /^SUCCESS$/ }).waitFor({ timeout: 30_000 });
    const pos = await ok("list_native_pos", {});
    assert.equal(pos.length, 1);
    const detail = await ok("get_native_po_detail", { id: pos[0].id });
    assert.equal(detail.vendor_id ?? pos[0].vendor_id, ids.vendor);
    const lines = detail.lines.map((l) => [l.part_id, l.description, l.qty_ordered, l.unit_cost]);
    assert.deepEqual(lines, [[ids.bolt, "Hex bolt M10", 25, 1.25]]);
    await shot("graph-node-config-ran.png");
  });

  it("left nothing in the console", () => {
    assert.deepEqual(problems, []);
  });
});
