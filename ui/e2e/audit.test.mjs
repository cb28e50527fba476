// The Audit Log screen in a browser: rows written by real customer and vendor changes, each naming its record,
// a row opened to its values before and after, the filters, and the empty table, with screenshots.
import assert from "node:assert/strict";
import { join } from "node:path";
import { after, before, describe, it } from "node:test";
import { callCommand } from "./backend.mjs";
import { SCREENSHOTS, openServedPage } from "./harness.mjs";

describe("the audit log screen", () => {
  let served;
  let page;
  let problems;
  let vendorId;

  before(async () => {
    ({ page, problems } = served = await openServedPage());
  });

  after(() => served?.close());

  const rows = () => page.getByTestId("audit-row");
  const rowCells = () => rows().evaluateAll((rs) => rs.map((r) => [...r.querySelectorAll("td")].map((td) => td.textContent)));

  it("lists the changes newest first with their action, type, record and the system user", async () => {
    const acme = await callCommand(page, "create_customer", { input: { name: "Acme Tooling" } });
    const vendor = await callCommand(page, "create_vendor", { input: { name: "Steel Supply" } });
    vendorId = vendor.id;
    await callCommand(page, "delete_customer", { id: acme.id });

    await page.locator('.hv-nav__entry[data-view="audit_log"]').first().click();
    await page.getByText("Audit Log", { exact: true }).first().waitFor();
    await rows().first().waitFor();
    const cells = await rowCells();
    assert.equal(cells.length, 3);
    const byAction = Object.fromEntries(cells.map((c) => [`${c[1]} ${c[2]}`, c]));
    assert.deepEqual(Object.keys(byAction).sort(), ["create customer", "create vendor", "delete customer"]);
    assert.equal(byAction["create vendor"][3], `${vendor.vendor_code} · Steel Supply`);
    // The delete wrote no values; the record is named from its other rows.
    assert.equal(byAction["delete customer"][3], `${acme.customer_number} · Acme Tooling`);
    for (const c of cells) {
      assert.match(c[0], /^\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2}$/);
      assert.equal(c[4], "system");
    }
    await page.screenshot({ path: join(SCREENSHOTS, "audit-log.png") });
  });

  it("opens a change to show the record's values before and after it", async () => {
    await callCommand(page, "update_vendor", { input: { id: vendorId, name: "Steel Supply Ltd", email: "sales@steel.test" } });
    await page.getByRole("button", { name: "Refresh" }).click();
    await page.waitForFunction(() => document.querySelectorAll('[data-testid="audit-row"]').length === 4);
    const update = rows().filter({ hasText: "update" });
    await update.click();
    const changes = page.getByTestId("audit-changes");
    await changes.waitFor();
    const table = await changes.evaluate((t) => [...t.tBodies[0].rows].map((r) => [...r.cells].map((c) => c.textContent)));
    const byField = Object.fromEntries(table.map(([f, ...rest]) => [f, rest]));
    assert.deepEqual(byField.name, ["Steel Supply", "Steel Supply Ltd"]);
    assert.deepEqual(byField.email, ["—", "sales@steel.test"]);
    assert.equal(await update.getAttribute("aria-expanded"), "true");
    await page.screenshot({ path: join(SCREENSHOTS, "audit-log-opened.png") });
    await update.press("Enter");
    await changes.waitFor({ state: "detached" });
  });

  it("filters by action and entity type, loading again on each change", async () => {
    // Waits until the table shows exactly these (action, type) pairs.
    const showing = (pairs) =>
      page.waitForFunction(
        (want) =>
          JSON.stringify([...document.querySelectorAll('[data-testid="audit-row"]')].map((r) =>
            [...r.querySelectorAll("td")].slice(1, 3).map((td) => td.textContent).join(" "))) === JSON.stringify(want),
        pairs,
      );
    await page.getByLabel("Action").selectOption("delete");
    await showing(["delete customer"]);

    await page.getByLabel("Action").selectOption("");
    await page.getByLabel("Entity type").selectOption("vendor");
    await showing(["update vendor", "create vendor"]);

    await page.getByLabel("Entity type").selectOption("invoice");
    await page.getByText("No audit entries found.", { exact: true }).waitFor();
    await page.screenshot({ path: join(SCREENSHOTS, "audit-log-empty.png") });

    await page.getByLabel("Entity type").selectOption("");
    await callCommand(page, "create_customer", { input: { name: "Late Arrival" } });
    await page.getByRole("button", { name: "Refresh" }).click();
    await page.waitForFunction(() => document.querySelectorAll('[data-testid="audit-row"]').length === 5);
    assert.deepEqual(problems, []);
  });
});
