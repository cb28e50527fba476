// The help view in a browser: opening with F1, searching the guides, following links between guides,
// outside links leaving the page alone, and the rendered tables.
import assert from "node:assert/strict";
import { join } from "node:path";
import { after, before, describe, it } from "node:test";
import { SCREENSHOTS, openServedPage } from "./harness.mjs";

describe("the help view", () => {
  let served;
  let page;
  let problems;

  before(async () => {
    ({ page, problems } = served = await openServedPage());
  });

  after(() => served?.close());

  const articleTitle = () => page.locator(".hv-help__title").textContent();
  const listed = () => page.$$eval(".hv-help__entry", (es) => es.map((e) => e.textContent));
  const search = { fill: (text) => page.getByPlaceholder("Search docs…").fill(text) };

  it("opens with F1 at Getting Started and searches the guides without changing the article", async () => {
    await page.locator('.hv-nav__entry[data-view="parts"]').first().click();
    await page.keyboard.press("F1");
    assert.equal(await page.locator("h1").textContent(), "Help");
    assert.equal(await articleTitle(), "Getting Started");
    assert.equal((await listed()).length, 10);
    await page.screenshot({ path: join(SCREENSHOTS, "help-getting-started.png") });

    await search.fill("palette");
    assert.deepEqual(await listed(), ["Keyboard Shortcuts"]);
    await page.screenshot({ path: join(SCREENSHOTS, "help-search.png") });
    await search.fill("no such words anywhere");
    assert.equal(await page.locator(".hv-help__none").textContent(), 'No pages match "no such words anywhere"');
    assert.equal(await articleTitle(), "Getting Started");
    await search.fill("");
    assert.equal((await listed()).length, 10);
  });

  it("follows links between guides inside the view, and shows the shortcut lists as tables", async () => {
    await page.locator(".hv-help__entry", { hasText: "Sales Orders" }).click();
    const body = page.locator(".hv-help__body");
    await body.getByRole("button", { name: "Invoices" }).click();
    assert.equal(await articleTitle(), "Invoices");
    assert.equal(await page.locator('.hv-help__entry[data-selected="true"]').textContent(), "Invoices");
    await body.getByRole("button", { name: "GL sync for purchasing" }).click();
    assert.equal(await articleTitle(), "Purchasing");
    assert.equal(await page.locator(".hv-help__article").evaluate((a) => a.scrollTop), 0);
    assert.equal(await page.locator("h1").textContent(), "Help");

    await page.locator(".hv-help__entry", { hasText: "Keyboard Shortcuts" }).click();
    assert.equal(await body.locator(".hv-help__table table").count(), 4);  // global, dialogs and the palette, the search box, the scan box
    await page.screenshot({ path: join(SCREENSHOTS, "help-shortcuts.png") });
    assert.deepEqual(problems, []);
  });
});
