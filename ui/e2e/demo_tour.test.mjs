// The workflow demo on an empty database in a browser over the real program: started from the set-up
// wizard, it runs its thirteen steps with the ordinary commands, shows each step's log and makes the new
// rows pulse, and "Done ✓" takes every record it made away again, leaving a ledger at zero, the company
// details the user typed in the wizard and a dashboard that shows the emptied database's figures.
import assert from "node:assert/strict";
import { join } from "node:path";
import { after, before, describe, it } from "node:test";
import { SCREENSHOTS, openServedPage } from "./harness.mjs";
import { allInView } from "./layout.mjs";

describe("the workflow demo", () => {
  let served;
  let page;
  let ok;
  let typed;

  const shot = (name) => page.screenshot({ path: join(SCREENSHOTS, name) });
  const panel = () => page.getByTestId("demo-tour-panel");
  const main = () => page.getByTestId("demo-main");
  const count = () => page.getByTestId("demo-count").textContent();
  /** Waits until the dashboard's key-figure cards read these values. */
  const kpisRead = (want) =>
    page.waitForFunction((w) => {
      const cards = [...document.querySelectorAll('[data-testid="dash-kpi"]')];
      const shown = Object.fromEntries(cards.map((c) => [c.children[0].textContent, c.children[1].textContent]));
      return Object.entries(w).every(([label, value]) => shown[label] === value);
    }, want);

  before(async () => {
    ({ page, ok } = served = await openServedPage());
  });

  after(() => served?.close());

  /** Presses "Run →" and waits for the step to have run. */
  async function run(step) {
    assert.equal(await main().textContent(), "Run →");
    await main().click();
    await page.waitForFunction((n) => document.querySelector('[data-testid="demo-count"]')?.textContent === `Step ${n} / 13`, step);
    await page.getByTestId("demo-log").waitFor();
  }

  it("runs all thirteen steps from the wizard and checks the figures they leave", async () => {
    await page.getByText("Welcome to Quorvalinde", { exact: true }).waitFor();
    await page.getByLabel("Company Name", { exact: false }).fill("Tour Test Co");
    await page.getByRole("button", { name: "Continue" }).click();
    await page.getByRole("button", { name: "Continue" }).click();
    await page.getByRole("button", { name: "Take the Tour →" }).click();
    await panel().waitFor();
    typed = await ok("get_company", {});
    assert.equal(typed.name, "Tour Test Co");
    assert.equal(await count(), "13 steps");
    assert.match(await page.getByTestId("demo-text").textContent(), /^Full Workflow Simulation/);
    assert.equal(await page.getByRole("button", { name: "← Back" }).isDisabled(), true);
    await page.setViewportSize({ width: 1440, height: 900 });
    await shot("demo-tour-intro.png");

    await run(1);
    assert.equal(await page.locator("main").getAttribute("data-view"), "settings");
    await run(2);
    // The new vendor's row pulses on the vendors screen.
    await page.locator("tr.demo-highlight").waitFor();
    assert.match(await page.locator("tr.demo-highlight").textContent(), /Cobalt Ridge Metals/);
    await shot("demo-tour-vendor.png");

    // Back shows the earlier step's screen; Next moves over it again without running it twice.
    await page.getByRole("button", { name: "← Back" }).click();
    assert.equal(await count(), "Step 1 / 13");
    assert.equal(await main().textContent(), "Next →");
    await main().click();
    assert.equal(await count(), "Step 2 / 13");
    assert.equal((await ok("list_vendors", {})).length, 1);

    for (let step = 3; step <= 13; step++) await run(step);
    assert.equal(await main().textContent(), "Done ✓");
    assert.match(await page.getByTestId("demo-text").textContent(), /Workflow complete ✓/);
    assert.equal((await ok("get_company", {})).name, "Larkspur Motion Works");
    await kpisRead({ Customers: "1", Vendors: "1", Parts: "3" });
    await page.setViewportSize({ width: 1024, height: 700 });
    // In a small window the panel leaves the screen at least half the window's height, sits above the chain
    // bar, and keeps its buttons in view.
    const screen = await page.locator(".hv-content").evaluate((e) => {
      const r = e.getBoundingClientRect();
      const tour = document.querySelector('[data-testid="demo-tour-panel"]').getBoundingClientRect();
      return { top: Math.max(0, r.top), bottom: Math.min(r.bottom, tour.top) };
    });
    assert.ok(screen.bottom - screen.top >= 350, `${screen.bottom - screen.top} px left for the screen`);
    const tourBox = await panel().boundingBox();
    const barBox = await page.getByTestId("chain-bar").boundingBox();
    assert.ok(tourBox.y + tourBox.height <= barBox.y + 1, "the panel ends above the chain bar");
    await allInView(page, panel());
    await shot("demo-tour-complete-1024.png");

    const parts = await ok("list_parts", {});
    const rows = Array.isArray(parts) ? parts : parts.parts;
    const qoh = Object.fromEntries(rows.map((p) => [p.description, p.qoh]));
    assert.deepEqual(qoh, { "Steel Rod 12mm × 300mm": 90, "Machined End Cap": 180, "Precision Actuator Assembly": 10 });
    const [invoice] = await ok("list_invoices", {});
    assert.equal(invoice.status, "paid");
    const [wo] = await ok("list_work_orders", {});
    assert.equal(wo.status, "complete");
  });

  it("takes away what it made on Done ✓, puts the company back and shows the empty figures at once", async () => {
    await ok("sync_gl", {});
    await main().click();
    await panel().waitFor({ state: "detached" });
    for (const list of ["list_vendors", "list_customers", "list_boms", "list_native_pos", "list_quotes", "list_invoices", "list_work_orders"])
      assert.deepEqual(await ok(list, {}), [], list);
    const tb = await ok("trial_balance", {});
    assert.equal(tb.total_debits, tb.total_credits);
    for (const line of tb.lines) assert.equal(Math.round(line.net_balance * 100), 0, line.account_number);
    // The company the user typed in the wizard is back, with the terms it had.
    assert.deepEqual(await ok("get_company", {}), typed);
    // The dashboard it ends on reads its figures again without a press of "Refresh".
    assert.equal(await page.locator("main").getAttribute("data-view"), "dashboard");
    await kpisRead({ Customers: "0", Vendors: "0", Parts: "0", "Active Work Orders": "0" });
  });
});
