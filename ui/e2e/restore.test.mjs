// The data cards of the settings view in a browser against `plixa-erp serve`: a backup made, a customer
// added after it, the backup restored through a pasted path (with the before-action prompt), a bad file
// refused, and the business-data reset through its RESET field, which reloads the page and names the
// recovery backup.
import assert from "node:assert/strict";
import { existsSync, readFileSync, readdirSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { after, before, describe, it } from "node:test";
import { SCREENSHOTS, openServedPage } from "./harness.mjs";

describe("restoring a backup and clearing business data", () => {
  let served;
  let server;
  let page;
  let problems;
  let ok;

  before(async () => {
    ({ server, page, problems, ok } = served = await openServedPage());
  });

  after(() => served?.close());

  const openSettings = async () => {
    await page.locator('.hv-nav__entry[data-view="settings"]').first().click();
    await page.getByTestId("settings-view").waitFor();
  };
  const customers = async () => (await ok("list_customers", {})).map((c) => c.name).sort();
  const status = () => page.getByTestId("backup-status");

  it("places the two data cards around Smart Backups", async () => {
    await openSettings();
    const titles = await page.$$eval(".hv-settings__title", (ts) => ts.map((t) => t.textContent));
    const at = titles.indexOf("Smart Backups");
    assert.deepEqual(titles.slice(at - 1, at + 2), ["Clear business data", "Smart Backups", "Database Backup"]);
    assert.equal(await page.getByTestId("restore-choose").textContent(), "Choose backup file…");
    assert.equal(await page.getByTestId("restore-button").isDisabled(), true);
  });

  it("makes a backup, then restores it from the pasted path after the backup prompt", async () => {
    await ok("create_customer", { input: { name: "Kept Customer" } });
    await page.getByTestId("create-backup").click();
    await status().filter({ hasText: "Backup saved: " }).waitFor();
    const text = await status().textContent();
    // The whole path on the server, and the file itself as a download.
    const file = text.replace(/^Backup saved: /, "");
    assert.match(file, /\/backups\/quorvalinde_backup_[\d_-]+\.db$/);
    assert.ok(existsSync(file));
    const [download] = await Promise.all([page.waitForEvent("download"), page.getByTestId("backup-download").click()]);
    assert.equal(download.suggestedFilename(), file.split("/").pop());
    assert.deepEqual(readFileSync(await download.path()), readFileSync(file));
    await ok("create_customer", { input: { name: "Added Later" } });
    assert.deepEqual(await customers(), ["Added Later", "Kept Customer"]);

    await page.getByTestId("restore-path").fill(`  ${file}  `);
    await page.getByTestId("restore-button").click();
    await page.getByTestId("backup-prompt").waitFor();
    await page.getByRole("button", { name: "Backup & Continue" }).click();
    await status().filter({ hasText: "Restore complete" }).waitFor();
    assert.equal(await status().textContent(), "Restore complete. Please restart the application to reload all data.");
    assert.deepEqual(await customers(), ["Kept Customer"]);
    const backups = readdirSync(join(server.dataDir, "backups"));
    assert.ok(backups.some((n) => n.startsWith("pre_restore_database_")), backups.join(", "));
    assert.ok(readdirSync(join(server.dataDir, "backups", "auto")).some((n) => n.startsWith("auto_pre_action_")));
    await page.screenshot({ path: join(SCREENSHOTS, "settings-restore-done.png") });
  });

  it("backs up, downloads the backup and restores it from the file chosen in the browser", async () => {
    await page.getByTestId("create-backup").click();
    await status().filter({ hasText: "Backup saved: " }).waitFor();
    const [download] = await Promise.all([page.waitForEvent("download"), page.getByTestId("backup-download").click()]);
    const local = await download.path();
    await ok("create_customer", { input: { name: "After The Download" } });

    const [chooser] = await Promise.all([page.waitForEvent("filechooser"), page.getByTestId("restore-choose").click()]);
    await chooser.setFiles({ name: "downloaded.db", mimeType: "application/octet-stream", buffer: readFileSync(local) });
    assert.equal(await page.getByTestId("restore-path").inputValue(), "downloaded.db");
    await page.getByTestId("restore-button").click();
    await page.getByRole("button", { name: "Skip & Continue" }).click();
    await status().filter({ hasText: "Restore complete" }).waitFor();
    assert.deepEqual(await customers(), ["Kept Customer"]);
    assert.deepEqual(readdirSync(server.dataDir).filter((n) => n.startsWith("restore_upload_")), [], "the received copy is removed");
    await page.screenshot({ path: join(SCREENSHOTS, "settings-restore-uploaded.png") });
  });

  it("refuses a file that is not a backup, in red, and changes nothing", async () => {
    const bad = join(server.dataDir, "not-a-backup.db");
    writeFileSync(bad, "just some words, not a database at all, in a file of its own");
    await page.getByTestId("restore-path").fill(bad);
    await page.getByTestId("restore-button").click();
    await page.getByRole("button", { name: "Skip & Continue" }).click();
    await status().filter({ hasText: "Restore error" }).waitFor();
    assert.equal(await status().textContent(), "Restore error: file is not a database");
    const colour = await status().evaluate((e) => getComputedStyle(e).color);
    assert.notEqual(colour, await page.getByTestId("settings-view").evaluate((e) => getComputedStyle(e).color));
    assert.deepEqual(await customers(), ["Kept Customer"]);
  });

  it("clears the business data only after RESET is typed exactly, then reloads and names the recovery backup", async () => {
    const field = page.getByTestId("reset-confirm");
    const button = page.getByTestId("reset-button");
    for (const word of ["reset", "RESET ", "RESE"]) {
      await field.fill(word);
      assert.equal(await button.isDisabled(), true, JSON.stringify(word));
    }
    await page.evaluate(() => {
      localStorage.setItem("quorvalinde-auth-session", "{}");
      localStorage.setItem("quorvalinde.saved-graph-run.1", "{}");
    });
    await field.fill("RESET");
    assert.equal(await button.isDisabled(), false);
    const reloaded = page.waitForEvent("load");
    await button.click();
    await reloaded;
    await openSettings();
    const done = page.getByTestId("reset-done");
    await done.waitFor();
    const text = await done.textContent();
    const path = text.replace("Business data cleared. Recovery backup: ", "");
    assert.match(path, /\/backups\/pre_reset_business_data_\d{8}_\d{6}_[0-9a-f-]{36}\.db$/);
    assert.ok(existsSync(path));
    assert.deepEqual(await customers(), []);
    assert.deepEqual(
      await page.evaluate(() => [localStorage.getItem("quorvalinde-auth-session"), localStorage.getItem("quorvalinde.saved-graph-run.1")]),
      [null, null],
    );
    await page.screenshot({ path: join(SCREENSHOTS, "settings-reset-done.png") });

    // The recovery backup comes into the browser as it is, and puts back what the reset cleared.
    const [download] = await Promise.all([page.waitForEvent("download"), page.getByTestId("reset-backup-download").click()]);
    assert.equal(download.suggestedFilename(), path.split("/").pop());
    assert.deepEqual(readFileSync(await download.path()), readFileSync(path));
    await page.getByTestId("reset-backup-restore").click();
    const question = page.getByRole("alertdialog", { name: "Restore the recovery backup" });
    assert.equal(await question.getByTestId("dialog-subject").textContent(), path.split("/").pop());
    assert.equal(await page.evaluate(() => document.activeElement?.textContent), "Cancel");
    await question.getByRole("button", { name: "Restore", exact: true }).click();
    await page.getByTestId("backup-prompt").waitFor();
    await page.getByRole("button", { name: "Skip & Continue" }).click();
    await page.getByTestId("reset-recovery").getByTestId("backup-status").filter({ hasText: "Restore complete" }).waitFor();
    assert.deepEqual(await customers(), ["Kept Customer"]);
    await page.screenshot({ path: join(SCREENSHOTS, "settings-reset-restored.png") });
    assert.deepEqual(problems, []);
  });
});
