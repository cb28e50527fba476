// The settings cards of the mobile link, webhooks and chain schedules, and the QR codes of a customer and an
// invoice, in a browser against the real back end, at both window sizes, with screenshots.
import assert from "node:assert/strict";
import { join } from "node:path";
import { after, before, describe, it } from "node:test";
import { OWN_MOBILE_PORT_CONFIG, SCREENSHOTS, openServedPage } from "./harness.mjs";

describe("the chain feature's settings cards and record QR codes", () => {
  let served;
  let page;
  let problems;
  let ok;
  let customer;

  before(async () => {
    ({ page, problems, ok } = served = await openServedPage({ config: OWN_MOBILE_PORT_CONFIG }));
  });

  after(() => served?.close());

  const openSettings = async () => {
    await page.locator('.hv-nav__entry[data-view="settings"]').first().click();
    await page.getByTestId("settings-view").waitFor();
  };
  const card = (id) => page.getByTestId(`settings-card-${id}`);
  const shoot = async (locator, name) => {
    await locator.scrollIntoViewIfNeeded();
    await locator.screenshot({ path: join(SCREENSHOTS, name) });
  };

  it("shows a pairing code for the companion app with its address and countdown", async () => {
    await openSettings();
    const titles = await page.$$eval(".hv-settings__title", (ts) => ts.map((t) => t.textContent));
    const at = titles.indexOf("Connect Mobile Device");
    assert.deepEqual(titles.slice(at, at + 2), ["Connect Mobile Device", "Webhooks & API Hooks"]);
    assert.ok(at > titles.indexOf("Database Backup"), "after the data section");

    const mobile = card("mobile-device");
    await mobile.getByText("Scan from iPad or iPhone to connect instantly", { exact: true }).waitFor();
    await mobile.getByRole("button", { name: "Show QR Code" }).click();
    await mobile.getByRole("img", { name: "Pairing QR code" }).waitFor();
    // The countdown starts at 5:00; a busy machine may already have ticked once by the time it is read.
    assert.match(await mobile.getByTestId("pairing-expires").textContent(), /^Expires in (5:00|4:59)$/);
    assert.match(await mobile.getByTestId("pairing-url").textContent(), /^http:\/\/\d+\.\d+\.\d+\.\d+:\d+$/);
    const box = await mobile.getByRole("img", { name: "Pairing QR code" }).boundingBox();
    assert.equal(Math.round(box.width), 180);
    await page.waitForFunction(() => document.querySelector('[data-testid="pairing-expires"]')?.textContent === "Expires in 4:58", null, { timeout: 10_000 });
    await mobile.getByRole("button", { name: "Regenerate Code" }).click();
    await page.waitForFunction(() => document.querySelector('[data-testid="pairing-expires"]')?.textContent === "Expires in 5:00", null, { timeout: 10_000 });
    await shoot(mobile, "settings-mobile-device.png");
    await mobile.getByRole("button", { name: "Hide" }).click();
    await mobile.getByText("Scan from iPad or iPhone to connect instantly", { exact: true }).waitFor();
  });

  it("adds, lists, disables and deletes webhooks, and reports a refused test delivery", async () => {
    const hooks = card("webhooks");
    await hooks.getByText("No webhooks configured. Add one to start receiving events.", { exact: true }).waitFor();
    await hooks.getByRole("button", { name: "+ Add Webhook" }).click();
    const events = await ok("list_webhook_events", {});
    assert.ok(events.length >= 2);
    const chips = hooks.getByTestId("webhook-events");
    await chips.getByRole("button", { name: events[1].label, exact: true }).click();
    await chips.getByRole("button", { name: events[0].label, exact: true }).click();
    await hooks.getByPlaceholder("My AI Agent").fill("Order bot");
    await hooks.getByPlaceholder("optional shared secret").fill("s3cret");
    await shoot(hooks, "settings-webhooks-form.png");
    await hooks.getByRole("button", { name: "Save Webhook" }).click();
    await page.getByText("URL is required", { exact: true }).waitFor();
    await hooks.getByPlaceholder("https://hooks.example.com/quorvalinde").fill("https://hooks.example.com/in");
    await hooks.getByRole("button", { name: "Save Webhook" }).click();
    await page.getByText("Webhook saved", { exact: true }).waitFor();

    const listed = await ok("list_webhooks", {});
    assert.equal(listed.length, 1);
    assert.equal(listed[0].events, `${events[1].key},${events[0].key}`);
    assert.equal(listed[0].secret, null, "the secret is never listed back");
    const row = hooks.getByTestId("webhook-row");
    assert.equal(await row.locator(".cl-list__name").textContent(), "Order bot");
    // The events by their names, not their keys.
    assert.equal(await row.locator(".cl-list__meta", { hasText: /^Events: / }).textContent(), `Events: ${events[1].label}, ${events[0].label}`);
    await row.getByRole("button", { name: "Disable" }).click();
    await row.getByRole("button", { name: "Enable" }).waitFor();
    assert.match(await row.getAttribute("class"), /cl-list__item--off/);

    // The test delivery by keyboard: address, secret, then the button.
    await hooks.getByPlaceholder("https://...").fill("http://127.0.0.1:9/hook");
    await page.keyboard.press("Tab");
    await page.keyboard.type("k");
    await page.keyboard.press("Tab");
    await page.keyboard.press("Enter");
    await hooks.getByText("Test failed — check URL and try again", { exact: true }).waitFor();
    await page.getByText(/^Test failed: URL rejected: must be a public HTTPS\/HTTP endpoint/).waitFor();
    await shoot(hooks, "settings-webhooks.png");

    await row.getByRole("button", { name: "Delete" }).click();
    const question = page.getByRole("alertdialog", { name: "Delete webhook" });
    assert.equal(await question.getByTestId("dialog-subject").textContent(), "Order bot");
    await question.getByRole("button", { name: "Delete" }).click();
    await hooks.getByText("No webhooks configured. Add one to start receiving events.", { exact: true }).waitFor();
    assert.deepEqual(await ok("list_webhooks", {}), []);
  });

  it("schedules local and shared chains, lists them with their last run, switches and removes them", async () => {
    // A chain of this browser and one of the shared library; both click a button, so a scheduler pass that
    // fires them during the test only records that they need an operator.
    const local = { id: "chain-local-1", name: "Weekly stock look", description: "", persona: "Warehouse", source: "manual", createdAt: "2026-12-01T08:00:00.000Z", useCount: 0,
      steps: [{ type: "navigate", view: "parts", label: "Parts" }, { type: "action", view: "parts", actionText: "Refresh", label: "Click: Refresh" }] };
    await page.evaluate((chain) => localStorage.setItem("quorvalinde-corvanti-links", JSON.stringify([chain])), local);
    const sharedId = "5d3c2b1a-0f9e-4d8c-b7a6-958473625140";
    await ok("save_shared_chain", { chain: { id: sharedId, name: "Month-end close", description: "", persona: "Accounting", folder: "Accounting", entity_scope: null,
      steps_json: JSON.stringify([{ type: "action", view: "invoices", actionText: "Refresh", label: "Click: Refresh" }]), graph_json: null, created_by: null,
      created_at: "2026-12-01T08:00:00.000Z", updated_at: "2026-12-01T08:00:00.000Z", use_count: 0, version: 0 } });
    // A schedule whose chain is gone, with a last run and its result; switched off, so it never fires.
    await ok("save_chain_schedule", { schedule: { id: "sched-old", chain_id: "gone-1", chain_source: "local", cron_expr: "every_30m", enabled: false,
      last_run_at: "2026-12-01T08:30:15Z", last_run_status: "needs_operator", next_run_at: null, created_at: "2026-01-01T00:00:00.000Z", created_by: null } });

    const schedules = card("scheduled-chains");
    const rows = schedules.getByTestId("schedule-row");
    await page.reload();
    await openSettings();
    await rows.first().waitFor();
    const add = schedules.getByRole("button", { name: "+ Add schedule" });
    const form = schedules.getByTestId("schedule-form");
    const chainSelect = form.getByLabel("Chain");
    const intervalSelect = form.getByLabel("Interval");
    const scheduleButton = form.getByRole("button", { name: "Schedule", exact: true });
    const errorBox = schedules.getByTestId("schedule-error");

    await add.click();
    assert.equal(await add.count(), 0, "the add button hides while the form is open");
    assert.deepEqual(await chainSelect.locator("option").allTextContents(), ["Select a chain…", "Weekly stock look", "Month-end close (shared)"]);
    assert.equal(await intervalSelect.inputValue(), "every_1d");
    assert.ok(await scheduleButton.isDisabled(), "nothing to schedule before a chain is chosen");

    // The form offers only intervals the back end takes; one it refuses (as from an older page) is slipped
    // into the list to see the refusal reach the error box as it comes, with nothing stored.
    await chainSelect.selectOption({ label: "Weekly stock look" });
    await intervalSelect.evaluate((select) => {
      select.options[0].value = "every_10s";
    });
    await intervalSelect.selectOption("every_10s");
    await scheduleButton.click();
    await errorBox.waitFor();
    assert.equal(await errorBox.textContent(), "Use every_Ns, every_Nm, every_Nh, or every_Nd with an interval of at least 30 seconds");
    assert.deepEqual((await ok("list_chain_schedules", {})).map((s) => s.id), ["sched-old"]);
    await form.getByRole("button", { name: "Cancel" }).click();
    await errorBox.waitFor({ state: "detached" });
    await form.waitFor({ state: "detached" });

    await add.click();
    await chainSelect.selectOption({ label: "Weekly stock look" });
    await intervalSelect.selectOption({ label: "Every 4 hours" });
    await shoot(schedules, "settings-scheduled-chains-form.png");
    await scheduleButton.click();
    await form.waitFor({ state: "detached" });
    await rows.nth(1).waitFor();
    await add.click();
    assert.equal(await intervalSelect.inputValue(), "every_1d", "the form starts over after a schedule");
    await chainSelect.selectOption({ label: "Month-end close (shared)" });
    await scheduleButton.click();
    await form.waitFor({ state: "detached" });
    await rows.nth(2).waitFor();

    const stored = await ok("list_chain_schedules", {});
    const byChain = Object.fromEntries(stored.map((s) => [s.chain_id, s]));
    assert.deepEqual(Object.keys(byChain).sort(), [sharedId, local.id, "gone-1"].sort());
    assert.equal(byChain[local.id].chain_source, "local");
    assert.equal(byChain[local.id].cron_expr, "every_4h");
    assert.equal(byChain[sharedId].chain_source, "shared", "a shared chain is scheduled by its library id");
    assert.equal(byChain[sharedId].cron_expr, "every_1d");
    for (const s of [byChain[local.id], byChain[sharedId]]) {
      assert.match(s.id, /^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/);
      assert.equal(s.enabled, true);
      assert.equal(s.next_run_at, null, "due at the scheduler's next pass");
    }

    // The list: the chain's name, then the interval written out in capitals (and, should a scheduler pass
    // have fired it meanwhile, its last run).
    const listed = async () =>
      rows.evaluateAll((rs) => rs.map((r) => [r.querySelector(".cl-list__name").textContent, r.querySelector(".cl-list__meta").innerText]));
    const fired = "( · LAST: \\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d · RESULT: [A-Z ]+)?$";
    const [newer, older, missing] = await listed();
    assert.equal(newer[0], "Month-end close");
    assert.match(newer[1], new RegExp(`^EVERY DAY${fired}`));
    assert.equal(older[0], "Weekly stock look");
    assert.match(older[1], new RegExp(`^EVERY 4 HOURS${fired}`));
    // A schedule whose chain is gone, with a last run stored as an RFC 3339 time and its result.
    assert.deepEqual(missing, ["(missing chain gone-1)", "EVERY 30 MINUTES · LAST: 2026-12-01 08:30 · RESULT: NEEDS OPERATOR"]);
    assert.match(await rows.nth(2).getAttribute("class"), /cl-list__item--off/, "a switched-off schedule is faded");

    // Switched off and on again, by its state button; the list follows the store.
    const first = rows.first();
    await first.getByRole("button", { name: "Enabled" }).click();
    await first.getByRole("button", { name: "Disabled" }).waitFor();
    assert.match(await first.getAttribute("class"), /cl-list__item--off/);
    assert.equal((await ok("list_chain_schedules", {})).find((s) => s.chain_id === sharedId).enabled, false);
    await first.getByRole("button", { name: "Disabled" }).click();
    await first.getByRole("button", { name: "Enabled" }).waitFor();
    assert.doesNotMatch(await first.getAttribute("class"), /cl-list__item--off/);

    await shoot(schedules, "settings-scheduled-chains.png");
    await page.setViewportSize({ width: 1024, height: 700 });
    assert.ok((await schedules.evaluate((el) => el.scrollWidth - el.clientWidth)) <= 1, "the card does not overflow sideways");
    await shoot(schedules, "settings-scheduled-chains-1024.png");
    await page.setViewportSize({ width: 1400, height: 900 });

    for (let left = 3; left > 0; left--) {
      await rows.first().getByRole("button", { name: "Remove" }).click();
      await page.getByRole("alertdialog", { name: "Remove schedule" }).getByRole("button", { name: "Remove" }).click();
      await page.waitForFunction((n) => document.querySelectorAll('[data-testid="schedule-row"]').length === n, left - 1);
    }
    await schedules.getByText('No scheduled chains. Click "+ Add schedule" to create one.', { exact: true }).waitFor();
    assert.deepEqual(await ok("list_chain_schedules", {}), []);
    assert.equal(await errorBox.count(), 0);
  });

  it("fits the cards in a small window", async () => {
    await page.setViewportSize({ width: 1024, height: 700 });
    const mobile = card("mobile-device");
    await mobile.getByRole("button", { name: "Show QR Code" }).click();
    await mobile.getByRole("img", { name: "Pairing QR code" }).waitFor();
    for (const id of ["mobile-device", "webhooks"]) {
      const c = card(id);
      const overflow = await c.evaluate((el) => el.scrollWidth - el.clientWidth);
      assert.ok(overflow <= 1, `${id} does not overflow sideways`);
      await shoot(c, `settings-${id}-1024.png`);
    }
    await mobile.getByRole("button", { name: "Hide" }).click();
    await page.setViewportSize({ width: 1400, height: 900 });
  });

  /** Opens the "▦" dialog of the record on screen, checks the card, and answers the decoded code text. */
  const recordQr = async (label, view) => {
    await page.getByRole("button", { name: `Show QR code for ${label}` }).click();
    const dialog = page.getByTestId("share-qr-dialog");
    await dialog.getByRole("img", { name: "QR code" }).waitFor();
    assert.equal(await dialog.locator("h2").textContent(), label);
    assert.equal(await dialog.getByTestId("qr-description").textContent(), `Entity: ${label} (${view})`);
    const box = await dialog.getByRole("img", { name: "QR code" }).boundingBox();
    assert.equal(Math.round(box.width), 220);
    // The raw text goes to the clipboard; decoded, it is the record.
    await served.browser.context.grantPermissions(["clipboard-read", "clipboard-write"], { origin: served.server.origin });
    await dialog.getByRole("button", { name: "Copy Raw" }).click();
    const raw = await page.evaluate(() => navigator.clipboard.readText());
    assert.ok(raw.startsWith("QVLQR:"));
    assert.equal(await dialog.getByText(/chars · QR payload$/).textContent(), `${raw.length} chars · QR payload`);
    return { dialog, decoded: JSON.parse(Buffer.from(raw.slice(6), "base64").toString("utf8")) };
  };

  it("shows a customer's record as a QR code whose text decodes to the record", async () => {
    customer = await ok("create_customer", { input: { name: "Ærø Tools" } });
    await page.locator('.hv-nav__entry[data-view="customers"]').first().click();
    await page.locator(".rec-split__list tbody tr", { hasText: "Ærø Tools" }).click();
    const label = `${customer.customer_number} — Ærø Tools`;
    const { dialog, decoded } = await recordQr(label, "customers");
    assert.deepEqual(decoded, { t: "e", v: "customers", id: customer.id, l: label });
    await page.screenshot({ path: join(SCREENSHOTS, "record-qr-dialog.png") });
    await page.keyboard.press("Escape");
    await dialog.waitFor({ state: "detached" });
  });

  it("shows an invoice as a QR code of its number and customer", async () => {
    const order = await ok("create_sales_order", { input: { customer_id: customer.id, tax_rate_id: null, lines: [{ description: "Hinges", qty: 4, unit_price: 2.5 }] } });
    const invoice = await ok("generate_invoice", { salesOrderId: order.id });
    await page.locator('.hv-nav__entry[data-view="invoices"]').first().click();
    await page.locator(".rec-split__list tbody tr", { hasText: invoice.invoice_number }).locator("td").first().click();
    await page.getByTestId("invoice-detail").locator(".sales-head__number", { hasText: invoice.invoice_number }).waitFor();
    const label = `${invoice.invoice_number} — Ærø Tools`;
    const { dialog, decoded } = await recordQr(label, "invoices");
    assert.deepEqual(decoded, { t: "e", v: "invoices", id: invoice.id, l: label });
    await dialog.getByRole("button", { name: "Done" }).click();
    await dialog.waitFor({ state: "detached" });
  });

  it("left nothing in the console", () => {
    assert.deepEqual(problems, []);
  });
});
