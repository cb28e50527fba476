// The command palette and the part scan box in a browser over the real program: the palette opened with
// its key (on the first press, though its code is still on its way), a record's list reached from it and an open order invoiced from it, then offered no more; a
// scanner's burst picked up page-wide with AUTO on (a code holding "g" and "/" opens no palette and no search
// box) and the part opened from the match; a scanned form prefill filling the new-part form, and a scanned chain that waits
// for an answer before it runs. Screenshots of each.
import assert from "node:assert/strict";
import { join } from "node:path";
import { after, before, describe, it } from "node:test";
import { APP_VERSION_TEXT, SCREENSHOTS, holdChunk, openServedPage } from "./harness.mjs";

/** A share payload's text, as a QR code of the chain feature carries it. */
const payload = (object) => `QVLQR:${Buffer.from(JSON.stringify(object), "utf8").toString("base64")}`;

/** A scanner's burst of a long code and its Enter, dispatched in one go at the focused element: typed
 *  through the browser one key at a time, a busy machine can pause longer than a scanner ever does. */
const scanBurst = (page, code) =>
  page.evaluate((text) => {
    const target = document.activeElement ?? document.body;
    for (const key of [...text, "Enter"]) target.dispatchEvent(new KeyboardEvent("keydown", { key, bubbles: true, cancelable: true }));
  }, code);

/** Today plus thirty days in the browser's local calendar, as the palette writes a due date. */
const dueIn30 = (page) =>
  page.evaluate(() => {
    const now = new Date();
    const d = new Date(now.getFullYear(), now.getMonth(), now.getDate() + 30);
    return `${d.getFullYear()}-${String(d.getMonth() + 1).padStart(2, "0")}-${String(d.getDate()).padStart(2, "0")}`;
  });

