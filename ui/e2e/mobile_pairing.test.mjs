// A paired device keeps its pairing while the pairing card stays open: the card fetches a new code every five
// minutes, and the token a device already uses is still answered afterwards. The page's clock is moved on.
import assert from "node:assert/strict";
import { after, before, describe, it } from "node:test";
import { APP_VERSION, OWN_MOBILE_PORT_CONFIG, startBrowser, startServer } from "./harness.mjs";

describe("pairing a mobile device", () => {
  let server;
  let browser;
  let page;

  before(async () => {
    // The mobile server on a port of its own choosing, so that nothing else on the machine holds it.
    server = await startServer({
      config: OWN_MOBILE_PORT_CONFIG,
    });
    browser = await startBrowser();
    page = await browser.context.newPage();
    await page.clock.install();
    await page.goto(server.url);
    await page.locator('[data-testid="strip-rev"]', { hasText: APP_VERSION }).waitFor({ timeout: 120_000 });
  });

  after(async () => {
    await browser?.close();
    await server?.stop();
  });

  const pairingReply = () =>
    page.waitForResponse((r) => new URL(r.url()).pathname === "/ipc/generate_pairing_qr").then(async (r) => (await r.json()).ok);
  // The device's request, as the companion app makes it: the chain list with its bearer token.
  const deviceAsks = async (pairing, token) => {
    const port = new URL(pairing.url).port;
    const r = await fetch(`http://127.0.0.1:${port}/api/chains`, { headers: { Authorization: `Bearer ${token}` } });
    return r.status;
  };

  it("still answers a paired device after the card has shown new codes past five minutes", async () => {
    await page.locator('.hv-nav__entry[data-view="settings"]').first().click();
    const mobile = page.getByTestId("settings-card-mobile-device");
    const first = pairingReply();
    await mobile.getByRole("button", { name: "Show QR Code" }).click();
    const paired = await first;
    await mobile.getByRole("img", { name: "Pairing QR code" }).waitFor();
    assert.equal(await deviceAsks(paired, paired.token), 200);

    // Five minutes and a second on, the card has fetched a new code on its own.
    const next = pairingReply();
    await page.clock.runFor(301_000);
    const renewed = await next;
    assert.notEqual(renewed.token, paired.token);
    await page.waitForFunction(() => /^Expires in (5:00|4:59)$/.test(document.querySelector('[data-testid="pairing-expires"]')?.textContent ?? ""));
    assert.equal(await deviceAsks(paired, paired.token), 200, "the device paired before is still answered");
    assert.equal(await deviceAsks(renewed, renewed.token), 200, "the new code pairs the next device");

    // A code no device used is replaced by the next one.
    const third = pairingReply();
    await mobile.getByRole("button", { name: "Regenerate Code" }).click();
    const latest = await third;
    assert.equal(await deviceAsks(latest, paired.token), 200);
    assert.equal(await deviceAsks(latest, "0".repeat(24)), 401);
  });
});
