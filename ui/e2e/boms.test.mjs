// The bills-of-materials screen in a browser over the real program: creating a BOM through the form,
// the list and its search, the detail, the foldable tree of a two-level BOM, the material explosion with
// its shortages, and deleting, with screenshots of each.
//
// The parts, and the BOMs that the screen cannot make (the sub-assembly link), are made through the
// served commands.
import assert from "node:assert/strict";
import { join } from "node:path";
import { after, before, describe, it } from "node:test";
import { SCREENSHOTS, openServedPage } from "./harness.mjs";

const PARTS = [
  // number (as the fresh database hands them out), description, avg_cost, qoh
  ["P-1001", "Road bike", 0, 0],
  ["P-1002", "Welded frame", 26, 0],
  ["P-1003", "Steel tube", 5, 3],
  ["P-1004", "Bolt M6", 0.25, 100],
  ["P-1005", null, 20, 0],
];
const ids = new Map();
const id = (number) => ids.get(number);

describe("the bills of materials screen", () => {
  let served;
  let page;
  let call;
  let ok;
  let cells;
  let problems;

  const shot = (name) => page.screenshot({ path: join(SCREENSHOTS, name), fullPage: true });

  before(async () => {
    ({ page, problems, call, ok, cells } = served = await openServedPage());
    for (const [number, description, avg_cost, qoh] of PARTS) {
      const input = { avg_cost, qoh };
      if (description) input.description = description;
      const created = await ok("create_part", { input });
      assert.equal(created.part_number, number);
      ids.set(number, created.id);
    }
  });

  after(() => served?.close());

  it("creates a BOM through the form and lists it with its cost per unit", async () => {
    await page.locator('.hv-nav__entry[data-view="boms"]').first().click();
    assert.equal(await page.locator("h1").textContent(), "BOMs");
    await page.getByText('No BOMs yet. Click "+ New BOM" to create one.', { exact: true }).waitFor();

    // The frame sub-assembly: four tubes and six bolts.
    await page.getByRole("button", { name: "+ New BOM" }).click();
    const dialog = page.getByRole("dialog", { name: "New BOM" });
    await dialog.locator("#bom-output-part").selectOption(id("P-1002"));
    await dialog.getByLabel("Description").fill("Frame sub-assembly");
    for (const [i, [part, qty]] of [["P-1003", "4"], ["P-1005", "9"], ["P-1004", "6"]].entries()) {
      await dialog.getByRole("button", { name: "+ Add" }).click();
      await dialog.getByLabel(`Component ${i + 1} part`).selectOption(id(part));
      await dialog.getByLabel(`Component ${i + 1} quantity`).fill(qty);
    }
    await dialog.getByRole("button", { name: "Remove component 2" }).click();
    await shot("boms-new-dialog.png");
    await dialog.getByRole("button", { name: "Create" }).click();
    await dialog.waitFor({ state: "detached" });

    await page.locator('[data-testid="bom-row"]').first().waitFor();
    assert.deepEqual(await cells("bom-row"), [["BOM-1001", "P-1002", "Welded frame", "1", "2", "$21.50", "$21.50", "Delete"]]);
  });

  it("opens a two-level BOM with its components, folds its tree and explodes it with shortages", async () => {
    // The bike: one frame (made by BOM-1001), a seat and two bolts per batch of two bikes.
    const frameBom = (await ok("list_boms", {}))[0].id;
    const bike = await ok("create_bom", {
      input: {
        output_part_id: id("P-1001"),
        qty_produced: 2,
        description: "Road bike, pair",
        lines: [
          { component_part_id: id("P-1002"), qty: 1 },
          { component_part_id: id("P-1005"), qty: 1 },
          { component_part_id: id("P-1004"), qty: 2 },
        ],
      },
    });
    const frameLine = (await ok("get_bom_detail", { id: bike.id })).lines[0].id;
    await ok("link_sub_bom", { bomLineId: frameLine, subBomId: frameBom });

    await page.getByRole("button", { name: "Refresh" }).click();
    await page.locator('[data-testid="bom-row"]', { hasText: "BOM-1002" }).waitFor();
    await page.getByPlaceholder("Search BOMs...").fill("bike");
    await page.getByRole("button", { name: "Search" }).click();
    await page.waitForFunction(() => document.querySelectorAll('[data-testid="bom-row"]').length === 1);
    assert.deepEqual(await cells("bom-row"), [["BOM-1002", "P-1001", "Road bike", "2", "3", "$46.50", "$23.25", "Delete"]]);

    await page.locator('[data-testid="bom-row"]').first().click();
    const detail = page.getByTestId("bom-detail");
    // The pane may still show the BOM opened before: wait for the one clicked.
    await detail.filter({ hasText: "Output: P-1001 — Road bike" }).waitFor();
    assert.match(await detail.textContent(), /Output: P-1001 — Road bike/);
    assert.equal(await page.getByTestId("bom-tile-Cost / Unit").locator(".hv-stat__value").textContent(), "$23.25");
    assert.deepEqual(await cells("bom-line-row"), [
      ["P-1002", "Welded frame", "1", "$26.00", "$26.00"],
      ["P-1005", "—", "1", "$20.00", "$20.00"],
      ["P-1004", "Bolt M6", "2", "$0.25", "$0.50"],
    ]);

    await page.getByRole("button", { name: "BOM Tree" }).click();
    await page.getByTestId("bom-tree").waitFor();
    const treeParts = async () => (await cells("bom-tree-row")).map((r) => r[0]);
    assert.deepEqual(await treeParts(), ["-P-1002", "P-1003", "P-1004", "P-1005", "P-1004"]);
    await page.getByRole("button", { name: "Material Explosion" }).click();
    await page.getByTestId("bom-explosion").waitFor();
    assert.deepEqual(await cells("bom-explosion-row"), [
      ["P-1003", "Steel tube", "4", "$5.00", "$20.00", "3", "1"],
      ["P-1004", "Bolt M6", "8", "$0.25", "$2.00", "100", "—"],
      ["P-1005", "—", "1", "$20.00", "$20.00", "0", "1"],
    ]);
    await page.getByText("Shortages detected", { exact: true }).waitFor();
    await shot("boms-detail.png");
    await page.getByTestId("bom-tree").screenshot({ path: join(SCREENSHOTS, "boms-tree.png") });
    await page.getByTestId("bom-explosion").screenshot({ path: join(SCREENSHOTS, "boms-explosion.png") });

    await page.getByRole("button", { name: "Fold P-1002" }).click();
    assert.deepEqual(await treeParts(), ["+P-1002", "P-1005", "P-1004"]);
    await page.getByTestId("bom-tree").screenshot({ path: join(SCREENSHOTS, "boms-tree-folded.png") });
  });

  it("refuses to delete a linked sub-assembly BOM, deletes the BOM above it and closes its detail", async () => {
    await page.getByPlaceholder("Search BOMs...").fill("");
    await page.getByRole("button", { name: "Search" }).click();
    await page.waitForFunction(() => document.querySelectorAll('[data-testid="bom-row"]').length === 2);

    const confirm = page.getByRole("alertdialog", { name: "Delete BOM" });
    const deleteRow = async (number, part) => {
      await page.locator('[data-testid="bom-row"]', { hasText: number }).getByRole("button", { name: "Delete" }).click();
      assert.equal(await confirm.getByTestId("dialog-subject").textContent(), `${number} — ${part}`);
      assert.match(await confirm.textContent(), /This BOM and all its lines will be permanently deleted\. Are you sure\?/);
      await confirm.getByRole("button", { name: "Delete" }).click();
    };
    // The refusal is said in the question, which stays until cancelled.
    await deleteRow("BOM-1001", "P-1002");
    await confirm.getByTestId("dialog-error").filter({ hasText: "FOREIGN KEY constraint failed" }).waitFor();
    await shot("boms-delete-refused.png");
    await confirm.getByRole("button", { name: "Cancel" }).click();
    await confirm.waitFor({ state: "detached" });
    assert.equal((await cells("bom-row")).length, 2);
    assert.ok(await page.getByTestId("bom-detail").isVisible());

    await deleteRow("BOM-1002", "P-1001");
    await page.waitForFunction(() => document.querySelectorAll('[data-testid="bom-row"]').length === 1);
    assert.equal(await page.getByTestId("bom-detail").count(), 0);
    assert.deepEqual((await cells("bom-row")).map((r) => r[0]), ["BOM-1001"]);
    assert.deepEqual(problems, []);
  });
});
