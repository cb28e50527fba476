// The production screens in a browser over the real program: the work-center grid of the view "board"
// with open work orders, the dashboard's production module once order lines are open, and the legacy
// orders view with a refused and an accepted move to a configured station, a completion, a line's
// history and the printed order, with screenshots.
//
// Work orders, customer purchase orders and their lines go through the served commands.
import assert from "node:assert/strict";
import { chmodSync, existsSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { after, before, describe, it } from "node:test";
import { SCREENSHOTS, openServedPage } from "./harness.mjs";

const isoDay = (offset) => new Date(Date.now() + offset * 86_400_000).toISOString().slice(0, 10);

describe("the production screens", () => {
  let served;
  let page;
  let problems;

  let call;
  const ok = async (cmd, args) => {
    const reply = await call(cmd, args);
    assert.ok("ok" in reply, `${cmd}: ${reply.error}`);
    return reply.ok;
  };
  const go = (view) => page.locator(`.hv-nav__entry[data-view="${view}"]`).first().click();
  const shot = (name) => page.screenshot({ path: join(SCREENSHOTS, name), fullPage: true });
  const rows = (testId) => page.$$eval(`[data-testid="${testId}"]`, (rs) => rs.map((r) => [...r.querySelectorAll("td")].map((td) => td.textContent)));

  // The desktop's opener is a stand-in that notes what it was given, under a home folder of the test's own
  // (where the PDF folder lies): a browser face must never start it on the server's side.
  const home = mkdtempSync(join(tmpdir(), "plixa-e2e-home-"));
  const opened = join(home, "opened.txt");

  before(async () => {
    writeFileSync(join(home, "xdg-open"), `#!/bin/sh\nprintf '%s\\n' "$1" >> '${opened}'\n`);
    chmodSync(join(home, "xdg-open"), 0o755);
    ({ page, problems, call } = served = await openServedPage({
      env: { PATH: home, HOME: home, XDG_CONFIG_HOME: join(home, ".config"), BROWSER: "" },
    }));
    page.on("dialog", (d) => d.dismiss());
    await ok("complete_onboarding", {});
    await ok("update_company", { input: { name: "Harrow Wire Works", phone: "(555) 010-2000", tax_id: "12-3456789" } });

    // Two open work orders at "Cutting" (one overdue, one started), one at "Welding" with no due date.
    const output = await ok("create_part", { input: { description: "Bracket" } });
    const bom = await ok("create_bom", { input: { output_part_id: output.id, qty_produced: 1, lines: [] } });
    for (const [work_center, due_date, start] of [["Cutting", isoDay(-3), false], ["Cutting", isoDay(30), true], ["Welding", null, false]]) {
      const wo = await ok("create_work_order", { input: { bom_id: bom.id, qty_to_produce: 1 } });
      await ok("update_work_order", { id: wo.id, input: due_date ? { work_center, due_date } : { work_center } });
      if (start) await ok("start_work_order", { id: wo.id });
    }
  });

  after(async () => {
    await served?.close();
    rmSync(home, { recursive: true, force: true });
  });

  it("shows the work-center grid with today's counts, blue on time and red overdue", async () => {
    await go("board");
    await page.getByTestId("wcb-row").first().waitFor();
    const grid = await rows("wcb-row");
    assert.deepEqual(grid.map((r) => r[0]), ["Cutting", "Welding", "Total"]);
    const today = await page.$$eval("th", (ths) => ths.findIndex((th) => th.textContent.endsWith(" ●")));
    assert.ok(today >= 1 && today <= 5);
    assert.deepEqual(grid.map((r) => r[today]), ["1/1", "1", "2/1"]);
    assert.equal(await page.locator(".wcb-red", { hasText: "1" }).first().isVisible(), true);
    await shot("production-board.png");
  });

  it("shows the production module on the dashboard only once order lines are open", async () => {
    await go("dashboard");
    await page.getByTestId("dashboard-view").waitFor();
    assert.equal(await page.getByTestId("dashboard-module-board").count(), 0);

    const po = await ok("create_po", { request: { po_number: "CPO-7001", total: 4200, entry_date: `${isoDay(-1)}T08:00:00Z` } });
    const line = (ordline_id, promise_date, ext_resale) => ({
      request: { po_id: po, ordline_id, station_id: "unreleased", promise_date, target_wip_date: null, orig_ship_date: null, ext_resale, ext_cost: ext_resale / 2 },
    });
    await ok("add_order_line", line("OL-1", isoDay(10), 1500));
    await ok("add_order_line", line("OL-2", isoDay(-2), 2700));
    await ok("create_po", { request: { po_number: "../CPO-7002", total: 10, entry_date: isoDay(0) } });

    await page.getByRole("button", { name: "Refresh" }).first().click();
    await page.getByTestId("dashboard-module-board").waitFor();
    const figures = await page.$$eval(".kpi-card", (cs) => cs.map((c) => [c.querySelector(".kpi-card__label").textContent, c.querySelector(".kpi-card__value").textContent]));
    assert.deepEqual(figures.slice(1, 4), [["Open POs", "2"], ["Open Lines", "2"], ["Overdue Lines", "1"]]);
    await shot("production-dashboard-module.png");
    await page.getByTestId("dashboard-module-board").getByRole("button", { name: "View orders →", exact: true }).click();
    await page.getByText("Purchase Orders", { exact: true }).waitFor();
  });

  it("moves a line to a configured station, shows a refused move, completes a line and shows its history", async () => {
    await page.getByTestId("po-row").first().waitFor();
    assert.deepEqual((await rows("po-row")).map((r) => r[0]).sort(), ["../CPO-7002", "CPO-7001"]);
    await page.getByTestId("po-row").filter({ hasText: "CPO-7001" }).click();
    await page.getByTestId("line-row").first().waitFor();
    assert.match(await page.getByTestId("legacy-po-detail").textContent(), /2 lines/);

    const first = page.getByTestId("line-row").filter({ hasText: "OL-1" });
    await first.getByRole("button", { name: "Move" }).click();
    const dialog = page.getByTestId("move-line-dialog");
    await dialog.locator("option", { hasText: "Staging" }).waitFor({ state: "attached" });
    const offered = await dialog.locator("option").allTextContents();
    assert.deepEqual(offered, ["Select station...", "Staging", "Fabrication", "Assembly", "Quality Control", "Shipping"]);
    await dialog.getByLabel("Move to").selectOption("qc");
    await dialog.getByRole("button", { name: "Move" }).click();
    await dialog.getByRole("alert").waitFor();
    assert.equal(await dialog.getByRole("alert").textContent(), "The workflow does not allow a line to move from Unreleased to Quality Control.");
    await shot("legacy-move-refused.png");
    await dialog.getByLabel("Move to").selectOption("staging");
    await dialog.getByRole("button", { name: "Move" }).click();
    await dialog.waitFor({ state: "detached" });
    await first.locator(".lpo-chip", { hasText: "Staging" }).waitFor();

    const second = page.getByTestId("line-row").filter({ hasText: "OL-2" });
    await second.getByRole("button", { name: "Complete" }).click();
    await second.locator(".lpo-badge", { hasText: "completed" }).waitFor();
    assert.deepEqual(await second.getByRole("button").allTextContents(), ["History"]);
    await shot("legacy-orders-detail.png");

    // At 1024×700 the order's status and every action of the detail stay on screen and take an ordinary click.
    const size = page.viewportSize();
    await page.setViewportSize({ width: 1024, height: 700 });
    const detail = page.getByTestId("legacy-po-detail");
    await detail.locator(".lpo-badge").first().scrollIntoViewIfNeeded();
    assert.ok(await detail.locator(".lpo-badge").first().isVisible());
    for (const button of await detail.getByRole("button").all()) await button.click({ trial: true, timeout: 5000 });
    await page.screenshot({ path: join(SCREENSHOTS, "legacy-orders-detail-1024.png") });
    await page.setViewportSize(size);

    await first.getByRole("button", { name: "History" }).click();
    const history = page.getByTestId("line-history-dialog");
    await history.getByTestId("history-entry").nth(1).waitFor();
    const entries = await history.locator(".lpo-history__text").allTextContents();
    assert.deepEqual(entries, ["Created at unreleased", "unreleased -> staging"]);
    await shot("legacy-line-history.png");
    await history.getByRole("button", { name: "Close" }).click();
  });

  it("prints an order to a PDF named after a safe base name of its number", async () => {
    await page.getByRole("button", { name: "Close" }).click();
    await page.getByTestId("po-row").filter({ hasText: "../CPO-7002" }).click();
    await page.getByText("No order lines", { exact: true }).waitFor();
    // In a browser the saved PDF opens in a new tab, fetched from the serve face with the launch cookie.
    const [tab] = await Promise.all([page.waitForEvent("popup"), page.getByRole("button", { name: "PDF" }).click()]);
    const address = new URL(tab.url());
    assert.equal(address.pathname, "/files");
    const saved = address.searchParams.get("path");
    assert.equal(saved, join(home, "Documents", "Quorvalinde", saved.split("/").at(-4), "PDFs", "purchase_orders", "CPO-7002.pdf"));
    const fetched = await page.context().request.get(address.href);
    assert.equal(fetched.status(), 200);
    assert.equal((await fetched.body()).subarray(0, 5).toString(), "%PDF-");
    await tab.close();
    assert.ok(!existsSync(opened), "the serve face started the desktop's opener");
    assert.equal(readFileSync(saved).subarray(0, 5).toString(), "%PDF-");
    await shot("legacy-pdf-saved.png");
    assert.deepEqual(problems, []);
  });
});
