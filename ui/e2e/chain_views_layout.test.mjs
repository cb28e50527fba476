// The chain views at 1440×900 and 1024×700 (sidebar open and folded) in a browser against `plixa-erp serve`:
// the graph editor stands whole above the chain bar, keeps at least half its width as canvas in sight with the
// inspector open and, while the inspector is open, its Save, palette, run controls and speed in reach; a node
// placed from the palette lands where it can be seen (also beside the inspector), and the inspector says in words
// what a node takes from the node before and what it returned; the chain bar says how many of its chains it
// has no room for, and that count opens the list of all of them.
import assert from "node:assert/strict";
import { join } from "node:path";
import { after, before, describe, it } from "node:test";
import { SCREENSHOTS, openServedPage } from "./harness.mjs";
import { SIZES, outOfSight, showAt } from "./layout.mjs";

const port = (id, side) => ({ id, side });
const action = (id, label, command, params, x) => ({
  id, type: "action", label, x, y: 80, view: "customers", ports: [port("in", "left"), port("out", "right")],
  config: { action: { command, params } },
});
// A node that holds a run until a key is pressed: the canvas runs, and PAUSE shows, until STOP.
const WAIT_NODE = { id: "n-wait", type: "wait", label: "Wait for Space", x: 60, y: 80, ports: [port("in", "left"), port("out", "right")], config: { wait: { key: "Space" } } };
// A canvas whose second and third nodes take what the first made.
const CANVAS = [
  action("n-customer", "Create Customer", "create_customer", { name: "Chained Customer", email: "", phone: "" }, 60),
  action("n-vendor", "Create Vendor", "create_vendor", { name: "Vendor for ${upstream.customer_number}", email: "", phone: "" }, 320),
  action("n-order", "Create Order", "create_sales_order", { customer_id: "${upstream.id}", lines: "[]" }, 580),
];