describe("the command palette and the scan box", () => {
  let served;
  let page;
  let problems;
  let ok;
  let order;
  let part;

  before(async () => {
    ({ page, problems, ok } = served = await openServedPage());
    const customer = await ok("create_customer", { input: { name: "Acme Tooling" } });
    order = await ok("create_sales_order", { input: { customer_id: customer.id, tax_rate_id: null, lines: [{ description: "Cable drum", qty: 2, unit_price: 617.25 }] } });
    await ok("update_sales_order_status", { id: order.id, status: "open" });
    part = await ok("create_part", { input: { description: "Hinge, stainless", uom: "EA", avg_cost: 1.5, list_price: 4, qoh: 10, barcode: "g/7731" } });
    await page.reload();
    await page.locator('[data-testid="strip-rev"]', { hasText: APP_VERSION_TEXT }).waitFor();
  });

  after(() => served?.close());

  const palette = () => page.getByTestId("command-palette");
  const command = () => page.getByLabel("Command", { exact: true });
  const heading = () => page.locator("h1").textContent();
  const shot = (name) => page.screenshot({ path: join(SCREENSHOTS, name) });

  it("opens with its key, lists the live records and goes to a record's list", async () => {
    await page.locator("main").click({ position: { x: 5, y: 5 } });
    await page.keyboard.press("g");
    await palette().waitFor();
    await page.locator(".hv-palette__count", { hasText: /^\d+ live records$/ }).waitFor();
    const so = page.locator('[role="option"]', { hasText: order.order_number }).first();
    assert.equal(await so.locator(".hv-palette__subtitle").textContent(), "Acme Tooling · $1,235");
    assert.equal(await so.locator(".hv-palette__badge").textContent(), "open");
    await shot("palette-open.png");

    await command().fill(order.order_number.toLowerCase());
    await shot("palette-filtered.png");
    await page.keyboard.press("Enter");
    await palette().waitFor({ state: "hidden" });
    assert.equal(await heading(), "Sales Orders");

    await page.locator("main").click({ position: { x: 5, y: 5 } });
    await page.keyboard.press("g");
    assert.equal(await command().inputValue(), "", "each opening empties the query");
    await command().fill("zzzq");
    // Each opening reads the live records again: the line says "Loading…" until they are in.
    const empty = page.locator(".hv-palette__empty");
    await empty.filter({ hasNotText: "Loading…" }).waitFor();
    assert.equal(await empty.textContent(), 'No results for "zzzq"');
    await page.keyboard.press("Escape");
    await palette().waitFor({ state: "hidden" });
  });

  it("opens on the first press of its key while its code is still on its way, its box taking the focus", async () => {
    const early = await served.browser.context.newPage();
    try {
      const held = await holdChunk(early, "CommandPalette");
      await early.goto(served.server.url);
      await early.locator('[data-testid="strip-rev"]', { hasText: APP_VERSION_TEXT }).waitFor();
      await early.locator("main").click({ position: { x: 5, y: 5 } });
      await early.keyboard.press("g");
      assert.equal(await early.locator(".hv-app").getAttribute("data-palette-open"), "true");
      assert.equal(await early.getByTestId("command-palette").count(), 0);
      held.release();
      await early.getByTestId("command-palette").waitFor();
      await early.waitForFunction(() => document.activeElement?.getAttribute("aria-label") === "Command");
      await early.keyboard.press("Escape");
      await early.getByTestId("command-palette").waitFor({ state: "detached" });
      assert.equal(await early.locator(".hv-app").getAttribute("data-palette-open"), "false");
    } finally {
      await early.close();
    }
  });

  it("invoices an open order from its action, due thirty days ahead, and shows the invoices", async () => {
    await page.keyboard.press("g");
    await page.locator('[role="option"]', { hasText: `Generate Invoice → ${order.order_number}` }).waitFor();
    await command().fill(`generate invoice ${order.order_number}`);
    await page.keyboard.press("Enter");
    await palette().waitFor({ state: "hidden" });
    assert.equal(await heading(), "Invoices");
    const invoices = await ok("list_invoices", { search: "" });
    assert.equal(invoices.length, 1);
    assert.equal(invoices[0].due_date.slice(0, 10), await dueIn30(page));

    // Invoiced, the order is still open but its action is offered no more: running it would only give back
    // the same invoice.
    await page.locator("main").click({ position: { x: 5, y: 5 } });
    await page.keyboard.press("g");
    await page.locator(".hv-palette__count", { hasText: /^\d+ live records$/ }).waitFor();
    await command().fill(order.order_number.toLowerCase());
    const offered = await page.locator('[role="option"] .hv-palette__label').allTextContents();
    assert.ok(offered.includes(order.order_number), offered.join(", "));
    assert.deepEqual(offered.filter((label) => label.startsWith("Generate Invoice")), []);
    await page.keyboard.press("Escape");
    await palette().waitFor({ state: "hidden" });
    assert.deepEqual(problems, []);
  });

  it("picks a scanner's burst out of the page with AUTO on and opens the part from the match", async () => {
    await page.locator(".hv-scan__auto").click();
    assert.equal(await page.getByLabel("Scan barcode").getAttribute("placeholder"), "Auto-scanning...");
    await page.locator("main").click({ position: { x: 5, y: 5 } });
    // A burst as a scanner sends it, whatever the machine's load (see scanBurst).
    await scanBurst(page, "g/7731");
    const match = page.locator(".hv-scan__part", { hasText: part.part_number });
    await match.waitFor();
    assert.equal(await page.getByLabel("Scan barcode").inputValue(), "g/7731");
    assert.equal(await palette().count(), 0, "the burst's g opened no palette");
    assert.equal(await page.evaluate(() => document.activeElement?.closest("[data-global-search]") ?? null), null);
    assert.equal(await page.locator(".hv-scan__heading").textContent(), "1 match");
    await shot("scan-match.png");

    await match.click();
    assert.equal(await heading(), "Parts");
    await page.getByTestId("part-detail").waitFor();
    assert.equal(await page.locator('tr[data-selected="true"]').getAttribute("data-demo-id"), part.id);
    assert.equal(await page.getByLabel("Scan barcode").inputValue(), "");
    await page.locator(".hv-scan__auto").click();
    assert.deepEqual(problems, []);
  });

  it("fills and opens the new-part form from a scanned prefill, and asks before a scanned chain runs", async () => {
    await page.locator(".hv-scan__auto").click();
    await page.locator("main").click({ position: { x: 5, y: 5 } });
    await scanBurst(page, payload({ t: "f", v: "parts", f: { description: "Gasket", avg_cost: 0.75, barcode: "GK-1" } }));
    const dialog = page.getByRole("dialog", { name: "New Part" });
    await dialog.waitFor();
    assert.equal(await dialog.getByLabel("Description").inputValue(), "Gasket");
    assert.equal(await dialog.getByLabel("Avg Cost").inputValue(), "0.75");
    assert.equal(await dialog.getByLabel("Barcode").inputValue(), "GK-1");
    assert.equal(await page.getByLabel("Scan barcode").inputValue(), "");
    await shot("prefill-new-part.png");
    await dialog.getByRole("button", { name: "Cancel" }).click();

    await page.locator("main").click({ position: { x: 5, y: 5 } });
    const chain = { t: "c", n: "Restock check", s: [{ t: "n", v: "parts", l: "Open parts" }, { t: "a", v: "parts", a: "Export CSV" }] };
    await scanBurst(page, payload(chain));
    const ask = page.getByRole("alertdialog", { name: "Run scanned chain?" });
    await ask.waitFor();
    assert.equal(await ask.getByTestId("dialog-subject").textContent(), "Restock check");
    assert.deepEqual(await ask.locator("li > span:first-child").allTextContents(), ["Open parts", "Click: Export CSV"]);
    await shot("scanned-chain-question.png");
    await ask.getByRole("button", { name: "Cancel" }).click();
    await ask.waitFor({ state: "hidden" });
    assert.equal(await heading(), "Parts", "a cancelled chain does nothing");

    await page.locator("main").click({ position: { x: 5, y: 5 } });
    await scanBurst(page, payload({ t: "c", n: "To vendors", s: [{ t: "n", v: "vendors", l: "Vendors" }] }));
    await ask.waitFor();
    await ask.getByRole("button", { name: "Run" }).click();
    await page.locator("h1", { hasText: "Vendors" }).waitFor();
    await page.locator(".hv-scan__auto").click();
    assert.deepEqual(problems, []);
  });

  it("fits the palette and the scan box's list in a 1024 by 700 window", async () => {
    await page.setViewportSize({ width: 1024, height: 700 });
    try {
      await page.getByLabel("Scan barcode").fill("hinge");
      await page.locator(".hv-scan__part", { hasText: part.part_number }).waitFor();
      const list = await page.locator(".hv-scan__panel").boundingBox();
      assert.ok(list.x + list.width <= 1024, "the match list stays inside the window");
      await shot("scan-match-1024.png");
      await page.keyboard.press("Escape");
      await page.keyboard.press("g");
      await palette().waitFor();
      const box = await palette().boundingBox();
      assert.ok(box.y + box.height <= 700 && box.x >= 0 && box.x + box.width <= 1024);
      await shot("palette-1024.png");
      await page.keyboard.press("Escape");
    } finally {
      await page.setViewportSize({ width: 1400, height: 900 });
    }
  });
});
