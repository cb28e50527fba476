// A workflow demo cut short in a browser over the real program: a reload at the first step, or a tab closed
// after the tour made a vendor and two parts, leaves its journal in the browser's storage, and the next
// start of the page takes the tour's records away and puts back the company the user had entered.
import assert from "node:assert/strict";
import { join } from "node:path";
import { after, before, describe, it } from "node:test";
import { APP_VERSION, SCREENSHOTS, openServedPage, pageCommands } from "./harness.mjs";

describe("a workflow demo cut short", () => {
  let served;
  let page;
  let typed;
  let commands;

  before(async () => {
    served = await openServedPage();
    page = served.page;
    commands = pageCommands(page);
  });

  after(() => served?.close());

  const ok = (cmd, args) => commands.ok(cmd, args);
  const count = () => page.getByTestId("demo-count");
  const undone = () => page.getByText("The unfinished demo was undone: its records are gone and the company details are back", { exact: true });

  async function run(step) {
    await page.getByTestId("demo-main").click();
    await count().filter({ hasText: new RegExp(`^Step ${step} / 13$`) }).waitFor();
    await page.getByTestId("demo-log").waitFor();
  }

  async function openPage(p) {
    await p.goto(served.server.url);
    await p.locator('[data-testid="strip-rev"]', { hasText: APP_VERSION }).waitFor();
  }

  it("puts the user's company back after a reload at the first step", async () => {
    await page.setViewportSize({ width: 1440, height: 900 });
    await page.getByText("Welcome to Quorvalinde", { exact: true }).waitFor();
    await page.getByLabel("Company Name", { exact: false }).fill("Own Works Ltd");
    await page.getByRole("button", { name: "Continue" }).click();
    await page.getByRole("button", { name: "Continue" }).click();
    await page.getByRole("button", { name: "Take the Tour →" }).click();
    await page.getByTestId("demo-tour-panel").waitFor();
    typed = await ok("get_company", {});
    await run(1);
    assert.equal((await ok("get_company", {})).name, "Larkspur Motion Works");

    await page.reload();
    await undone().waitFor();
    assert.deepEqual(await ok("get_company", {}), typed);
    assert.equal(await page.getByTestId("demo-tour-panel").count(), 0);
    assert.equal(await page.evaluate(() => localStorage.getItem("quorvalinde-demo-tour")), null);
    await page.screenshot({ path: join(SCREENSHOTS, "demo-tour-recovered-reload.png") });
  });

  it("takes away the vendor and parts of a tour whose tab was closed, at the next page's start", async () => {
    await page.setViewportSize({ width: 1024, height: 700 });
    await page.locator('.hv-nav__entry[data-view="diagnostics"]').first().click();
    await page.getByRole("button", { name: "▶ Workflow Demo" }).click();
    await page.getByTestId("demo-tour-panel").waitFor();
    for (let step = 1; step <= 3; step++) await run(step);
    assert.equal((await ok("list_vendors", {})).length, 1);
    const made = await ok("list_parts", {});
    assert.equal((Array.isArray(made) ? made : made.parts).length, 2);

    const context = page.context();
    await page.close();
    page = await context.newPage();
    await page.setViewportSize({ width: 1024, height: 700 });
    commands = pageCommands(page);
    await openPage(page);
    await undone().waitFor();
    assert.deepEqual(await ok("list_vendors", {}), []);
    const left = await ok("list_parts", {});
    assert.deepEqual(Array.isArray(left) ? left : left.parts, []);
    assert.deepEqual(await ok("get_company", {}), typed);
    // The dashboard it opens on reads its figures again once the records are gone.
    await page.waitForFunction(() => {
      const cards = [...document.querySelectorAll('[data-testid="dash-kpi"]')];
      const shown = Object.fromEntries(cards.map((c) => [c.children[0].textContent, c.children[1].textContent]));
      return shown.Vendors === "0" && shown.Parts === "0";
    });
    await page.screenshot({ path: join(SCREENSHOTS, "demo-tour-recovered-tab-1024.png") });
  });
});
