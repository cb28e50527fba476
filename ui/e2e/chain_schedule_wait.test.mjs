// A scheduled chain that fires while the user has a dialog open or an import loaded, in a browser against the
// real back end and its scheduler: the chain waits and says so in the chain bar, the screen stays where the
// user is, and the chain runs once the dialog is closed; a waiting run can be skipped, and one whose schedule
// is switched off meanwhile never runs.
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

  const schedule = (id) => ({ id, chain_id: "chain-wo-1", chain_source: "local", cron_expr: "every_1h", enabled: true,
    last_run_at: null, last_run_status: null, next_run_at: null, created_at: "2026-12-01T08:00:00.000Z", created_by: null });
  const statusOf = async (id) => (await ok("list_chain_schedules", {})).find((s) => s.id === id).last_run_status;
  const formWait = "Scheduled 'Open work orders' is waiting: save or clear the form you are filling in and it runs.";

  it("at 1024×700 shows the whole waiting line beside a loaded import, and never runs once its schedule is switched off", async () => {
    await ok("delete_chain_schedule", { id: "sched-wo" });
    await page.setViewportSize({ width: 1024, height: 700 });
    await page.locator('.hv-nav__entry[data-view="settings"]').first().click();
    await page.getByTestId("settings-view").waitFor();
    await page.getByTestId("import-kind").selectOption("customers");
    await page.getByTestId("import-file").setInputFiles({ name: "customers.csv", mimeType: "text/csv", buffer: Buffer.from("name,email\nOrchard Tooling,ap@orchard.example\n") });
    await page.getByTestId("import-preview").waitFor();
    await ok("save_chain_schedule", { schedule: schedule("sched-import") });

    const line = bar().getByText(formWait, { exact: true });
    await line.waitFor({ timeout: SCHEDULER_PASS_MS });
    assert.equal(await line.getAttribute("title"), formWait, "the full text is the line's tooltip");
    assert.equal(await line.evaluate((el) => el.scrollWidth <= el.clientWidth && el.scrollHeight <= el.clientHeight), true, "the waiting line is not cut");
    // The bar's own controls stay in sight beside it.
    for (const name of ["Skip run", "RECORD", "▲ ALL CHAINS (1)"]) {
      const box = await bar().getByRole("button", { name, exact: true }).boundingBox();
      assert.ok(box && box.x >= 0 && box.x + box.width <= 1024 && box.y + box.height <= 700, `${name} is in sight`);
    }
    await page.screenshot({ path: join(SCREENSHOTS, "chain-schedule-waiting-import-1024.png") });

    // The schedules card lists the claimed run; switching it off there ends the run before it starts.
    const row = page.getByTestId("settings-card-scheduled-chains").getByTestId("schedule-row");
    await row.getByText(/^every hour · Last: \d{4}-\d\d-\d\d \d\d:\d\d( · Result: .+)?$/).waitFor();
    await row.getByRole("button", { name: "Enabled" }).click();
    await row.getByRole("button", { name: "Disabled" }).waitFor();
    await bar().getByText("Scheduled 'Open work orders' was switched off and did not run.", { exact: true }).waitFor();
    assert.equal(await statusOf("sched-import"), "skipped");
    await row.getByText(/^every hour · Last: \d{4}-\d\d-\d\d \d\d:\d\d · Result: skipped$/).waitFor();

    // Changing the import type clears the loaded file: the screen is free, and still nothing runs.
    await page.getByTestId("import-kind").selectOption("vendors");
    assert.equal(await page.locator("main").getAttribute("data-view"), "settings");
    assert.equal(await statusOf("sched-import"), "skipped");
    await ok("delete_chain_schedule", { id: "sched-import" });
    await bar().getByRole("button", { name: "Dismiss" }).click();
    assert.deepEqual(problems, []);
  });

  it("at 1440×900 lets the user skip a run that waits behind a dialog; the dialog keeps what was typed", async () => {
    await page.setViewportSize({ width: 1440, height: 900 });
    await page.locator('.hv-nav__entry[data-view="customers"]').first().click();
    await page.getByRole("button", { name: "+ New Customer" }).click();
    const dialog = page.getByRole("dialog");
    await dialog.getByRole("textbox").first().fill("Harbor Gate Supply");
    await ok("save_chain_schedule", { schedule: schedule("sched-skip") });

    await bar().getByText("Scheduled 'Open work orders' is waiting: close the open dialog and it runs.", { exact: true }).waitFor({ timeout: SCHEDULER_PASS_MS });
    await bar().getByRole("button", { name: "Skip run" }).click();
    await bar().getByText("Skipped the scheduled run of 'Open work orders'.", { exact: true }).waitFor();
    await page.waitForFunction(async () => {
      const r = await fetch("/ipc/list_chain_schedules", { method: "POST", headers: { "Content-Type": "application/json" }, body: "{}" });
      return (await r.json()).ok.find((s) => s.id === "sched-skip").last_run_status === "skipped";
    });
    assert.equal(await dialog.getByRole("textbox").first().inputValue(), "Harbor Gate Supply");

    await page.keyboard.press("Escape");
    await dialog.waitFor({ state: "detached" });
    assert.equal(await page.locator("main").getAttribute("data-view"), "customers", "a skipped run does not run when the dialog closes");
    assert.equal(await statusOf("sched-skip"), "skipped");
    assert.deepEqual(problems, []);
  });
});
