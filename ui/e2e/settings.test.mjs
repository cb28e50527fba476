// The settings view in a browser: its cards, rebinding a key that then works and survives a reload,
// the backup preferences and the automatic backups they lead to, and view profiles saved, exported and imported, with screenshots.
import assert from "node:assert/strict";
import { existsSync, readFileSync, readdirSync } from "node:fs";
import { join } from "node:path";
import { after, before, describe, it } from "node:test";
import { APP_VERSION_TEXT, SCREENSHOTS, openServedPage } from "./harness.mjs";

describe("the settings view", () => {
  let served;
  let server;
  let page;
  let problems;

  before(async () => {
    ({ server, page, problems } = served = await openServedPage());
  });

  after(() => served?.close());

  const openSettings = async () => {
    await page.locator('.hv-nav__entry[data-view="settings"]').first().click();
    await page.getByTestId("settings-view").waitFor();
  };
  const stored = (key) => page.evaluate((k) => JSON.parse(localStorage.getItem(k) ?? "null"), key);
  const binding = (action) => page.getByTestId(`hotkey-${action}`);
  const paletteOpen = () => page.$eval(".hv-app", (a) => a.dataset.paletteOpen);

  it("shows its cards in one centred column under the view's header", async () => {
    await openSettings();
    assert.equal(await page.locator("h1").textContent(), "Settings");
    assert.equal(await page.$eval(".hv-header .hv-pn", (e) => e.textContent), "§ 0.01 Settings");
    assert.deepEqual(await page.$$eval(".hv-settings__title", (ts) => ts.map((t) => t.textContent)), [
      "Company Information",
      "Preferences",
      "Keyboard Shortcuts",
      "View Profiles",
      "Tax Rates",
      "Product Classes",
      "Clear business data",
      "Smart Backups",
      "Database Backup",
      "Import Data",
      "Export Data",
      "Connect Mobile Device",
      "Webhooks & API Hooks",
      "Scheduled chains",
      "Sample Data",
    ]);
    const column = await page.getByTestId("settings-view").boundingBox();
    const main = await page.locator("main").boundingBox();
    assert.ok(column.width <= 600);
    assert.ok(Math.abs(column.x + column.width / 2 - (main.x + main.width / 2)) < 12, "the column is centred");
    const ticked = await page.$$eval('[data-testid="backup-triggers"] input:checked', (bs) => bs.map((b) => b.parentElement.textContent));
    assert.deepEqual(ticked, ["Restore Database"]);
    await page.screenshot({ path: join(SCREENSHOTS, "settings-top.png") });
  });

  it("rebinds the palette key, which then works in place of the old one and stays after a reload", async () => {
    await binding("command_palette").click();
    assert.equal(await binding("command_palette").textContent(), "press a key…");
    await page.screenshot({ path: join(SCREENSHOTS, "settings-shortcut-armed.png") });
    await page.keyboard.press("k");
    assert.equal(await binding("command_palette").textContent(), "k");
    assert.equal(await paletteOpen(), "false", "the captured key reaches nothing else");
    assert.deepEqual(await stored("quorvalinde-hotkeys"), { command_palette: "k", new_record: "n", open_help: "f1" });

    await page.reload();
    await page.locator('[data-testid="strip-rev"]', { hasText: APP_VERSION_TEXT }).waitFor();
    // The set-up wizard of the fresh database starts on its first field: the keys are the page's
    // once that field is left.
    await page.getByTestId("onboarding-wizard").locator("input").first().waitFor();
    await page.evaluate(() => document.activeElement.blur());
    await page.keyboard.press("g");
    assert.equal(await paletteOpen(), "false");
    await page.keyboard.press("k");
    assert.equal(await paletteOpen(), "true");
    await page.keyboard.press("Escape");
    assert.equal(await paletteOpen(), "false");
    await openSettings();
    assert.equal(await binding("command_palette").textContent(), "k");

    await binding("open_help").click();
    await page.keyboard.press("Escape");
    assert.equal(await binding("open_help").textContent(), "f1");
    await page.getByRole("button", { name: "Reset to defaults" }).click();
    assert.equal(await binding("command_palette").textContent(), "g");
    assert.equal(await stored("quorvalinde-hotkeys"), null);
  });

  it("keeps the backup preferences across a reload", async () => {
    await page.getByLabel("Enable automatic backups").check();
    await page.getByTestId("settings-card-smart-backups").getByRole("combobox").selectOption({ label: "4 hours" });
    await page.getByLabel("Restore Database").uncheck();
    await page.getByLabel("CSV Import").check();
    assert.deepEqual(await stored("quorvalinde-backup-config"), {
      state: { autoBackupEnabled: true, autoBackupIntervalMinutes: 240, triggerActions: ["import_csv"] },
      version: 0,
    });
    await page.screenshot({ path: join(SCREENSHOTS, "settings-backups.png"), fullPage: true });
    await page.getByTestId("settings-card-smart-backups").screenshot({ path: join(SCREENSHOTS, "settings-smart-backups.png") });
    await page.reload();
    await openSettings();
    assert.equal(await page.getByTestId("settings-card-smart-backups").getByRole("combobox").inputValue(), "240");
    assert.equal(await page.getByLabel("CSV Import").isChecked(), true);
    assert.equal(await page.getByLabel("Restore Database").isChecked(), false);
  });

  it("saves, exports and imports view profiles with the file names and errors of the format", async () => {
    const card = page.getByTestId("settings-card-profiles");
    // Imports read their file asynchronously: wait for each message before comparing it whole.
    const messageIs = async (text) => {
      const message = card.getByTestId("profiles-message");
      await message.filter({ hasText: text }).waitFor();
      assert.equal(await message.textContent(), text);
    };
    await card.getByPlaceholder("Profile name…").fill("Floor/Line 2");
    await card.getByRole("button", { name: "Save Current" }).click();
    await messageIs('Profile "Floor/Line 2" saved.');

    const rows = card.getByTestId("profile-row");
    const [download] = await Promise.all([page.waitForEvent("download"), rows.nth(1).getByRole("button", { name: "Export" }).click()]);
    assert.equal(download.suggestedFilename(), "Floor_Line 2.quorvalinde-profile.json");
    const exported = JSON.parse(readFileSync(await download.path(), "utf8"));
    assert.equal(exported.name, "Floor/Line 2");
    assert.equal(exported.state.nav.order.length, 24);

    const [builtin] = await Promise.all([page.waitForEvent("download"), rows.nth(0).getByRole("button", { name: "Export" }).click()]);
    assert.equal(builtin.suggestedFilename(), "Default.quorvalinde-profile.json");

    const input = card.getByTestId("profile-import-input");
    await input.setInputFiles({ name: "bad.json", mimeType: "application/json", buffer: Buffer.from(JSON.stringify({ ...exported, version: "1" })) });
    await messageIs("Unsupported profile version.");
    await input.setInputFiles({ name: "good.json", mimeType: "application/json", buffer: Buffer.from(JSON.stringify({ ...exported, name: "Shared" })) });
    await messageIs("Profile imported successfully.");
    await card.getByTestId("profile-name").nth(2).waitFor();
    assert.deepEqual(await card.getByTestId("profile-name").allTextContents(), ["Default", "Floor/Line 2", "Shared"]);

    await rows.nth(2).getByRole("button", { name: "☆" }).click();
    const starred = (await stored("quorvalinde-profiles"))[1].id;
    await page.waitForFunction((id) => localStorage.getItem("quorvalinde-default-profile") === id, starred);
    await card.screenshot({ path: join(SCREENSHOTS, "settings-profiles.png") });
    assert.deepEqual(problems, []);
  });

  it("shows where the automatic backups go and how many there are, and backs up on the timer without a warning", async () => {
    await openSettings();
    const card = page.getByTestId("settings-card-smart-backups");
    const autoFolder = join(server.dataDir, "backups", "auto");
    assert.equal(await card.getByTestId("backup-location").textContent(), `Backup location: ${server.dataDir}/backups/auto/`);
    assert.equal(await card.getByTestId("backup-count").textContent(), "Auto backups stored: 0 (max 24 kept)");
    assert.equal(existsSync(autoFolder), false, "looking creates no folder");

    // The page's own clock, so that a quarter of an hour passes at once.
    await page.clock.install();
    await page.reload();
    await openSettings();
    await card.getByLabel("Enable automatic backups").check();
    await card.getByRole("combobox").selectOption({ label: "15 minutes" });
    await page.clock.fastForward("15:01");
    const backups = () => (existsSync(autoFolder) ? readdirSync(autoFolder) : []);
    // The copy is written under a temporary name and renamed when complete: wait for the finished file.
    const finished = () => backups().some((name) => name.endsWith(".db"));
    for (let i = 0; i < 600 && !finished(); i++) await new Promise((r) => setTimeout(r, 100));
    assert.equal(backups().length, 1);
    assert.match(backups()[0], /^auto_scheduled_\d{4}-\d\d-\d\d_\d\d-\d\d-\d\d_\d{9}\.db$/);

    await page.locator('.hv-nav__entry[data-view="dashboard"]').first().click();
    await openSettings();
    await card.getByTestId("backup-count").filter({ hasText: "Auto backups stored: 1 (max 24 kept)" }).waitFor();
    assert.equal(await page.getByText("Automatic backup failed", { exact: false }).count(), 0);
    await card.screenshot({ path: join(SCREENSHOTS, "settings-smart-backups-stored.png") });
    assert.deepEqual(problems, []);
  });
});
