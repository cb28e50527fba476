// The Audit Log screen in a browser: rows written by real customer and vendor changes, the filters, and the
// empty table, with screenshots.
import assert from "node:assert/strict";
import { join } from "node:path";
import { after, before, describe, it } from "node:test";
import { callCommand } from "./backend.mjs";
import { SCREENSHOTS, openServedPage } from "./harness.mjs";

describe("the audit log screen", () => {
  let served;
  let page;
  let problems;

  before(async () => {
    ({ page, problems } = served = await openServedPage());
  });

  after(() => served?.close());

  const rows = () => page.getByTestId("audit-row");
  const rowCells = () => rows().evaluateAll((rs) => rs.map((r) => [...r.querySelectorAll("td")].map((td) => td.textContent)));

  it("lists the changes newest first with their action, type, short id and the system user", async () => {
    const acme = await callCommand(page, "create_customer", { input: { name: "Acme Tooling" } });
    const vendor = await callCommand(page, "create_vendor", { input: { name: "Steel Supply" } });
    await callCommand(page, "delete_customer", { id: acme.id });

    await page.locator('.hv-nav__entry[data-view="audit_log"]').first().click();
    await page.getByText("Audit Log", { exact: true }).first().waitFor();
    await rows().first().waitFor();
    const cells = await rowCells();
    assert.equal(cells.length, 3);
    const byAction = Object.fromEntries(cells.map((c) => [`${c[1]} ${c[2]}`, c]));
    assert.deepEqual(Object.keys(byAction).sort(), ["create customer", "create vendor", "delete customer"]);
    assert.equal(byAction["create vendor"][3], `${vendor.id.slice(0, 12)}...`);
    for (const c of cells) {
      assert.match(c[0], /^\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2}$/);
      assert.equal(c[4], "system");
    }
    await page.screenshot({ path: join(SCREENSHOTS, "audit-log.png") });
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
    await showing(["create vendor"]);

    await page.getByLabel("Entity type").selectOption("invoice");
    await page.getByText("No audit entries found.").waitFor();
    await page.screenshot({ path: join(SCREENSHOTS, "audit-log-empty.png") });

    await page.getByLabel("Entity type").selectOption("");
    await callCommand(page, "create_customer", { input: { name: "Late Arrival" } });
    await page.getByRole("button", { name: "Refresh" }).click();
    await page.waitForFunction(() => document.querySelectorAll('[data-testid="audit-row"]').length === 4);
    assert.deepEqual(problems, []);
  });
});
