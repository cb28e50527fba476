// The parts screen in a browser on a fresh database: create, edit, search, deactivate with the safety
// check's warning, restore, and a stock adjustment and a physical count that change the quantity shown,
// with the movement history and the detail; then at every size and theme the list's figures clear of its
// icons, the tiles whole on one line and the New Part dialog's buttons in view; with screenshots.
import assert from "node:assert/strict";
import { join } from "node:path";
import { after, before, describe, it } from "node:test";
import { SCREENSHOTS, openServedPage } from "./harness.mjs";
import { SIZES, allInView, cutTexts, moneyUncovered, showAt, uncovered } from "./layout.mjs";
import { fillDialog } from "./records.mjs";

describe("the parts screen", () => {
  let served;
  let page;
  let problems;
  let ok;

  const row = (text) => page.locator(".rec-split__list tbody tr[data-demo-id]", { hasText: text });
  const qohOf = async (text) => (await row(text).locator("td").nth(4).textContent()).trim();
  const rowCount = (n) => page.waitForFunction((k) => document.querySelectorAll(".rec-split__list tbody tr[data-demo-id]").length === k, n);
  const shot = (name) => page.screenshot({ path: join(SCREENSHOTS, name), fullPage: true });

  before(async () => {
    ({ page, problems, ok } = served = await openServedPage());
    await page.locator('.hv-nav__entry[data-view="parts"]').first().click();
  });

  after(() => served?.close());

  it("creates, edits and searches parts", async () => {
    await page.getByText('No parts yet. Click "+ New Part" to create one.', { exact: true }).waitFor();
    assert.equal(await page.getByTestId("parts-paging").locator("span").textContent(), "No matching parts");
    for (const [description, qoh] of [["Steel tube", "8"], ["Bolt M6", "100"]]) {
      await page.getByRole("button", { name: "+ New Part" }).click();
      await fillDialog(page, { Description: description, Category: "Raw", "Avg Cost": "2.5", "List Price": "4", "Qty on Hand": qoh, "Reorder Point": "10" }, "Create");
      await page.getByText(`Part "${description}" created`, { exact: true }).waitFor();
    }
    await rowCount(2);
    assert.equal(await page.getByTestId("parts-paging").locator("span").textContent(), "Showing 1–2");
    assert.equal(await row("Steel tube").locator("td").first().textContent(), "P-1001");
    assert.equal(await qohOf("Steel tube"), "8");

    await row("Steel tube").getByRole("button", { name: "Edit" }).click();
    assert.equal(await page.getByRole("dialog").getByLabel("Category").inputValue(), "Raw");
    await fillDialog(page, { "List Price": "6", Barcode: "TB-8" }, "Save");
    await row("Steel tube").getByText("$6.00", { exact: true }).waitFor();
    assert.equal(await row("Steel tube").getByText("TB-8").count(), 1);
    assert.equal(await qohOf("Steel tube"), "8", "the edit leaves the quantity alone");
    assert.equal(await row("Steel tube").getByText("Raw").count(), 1, "the untouched category is kept");

    await page.getByPlaceholder("Search parts...").fill("bolt");
    await page.getByRole("button", { name: "Search", exact: true }).click();
    await rowCount(1);
    assert.equal(await row("Bolt M6").count(), 1);
    await shot("parts-search.png");
    await page.getByPlaceholder("Search parts...").fill("");
    await page.getByRole("button", { name: "Refresh" }).click();
    await rowCount(2);
  });

  it("adjusts stock and takes a count, both shown in the list, the history and the detail", async () => {
    await row("Steel tube").getByRole("button", { name: "Adjust" }).click();
    const dialog = page.getByRole("dialog", { name: "Adjust QOH — P-1001" });
    assert.equal(await dialog.getByTestId("adjust-current").textContent(), "Current QOH: 8");
    await dialog.getByLabel("Adjustment Type").selectOption("receipt");
    await dialog.getByLabel("Qty Received (will be added)").fill("5");
    await dialog.getByLabel("Reason (optional)").fill("found on shelf");
    await shot("parts-adjust-dialog.png");
    await dialog.getByRole("button", { name: "Save Adjustment" }).click();
    await dialog.waitFor({ state: "detached" });
    await page.getByRole("status").filter({ hasText: "Adjustment saved for P-1001" }).waitFor();
    await page.waitForFunction(() => document.querySelector('.rec-split__list tbody tr[data-demo-id] td:nth-child(5)')?.textContent === "13");
    assert.equal(await qohOf("Steel tube"), "13");

    // The count sets the quantity; zero is a valid count.
    await row("Steel tube").click({ button: "right" });
    await page.getByRole("menuitem", { name: "Adjust Inventory" }).click();
    await dialog.getByLabel("Adjustment Type").selectOption("count");
    await dialog.getByLabel("New Physical Count (qty on hand)").fill("0");
    await dialog.getByRole("button", { name: "Save Adjustment" }).click();
    await dialog.waitFor({ state: "detached" });
    await page.getByRole("status").filter({ hasText: "Count saved for P-1001" }).waitFor();
    await page.waitForFunction(() => document.querySelector('.rec-split__list tbody tr[data-demo-id] td:nth-child(5)')?.textContent === "0");

    await row("Steel tube").getByRole("button", { name: "History" }).click();
    const history = page.getByTestId("adjustment-history");
    await history.getByTestId("adjustment-row").nth(1).waitFor();
    const cells = await history.getByTestId("adjustment-row").evaluateAll((rs) => rs.map((r) => [...r.querySelectorAll("td")].slice(1).map((td) => td.textContent)));
    assert.deepEqual(cells.toSorted(), [
      ["count", "-13", "—", "—"],
      ["receipt", "+5", "found on shelf", "—"],
    ]);
    assert.match(await history.textContent(), /Current QOH: 0/);
    // The 8 the part was made with has no movement: the opening row shows it, so the rows add up to QOH.
    const opening = await history.getByTestId("adjustment-opening").evaluate((r) => [...r.querySelectorAll("td")].map((td) => td.textContent));
    assert.deepEqual(opening, ["—", "opening", "+8", "Opening stock", "—"]);

    await row("Steel tube").locator("td").nth(1).click();
    const detail = page.getByTestId("part-detail");
    await detail.waitFor();
    assert.equal(await page.getByTestId("tile-QOH").locator(".hv-stat__value").textContent(), "0");
    await page.getByRole("button", { name: "Load Lots" }).click();
    await page.getByText("No lot records for this part.", { exact: true }).waitFor();
    await page.getByText("Not used in any orders, POs, or invoices.", { exact: true }).waitFor();
    await shot("parts-detail-history.png");
    await page.locator(".rec-split__close").click();
    await detail.waitFor({ state: "detached" });
  });

  it("names the purchase order a receipt came from in the part's history", async () => {
    const tube = await row("Steel tube").getAttribute("data-demo-id");
    const vendor = await ok("create_vendor", { input: { name: "Tube Mill" } });
    const po = await ok("create_native_po", { input: { vendor_id: vendor.id, lines: [{ part_id: tube, qty_ordered: 3, unit_cost: 4 }] } });
    const [line] = (await ok("get_native_po_detail", { id: po.id })).lines;
    await ok("receive_native_po_lines", { poId: po.id, lines: [{ line_id: line.id, qty: 3 }] });
    await page.getByRole("button", { name: "Refresh" }).click();
    await row("Steel tube").getByRole("button", { name: "History" }).click();
    const history = page.getByTestId("adjustment-history");
    const receipt = history.getByTestId("adjustment-row").filter({ hasText: "PO receipt" });
    await receipt.locator("td", { hasText: po.po_number }).waitFor();
    const cells = await receipt.evaluate((r) => [...r.querySelectorAll("td")].map((td) => [td.textContent, td.title]));
    assert.deepEqual(cells.slice(1), [["receipt", ""], ["+3", ""], ["PO receipt", ""], [po.po_number, po.id]]);
    await history.getByRole("button", { name: "Close" }).click();
  });

  it("warns of a BOM before deactivating, and restores", async () => {
    const tube = await row("Steel tube").getAttribute("data-demo-id");
    const bolt = await row("Bolt M6").getAttribute("data-demo-id");
    await ok("create_bom", { input: { output_part_id: tube, qty_produced: 1, lines: [{ component_part_id: bolt, qty: 2 }] } });

    await row("Bolt M6").click({ button: "right" });
    await page.getByRole("menuitem", { name: "Delete" }).click();
    const confirm = page.getByRole("alertdialog", { name: "Delete Part" });
    await confirm.waitFor();
    assert.equal(await confirm.locator(".hv-dialog__message").textContent(), "Warning: This part is referenced in 1 BOM(s). This part will be deactivated.");
    await shot("parts-deactivate-warning.png");
    await confirm.getByRole("button", { name: "Delete" }).click();
    await row("Bolt M6").waitFor({ state: "detached" });

    await page.getByLabel("Show inactive").check();
    const gone = row("Bolt M6");
    await gone.getByText("(inactive)", { exact: true }).waitFor();
    assert.equal(await gone.getAttribute("data-inactive"), "true");
    await gone.getByRole("button", { name: "Restore" }).click();
    await row("Bolt M6").getByRole("button", { name: "Delete" }).waitFor();
    await shot("parts-restored.png");
    assert.deepEqual(problems, []);
  });

  describe("at every size", () => {
    before(async () => {
      await ok("create_part", {
        input: { description: "Towels", category: "Consumables", uom: "BOX", avg_cost: 35, list_price: 123456.5, qoh: 12500, reorder_point: 100, barcode: "0012345678905" },
      });
      await page.getByRole("button", { name: "Refresh" }).click();
      await rowCount(3);
    });

    for (const size of SIZES) {
      it(`keeps the list's figures clear of its icons, and a long category whole, at ${size.name}`, async () => {
        await showAt(page, size);
        const list = page.locator(".rec-split__list");
        await moneyUncovered(page, list);
        await allInView(page, list);
        assert.ok((await row("Towels").boundingBox()).height < 40, "the row keeps the height of one line");
        await shot(`parts-list-${size.name}.png`);

        // With the detail beside it the list scrolls sideways inside its card, icons and all.
        await row("Towels").locator("td").nth(1).click();
        await page.getByTestId("part-detail").waitFor();
        await moneyUncovered(page, list);
        await allInView(page, list);
        assert.ok((await list.boundingBox()).x + (await list.boundingBox()).width <= size.width, "the list's card stays inside the window");
        assert.deepEqual(await cutTexts(row("Towels"), "td:not(.rec-actions)"), [], "the row's texts are whole, each on one line");
        assert.deepEqual(await cutTexts(page.locator(".rec-split__detail"), ".hv-stat__value"), [], "the tiles' values are whole, each on one line");
        await shot(`parts-layout-${size.name}.png`);
        await page.locator(".rec-split__close").click();
      });

      it(`keeps the New Part dialog's title and buttons in view at ${size.name}`, async () => {
        await showAt(page, size);
        await page.getByRole("button", { name: "+ New Part" }).click();
        const dialog = page.getByRole("dialog", { name: "New Part" });
        await allInView(page, dialog);
        for (const control of [dialog.getByRole("heading", { name: "New Part" }), dialog.getByRole("button", { name: "Cancel" }), dialog.getByRole("button", { name: "Create" })]) {
          const box = await control.boundingBox();
          assert.ok(box.y >= 0 && box.y + box.height <= size.height, `${await control.textContent()} lies inside the window`);
          await uncovered(page, control);
        }
        // Focusing the last field scrolls the fields to show it whole; the buttons stay where they were.
        const create = await dialog.getByRole("button", { name: "Create" }).boundingBox();
        await dialog.getByLabel("Barcode").focus();
        await dialog.getByLabel("Barcode").fill("B-1");
        await uncovered(page, dialog.getByLabel("Barcode"));
        assert.deepEqual(await dialog.getByRole("button", { name: "Create" }).boundingBox(), create);
        await shot(`parts-new-dialog-${size.name}.png`);
        await dialog.getByRole("button", { name: "Cancel" }).click();
        await dialog.waitFor({ state: "detached" });
      });
    }

    it("left nothing in the console", () => {
      assert.deepEqual(problems, []);
    });
  });
});
