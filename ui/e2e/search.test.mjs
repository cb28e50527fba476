// The header search box in a browser against the real back end: the keys that reach it, hits grouped by kind
// that open their record, the empty line, and a question answered without a language model on this machine.
import assert from "node:assert/strict";
import { join } from "node:path";
import { after, before, describe, it } from "node:test";
import { SCREENSHOTS, openServedPage } from "./harness.mjs";

describe("the header search box", () => {
  let served;
  let page;
  let problems;

  before(async () => {
    ({ page, problems } = served = await openServedPage());
    await served.ok("create_customer", { input: { name: "Acme Tools", email: "buyer@acme.test" } });
    await served.ok("create_customer", { input: { name: "Acme Freight" } });
    await served.ok("create_vendor", { input: { name: "Acme Supply" } });
  });

  after(() => served?.close());

  const box = () => page.getByRole("combobox", { name: "Search" });
  const headings = () => page.$$eval(".hv-gsearch__heading", (hs) => hs.map((h) => h.textContent));
  const titles = () => page.$$eval(".hv-gsearch__title", (ts) => ts.map((t) => t.textContent));

  it("takes the focus on / and Ctrl+K, and a slash typed in a field stays in the field", async () => {
    await page.locator("h1").click();
    await page.keyboard.press("/");
    assert.equal(await page.evaluate(() => document.activeElement?.getAttribute("aria-label")), "Search");
    assert.equal(await box().inputValue(), "");

    await page.keyboard.press("Escape");
    await page.getByRole("button", { name: /Settings/ }).first().click();
    const field = page.locator(".hv-content input[type=text], .hv-content input:not([type])").first();
    await field.click();
    await page.keyboard.type("a/b");
    assert.match(await field.inputValue(), /a\/b$/);
    await page.keyboard.press("Control+k");
    assert.equal(await page.evaluate(() => document.activeElement?.getAttribute("aria-label")), "Search");
  });

  it("finds records across groups, opens the chosen one by keyboard and clears itself", async () => {
    for (const size of [
      { width: 1440, height: 900 },
      { width: 1024, height: 700 },
    ]) {
      await page.setViewportSize(size);
      await box().fill("acme");
      await page.locator(".hv-gsearch__heading").first().waitFor();
      assert.deepEqual(await headings(), ["Customer (2)", "Vendor (1)"]);
      assert.deepEqual(await titles(), ["Acme Freight", "Acme Tools", "Acme Supply"]);
      // The list lies above the page, inside the window.
      const list = await page.locator(".hv-gsearch__list").boundingBox();
      assert.ok(list.x >= 0 && list.x + list.width <= size.width, JSON.stringify(list));
      await page.screenshot({ path: join(SCREENSHOTS, `search-hits-${size.width}.png`) });
    }
    await box().press("ArrowDown");
    await box().press("Enter");
    await page.locator("h1", { hasText: "Customers" }).waitFor();
    assert.equal(await box().inputValue(), "");
    assert.equal(await page.locator(".hv-gsearch__panel").count(), 0);
    await page.getByText("buyer@acme.test", { exact: true }).first().waitFor();
  });

  it("offers the question when nothing is found, and answers from its patterns or with the fallback", async () => {
    await box().fill("zzqx");
    const empty = page.getByTestId("search-empty");
    await empty.waitFor();
    assert.equal(await empty.textContent(), 'No results for "zzqx" — try ?zzqx to ask the assistant');

    await box().fill("?where is the stock");
    await page.getByRole("button", { name: "Go to Part" }).waitFor();
    await page.screenshot({ path: join(SCREENSHOTS, "search-answer.png") });
    await page.getByRole("button", { name: "Go to Part" }).click();
    await page.locator("h1", { hasText: "Parts" }).waitFor();

    // No language model listens here: the fallback sentence, once the back end has given up.
    await box().fill("?how many widgets");
    await page
      .locator(".hv-gsearch__reply", { hasText: "I'm not sure where that is. Try searching with Ctrl+K, or browse the sidebar navigation." })
      .waitFor({ timeout: 20_000 });
    assert.equal(await page.getByText("via local AI").count(), 0);
    await box().press("Escape");
    assert.equal(await page.locator(".hv-gsearch__panel").count(), 0);
    assert.deepEqual(problems, []);
  });
});
