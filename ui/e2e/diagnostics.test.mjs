// The diagnostics screen and the settings' "Sample Data" card in a browser, each on a fresh database: the
// empty state, a backup, the issue report (by keyboard), the seeding script run through the real commands,
// and the two seeds of the settings card with their messages and refusal, with screenshots at both sizes.
import assert from "node:assert/strict";
import { join } from "node:path";
import { after, before, describe, it } from "node:test";
import { SCREENSHOTS, openServedPage } from "./harness.mjs";

const SIZES = [
  { name: "1440", width: 1440, height: 900, collapsed: false },
  { name: "1024", width: 1024, height: 700, collapsed: false },
  { name: "1024-collapsed", width: 1024, height: 700, collapsed: true },
];

async function setCollapsed(page, collapsed) {
  const now = (await page.locator(".hv-sidebar").getAttribute("data-collapsed")) === "true";
  if (now !== collapsed) await page.locator(".hv-nav__collapse").click();
}

// Every button of the screen's header lies inside the window and is not covered by anything.
async function headerButtonsReachable(page) {
  return page.$$eval('[data-testid="diagnostics-screen"] .hv-diag__header button', (buttons) =>
    buttons.map((b) => {
      const r = b.getBoundingClientRect();
      const top = document.elementFromPoint(r.left + r.width / 2, r.top + r.height / 2);
      return { text: b.textContent, inside: r.right <= window.innerWidth && r.left >= 0, own: b.contains(top) };
    }),
  );
}

async function openView(page, view) {
  await page.locator(`.hv-nav__entry[data-view="${view}"]`).first().click();
}

describe("the diagnostics screen", () => {
  let served;
  let page;
  let problems;
  let ok;

  before(async () => {
    ({ page, problems, ok } = served = await openServedPage());
  });
  after(() => served?.close());

  it("opens on a fresh database with its info strip, health checks and empty lists at both sizes", async () => {
    await openView(page, "diagnostics");
    await page.getByTestId("diag-app-info").waitFor();
    await page.getByTestId("diag-check").first().waitFor();
    const strip = await page.getByTestId("diag-app-info").innerText();
    assert.match(strip, /VERSION\s+v1\.0\.1/);
    assert.match(strip, /SCHEMA\s+v\d+/);
    const checks = await page.locator('[data-testid="diag-check"] .hv-diag__check-name').allTextContents();
    assert.deepEqual([...checks].sort(), ["Database", "Disk Space", "Event Store", "Wal"]);
    await page.getByText("Event Log (Recent 0)", { exact: true }).waitFor();
    await page.getByText("No events recorded yet. Events will appear here as you use the application.", { exact: true }).waitFor();
    await page.getByText('No backups yet. Click "Create Backup" to create your first backup.', { exact: true }).waitFor();
    for (const size of SIZES) {
      await page.setViewportSize({ width: size.width, height: size.height });
      await setCollapsed(page, size.collapsed);
      for (const b of await headerButtonsReachable(page)) assert.deepEqual(b, { ...b, inside: true, own: true }, size.name);
      await page.screenshot({ path: join(SCREENSHOTS, `diagnostics-empty-${size.name}.png`) });
    }
    await setCollapsed(page, false);
    await page.setViewportSize({ width: 1440, height: 900 });
  });

  it("makes a backup and lists it as verified, with the events it holds", async () => {
    await page.getByRole("button", { name: "Create Backup" }).click();
    await page.getByText("Backups (1)", { exact: true }).waitFor();
    const cells = await page.getByTestId("diag-backup-row").first().locator("td").allTextContents();
    assert.match(cells[0], /\.db$/);
    assert.match(cells[1], /^\d+\.\d (B|KB|MB)$/);
    assert.deepEqual(cells.slice(3), ["0", "Yes"]);
  });

  it("builds a diagnostic bundle from the keyboard once three characters say what happened", async () => {
    const generate = page.getByRole("button", { name: "Generate Bundle" });
    await page.getByTestId("diag-report-happened").click();
    await page.keyboard.type("ab");
    assert.equal(await generate.isDisabled(), true);
    await page.keyboard.type("c: the order vanished");
    await page.keyboard.press("Tab");
    await page.keyboard.press("Tab");
    assert.equal(await generate.evaluate((b) => b === document.activeElement), true);
    await page.keyboard.press("Enter");
    const result = page.getByTestId("diag-bundle-result");
    await result.waitFor();
    // A browser is not shown a folder of the serving machine: the bundle is downloaded instead.
    assert.match(await result.innerText(), /^✓ \d+ files · \d+(\.\d)? (B|KB|MB)$/);
    const path = await page.getByTestId("diag-bundle-path").innerText();
    assert.match(path, /diagnostics[\\/]bug_report_[\d_-]+\.zip$/);
    const [download] = await Promise.all([page.waitForEvent("download"), page.getByTestId("diag-bundle-download").click()]);
    assert.equal(download.suggestedFilename(), path.split("/").pop());
    await page.screenshot({ path: join(SCREENSHOTS, "diagnostics-bundle.png") });
  });

  it("seeds the sample set through the ordinary commands", async () => {
    await page.getByRole("button", { name: "⚡ Seed Sample Data" }).click();
    const message = page.getByTestId("diag-seed-message");
    await message.waitFor({ timeout: 120_000 });
    assert.equal(await message.innerText(), "Sample data seeded successfully.");
    const orders = await ok("list_work_orders", {});
    assert.deepEqual(orders.map((w) => w.status).sort(), ["complete", "draft", "in_progress"]);
    const invoices = await ok("list_invoices", {});
    assert.deepEqual(invoices.map((i) => [i.total, i.balance_due]).sort((a, b) => a[0] - b[0]), [
      [749.95, 349.95],
      [1759.92, 0],
    ]);
    await page.getByRole("button", { name: "Refresh" }).click();
    await page.getByRole("button", { name: "Refresh" }).waitFor();
    await page.screenshot({ path: join(SCREENSHOTS, "diagnostics-seeded.png"), fullPage: true });
  });

  it("shows the refusal of the settings card's seed once records exist", async () => {
    await openView(page, "settings");
    await page.getByRole("button", { name: "Load Sample Data" }).click();
    const line = page.getByTestId("settings-card-sample-data").getByTestId("settings-message-sample");
    await line.waitFor();
    assert.equal(await line.innerText(), "Error: Sample data already exists. Clear database first to re-seed.");
    assert.deepEqual(problems, []);
  });
});

