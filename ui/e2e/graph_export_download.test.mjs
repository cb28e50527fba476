// A graph's Export node in the browser face: played on the canvas, its CSV arrives in the browser as a
// download, the file the back end wrote, with the node's success and the saved path in its inspector.
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import { join } from "node:path";
import { after, before, describe, it } from "node:test";
import { SCREENSHOTS, openServedPage } from "./harness.mjs";

describe("a graph's exported CSV", () => {
  let served;
  let page;
  let problems;
  let ok;

  before(async () => {
    ({ page, problems, ok } = served = await openServedPage());
    await ok("create_vendor", { input: { name: "Harbor Steel", email: "orders@harbor.test" } });
  });
  after(() => served?.close());

  const inspector = () => page.getByTestId("graph-inspector");

  it("arrives as a download when the Export node runs", async () => {
    await page.locator('.hv-nav__entry[data-view="corvanti_link"]').first().click();
    const chainPage = page.getByTestId("chain-page");
    await chainPage.getByRole("button", { name: "Switch to Advanced →" }).click();
    await chainPage.getByRole("tab", { name: "Graph" }).click();
    await page.getByTestId("palette-export").click();
    await page.getByTestId("graph-node").dblclick();
    await inspector().getByLabel("Format", { exact: true }).selectOption("csv");
    await inspector().getByLabel("Entity", { exact: true }).selectOption("vendors");

    const [download] = await Promise.all([
      page.waitForEvent("download"),
      page.getByRole("button", { name: "PLAY", exact: true }).click(),
    ]);
    assert.match(download.suggestedFilename(), /^vendors_\d{4}-\d{2}-\d{2}\.csv$/);
    const text = readFileSync(await download.path(), "utf8");
    assert.match(text, /^vendor_code,/);
    assert.match(text, /Harbor Steel/);
    // The same file the back end saved, whose path the node reports.
    const saved = new URL(download.url()).searchParams.get("path");
    assert.equal(readFileSync(saved, "utf8"), text);
    await inspector().getByTestId("inspector-status").filter({ hasText: /^SUCCESS$/ }).waitFor();
    await page.screenshot({ path: join(SCREENSHOTS, "graph-export-download.png") });
  });

  it("left nothing in the console", () => {
    assert.deepEqual(problems, []);
  });
});
