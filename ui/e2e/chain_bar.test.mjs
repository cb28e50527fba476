// The chain bar in a browser against the real back end: a chain recorded from the customers screen (its
// first step taken when recording starts), played back from the bar step by step, shared as a QR code
// whose text decodes to the chain, and the bar at both window sizes, with screenshots.
import assert from "node:assert/strict";
import { join } from "node:path";
import { after, before, describe, it } from "node:test";
import { SCREENSHOTS, openServedPage } from "./harness.mjs";

describe("the chain bar", () => {
  let served;
  let page;
  let problems;
  let ok;
  let customer;

  before(async () => {
    ({ page, problems, ok } = served = await openServedPage());
    customer = await ok("create_customer", { input: { name: "Nørd Supplies" } });
    await served.browser.context.grantPermissions(["clipboard-read", "clipboard-write"], { origin: served.server.origin });
  });

  after(() => served?.close());

  const bar = () => page.getByTestId("chain-bar");
  const nav = (view) => page.locator(`.hv-nav__entry[data-view="${view}"]`).first();
  const stored = () => page.evaluate(() => JSON.parse(localStorage.getItem("quorvalinde-corvanti-links") ?? "[]"));

  it("records a chain from the record on screen, its clicks and its views", async () => {
    await bar().getByText("No chains yet — hit Record and navigate a workflow", { exact: true }).waitFor();
    await nav("customers").click();
    await page.locator(".rec-split__list tbody tr", { hasText: "Nørd Supplies" }).click();
    await page.getByTestId("customer-detail").waitFor();

    await bar().getByRole("button", { name: "RECORD" }).click();
    await bar().getByText("REC 1 steps", { exact: true }).waitFor();
    // What can be recorded pulses while recording.
    const outline = await page.getByRole("button", { name: "+ New Customer" }).evaluate((b) => getComputedStyle(b).outlineStyle);
    assert.equal(outline, "solid");
    await page.getByRole("button", { name: "Refresh" }).click();
    await bar().getByText("REC 2 steps", { exact: true }).waitFor();
    await nav("sales_orders").click();
    await bar().getByText("REC 3 steps", { exact: true }).waitFor();
    await page.screenshot({ path: join(SCREENSHOTS, "chain-bar-recording.png") });
    await page.getByRole("button", { name: "+ New Order" }).click();
    await page.getByRole("dialog").waitFor();
    await page.keyboard.press("Escape");
    await bar().getByText("REC 4 steps", { exact: true }).waitFor();

    await bar().getByRole("button", { name: "SAVE", exact: true }).click();
    const save = page.getByTestId("save-chain-dialog");
    await save.getByPlaceholder("e.g. Voucher Close").fill("Nørd order — 発注");
    await save.getByLabel("Persona").selectOption("Sales");
    await page.screenshot({ path: join(SCREENSHOTS, "chain-bar-save.png") });
    await save.getByPlaceholder("e.g. Voucher Close").press("Enter");
    await save.waitFor({ state: "detached" });
    await page.locator(".hv-toast", { hasText: 'Chain "Nørd order — 発注" saved with 4 steps' }).waitFor();

    const [chain] = await stored();
    assert.equal(chain.name, "Nørd order — 発注");
    assert.deepEqual(chain.steps, [
      { type: "navigate", view: "customers", entityId: customer.id, label: `Customers → ${customer.id}` },
      { type: "action", actionText: "Refresh", view: "customers", label: "Click: Refresh" },
      { type: "navigate", view: "sales_orders", label: "Sales Orders" },
      { type: "action", actionText: "+ New Order", view: "sales_orders", label: "Click: + New Order" },
    ]);
    assert.equal(chain.description, "select → Customers → Refresh → Sales Orders → + New Order");
    assert.deepEqual([chain.folder, chain.persona, chain.source, chain.entityScope, chain.useCount], ["Recorded", "Sales", "recorded", "customers", 0]);
  });

  it("plays the chain from the bar one step at a time", async () => {
    await nav("dashboard").click();
    await bar().getByRole("button", { name: /Nørd order/ }).first().click();
    const playback = bar().getByTestId("playback");
    await playback.waitFor();
    await page.getByTestId("customer-detail").waitFor();
    assert.equal(await playback.getByTestId("current-step").textContent(), `▶ Now Customers → ${customer.id}`);
    assert.deepEqual(await playback.locator(".cl-step").allTextContents(), ["→ Customers", "▶ Refresh", "→ Sales Orders", "▶ + New Order"]);
    // The next step's button is outlined.
    await page.locator("._cl-next-target", { hasText: "Refresh" }).waitFor();
    await page.screenshot({ path: join(SCREENSHOTS, "chain-bar-playing.png") });
    await playback.getByRole("button", { name: "NEXT" }).click();
    await playback.getByTestId("current-step").filter({ hasText: /^▶ Now Click: Refresh$/ }).waitFor();
    await playback.getByRole("button", { name: "NEXT" }).click();
    await page.locator('main[data-view="sales_orders"]').waitFor();
    await playback.getByRole("button", { name: "NEXT" }).click();
    await page.getByRole("dialog").waitFor();
    await page.keyboard.press("Escape");
    await playback.getByRole("button", { name: "NEXT" }).click();
    await playback.waitFor({ state: "detached" });
    assert.equal((await stored())[0].useCount, 1);
  });

  it("shares the chain as a QR code whose text decodes to the chain", async () => {
    await bar().getByRole("button", { name: "▲ ALL CHAINS (1)" }).click();
    const drawer = bar().getByTestId("chain-drawer");
    await drawer.getByText("§ All Chains · 1", { exact: true }).waitFor();
    assert.equal(await drawer.locator(".cl-drawer__folder").textContent(), "Recorded · 1");
    await page.screenshot({ path: join(SCREENSHOTS, "chain-bar-drawer.png") });
    await drawer.getByTitle("Show QR code for this chain").click();
    const dialog = page.getByTestId("share-qr-dialog");
    await dialog.getByRole("img", { name: "QR code" }).waitFor();
    assert.equal(await dialog.locator("h2").textContent(), "Nørd order — 発注");
    assert.equal(await dialog.getByTestId("qr-description").textContent(), "Chain: Nørd order — 発注");
    await dialog.getByRole("button", { name: "Copy Raw" }).click();
    const raw = await page.evaluate(() => navigator.clipboard.readText());
    assert.deepEqual(JSON.parse(Buffer.from(raw.replace(/^QVLQR:/, ""), "base64").toString("utf8")), {
      t: "c",
      n: "Nørd order — 発注",
      p: "Sales",
      s: [
        { t: "n", v: "customers", id: customer.id, l: `Customers → ${customer.id}` },
        { t: "a", v: "customers", a: "Refresh", l: "Click: Refresh" },
        { t: "n", v: "sales_orders", l: "Sales Orders" },
        { t: "a", v: "sales_orders", a: "+ New Order", l: "Click: + New Order" },
      ],
    });
    await page.screenshot({ path: join(SCREENSHOTS, "chain-bar-qr.png") });
    await dialog.getByRole("button", { name: "Done" }).click();
    await dialog.waitFor({ state: "detached" });
  });

  it("fits a small window with the sidebar collapsed, and collapses itself", async () => {
    await page.setViewportSize({ width: 1024, height: 700 });
    await page.getByRole("button", { name: /collapse/i }).first().click();
    // The bar's left edge follows the sidebar as it narrows.
    await page.waitForFunction(() => {
      const bar = document.querySelector('[data-testid="chain-bar"]').getBoundingClientRect();
      const sidebar = document.querySelector(".hv-sidebar").getBoundingClientRect();
      return sidebar.width < 100 && Math.abs(bar.left - sidebar.right) <= 2 && bar.right <= 1024;
    });
    await page.screenshot({ path: join(SCREENSHOTS, "chain-bar-1024.png") });
    await bar().getByTitle("Close drawer").click();
    await bar().getByTitle("Hide Corvanti Link bar").click();
    await bar().getByText("1 chain hidden", { exact: true }).waitFor();
    assert.equal(await page.evaluate(() => getComputedStyle(document.documentElement).getPropertyValue("--hv-cl-bar-reserve").trim()), "22px");
    await bar().getByTitle("Show Corvanti Link bar").click();
    await bar().getByRole("button", { name: "RECORD" }).waitFor();
    assert.deepEqual(problems, []);
  });
});