describe("the settings' Sample Data card", () => {
  let served;
  let page;
  let problems;
  let ok;

  before(async () => {
    ({ page, problems, ok } = served = await openServedPage());
  });
  after(() => served?.close());

  it("loads the sample set, then the trend history, and shows the seeded company", async () => {
    await openView(page, "settings");
    const card = page.getByTestId("settings-card-sample-data");
    await card.scrollIntoViewIfNeeded();
    await card
      .getByText(
        "Populate the database with realistic sample customers, vendors, parts, quotes, sales orders, invoices, and production board data.",
      )
      .waitFor();
    await card.getByRole("button", { name: "Load Sample Data" }).click();
    const line = card.getByTestId("settings-message-sample");
    await line.waitFor({ timeout: 120_000 });
    assert.equal(
      await line.innerText(),
      "Sample data loaded: 5 customers, 4 vendors, 10 parts, 3 quotes, 4 sales orders, 3 invoices, 12 POs.",
    );
    const company = await ok("get_company", {});
    await page.getByTestId("settings-company").locator(`input[value="${company.name}"]`).waitFor();

    await card.getByRole("button", { name: "Load Trend Data" }).click();
    await page.getByText("Trend data loaded: 12 SOs, 12 POs, 12 invoices across 12 months.", { exact: true }).waitFor();
    for (const size of SIZES.slice(0, 2)) {
      await page.setViewportSize({ width: size.width, height: size.height });
      await card.scrollIntoViewIfNeeded();
      await page.screenshot({ path: join(SCREENSHOTS, `settings-sample-data-${size.name}.png`) });
    }

    // A second load is refused in words, under its button, and changes nothing.
    const invoicesBefore = await ok("list_invoices", {});
    await card.getByRole("button", { name: "Load Trend Data" }).click();
    await line.getByText("Error: Trend data already exists. Clear database first to re-seed.", { exact: true }).waitFor();
    assert.equal((await ok("list_invoices", {})).length, invoicesBefore.length);
    const colour = await line.evaluate((el) => getComputedStyle(el).color);
    const red = await page.evaluate(() => {
      const probe = document.createElement("span");
      probe.style.color = "var(--accent-red)";
      document.body.appendChild(probe);
      const c = getComputedStyle(probe).color;
      probe.remove();
      return c;
    });
    assert.equal(colour, red);

    // The board sample's events reach the diagnostics screen's event log, newest fifty, all checksums valid.
    await openView(page, "diagnostics");
    await page.getByText("Event Log (Recent 50)", { exact: true }).waitFor();
    // The strip names the company of the profile the sample set, not the configured default.
    assert.match(await page.getByTestId("diag-app-info").innerText(), new RegExp(`COMPANY\\s+${company.name}`));
    // Each event names its record: a purchase order by its number, an order line by its order's number and its
    // own; the full id is the tooltip.
    const rows = page.getByTestId("diag-events").locator("tbody tr");
    const named = await rows.evaluateAll((trs) =>
      trs.map((tr) => ({ kind: tr.cells[2].textContent, shown: tr.cells[3].textContent, id: tr.cells[3].title })),
    );
    assert.deepEqual([...new Set(named.map((r) => r.kind))].sort(), ["OrderLine", "PurchaseOrder"]);
    for (const r of named) {
      assert.match(r.shown, r.kind === "PurchaseOrder" ? /^PO-2026-\d{3}$/ : /^PO-2026-\d{3} · OL-\d{3}$/, r.shown);
      assert.match(r.id, /^[0-9a-f-]{36}$/, r.id);
    }
    // Every name is shown whole, and the table still fits its card: no column is cut off at the right.
    const cut = await rows.evaluateAll((trs) =>
      trs.map((tr) => tr.cells[3]).filter((td) => td.scrollWidth > td.clientWidth).map((td) => td.textContent),
    );
    assert.deepEqual(cut, []);
    const scroll = page.getByTestId("diag-events").locator(".hv-diag__scroll");
    assert.ok(await scroll.evaluate((el) => el.scrollWidth <= el.clientWidth), "the event table fits its card");
    const events = page.getByTestId("diag-events");
    const checksums = await events.locator("tbody tr td:last-child").allTextContents();
    assert.deepEqual([...new Set(checksums)], ["Valid"]);
    const seq = (await events.locator("tbody tr td:first-child").allTextContents()).map(Number);
    assert.equal(seq[0], 149);
    await events.scrollIntoViewIfNeeded();
    const fits = await events.evaluate((card) => card.getBoundingClientRect().right <= window.innerWidth);
    assert.equal(fits, true);
    await page.screenshot({ path: join(SCREENSHOTS, "diagnostics-events-1024.png") });
    assert.deepEqual(problems, []);
  });
});
