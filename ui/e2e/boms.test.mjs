// The bills-of-materials screen in a browser over the real program: creating a BOM through the form,
// the list and its search, the detail, the foldable tree of a two-level BOM, the material explosion with
// its shortages, and deleting, with screenshots of each.
//
// Parts are master data of their own: they are written into the data folder's database with sqlite3
// before the page loads. BOMs that the screen cannot make (the sub-assembly link) are made through the
// served commands.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { join } from "node:path";
import { after, before, describe, it } from "node:test";
import { SCREENSHOTS, startBrowser, startServer } from "./harness.mjs";

const PARTS = [
  // id, number, description, avg_cost, qoh
  ["11111111-1111-4111-8111-000000000001", "BIKE-100", "Road bike", 0, 0],
  ["11111111-1111-4111-8111-000000000002", "FRAME-20", "Welded frame", 26, 0],
  ["11111111-1111-4111-8111-000000000003", "TUBE-7", "Steel tube", 5, 3],
  ["11111111-1111-4111-8111-000000000004", "BOLT-M6", "Bolt M6", 0.25, 100],
  ["11111111-1111-4111-8111-000000000005", "SEAT-1", null, 20, 0],
];
const id = (number) => PARTS.find((p) => p[1] === number)[0];
const sqlText = (v) => (v === null ? "NULL" : typeof v === "number" ? String(v) : `'${v.replaceAll("'", "''")}'`);

