// Chains in a browser: chains kept in the page's storage are mirrored to the back end when the page starts,
// and a two-node graph chain fired by its schedule runs in the page: the first node creates a customer on
// the customers screen, the second a vendor named after the new customer's number on the vendors screen,
// each through the link-action command; the page reports the run completed, and a second schedule of the
// same chain runs it again under a new run.
import assert from "node:assert/strict";
import { join } from "node:path";
import { after, before, describe, it } from "node:test";
import { callCommand } from "./backend.mjs";
import { APP_VERSION_TEXT, SCREENSHOTS, openServedPage } from "./harness.mjs";

// The scheduler looks for due schedules once a minute.
const FIRING_MS = 150_000;

const node = (id, view, command, params, x) => ({
  id, type: "action", label: id, x, y: 80, ports: [{ id: "in", side: "left" }, { id: "out", side: "right" }], view,
  config: { action: { command, params } },
});

const GRAPH_CHAIN = {
  id: "cl-1-graph", name: "New customer with a vendor", description: "2 nodes", persona: "Sales", folder: "Sales",
  steps: [], source: "manual", createdAt: "2026-12-16T08:00:00.000Z", useCount: 0,
  graph: {
    nodes: [
      node("n-customer", "customers", "create_customer", { name: "Chained Customer", email: "", phone: "" }, 80),
      node("n-vendor", "vendors", "create_vendor", { name: "Vendor for ${upstream.customer_number}", email: "", phone: "" }, 320),
    ],
    edges: [{ id: "e-1", fromNode: "n-customer", fromPort: "out", toNode: "n-vendor", toPort: "in" }],
  },
};
const LINEAR_CHAIN = {
  id: "cl-2-linear", name: "Look around", description: "", persona: "General", steps: [{ label: "Parts", view: "parts" }],
  source: "recorded", createdAt: "2026-12-16T08:00:00.000Z", useCount: 0,
};

describe("chains", () => {
  let served;
  let page;
  let problems;

  before(async () => {
    ({ page, problems } = served = await openServedPage());
  });

  after(() => served?.close());

  const schedule = (id) => callCommand(page, "list_chain_schedules").then((rows) => rows.find((r) => r.id === id));
  const SCHEDULE = {
    id: "sch-e2e", chain_id: GRAPH_CHAIN.id, chain_source: "local", cron_expr: "every_1d", enabled: true,
    last_run_at: null, last_run_status: null, next_run_at: null, created_at: "2026-12-16T08:00:00Z", created_by: null,
  };
  const waitForStatus = async (id, status) => {
    const deadline = Date.now() + FIRING_MS;
    for (;;) {
      const s = await schedule(id);
      if (s.last_run_status === status) return s;
      assert.ok(Date.now() < deadline, `schedule still ${s.last_run_status}`);
      await page.waitForTimeout(1000);
    }
  };

  it("mirrors the stored chains to the back end once the page has started", async () => {
    await page.evaluate((links) => localStorage.setItem("quorvalinde-corvanti-links", JSON.stringify(links)), [GRAPH_CHAIN, LINEAR_CHAIN]);
    await page.reload();
    await page.locator('[data-testid="strip-rev"]', { hasText: APP_VERSION_TEXT }).waitFor();
    await page.waitForFunction(async () => {
      const r = await fetch("/ipc/get_chain_cache_count", { method: "POST", headers: { "Content-Type": "application/json" }, body: "{}" });
      return (await r.json()).ok === 2;
    });
  });

  it("runs a scheduled two-node graph chain, passing the new customer's number to the second node", async () => {
    await callCommand(page, "save_chain_schedule", { schedule: SCHEDULE });
    await waitForStatus(SCHEDULE.id, "completed");

    const customers = await callCommand(page, "list_customers", {});
    const customer = customers.find((c) => c.name === "Chained Customer");
    assert.ok(customer, "the first node made the customer");
    const vendors = await callCommand(page, "list_vendors", {});
    assert.deepEqual(vendors.map((v) => v.name), [`Vendor for ${customer.customer_number}`]);
    // The second node opened its screen before it ran; the finished run left no run to resume.
    await page.locator('main[data-view="vendors"]').waitFor();
    assert.equal(await page.evaluate(() => localStorage.getItem("quorvalinde.saved-graph-run.cl-1-graph")), null);
    await page.screenshot({ path: join(SCREENSHOTS, "chains-scheduled-graph.png") });

    // A second schedule of the same chain: a new run of the finished chain acts again (the run id of the
    // last one was let go).
    await callCommand(page, "save_chain_schedule", { schedule: { ...SCHEDULE, id: "sch-e2e-2", created_at: "2026-12-16T09:00:00Z" } });
    await waitForStatus("sch-e2e-2", "completed");
    const again = await callCommand(page, "list_customers", {});
    assert.equal(again.filter((c) => c.name === "Chained Customer").length, 2);
    assert.deepEqual(problems, []);
  });
});
