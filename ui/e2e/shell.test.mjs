// The shell frame in a browser: navigation, reordering with favourites, the three themes and the mixer,
// with a screenshot of each theme at the window's size.
import assert from "node:assert/strict";
import { join } from "node:path";
import { after, before, describe, it } from "node:test";
import { APP_VERSION_TEXT, SCREENSHOTS, holdChunk, openServedPage } from "./harness.mjs";

describe("the shell frame", () => {
  let served;
  let page;
  let problems;

  before(async () => {
    ({ page, problems } = served = await openServedPage());
  });

  after(() => served?.close());

  const entry = (view) => page.locator(`.hv-nav__entry[data-view="${view}"]`).first();
  const sidebarViews = () => page.$$eval(".hv-nav__entry", (es) => es.map((e) => e.dataset.view));
  const heading = () => page.locator("h1").textContent();
  const section = () => page.$eval(".hv-header", (h) => h.querySelector(".hv-pn")?.textContent ?? "");
  const stored = (key) => page.evaluate((k) => JSON.parse(localStorage.getItem(k) ?? "null"), key);

  it("starts on the dashboard and opens each view from the sidebar with its title and section", async () => {
    assert.equal(await heading(), "Dashboard");
    assert.equal(await section(), "§ 1.00 Dashboard");
    assert.equal((await sidebarViews()).length, 24);
    assert.equal(await page.getByTestId("brand-line").textContent(), "HV-QUOR-001 · Rev 1.0.1");
    const strip = await page.getByTestId("title-strip").innerText();
    assert.match(strip, /^DRAWING HV-QUOR-001\s+REV 1\.0\.1\s+DATE \d{4}-\d{2}-\d{2}\s+STATUS RELEASED$/);

    for (const [view, title, sec] of [
      ["vendor_bills", "Vendor Bills", "§ 4.03 Vendor Bills"],
      ["rma", "RMAs", "§ 4.04 RMAs"],
      ["help", "Help", ""],
    ]) {
      await entry(view).click();
      assert.equal(await heading(), title);
      assert.equal(await section(), sec);
      assert.equal(await entry(view).getAttribute("data-active"), "true");
    }
    await page.getByTestId("help-view").waitFor();

    await page.keyboard.press("F1");
    await entry("parts").click();
    await page.keyboard.press("F1");
    assert.equal(await heading(), "Help");
    assert.deepEqual(problems, []);
  });

  it("reorders by dragging in edit mode, saving each move at once, and keeps order and favourites after a reload", async () => {
    await page.getByRole("button", { name: "Edit" }).click();
    const box = async (view) => (await entry(view).boundingBox());
    const start = await box("dashboard");
    await page.mouse.move(start.x + 60, start.y + start.height / 2);
    await page.mouse.down();
    for (const view of ["mixer", "corvanti_link", "sales_orders"]) {
      const b = await box(view);
      await page.mouse.move(b.x + 60, b.y + b.height / 2, { steps: 4 });
    }
    const moved = (await stored("quorvalinde-nav-order")).slice(0, 4);
    assert.deepEqual(moved, ["mixer", "corvanti_link", "sales_orders", "dashboard"]);
    await page.screenshot({ path: join(SCREENSHOTS, "shell-sidebar-editing.png") });
    await page.mouse.up();

    await entry("parts").locator(".hv-nav__fav").click();
    await entry("mixer").locator(".hv-nav__fav").click();
    assert.equal(await heading(), "Help", "marking a favourite opens nothing");
    await page.getByRole("button", { name: "Done" }).click();

    await page.reload();
    await page.locator('[data-testid="strip-rev"]', { hasText: APP_VERSION_TEXT }).waitFor();
    assert.deepEqual((await sidebarViews()).slice(0, 5), ["mixer", "corvanti_link", "sales_orders", "dashboard", "customers"]);
    assert.deepEqual(await stored("quorvalinde-nav-favorites"), ["parts", "mixer"]);
    assert.equal(await heading(), "Dashboard");
  });

  it("switches between the three themes, with the fonts shipped in the page", async () => {
    const tokens = () =>
      page.evaluate(() => {
        const css = getComputedStyle(document.documentElement);
        return ["--hv-c-bg", "--hv-c-ink", "--hv-c-muted", "--accent-blue", "--accent-orange"].map((t) => css.getPropertyValue(t).trim());
      });
    assert.equal(await page.evaluate(() => localStorage.getItem("hv-theme")), "workshop");
    for (const [label, theme, expected] of [
      ["WRK", "workshop", ["#14120e", "#efe7d2", "#807762", "#e38b3a", "#e38b3a"]],
      ["MNL", "manila", ["#e5dcc0", "#1e1a12", "#766c51", "#a8371a", "#a8371a"]],
      ["INK", "ink", ["#0a0a0a", "#f1ecde", "#6c685e", "#c44a2a", "#c44a2a"]],
    ]) {
      await page.getByRole("group", { name: "Theme" }).getByRole("button", { name: label }).click();
      assert.equal(await page.evaluate(() => document.documentElement.dataset.hvTheme), theme);
      assert.equal(await page.evaluate(() => localStorage.getItem("hv-theme")), theme);
      assert.deepEqual(await tokens(), expected);
      await entry("customers").click();
      await page.evaluate(() => document.fonts.ready);
      await page.screenshot({ path: join(SCREENSHOTS, `shell-theme-${theme}.png`) });
    }
    const fonts = await page.evaluate(async () => {
      await document.fonts.ready;
      return ['800 22px "Archivo"', '500 10px "IBM Plex Mono"', '400 13px "Inter"'].map((f) => document.fonts.check(f));
    });
    assert.deepEqual(fonts, [true, true, true]);
    const used = await page.evaluate(() => [...document.fonts].filter((f) => f.status === "loaded").map((f) => f.family.replace(/"/g, "")));
    assert.ok(["Archivo", "IBM Plex Mono", "Inter"].every((f) => used.includes(f)), `loaded: ${used}`);

    await page.evaluate(() => localStorage.setItem("hv-theme", "paper"));
    await page.reload();
    await page.locator(".hv-themeswitch").waitFor();
    assert.equal(await page.evaluate(() => document.documentElement.dataset.hvTheme), "manila");
    assert.equal(await page.evaluate(() => localStorage.getItem("hv-theme")), "manila");
    await page.getByRole("button", { name: "WRK" }).click();
    assert.deepEqual(problems, []);
  });

  it("shows two to four views in the mixer and keeps the layout across a reload", async () => {
    const panels = () => page.$$eval(".hv-mixer__panel", (ps) => ps.map((p) => p.dataset.view));
    await entry("mixer").click();
    assert.deepEqual(await panels(), ["dashboard", "sales_orders"]);
    await page.getByRole("button", { name: "⊞ 4" }).click();
    await page.getByLabel("Panel 4 view").selectOption({ label: "Vendor Bills" });
    await page.getByRole("button", { name: "⊞ 3" }).click();
    const grid = await page.$$eval(".hv-mixer__panel", (ps) => ps.map((p) => {
      const r = p.getBoundingClientRect();
      return [Math.round(r.x), Math.round(r.y), Math.round(r.width)];
    }));
    assert.ok(grid[0][2] > grid[1][2] * 1.9, "the first of three panels spans both columns");
    assert.equal(grid[1][1], grid[2][1]);
    assert.ok(grid[1][1] > grid[0][1]);
    await page.screenshot({ path: join(SCREENSHOTS, "shell-mixer-three.png") });

    await page.reload();
    await entry("mixer").click();
    await page.getByRole("button", { name: "⊞ 4" }).click();
    assert.deepEqual(await panels(), ["dashboard", "sales_orders", "invoices", "vendor_bills"]);
    await page.screenshot({ path: join(SCREENSHOTS, "shell-mixer-four.png") });
    assert.deepEqual(problems, []);
  });

  it("shows a busy bar in a screen's place while its code loads, the focus staying on the entry that opened it", async () => {
    const code = await holdChunk(page, "NotesScreen");
    try {
      await page.reload();
      await entry("notes").focus();
      await page.keyboard.press("Enter");
      assert.equal(await heading(), "Notes");
      await page.locator('[data-testid="screen-loading"][aria-busy="true"]').waitFor();
      await page.screenshot({ path: join(SCREENSHOTS, "shell-screen-loading.png") });
      const focused = () => page.evaluate(() => document.activeElement?.closest(".hv-nav__entry")?.dataset.view ?? null);
      assert.equal(await focused(), "notes");
      code.release();
      await page.getByTestId("notes-screen").waitFor();
      assert.equal(await page.getByTestId("screen-loading").count(), 0);
      assert.equal(await focused(), "notes");
    } finally {
      await code.stop();
    }
    assert.deepEqual(problems, []);
  });
});
