// The "Import Data" and "Export Data" cards of the settings view in a browser against `plixa-erp serve`: a
// customers file with a bad row and unusable credit limits previewed and imported (preview and summary name the
// same rows and values with the same words), the import started from the
// keyboard behind the backup prompt, an export downloaded, and an export the file system
// refuses shown in red on the data line; at both window sizes.
import assert from "node:assert/strict";
import { existsSync, readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { after, before, describe, it } from "node:test";
import { SCREENSHOTS, downloadedBy, openServedPage } from "./harness.mjs";

describe("importing and exporting data in the settings view", () => {
  let served;
  let server;
  let page;
  let problems;
  let ok;

  before(async () => {
    ({ server, page, problems, ok } = served = await openServedPage());
  });

  after(() => served?.close());

  const customers = async () => (await ok("list_customers", {})).map((c) => c.name).sort();
  const importCard = () => page.getByTestId("settings-card-import-data");
  const dataLine = () => page.getByTestId("settings-message-data");
  const pick = (name, text) => page.getByTestId("import-file").setInputFiles({ name, mimeType: "text/csv", buffer: Buffer.from(text) });

  it("places the cards after Database Backup, with the data message line between", async () => {
    await page.locator('.hv-nav__entry[data-view="settings"]').first().click();
    await page.getByTestId("settings-view").waitFor();
    const titles = await page.$$eval(".hv-settings__title", (ts) => ts.map((t) => t.textContent));
    const at = titles.indexOf("Database Backup");
    assert.deepEqual(titles.slice(at, at + 3), ["Database Backup", "Import Data", "Export Data"]);
    assert.equal(await page.getByTestId("import-run").isDisabled(), true);
    const labels = await page.getByTestId("settings-card-export-data").locator("button").allTextContents();
    assert.equal(labels.length, 10);
    assert.deepEqual(labels.slice(3, 6), ["Export Sales Orders", "Export Invoices", "Export Purchase Orders"]);
    assert.equal(labels[9], "Export QuickBooks IIF");
  });

  it("previews a customers file and imports it, naming the refused row and the values left empty alike", async () => {
    await importCard().scrollIntoViewIfNeeded();
    await page.getByTestId("import-kind").selectOption("customers");
    await pick("customers.csv", 'name,email,phone,address,terms,credit_limit\nAcme Tools,a@acme.test,,"1 Main St, Springfield",Net 30,2500\n,nobody@x.test\n"Beta ""B"" Co"\nGamma Co,,,,,abc\nDelta Co,,,,,-5\n');
    const preview = page.getByTestId("import-preview");
    await preview.waitFor();
    assert.equal(await preview.locator("p").first().textContent(), "Preview (first 5 rows):");
    const first = await preview.locator("tr").first().locator("td").allTextContents();
    assert.deepEqual(first, ["name", "email", "phone", "address", "terms", "credit_limit"]);
    // A quoted comma stays in its cell, doubled quotes are one quote: as the import reads them.
    assert.deepEqual(await preview.locator("tr").nth(1).locator("td").allTextContents(), [
      "Acme Tools",
      "a@acme.test",
      "—",
      "1 Main St, Springfield",
      "Net 30",
      "2500",
    ]);
    assert.deepEqual(await preview.locator("tr").nth(2).locator("td").allTextContents(), ["—", "nobody@x.test"]);
    assert.deepEqual(await preview.locator("tr").nth(3).locator("td").allTextContents(), ['Beta "B" Co']);
    assert.equal(await page.getByTestId("import-row-count").textContent(), "5 data rows in the file");
    // What the import will do with the bad row and the bad values, each with its line.
    const refused = page.getByTestId("import-preview-refused");
    assert.equal(await refused.locator("p").textContent(), "Rows the import will skip (1):");
    assert.deepEqual(await refused.locator("li").allTextContents(), ["Row 3: name is required (line 3)"]);
    const leftOut = page.getByTestId("import-preview-left-out");
    assert.equal(await leftOut.locator("p").textContent(), "Values the import will leave empty (2):");
    assert.deepEqual(await leftOut.locator("li").allTextContents(), [
      'Row 5: credit_limit "abc" is not a number; left empty (line 5)',
      'Row 6: credit_limit "-5" is negative; left empty (line 6)',
    ]);
    await page.screenshot({ path: join(SCREENSHOTS, "settings-import-preview.png") });

    await page.getByTestId("import-run").click();
    const result = page.getByTestId("import-result");
    await result.waitFor();
    assert.equal(await result.locator(".hv-exchange__imported").textContent(), "Imported: 4");
    assert.deepEqual(await result.locator(".hv-exchange__skipped").allTextContents(), ["Skipped: 1", "Left empty: 2"]);
    assert.deepEqual(await page.getByTestId("import-errors").locator("li").allTextContents(), ["Row 3: name is required"]);
    assert.deepEqual(await page.getByTestId("import-left-out").locator("li").allTextContents(), [
      'Row 5: credit_limit "abc" is not a number; left empty',
      'Row 6: credit_limit "-5" is negative; left empty',
    ]);
    assert.equal(await preview.count(), 0);
    assert.equal(await page.getByTestId("import-run").isDisabled(), true);
    assert.deepEqual(await customers(), ["Acme Tools", 'Beta "B" Co', "Delta Co", "Gamma Co"]);
    await page.screenshot({ path: join(SCREENSHOTS, "settings-import-result.png") });
  });

  it("previews a file with a byte-order mark, CRLF line ends and a line break inside quotes as the import reads it", async () => {
    await page.getByTestId("import-kind").selectOption("vendors");
    const text = '\uFEFFname,email,phone,address\r\n"Forge Co",f@forge.test,,"12 Forge Rd\r\nDayton, OH"\r\n\r\n"Open quote,x\r\nLost\r\n';
    await pick("vendors.csv", text);
    const preview = page.getByTestId("import-preview");
    await preview.waitFor();
    const rows = await preview.locator("tr").evaluateAll((trs) => trs.map((tr) => [...tr.cells].map((td) => td.textContent)));
    assert.deepEqual(rows, [
      ["name", "email", "phone", "address"],
      ["Forge Co", "f@forge.test", "—", "12 Forge Rd\r\nDayton, OH"],
      ["Row 3: the quote opened on line 5 is never closed"],
    ]);
    assert.equal(await page.getByTestId("import-row-count").textContent(), "2 data rows in the file");
    // The line break is shown as one: the cell reads as two lines.
    const shown = await preview.locator("tr").nth(1).locator("td").nth(3).innerText();
    assert.deepEqual(shown.split(/\r?\n/), ["12 Forge Rd", "Dayton, OH"]);
    await page.screenshot({ path: join(SCREENSHOTS, "settings-import-preview-quoted.png") });
  });

  it("runs a parts import from the keyboard behind the backup prompt, and changing the kind clears the result", async () => {
    await page.getByText("CSV Import", { exact: true }).click();
    await page.getByTestId("import-kind").selectOption("parts");
    assert.equal(await page.getByTestId("import-result").count(), 0);
    await pick("parts.csv", "description,category,uom,avg_cost\nBracket,Hardware,EA,2.5\nBad,,,abc\n");
    await page.getByTestId("import-preview").waitFor();
    await page.getByTestId("import-run").focus();
    await page.keyboard.press("Enter");
    await page.getByTestId("backup-prompt").waitFor();
    await page.getByRole("button", { name: "Skip & Continue" }).click();
    await page.getByTestId("import-result").waitFor();
    assert.deepEqual(await page.getByTestId("import-errors").locator("li").allTextContents(), [
      "Row 3: avg_cost must be a finite nonnegative number",
    ]);
    assert.deepEqual((await ok("list_parts", {})).map((p) => p.description), ["Bracket"]);
    await page.getByText("CSV Import", { exact: true }).click();
  });

  it("downloads an export and shows a refused one in red on the data line", async () => {
    const exportCard = page.getByTestId("settings-card-export-data");
    await exportCard.scrollIntoViewIfNeeded();
    // The CSV arrives as a download: the path on the serving machine is in the address it came from.
    const { download, path } = await downloadedBy(page, page.getByTestId("export-customers"));
    assert.equal(download.suggestedFilename(), path.split("/").pop());
    assert.match(path, /\/customers\/customers_\d{4}-\d{2}-\d{2}\.csv$/);
    assert.ok(existsSync(path));
    assert.match(readFileSync(path, "utf8"), /^customer_number,name,email,phone,terms\n/);

    // A plain file where the vendors folder belongs: the export cannot make its folder.
    writeFileSync(join(server.dataDir, "vendors"), "in the way");
    await page.getByTestId("export-vendors").click();
    await dataLine().filter({ hasText: "Export error: " }).waitFor();
    const colour = await dataLine().evaluate((e) => getComputedStyle(e).color);
    const red = await page.evaluate(() => {
      const probe = document.createElement("span");
      probe.style.color = "var(--accent-red)";
      document.body.appendChild(probe);
      const c = getComputedStyle(probe).color;
      probe.remove();
      return c;
    });
    assert.equal(colour, red);
    assert.equal(await page.getByTestId("export-vendors").textContent(), "Export Vendors");
    await page.screenshot({ path: join(SCREENSHOTS, "settings-export-error.png") });
  });

  it("keeps every control of both cards in view at 1024 by 700", async () => {
    await page.setViewportSize({ width: 1024, height: 700 });
    await importCard().scrollIntoViewIfNeeded();
    for (const id of ["import-kind", "import-file", "import-template", "import-run"]) {
      const box = await page.getByTestId(id).boundingBox();
      assert.ok(box && box.x >= 0 && box.x + box.width <= 1024, id);
    }
    const card = await page.getByTestId("settings-card-export-data").boundingBox();
    for (const button of await page.getByTestId("settings-card-export-data").locator("button").all()) {
      const box = await button.boundingBox();
      assert.ok(box.x >= card.x && box.x + box.width <= card.x + card.width);
    }
    await page.screenshot({ path: join(SCREENSHOTS, "settings-data-exchange-1024.png") });
    await page.setViewportSize({ width: 1440, height: 900 });
    assert.deepEqual(problems.filter((p) => !p.includes("404")), []);
  });
});