describe("the bills of materials screen", () => {
  let server;
  let browser;
  let page;
  const problems = [];

  // A command through the served page's bridge, as the screen itself calls it.
  const call = (cmd, args) =>
    page.evaluate(
      async ([c, a]) => {
        const token = document.querySelector('meta[name="plixa-token"]').content;
        const r = await fetch(`/ipc/${c}`, { method: "POST", headers: { "Content-Type": "application/json", "X-Plixa-Token": token }, body: JSON.stringify(a) });
        return r.json();
      },
      [cmd, args],
    );
  const ok = async (cmd, args) => {
    const reply = await call(cmd, args);
    assert.ok("ok" in reply, `${cmd}: ${reply.error}`);
    return reply.ok;
  };
  const cells = (testId) => page.$$eval(`[data-testid="${testId}"]`, (rs) => rs.map((r) => [...r.querySelectorAll("td")].map((td) => td.textContent)));
  const shot = (name) => page.screenshot({ path: join(SCREENSHOTS, name), fullPage: true });

  before(async () => {
    server = await startServer();
    const values = PARTS.map((p) => `(${p.map(sqlText).join(", ")})`).join(",\n");
    execFileSync("sqlite3", [join(server.dataDir, "plixa-erp.db")], {
      input: `PRAGMA busy_timeout = 5000;\nINSERT INTO parts (id, part_number, description, avg_cost, qoh) VALUES\n${values};\n`,
    });
    browser = await startBrowser();
    page = await browser.context.newPage();
    page.on("console", (m) => m.type() === "error" && problems.push(m.text()));
    page.on("pageerror", (e) => problems.push(String(e)));
    await page.goto(server.url);
    await page.locator('[data-testid="strip-rev"]', { hasText: "1.0.1" }).waitFor();

    // While the parts commands are not part of this build, the part picker's list is answered from the
    // same rows; once `list_parts` exists it answers itself.
    const probe = await call("list_parts", {});
    if (probe.error === "Command list_parts not found") {
      await page.route("**/ipc/list_parts", (route) =>
        route.fulfill({
          contentType: "application/json",
          body: JSON.stringify({ ok: PARTS.map(([pid, part_number, description]) => ({ id: pid, part_number, description })) }),
        }),
      );
    }
  });

  after(async () => {
    await browser?.close();
    await server?.stop();
  });

  it("creates a BOM through the form and lists it with its cost per unit", async () => {
    await page.locator('.hv-nav__entry[data-view="boms"]').first().click();
    assert.equal(await page.locator("h1").textContent(), "BOMs");
    await page.getByText('No BOMs yet. Click "+ New BOM" to create one.').waitFor();

    // The frame sub-assembly: four tubes and six bolts.
    await page.getByRole("button", { name: "+ New BOM" }).click();
    const dialog = page.getByRole("dialog", { name: "New BOM" });
    await dialog.locator("#bom-output-part").selectOption(id("FRAME-20"));
    await dialog.getByLabel("Description").fill("Frame sub-assembly");
    for (const [i, [part, qty]] of [["TUBE-7", "4"], ["SEAT-1", "9"], ["BOLT-M6", "6"]].entries()) {
      await dialog.getByRole("button", { name: "+ Add" }).click();
      await dialog.getByLabel(`Component ${i + 1} part`).selectOption(id(part));
      await dialog.getByLabel(`Component ${i + 1} quantity`).fill(qty);
    }
    await dialog.getByRole("button", { name: "Remove component 2" }).click();
    await shot("boms-new-dialog.png");
    await dialog.getByRole("button", { name: "Create" }).click();
    await dialog.waitFor({ state: "detached" });

    await page.locator('[data-testid="bom-row"]').first().waitFor();
    assert.deepEqual(await cells("bom-row"), [["BOM-1001", "FRAME-20", "Welded frame", "1", "2", "$21.50", "$21.50", "Delete"]]);
  });

  it("opens a two-level BOM with its components, folds its tree and explodes it with shortages", async () => {
    // The bike: one frame (made by BOM-1001), a seat and two bolts per batch of two bikes.
    const frameBom = (await ok("list_boms", {}))[0].id;
    const bike = await ok("create_bom", {
      input: {
        output_part_id: id("BIKE-100"),
        qty_produced: 2,
        description: "Road bike, pair",
        lines: [
          { component_part_id: id("FRAME-20"), qty: 1 },
          { component_part_id: id("SEAT-1"), qty: 1 },
          { component_part_id: id("BOLT-M6"), qty: 2 },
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
    assert.deepEqual(await cells("bom-row"), [["BOM-1002", "BIKE-100", "Road bike", "2", "3", "$46.50", "$23.25", "Delete"]]);

    await page.locator('[data-testid="bom-row"]').first().click();
    const detail = page.getByTestId("bom-detail");
    await detail.waitFor();
    assert.match(await detail.textContent(), /Output: BIKE-100 — Road bike/);
    assert.equal(await page.getByTestId("bom-tile-Cost / Unit").locator(".hv-stat__value").textContent(), "$23.25");
    assert.deepEqual(await cells("bom-line-row"), [
      ["FRAME-20", "Welded frame", "1", "$26.00", "$26.00"],
      ["SEAT-1", "—", "1", "$20.00", "$20.00"],
      ["BOLT-M6", "Bolt M6", "2", "$0.25", "$0.50"],
    ]);

    await page.getByRole("button", { name: "BOM Tree" }).click();
    await page.getByTestId("bom-tree").waitFor();
    const treeParts = async () => (await cells("bom-tree-row")).map((r) => r[0]);
    assert.deepEqual(await treeParts(), ["-FRAME-20", "TUBE-7", "BOLT-M6", "SEAT-1", "BOLT-M6"]);
    await page.getByRole("button", { name: "Material Explosion" }).click();
    await page.getByTestId("bom-explosion").waitFor();
    assert.deepEqual(await cells("bom-explosion-row"), [
      ["BOLT-M6", "Bolt M6", "8", "$0.25", "$2.00", "100", "—"],
      ["SEAT-1", "—", "1", "$20.00", "$20.00", "0", "1"],
      ["TUBE-7", "Steel tube", "4", "$5.00", "$20.00", "3", "1"],
    ]);
    await page.getByText("Shortages detected").waitFor();
    await shot("boms-detail.png");
    await page.getByTestId("bom-tree").screenshot({ path: join(SCREENSHOTS, "boms-tree.png") });
    await page.getByTestId("bom-explosion").screenshot({ path: join(SCREENSHOTS, "boms-explosion.png") });

    await page.getByRole("button", { name: "Fold FRAME-20" }).click();
    assert.deepEqual(await treeParts(), ["+FRAME-20", "SEAT-1", "BOLT-M6"]);
    await page.getByTestId("bom-tree").screenshot({ path: join(SCREENSHOTS, "boms-tree-folded.png") });
  });

  it("refuses to delete a linked sub-assembly BOM, deletes the BOM above it and closes its detail", async () => {
    await page.getByPlaceholder("Search BOMs...").fill("");
    await page.getByRole("button", { name: "Search" }).click();
    await page.waitForFunction(() => document.querySelectorAll('[data-testid="bom-row"]').length === 2);

    const deleteRow = async (number) => {
      await page.locator('[data-testid="bom-row"]', { hasText: number }).getByRole("button", { name: "Delete" }).click();
      const confirm = page.getByRole("alertdialog");
      assert.match(await confirm.textContent(), /This BOM and all its lines will be permanently deleted\. Are you sure\?/);
      await confirm.getByRole("button", { name: "Delete" }).click();
    };
    await deleteRow("BOM-1001");
    await page.locator(".hv-toast", { hasText: "FOREIGN KEY constraint failed" }).waitFor();
    await shot("boms-delete-refused.png");
    assert.equal((await cells("bom-row")).length, 2);
    assert.ok(await page.getByTestId("bom-detail").isVisible());

    await deleteRow("BOM-1002");
    await page.waitForFunction(() => document.querySelectorAll('[data-testid="bom-row"]').length === 1);
    assert.equal(await page.getByTestId("bom-detail").count(), 0);
    assert.deepEqual((await cells("bom-row")).map((r) => r[0]), ["BOM-1001"]);
    assert.deepEqual(problems, []);
  });
});
