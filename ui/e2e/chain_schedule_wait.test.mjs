// A scheduled chain that fires while the user has a dialog open, in a browser against the real back end and
// its scheduler: the chain waits and says so in the chain bar, the screen stays where the user is, and the
// chain runs once the dialog is closed.
import assert from "node:assert/strict";
import { join } from "node:path";
import { after, before, describe, it } from "node:test";
import { APP_VERSION, SCREENSHOTS, openServedPage } from "./harness.mjs";

// The scheduler looks for due schedules once a minute.
const SCHEDULER_PASS_MS = 75_000;

describe("a scheduled chain while the user is busy", () => {
  let served;
  let page;
  let problems;
  let ok;

  before(async () => {
    ({ page, problems, ok } = served = await openServedPage());
    const chain = { id: "chain-wo-1", name: "Open work orders", description: "", persona: "Production", source: "manual", createdAt: "2026-12-01T08:00:00.000Z", useCount: 0,
      steps: [{ type: "navigate", view: "work_orders", label: "Work Orders" }] };
    await page.evaluate((c) => localStorage.setItem("quorvalinde-corvanti-links", JSON.stringify([c])), chain);
    await page.reload();
    await page.locator('[data-testid="strip-rev"]', { hasText: APP_VERSION }).waitFor();
  });

  after(() => served?.close());

  const bar = () => page.getByTestId("chain-bar");

  it("waits while a dialog is open, says so in the bar, then runs when the dialog is closed", async () => {
    await page.locator('.hv-nav__entry[data-view="customers"]').first().click();
    await page.getByRole("button", { name: "+ New Customer" }).click();
    const dialog = page.getByRole("dialog");
    await dialog.getByRole("textbox").first().fill("Brightwell Fabrication LLC");
    await ok("save_chain_schedule", { schedule: { id: "sched-wo", chain_id: "chain-wo-1", chain_source: "local", cron_expr: "every_1h", enabled: true,
      last_run_at: null, last_run_status: null, next_run_at: null, created_at: "2026-12-01T08:00:00.000Z", created_by: null } });

    await bar().getByText("Scheduled 'Open work orders' is waiting: close the open dialog and it runs.", { exact: true }).waitFor({ timeout: SCHEDULER_PASS_MS });
    await page.screenshot({ path: join(SCREENSHOTS, "chain-schedule-waiting.png") });
    assert.equal(await page.locator("main").getAttribute("data-view"), "customers");
    assert.equal(await dialog.getByRole("textbox").first().inputValue(), "Brightwell Fabrication LLC", "the dialog keeps what was typed");
    const [running] = await ok("list_chain_schedules", {});
    assert.equal(running.last_run_status, "running");

    await page.keyboard.press("Escape");
    await dialog.waitFor({ state: "detached" });
    await page.locator('main[data-view="work_orders"]').waitFor();
    await page.waitForFunction(async () => {
      const r = await fetch("/ipc/list_chain_schedules", { method: "POST", headers: { "Content-Type": "application/json" }, body: "{}" });
      const rows = (await r.json()).ok;
      return rows[0].last_run_status === "completed";
    });
    assert.equal(await bar().getByTestId("workflow-status").count(), 0, "the waiting line is gone");
    assert.deepEqual(problems, []);
  });
});