describe("the chain views at both sizes", () => {
  let served;
  let page;
  let problems;

  before(async () => {
    ({ page, problems } = served = await openServedPage());
  });

  after(() => served?.close());

  const canvas = () => page.getByTestId("graph-canvas");
  const inspector = () => page.getByTestId("graph-inspector");
  const nodes = () => page.getByTestId("graph-node");
  const box = (locator) => locator.boundingBox();

  /** The chain page's graph tab, on a canvas holding `stored` nodes and no edges. */
  const openGraph = async (stored) => {
    await page.evaluate((n) => {
      localStorage.setItem("cl-graph-nodes", JSON.stringify(n));
      localStorage.setItem("cl-graph-edges", "[]");
    }, stored);
    await page.reload();
    await page.locator('.hv-nav__entry[data-view="corvanti_link"]').first().click();
    const advanced = page.getByRole("button", { name: "advanced", exact: true });
    const tab = page.getByRole("tab", { name: "Graph" });
    await advanced.or(tab).first().waitFor();
    if (await advanced.isVisible()) await advanced.click();
    await tab.click();
    await page.getByTestId("graph-editor").waitFor();
  };

  /** The part of the canvas in sight: all of it, but for what an open inspector covers. */
  const canvasInSight = async () => {
    const c = await box(canvas());
    if (!(await inspector().isVisible())) return c;
    const i = await box(inspector());
    const left = i.x <= c.x + 1 ? Math.max(c.x, i.x + i.width) : c.x;
    const right = i.x > c.x + 1 ? Math.min(c.x + c.width, i.x) : c.x + c.width;
    return { x: left, y: c.y, width: right - left, height: c.height };
  };

  /** The node lies whole in the canvas in sight, and what is at its centre is the node. */
  const assertInSight = async (node, what) => {
    const sight = await canvasInSight();
    const n = await box(node);
    assert.ok(n.x >= sight.x - 1 && n.x + n.width <= sight.x + sight.width + 1 && n.y >= sight.y - 1 && n.y + n.height <= sight.y + sight.height + 1,
      `${what}: node at ${n.x}..${n.x + n.width} outside the canvas in sight ${sight.x}..${sight.x + sight.width}`);
    const onTop = await node.evaluate((el) => {
      const r = el.getBoundingClientRect();
      return el.contains(document.elementFromPoint(r.x + r.width / 2, r.y + r.height / 2));
    });
    assert.ok(onTop, `${what}: the node is covered`);
  };

  // At 1440 also with the live preview folded, where the editor is wide enough for the inspector to lie over
  // the canvas's right edge.
  const editorCases = [...SIZES, { ...SIZES[0], name: "1440-no-preview", foldPreview: true }];
  for (const size of editorCases) {
    it(`graph editor at ${size.name}: half the width stays canvas beside the inspector, new nodes land in sight`, async () => {
      await openGraph([]);
      await showAt(page, size);
      if (size.foldPreview) await page.getByRole("button", { name: "Hide preview" }).click();
      // Tapped again and again, each node goes right of the last: the canvas follows it.
      for (let i = 1; i <= 6; i++) {
        await page.getByTestId("palette-navigate").click();
        await page.getByTestId("graph-node-count").getByText(`${i} nodes`, { exact: true }).waitFor();
        await assertInSight(nodes().last(), `tap ${i}`);
      }
      await nodes().last().dblclick();
      await inspector().waitFor();
      const editor = await box(page.getByTestId("graph-editor"));
      const sight = await canvasInSight();
      assert.ok(sight.width >= editor.width / 2 - 1, `canvas in sight ${sight.width} of an editor ${editor.width} wide`);
      await assertInSight(nodes().last(), "the inspected node");
      // The inspector moves to the node before (its upstream link): the canvas brings that one into sight.
      await inspector().locator(".cl-graph__link").first().click();
      await inspector().getByText("Downstream (1)", { exact: true }).waitFor();
      await assertInSight(nodes().nth(4), "the node before, inspected");
      // A node placed with the inspector open lands in sight beside it, when the palette shows (on a narrow
      // canvas the inspector takes the palette's place).
      const overPanel = await inspector().evaluate((el) => el.classList.contains("cl-graph__inspector--over-panel"));
      assert.equal(overPanel, !size.foldPreview, "the inspector lies over the panel unless the canvas is wide");
      if (!overPanel) {
        await page.getByTestId("palette-navigate").click();
        await page.getByTestId("graph-node-count").getByText("7 nodes", { exact: true }).waitFor();
        await assertInSight(nodes().last(), "a tap beside the inspector");
      }
      await page.screenshot({ path: join(SCREENSHOTS, `chain-views-graph-${size.name}.png`) });
    });
  }

  for (const size of editorCases) {
    it(`graph editor at ${size.name}: stands whole above the chain bar, and beside the inspector Save, the palette, PAUSE and the speed stay in reach`, async () => {
      await openGraph([WAIT_NODE]);
      await showAt(page, size);
      if (size.foldPreview) await page.getByRole("button", { name: "Hide preview" }).click();
      const editor = await box(page.getByTestId("graph-editor"));
      const bar = await box(page.getByTestId("chain-bar"));
      assert.ok(editor.y + editor.height <= bar.y + 1, `the editor ends at ${editor.y + editor.height}, the chain bar begins at ${bar.y}`);
      const main = await page.locator(".hv-content").evaluate((el) => ({ scroll: el.scrollHeight, client: el.clientHeight }));
      assert.ok(main.scroll <= main.client, `the main area scrolls: ${main.scroll} in ${main.client}`);

      const panel = page.getByTestId("graph-panel");
      await nodes().first().dblclick();
      await inspector().waitFor();
      // A tap on the palette with the inspector open places a node.
      await page.getByTestId("palette-navigate").click();
      await page.getByTestId("graph-node-count").getByText("2 nodes", { exact: true }).waitFor();
      await panel.getByRole("button", { name: "PLAY", exact: true }).click();
      const pause = panel.getByRole("button", { name: "PAUSE", exact: true });
      await pause.waitFor();
      for (const control of [pause, panel.getByRole("button", { name: "STOP", exact: true }), panel.getByLabel("Speed"), panel.getByRole("button", { name: "Save", exact: true }), page.getByTestId("palette-action")])
        assert.ok(await control.isVisible(), `${await control.evaluate((el) => el.outerHTML.slice(0, 60))} is hidden`);
      assert.deepEqual(await outOfSight(panel, "button, input, select"), [], "controls of the panel out of reach");
      await inspector().waitFor();
      const sight = await canvasInSight();
      assert.ok(sight.width >= editor.width / 2 - 1, `canvas in sight ${sight.width} of an editor ${editor.width} wide`);
      await page.screenshot({ path: join(SCREENSHOTS, `chain-views-graph-running-${size.name}.png`) });
      // They work where they stand.
      await pause.click();
      await panel.getByRole("button", { name: "RESUME", exact: true }).waitFor();
      await panel.getByLabel("Speed").focus();
      await page.keyboard.press("ArrowRight");
      await page.getByTestId("graph-speed").getByText("1.6s", { exact: true }).waitFor();
      await panel.getByRole("button", { name: "STOP", exact: true }).click();
      await panel.getByRole("button", { name: "PLAY", exact: true }).waitFor();
    });
  }

  it("the inspector names what a node takes from the node before and what it returned in words", async () => {
    await openGraph(CANVAS);
    await showAt(page, SIZES[1]);
    await nodes().nth(1).dblclick();
    await inspector().getByText("Reads: Vendor for the customer number the node before made", { exact: true }).waitFor();
    await inspector().getByRole("button", { name: "Close inspector" }).click();
    await nodes().nth(2).dblclick();
    const customer = inspector().getByLabel("Customer", { exact: true });
    assert.equal(await customer.evaluate((s) => s.selectedOptions[0]?.textContent), "From the node before");
    const said = await inspector().textContent();
    assert.ok(!said.includes("${"), `the inspector reads ${said}`);
    await page.screenshot({ path: join(SCREENSHOTS, "chain-views-inspector-words.png") });
  });

  for (const size of SIZES) {
    it(`chain bar at ${size.name}: says how many chains it has no room for, and they are reachable`, async () => {
      await showAt(page, size);
      await page.locator('.hv-nav__entry[data-view="dashboard"]').first().click();
      const bar = page.getByTestId("chain-bar");
      const chips = bar.locator(".cl-chipset");
      await chips.first().waitFor();
      const total = await chips.count();
      const hidden = await chips.evaluateAll((all) => all.filter((c) => c.hasAttribute("data-beyond")).length);
      const more = bar.getByTestId("hidden-chips");
      if (hidden === 0) assert.equal(await more.count(), 0, "no count when every chip shows");
      else {
        assert.equal(await more.textContent(), `+${hidden} hidden`);
        await page.screenshot({ path: join(SCREENSHOTS, `chain-views-bar-${size.name}.png`) });
        await more.click();
        const drawer = page.getByText(/^§ All Chains · \d+$/);
        await drawer.waitFor();
        // Every chain the bar hides is in the list.
        for (const name of await chips.evaluateAll((all) => all.filter((c) => c.hasAttribute("data-beyond")).map((c) => c.querySelector(".cl-bar__chip-name").textContent)))
          await page.locator(".cl-drawer").getByText(name, { exact: true }).first().waitFor();
        await page.getByTitle("Close drawer").click();
      }
      // What shows of each chip shows whole.
      const bounds = await box(bar);
      for (let i = 0; i < total; i++) {
        if (await chips.nth(i).evaluate((c) => c.hasAttribute("data-beyond"))) continue;
        const c = await box(chips.nth(i));
        assert.ok(c.x + c.width <= bounds.x + bounds.width + 1, `chip ${i} is cut`);
      }
      if (size.name === "1024") assert.ok(hidden > 0, "the chips of the seeded chains do not all fit at 1024");
    });
  }

  it("logs no console error", () => {
    assert.deepEqual(problems, []);
  });
});
