// The work orders screen in a browser over the real program: a work order made from a BOM through the form,
// started, its routing worked with labour booked, its materials checked and reordered, part of it reported,
// a completion refused for want of stock and then done, the job traveler printed, and the schedule on the
// Gantt chart, with screenshots at 1400×900 and 1024×700.
//
// The parts, the vendor, the BOM with its routing, and the extra work orders of the Gantt chart are made
// through the served commands.
import assert from "node:assert/strict";
import { chmodSync, existsSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { after, before, describe, it } from "node:test";
import { SCREENSHOTS, downloadedBy, openServedPage } from "./harness.mjs";

const isoDay = (offset) => new Date(Date.now() + offset * 86_400_000).toISOString().slice(0, 10);

describe("the work orders screen", () => {
  let served;
  let page;
  let problems;
  let ok;
  let cells;
  const ids = {};

  // The desktop's opener is a stand-in under a home folder of the test's own, where the PDF folder lies.
  const home = mkdtempSync(join(tmpdir(), "plixa-e2e-home-"));
  const opened = join(home, "opened.txt");

  const shot = (name) => page.screenshot({ path: join(SCREENSHOTS, name), fullPage: true });
  const detail = () => page.getByTestId("wo-detail");
  const toast = (text) => page.locator(".hv-toast", { hasText: text }).waitFor();
  const row = (number) => page.getByTestId("wo-row").filter({ hasText: number });
  const confirm = async (title, label) => {
    const dialog = page.getByRole("alertdialog", { name: title });
    await dialog.getByRole("button", { name: label }).click();
    await dialog.waitFor({ state: "detached" });
  };

  before(async () => {
    writeFileSync(join(home, "xdg-open"), `#!/bin/sh\nprintf '%s\\n' "$1" >> '${opened}'\n`);
    chmodSync(join(home, "xdg-open"), 0o755);
    ({ page, problems, ok, cells } = served = await openServedPage({
      env: { PATH: home, HOME: home, XDG_CONFIG_HOME: join(home, ".config"), BROWSER: "" },
    }));
    await ok("complete_onboarding", {});
    await ok("update_company", { input: { name: "Harrow Wire Works" } });
    const vendor = await ok("create_vendor", { input: { name: "Steel Supply" } });
    const part = async (key, input) => (ids[key] = (await ok("create_part", { input })).id);
    await part("frame", { description: "Welded frame", uom: "ea" });
    await part("tube", { description: "Steel tube", uom: "ft", qoh: 100, avg_cost: 5 });
    await part("bolt", { description: "Bolt M6", qoh: 3, avg_cost: 0.25, preferred_vendor_id: vendor.id });
    const bom = await ok("create_bom", {
      input: {
        output_part_id: ids.frame,
        qty_produced: 1,
        description: "Frame",
        lines: [
          { component_part_id: ids.tube, qty: 4 },
          { component_part_id: ids.bolt, qty: 2 },
        ],
      },
    });
    ids.bom = bom.id;
    await ok("add_bom_operation", { input: { bom_id: bom.id, operation_name: "Cut tubes", work_center: "Saw", estimated_hours: 1, labor_rate: 40 } });
    await ok("add_bom_operation", { input: { bom_id: bom.id, operation_name: "Weld frame", work_center: "Welding", estimated_hours: 2, labor_rate: 55 } });
  });

  after(async () => {
    await served?.close();
    rmSync(home, { recursive: true, force: true });
  });

  it("creates a work order from a BOM through the form and lists it", async () => {
    await page.locator('.hv-nav__entry[data-view="work_orders"]').first().click();
    assert.equal(await page.locator("h1").textContent(), "Work Orders");
    assert.equal(await page.locator(".hv-pn").textContent(), "§ 3.03 Work Orders");
    await page.getByText('No work orders yet. Click "+ New Work Order" to create one.', { exact: true }).waitFor();

    // From the keyboard: N opens the form, Escape leaves it.
    await page.keyboard.press("n");
    const dialog = page.getByRole("dialog", { name: "New Work Order" });
    await dialog.waitFor();
    await page.keyboard.press("Escape");
    await dialog.waitFor({ state: "detached" });

    await page.getByRole("button", { name: "+ New Work Order" }).click();
    await dialog.getByRole("button", { name: "Create" }).click();
    await dialog.getByText("BOM is required", { exact: true }).waitFor();
    const offered = await dialog.getByLabel("BOM *").locator("option").allTextContents();
    assert.deepEqual(offered, ["— select BOM —", "BOM-1001 — P-1001"]);
    await dialog.getByLabel("BOM *").selectOption(ids.bom);
    await dialog.getByLabel("Qty to Produce").fill("4");
    await dialog.getByLabel("Notes").fill("Rush for the spring order");
    await shot("work-orders-new.png");
    await dialog.getByRole("button", { name: "Create" }).click();
    await dialog.waitFor({ state: "detached" });
    await page.getByTestId("wo-row").first().waitFor();
    const [listed] = await cells("wo-row");
    assert.deepEqual(listed.slice(0, 5), ["WO-1001", "BOM-1001", "P-1001", "4", "draft"]);
    assert.match(listed[5], /^\d{4}-\d\d-\d\d/);
    await shot("work-orders-list.png");

    // The list exports to a CSV file of the work orders' export folder, which a browser downloads.
    const { path: exported } = await downloadedBy(page, page.getByRole("button", { name: "Export CSV" }));
    assert.match(exported, /\/work_orders\/work_orders_\d{4}-\d\d-\d\d\.csv$/);
    assert.match(readFileSync(exported, "utf8"), /^wo_number,bom_name,output_part_number,[^\n]*\r?\nWO-1001,BOM-1001,P-1001,4.0000,draft,,,/);
    for (const tab of page.context().pages()) if (tab !== page) await tab.close();

    // The row's own menu copies its number or opens it.
    await row("WO-1001").click({ button: "right" });
    const menu = page.getByRole("menu");
    assert.deepEqual(await menu.getByRole("menuitem").allTextContents(), ["Copy WO-1001", "Open"]);
    await menu.getByRole("menuitem", { name: "Open" }).click();
    await detail().waitFor();
    assert.equal(await row("WO-1001").getAttribute("data-selected"), "true");
  });

  it("starts the work order and works its routing with labour booked", async () => {
    assert.match(await detail().textContent(), /Rush for the spring order/);
    await detail().getByRole("button", { name: "Start" }).click();
    await confirm("Start Work Order", "Start");
    await detail().locator(".wo-badge", { hasText: "in progress" }).waitFor();

    await detail().getByRole("button", { name: "Operations" }).click();
    const card = page.getByTestId("wo-operations");
    await card.getByText("Operations (2)", { exact: true }).waitFor();
    const cut = card.getByTestId("wo-operation-row").filter({ hasText: "Cut tubes" });
    await cut.getByRole("button", { name: "Start" }).click();
    await cut.getByRole("button", { name: "Complete" }).waitFor();
    await cut.getByRole("button", { name: "Record Hours" }).click();
    const hours = page.getByRole("dialog");
    await hours.getByLabel("Record hours:").fill("1.25");
    await hours.getByRole("button", { name: "Save" }).click();
    await toast("Labor recorded");
    await cut.locator("td", { hasText: "1.25" }).waitFor();
    // Booked hours stand as the actual hours: no question is asked.
    await cut.getByRole("button", { name: "Complete" }).click();
    await cut.locator(".wo-badge", { hasText: "complete" }).waitFor();

    await card.getByRole("button", { name: "+ Add" }).click();
    await card.getByLabel("Name *").fill("Inspect");
    await card.getByLabel("Work Center").fill("QC");
    await card.getByLabel("Est Hours").fill("0.5");
    await card.getByRole("button", { name: "Save" }).click();
    await toast("Operation added");
    await card.getByText("Operations (3)", { exact: true }).waitFor();
    assert.deepEqual(await cells("wo-operation-row"), [
      ["10", "Cut tubes", "Saw", "1", "1.25", "$40.00", "complete", ""],
      ["20", "Weld frame", "Welding", "2", "0", "$55.00", "pending", "StartRecord HoursRemove"],
      ["30", "Inspect", "QC", "0.5", "0", "$0.00", "pending", "StartRecord HoursRemove"],
    ]);

    await detail().getByRole("button", { name: "Job Cost" }).click();
    await page.getByTestId("wo-job-cost").waitFor();
    const labor = page.getByTestId("wo-tile-Labor").locator(".hv-stat__value");
    assert.equal(await labor.textContent(), "$50.00");
    // Hours booked with the job cost in sight show in it at once: an hour of welding at $55.00.
    await card.getByTestId("wo-operation-row").filter({ hasText: "Weld frame" }).getByRole("button", { name: "Record Hours" }).click();
    await hours.getByLabel("Record hours:").fill("1");
    await hours.getByRole("button", { name: "Save" }).click();
    await hours.waitFor({ state: "detached" });
    await labor.filter({ hasText: "$105.00" }).waitFor();
    await shot("work-orders-detail.png");
  });

  it("shows the materials short, raises a purchase order for them and sets the due date", async () => {
    await detail().getByRole("button", { name: "Pick List" }).click();
    await page.getByTestId("wo-pick-list").getByText("Shortfalls detected", { exact: true }).waitFor();
    assert.deepEqual(await cells("wo-pick-row"), [
      ["P-1002", "Steel tube", "16", "100", "—"],
      ["P-1003", "Bolt M6", "8", "3", "5"],
    ]);
    await detail().getByRole("button", { name: "Shortages" }).click();
    const shortages = page.getByTestId("wo-shortages");
    await shortages.getByText("1 part(s) short", { exact: true }).waitFor();
    assert.deepEqual(await cells("wo-shortage-row"), [["P-1003", "8", "3", "5", "—", "Steel Supply"]]);
    await detail().getByRole("button", { name: "Auto-Reorder" }).click();
    await toast("Created 1 PO(s) for shortages");
    assert.match(await shortages.getByTestId("wo-generated-pos").textContent(), /^Generated POs:PO-\d+ — Steel Supply \(1 line\)$/);
    // The card agrees: the shortage is on order.
    await shortages.getByText("1 part(s) on order", { exact: true }).waitFor();
    assert.deepEqual(await cells("wo-shortage-row"), [["P-1003", "8", "3", "5", "5", "Steel Supply"]]);
    assert.equal(await shortages.getByText("1 part(s) short").count(), 0);
    const number = (await shortages.getByTestId("wo-generated-pos").locator(".mono").textContent()).trim();
    // A second Auto-Reorder makes nothing and names the order the shortage is already on.
    await detail().getByRole("button", { name: "Auto-Reorder" }).click();
    await toast(`Shortages already on order: ${number}`);
    assert.equal(await shortages.getByTestId("wo-generated-pos").textContent(), `Already on order:${number} — Steel Supply (1 line)`);
    await page.getByTestId("wo-shortages").screenshot({ path: join(SCREENSHOTS, "work-orders-shortages.png") });

    await page.getByTestId("wo-tile-Due Date").getByRole("button", { name: "Edit" }).click();
    await page.getByLabel("Due date").fill(isoDay(-2));
    await page.getByTestId("wo-tile-Due Date").getByRole("button", { name: "Save" }).click();
    await toast("Due date saved");
    const due = page.getByTestId("wo-due-date");
    await due.getByText(isoDay(-2)).waitFor();
    assert.equal(await due.getAttribute("class"), "wo-bad");
  });

  it("reports part of the work order, refuses to finish it without stock, and finishes it once stock is in", async () => {
    const production = page.getByTestId("actual-production");
    await production.getByRole("button", { name: "Report production" }).click();
    const report = page.getByRole("dialog", { name: "Report production" });
    await report.getByLabel("Good quantity").fill("1");
    await report.getByLabel("Reason").fill("first shift");
    await report.getByRole("button", { name: "Report production" }).click();
    await report.waitFor({ state: "detached" });
    await production.getByTestId("production-report").first().waitFor();
    assert.match(await production.getByTestId("production-report").first().textContent(), /: good 1 · scrap 0 · sent to rework 0 · still held 0/);

    // Three units left need six bolts; one is on hand.
    await detail().getByRole("button", { name: "Complete" }).click();
    await confirm("Complete Work Order", "Complete");
    await page.getByTestId("wo-banner").getByText("Insufficient or invalid component quantity", { exact: true }).waitFor();
    await shot("work-orders-complete-refused.png");

    await ok("create_adjustment", { input: { part_id: ids.bolt, adj_type: "receipt", qty_delta: 17, reason: "delivery" } });
    await detail().getByRole("button", { name: "Complete" }).click();
    await confirm("Complete Work Order", "Complete");
    await detail().locator(".wo-badge", { hasText: "complete" }).waitFor();
    assert.equal(await detail().getByRole("button", { name: "Complete" }).count(), 0);
    await production.getByTestId("production-report").nth(1).waitFor();
    await row("WO-1001").locator(".wo-badge", { hasText: "complete" }).waitFor();
  });

  it("prints the job traveler with rates to a PDF named after the work order", async () => {
    await page.getByLabel("Include rates on traveler").check();
    const [tab] = await Promise.all([page.waitForEvent("popup"), detail().getByRole("button", { name: "Print Traveler" }).click()]);
    await toast("Traveler saved: WO-1001-traveler.pdf");
    const saved = new URL(tab.url()).searchParams.get("path");
    assert.ok(saved.endsWith(join("PDFs", "work_orders", "WO-1001-traveler.pdf")), saved);
    const bytes = readFileSync(saved);
    assert.equal(bytes.subarray(0, 5).toString(), "%PDF-");
    await tab.close();
    assert.ok(!existsSync(opened), "the serve face started the desktop's opener");
    await shot("work-orders-complete.png");
  });

  it("draws the schedule on the Gantt chart at both window sizes", async () => {
    const plan = [
      [isoDay(-5), isoDay(2), true],
      [isoDay(3), isoDay(12), false],
      [null, isoDay(20), false],
    ];
    for (const [scheduled_start, scheduled_end, start] of plan) {
      const wo = await ok("create_work_order", { input: { bom_id: ids.bom, qty_to_produce: 2 } });
      const input = { scheduled_end };
      if (scheduled_start) input.scheduled_start = scheduled_start;
      await ok("update_work_order", { id: wo.id, input });
      if (start) await ok("start_work_order", { id: wo.id });
    }
    await detail().getByRole("button", { name: "Close" }).click();
    await page.getByRole("button", { name: "Gantt View" }).click();
    await page.getByRole("button", { name: "Refresh" }).click();
    await page.waitForFunction(() => document.querySelectorAll('[data-testid="gantt-row"]').length === 4);
    // Work orders placed only by their end of production or their actual times come first.
    const bars = Object.fromEntries(
      await page.$$eval('[data-testid="gantt-row"]', (rs) =>
        rs.map((r) => {
          const bar = r.querySelector('[data-testid="gantt-bar"]');
          return [r.dataset.wo, [bar.getAttribute("width"), bar.style.fill]];
        }),
      ),
    );
    assert.deepEqual(bars, {
      "WO-1001": ["36", "rgb(34, 197, 94)"],
      "WO-1002": ["144", "rgb(59, 130, 246)"],
      "WO-1003": ["180", "rgb(107, 114, 128)"],
      "WO-1004": ["54", "rgb(107, 114, 128)"],
    });
    const order = await page.$$eval('[data-testid="gantt-row"]', (rs) => rs.map((r) => r.dataset.wo));
    assert.deepEqual(order.slice(2), ["WO-1002", "WO-1003"]);
    // Today stands in the middle of the time line in sight (right of the work order column), as far as the
    // chart can scroll.
    const scroller = page.getByTestId("wo-gantt-scroll");
    const { left, visible, widest } = await scroller.evaluate((el) => ({ left: el.scrollLeft, visible: el.clientWidth, widest: el.scrollWidth }));
    const today = Number(await page.getByTestId("gantt-today").getAttribute("x1"));
    const names = (await page.getByTestId("gantt-names").boundingBox()).width;
    assert.ok(Math.abs(left - Math.min(Math.max(0, today - (names + visible) / 2), widest - visible)) <= 1, `${left} ${today} ${visible}`);
    await shot("work-orders-gantt.png");
    const theme = (label) => page.getByRole("group", { name: "Theme" }).getByRole("button", { name: label }).click();
    await theme("MNL");
    await shot("work-orders-gantt-manila.png");
    await theme("WRK");
    await page.setViewportSize({ width: 1024, height: 700 });
    await page.getByTestId("wo-gantt").waitFor();
    await shot("work-orders-gantt-1024.png");
    await page.getByRole("button", { name: "List View" }).click();
    await row("WO-1001").click();
    await detail().waitFor();
    await shot("work-orders-detail-1024.png");
    await page.locator(".hv-nav__collapse").click();
    await shot("work-orders-detail-1024-collapsed.png");
    await page.locator(".hv-nav__collapse").click();
    await page.setViewportSize({ width: 1400, height: 900 });
    assert.deepEqual(problems, []);
  });
});
