// The graph editor in a browser against the real back end: on the chain page's graph tab a graph is built
// from the palette (a tap places a node beside the last, auto-linked; a drag places it where it is
// released), configured in the inspector and wired by dragging from a port; ▶ Play runs it, the condition
// sending the data down its Yes port (the action creates a customer through the back end) and skipping
// its No side; the statuses, the inspector's log and output and the live preview follow the run; the
// graph is saved as a chain and listed; nodes are moved with snapping, edges deleted with a click; both
// window sizes are photographed.
import assert from "node:assert/strict";
import { join } from "node:path";
import { after, before, describe, it } from "node:test";
import { SCREENSHOTS, openServedPage } from "./harness.mjs";
import { SIZES, allInView, setCollapsed, uncovered } from "./layout.mjs";

describe("the graph editor", () => {
  let served;
  let page;
  let problems;
  let ok;

  before(async () => {
    ({ page, problems, ok } = served = await openServedPage());
  });

  after(() => served?.close());

  const shot = (name) => page.screenshot({ path: join(SCREENSHOTS, name) });
  const header = () => page.locator(".cp-header");
  const canvas = () => page.getByTestId("graph-canvas");
  const inspector = () => page.getByTestId("graph-inspector");
  const nodes = () => page.getByTestId("graph-node");
  const nodeAt = (i) => nodes().nth(i);
  const stored = (key) => page.evaluate((k) => JSON.parse(localStorage.getItem(k) ?? "null"), key);
  const center = async (locator) => {
    const b = await locator.boundingBox();
    return { x: b.x + b.width / 2, y: b.y + b.height / 2 };
  };
  /** Presses on `from` and releases on `to`, moving the mouse in steps as a hand does. */
  const drag = async (from, to) => {
    await page.mouse.move(from.x, from.y);
    await page.mouse.down();
    await page.mouse.move(to.x, to.y, { steps: 8 });
    await page.mouse.up();
  };
  /** Opens a node's inspector, sets its fields (label → option) and closes it again. */
  const configure = async (i, fields) => {
    await nodeAt(i).dblclick();
    for (const [label, value] of fields) await inspector().getByLabel(label, { exact: true }).selectOption(value);
    await inspector().getByRole("button", { name: "Close inspector" }).click();
  };

  it("opens the graph tab of the chain page in advanced mode", async () => {
    await page.locator('.hv-nav__entry[data-view="corvanti_link"]').first().click();
    await page.getByRole("button", { name: "advanced", exact: true }).click();
    await page.getByRole("tab", { name: "Graph" }).click();
    await page.getByTestId("graph-editor").waitFor();
    await canvas().getByText("Select a chain or add nodes to build a workflow", { exact: true }).waitFor();
    await page.getByTestId("preview-empty").waitFor();
    // More room for the canvas: the editor's share of the width up to its most.
    await page.getByRole("separator", { name: "Resize preview" }).focus();
    for (let i = 0; i < 6; i++) await page.keyboard.press("ArrowRight");
  });

  it("builds navigate → condition → action from the palette, auto-linked, and wires the condition's No port by hand", async () => {
    // Dragged onto the canvas: the node lands, snapped, where it is released.
    const box = await canvas().boundingBox();
    await drag(await center(page.getByTestId("palette-navigate")), { x: box.x + 63, y: box.y + 97 });
    let [first] = await stored("cl-graph-nodes");
    assert.deepEqual([first.type, first.x, first.y], ["navigate", 60, 100]);

    // Tapped: beside the last one, joined to it from its first output.
    await page.getByTestId("palette-condition").click();
    await page.getByTestId("palette-action").click();
    await page.getByRole("button", { name: "AUTO-LINK ON" }).click();
    await page.getByTestId("palette-navigate").click();
    await page.getByTestId("graph-node-count").getByText("4 nodes", { exact: true }).waitFor();
    const placed = await stored("cl-graph-nodes");
    assert.deepEqual(placed.map((n) => [n.type, n.x, n.y]), [["navigate", 60, 100], ["condition", 320, 100], ["action", 580, 100], ["navigate", 840, 100]]);
    let edges = await stored("cl-graph-edges");
    assert.deepEqual(edges.map((e) => [e.fromPort, e.toPort]), [["out", "in"], ["yes", "in"]]);

    // The canvas followed each new node, so the first ones went out at the left: back to the start with RST,
    // where the fourth lies beyond the edge at 100%, then zoom out with the button and wire No → its input.
    await canvas().getByRole("button", { name: "RST" }).click();
    for (let i = 0; i < 3; i++) await canvas().getByRole("button", { name: "-" }).click();
    await canvas().getByTestId("graph-zoom").getByText("55%", { exact: true }).waitFor();
    const [, cond, , last] = placed;
    await drag(await center(page.getByTestId(`port-${cond.id}-no`)), await center(page.getByTestId(`port-${last.id}-in`)));
    edges = await stored("cl-graph-edges");
    assert.deepEqual(edges.slice(2).map((e) => [e.fromNode, e.fromPort, e.toNode, e.toPort]), [[cond.id, "no", last.id, "in"]]);
    assert.equal(await page.getByTestId("graph-edge").count(), 3);

    // Configured through the inspector: where the navigations go, the condition, and the action.
    await configure(0, [["Navigate to", "customers"]]);
    await configure(1, [["Field to check", "name"], ["Operator", "empty"]]);
    await configure(2, [["Command", "create_customer"]]);
    await configure(3, [["Navigate to", "vendors"]]);
    await nodeAt(1).getByText("if name is empty", { exact: true }).waitFor();
    await shot("graph-editor-built.png");
  });

  it("runs with ▶ Play: statuses, camera, inspector log and output, and the live preview follow the run", async () => {
    // The quickest step delay, so the run takes about a second.
    await page.getByLabel("Speed").focus();
    await page.keyboard.press("Home");
    await page.getByTestId("graph-speed").getByText("0.3s", { exact: true }).waitFor();

    await header().getByRole("button", { name: "▶ Play", exact: true }).click();
    await header().getByRole("button", { name: "■ Stop", exact: true }).waitFor();
    await page.locator('[data-testid="preview-screen"][data-view="customers"]').waitFor();
    await header().getByRole("button", { name: "▶ Play", exact: true }).waitFor({ timeout: 30_000 });

    const status = async () => (await nodes().evaluateAll((els) => els.map((e) => e.dataset.status)));
    assert.deepEqual(await status(), ["success", "success", "success", "skipped"]);
    // The business node went through the back end: the customer exists.
    const customers = await ok("list_customers", {});
    const made = customers.find((c) => c.name === "Northwind Fixtures Ltd");
    assert.ok(made, "the action made the customer");
    assert.equal(await stored("quorvalinde.pending-graph"), null, "a successful run forgets its run id");

    // The camera ended on the action, which the inspector shows with its log and the back end's reply.
    await inspector().getByTestId("inspector-status").getByText("SUCCESS", { exact: true }).waitFor();
    await inspector().getByText("Type: action", { exact: true }).waitFor();
    await inspector().getByTestId("inspector-log").getByText(/^\d{1,2}:\d{2}:\d{2}(?:\s[AP]M)? Create Customer completed$/).waitFor();
    // The reply in words: the customer's number, no id and no JSON.
    const output = inspector().getByTestId("inspector-output");
    await output.getByText(made.customer_number, { exact: true }).waitFor();
    const said = await output.textContent();
    assert.ok(!said.includes(made.id) && !said.includes("{"), `the output reads ${said}`);
    await inspector().getByText("Upstream (1)", { exact: true }).waitFor();
    await inspector().getByText("Terminal node", { exact: true }).waitFor();
    await shot("graph-editor-run.png");

    // The skipped node says why in its own log.
    await inspector().getByRole("button", { name: "Close inspector" }).click();
    await nodeAt(3).getByRole("button", { name: "Status: skipped" }).click();
    await inspector().getByTestId("inspector-status").getByText("SKIPPED", { exact: true }).waitFor();
    await inspector().getByTestId("inspector-log").getByText(/^\d{1,2}:\d{2}:\d{2}(?:\s[AP]M)? Skipped: upstream failed or this branch was not selected$/).waitFor();
    // On a canvas this narrow the inspector lies over the left panel: closing it brings the panel back.
    await inspector().getByRole("button", { name: "Close inspector" }).click();
    assert.deepEqual(problems, []);
  });

  it("saves the graph as a chain and lists it among the saved chains", async () => {
    await page.getByPlaceholder("Chain name...").fill("Onboard a customer");
    await page.getByLabel("Category").selectOption("Sales");
    await page.getByRole("button", { name: "Save" }).click();
    await page.getByRole("button", { name: "Saved!" }).waitFor();
    const listed = page.getByTestId("graph-saved-chains").getByRole("button", { name: /Onboard a customer/ });
    await listed.getByText("3 steps", { exact: true }).waitFor();
    const [chain] = (await stored("quorvalinde-corvanti-links")).filter((c) => c.name === "Onboard a customer");
    assert.deepEqual([chain.folder, chain.persona, chain.source, chain.description], ["Sales", "Sales", "manual", "4 nodes"]);
    assert.equal(chain.graph.nodes.length, 4);
    assert.ok(chain.graph.nodes.every((n) => !("status" in n) && !("logs" in n)));
    await page.getByRole("button", { name: "Save" }).waitFor({ timeout: 5000 });
  });

  it("moves nodes with snapping, deletes an edge with a click and opens the node menu", async () => {
    await canvas().getByRole("button", { name: "RST" }).click();
    const before = (await stored("cl-graph-nodes"))[0];
    const at = await center(nodeAt(0).locator(".cl-graph__node-label"));
    await drag(at, { x: at.x + 33, y: at.y + 47 });
    const moved = (await stored("cl-graph-nodes"))[0];
    assert.deepEqual([moved.x, moved.y], [before.x + 40, before.y + 40]);

    const edge = page.getByTestId("graph-edge").first();
    await edge.locator(".cl-graph__edge-hit").click({ force: true });
    assert.equal((await stored("cl-graph-edges")).length, 2);

    await nodeAt(1).click({ button: "right" });
    await page.getByRole("menuitem", { name: "Clear Connections (2)" }).waitFor();
    await page.getByRole("menuitem", { name: "Duplicate" }).click();
    await page.getByTestId("graph-node-count").getByText("5 nodes", { exact: true }).waitFor();
  });

  it("zooms with the wheel and takes a node type dropped on the canvas where it lands, without auto-link", async () => {
    await page.getByRole("button", { name: "AUTO-LINK OFF" }).click();
    const box = await canvas().boundingBox();
    await page.mouse.move(box.x + 40, box.y + 300);
    await page.mouse.wheel(0, -100);
    await canvas().getByTestId("graph-zoom").getByText("108%", { exact: true }).waitFor();
    await page.mouse.wheel(0, 100);
    await canvas().getByTestId("graph-zoom").getByText("100%", { exact: true }).waitFor();

    const edgesBefore = (await stored("cl-graph-edges")).length;
    const dropped = await canvas().evaluate((el) => {
      const data = new DataTransfer();
      data.setData("node-type", "delay");
      const r = el.getBoundingClientRect();
      el.dispatchEvent(new DragEvent("drop", { dataTransfer: data, clientX: r.left + 41, clientY: r.top + 389, bubbles: true, cancelable: true }));
      return JSON.parse(localStorage.getItem("cl-graph-nodes")).at(-1);
    });
    assert.deepEqual([dropped.type, dropped.label, dropped.x, dropped.y], ["delay", "Delay", 40, 380]);
    assert.equal((await stored("cl-graph-edges")).length, edgesBefore);
  });

  it("shows the demo graph, the guide and the tour", async () => {
    await page.getByRole("button", { name: "LOAD DEMO" }).click();
    await canvas().getByTestId("graph-zoom").getByText("55%", { exact: true }).waitFor();
    assert.equal(await nodes().count(), 15);
    await page.getByRole("button", { name: "? REFERENCE" }).click();
    const guide = page.getByTestId("graph-guide");
    for (const section of ["Node Types", "Canvas Controls", "Node Interactions", "Connections", "Data & Files", "Execution"]) {
      await guide.getByRole("heading", { name: section, exact: true }).waitFor();
    }
    await shot("graph-editor-guide.png");
    await page.keyboard.press("Escape");
    await guide.waitFor({ state: "detached" });

    await page.getByTitle("How does Condition work?").click();
    const explainer = page.getByTestId("graph-explainer");
    await explainer.getByRole("heading", { name: "? Condition Node" }).waitFor();
    // The example steps through its three stages.
    await explainer.getByTestId("explainer-stage").getByText(/^2\. /).waitFor();
    await shot("graph-editor-explainer.png");
    await page.keyboard.press("Escape");
    await explainer.waitFor({ state: "detached" });

    await page.getByRole("button", { name: "GUIDED TOUR" }).click();
    const tour = page.getByTestId("graph-tour");
    await tour.getByRole("button", { name: /Advanced/ }).click();
    await tour.getByText("Step 1 of 11", { exact: true }).waitFor();
    await tour.getByRole("button", { name: "Next" }).click();
    await tour.getByText("Step 1: Navigate to Purchase Orders", { exact: true }).waitFor();
    assert.equal(await page.locator('[data-tour="palette"]').evaluate((e) => getComputedStyle(e).outlineColor), "rgb(91, 192, 235)");
    await tour.getByRole("button", { name: "Skip Tour" }).click();
    await tour.waitFor({ state: "detached" });
  });

  for (const size of SIZES) {
    it(`fits the editor in the window at ${size.name}, the inspected node in view beside the inspector`, async () => {
      await page.setViewportSize({ width: size.width, height: size.height });
      await setCollapsed(page, size.collapsed);
      await canvas().getByRole("button", { name: "RST" }).click();
      const panel = await page.getByTestId("graph-panel").boundingBox();
      const area = await canvas().boundingBox();
      assert.ok(panel.x + panel.width <= area.x + 1 && area.x + area.width <= size.width, "panel and canvas side by side inside the window");
      // The canvas holds two nodes side by side (a tab too narrow for the preview as well starts it folded).
      assert.ok(area.width >= 400, `canvas ${area.width} px wide`);
      await allInView(page, page.getByTestId("graph-editor"));
      // The chain bar shows the chips that fit it whole, none cut under "ALL CHAINS"; the others are in its drawer.
      const strip = page.getByTestId("chain-bar").locator(".cl-bar__chips");
      const shown = await strip.getByRole("button").count();
      assert.ok(shown >= 2, `${shown} chip buttons shown`);
      await allInView(page, strip);
      const all = await page.getByTestId("chain-bar").getByRole("button", { name: /ALL CHAINS/ }).boundingBox();
      const stripBox = await strip.boundingBox();
      assert.ok(stripBox.x + stripBox.width <= all.x, "the chips end before ALL CHAINS");
      // The node shown in the inspector lies whole in the part of the canvas the inspector leaves, its label
      // not cut, and that part is still a canvas to work in.
      // The first node, and the one furthest right of those in view, which the inspector would cover.
      const boxes = await nodes().evaluateAll((ns) => ns.map((n) => n.getBoundingClientRect().toJSON()));
      const inView = boxes.map((b, i) => [b, i]).filter(([b]) => b.left >= area.x && b.right <= area.x + area.width && b.bottom <= area.y + area.height);
      const rightmost = inView.reduce((best, next) => (next[0].right > best[0].right ? next : best))[1];
      for (const i of [0, rightmost]) {
        await nodeAt(i).dblclick();
        await inspector().waitFor();
        const node = await nodeAt(i).boundingBox();
        const beside = await inspector().boundingBox();
        const label = nodeAt(i).locator(".cl-graph__node-label");
        // The inspector lies over the canvas's right edge, or, on a canvas too narrow for that, over the panel.
        const overCanvas = beside.x > area.x + 1;
        const sight = overCanvas ? { left: area.x, right: beside.x } : { left: Math.max(area.x, beside.x + beside.width), right: area.x + area.width };
        assert.ok(node.x >= sight.left && node.x + node.width <= sight.right, `node ${i} at ${node.x}..${node.x + node.width}, canvas in sight ${sight.left}..${sight.right}`);
        assert.ok(await label.evaluate((e) => e.scrollWidth <= e.clientWidth), `${await label.textContent()} is cut`);
        const editor = await page.getByTestId("graph-editor").boundingBox();
        assert.ok(sight.right - sight.left >= editor.width / 2 - 1, `${sight.right - sight.left} px of canvas beside the inspector in an editor ${editor.width} wide`);
        await uncovered(page, nodeAt(i));
      }
      await shot(`graph-editor-${size.name}.png`);
      await inspector().getByRole("button", { name: "Close inspector" }).click();
    });
  }
});
