// The settings cards of the mobile link, webhooks and chain schedules, and a record's QR code, in a
// browser against the real back end, at both window sizes, with screenshots.
import assert from "node:assert/strict";
import { join } from "node:path";
import { after, before, describe, it } from "node:test";
import { SCREENSHOTS, openServedPage } from "./harness.mjs";

describe("the chain feature's settings cards and record QR codes", () => {
  let served;
  let page;
  let problems;
  let ok;

  before(async () => {
    ({ page, problems, ok } = served = await openServedPage());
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
    await mobile.getByText("Scan from iPad or iPhone to connect instantly").waitFor();
    await mobile.getByRole("button", { name: "Show QR Code" }).click();
    await mobile.getByRole("img", { name: "Pairing QR code" }).waitFor();
    assert.equal(await mobile.getByTestId("pairing-expires").textContent(), "Expires in 5:00");
    assert.match(await mobile.getByTestId("pairing-url").textContent(), /^http:\/\/\d+\.\d+\.\d+\.\d+:\d+$/);
    const box = await mobile.getByRole("img", { name: "Pairing QR code" }).boundingBox();
    assert.equal(Math.round(box.width), 180);
    await page.waitForFunction(() => document.querySelector('[data-testid="pairing-expires"]')?.textContent === "Expires in 4:58", null, { timeout: 10_000 });
    await mobile.getByRole("button", { name: "Regenerate Code" }).click();
    await page.waitForFunction(() => document.querySelector('[data-testid="pairing-expires"]')?.textContent === "Expires in 5:00", null, { timeout: 10_000 });
    await shoot(mobile, "settings-mobile-device.png");
    await mobile.getByRole("button", { name: "Hide" }).click();
    await mobile.getByText("Scan from iPad or iPhone to connect instantly").waitFor();
  });

  it("adds, lists, disables and deletes webhooks, and reports a refused test delivery", async () => {
    const hooks = card("webhooks");
    await hooks.getByText("No webhooks configured. Add one to start receiving events.").waitFor();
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
    await page.getByText("URL is required").waitFor();
    await hooks.getByPlaceholder("https://hooks.example.com/quorvalinde").fill("https://hooks.example.com/in");
    await hooks.getByRole("button", { name: "Save Webhook" }).click();
    await page.getByText("Webhook saved").waitFor();

    const listed = await ok("list_webhooks", {});
    assert.equal(listed.length, 1);
    assert.equal(listed[0].events, `${events[1].key},${events[0].key}`);
    assert.equal(listed[0].secret, null, "the secret is never listed back");
    const row = hooks.getByTestId("webhook-row");
    assert.equal(await row.locator(".cl-list__name").textContent(), "Order bot");
    assert.equal(await row.locator(".cl-list__meta").last().textContent(), `Events: ${events[1].key}, ${events[0].key}`);
    await row.getByRole("button", { name: "Disable" }).click();
    await row.getByRole("button", { name: "Enable" }).waitFor();
    assert.match(await row.getAttribute("class"), /cl-list__item--off/);

    // The test delivery by keyboard: address, secret, then the button.
    await hooks.getByPlaceholder("https://...").fill("http://127.0.0.1:9/hook");
    await page.keyboard.press("Tab");
    await page.keyboard.type("k");
    await page.keyboard.press("Tab");
    await page.keyboard.press("Enter");
    await hooks.getByText("Test failed — check URL and try again").waitFor();
    await page.getByText(/^Test failed: URL rejected: must be a public HTTPS\/HTTP endpoint/).waitFor();
    await shoot(hooks, "settings-webhooks.png");

    await row.getByRole("button", { name: "Delete" }).click();
    await hooks.getByText("No webhooks configured. Add one to start receiving events.").waitFor();
    assert.deepEqual(await ok("list_webhooks", {}), []);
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

  it("shows a customer's record as a QR code whose text decodes to the record", async () => {
    const customer = await ok("create_customer", { input: { name: "Ærø Tools" } });
    await page.locator('.hv-nav__entry[data-view="customers"]').first().click();
    await page.locator(".rec-split__list tbody tr", { hasText: "Ærø Tools" }).click();
    const label = `${customer.customer_number} — Ærø Tools`;
    const button = page.getByRole("button", { name: `Show QR code for ${label}` });
    await button.click();
    const dialog = page.getByTestId("share-qr-dialog");
    await dialog.getByRole("img", { name: "QR code" }).waitFor();
    assert.equal(await dialog.locator("h2").textContent(), label);
    assert.equal(await dialog.getByTestId("qr-description").textContent(), `Entity: ${label} (customers)`);
    const box = await dialog.getByRole("img", { name: "QR code" }).boundingBox();
    assert.equal(Math.round(box.width), 220);
    // The raw text goes to the clipboard; decoded, it is the record.
    await served.browser.context.grantPermissions(["clipboard-read", "clipboard-write"], { origin: served.server.origin });
    await dialog.getByRole("button", { name: "Copy Raw" }).click();
    const raw = await page.evaluate(() => navigator.clipboard.readText());
    assert.ok(raw.startsWith("QVLQR:"));
    assert.deepEqual(JSON.parse(Buffer.from(raw.slice(6), "base64").toString("utf8")), { t: "e", v: "customers", id: customer.id, l: label });
    assert.equal(await dialog.getByText(/chars · QR payload$/).textContent(), `${raw.length} chars · QR payload`);
    await page.screenshot({ path: join(SCREENSHOTS, "record-qr-dialog.png") });
    await page.keyboard.press("Escape");
    await dialog.waitFor({ state: "detached" });
    assert.deepEqual(problems, []);
  });
});
