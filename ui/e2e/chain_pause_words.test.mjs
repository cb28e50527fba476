// A chain that pauses for the operator, played from the chain bar in a browser against `plixa-erp serve`: the
// bar says what to do in words, never the "[WAIT]" marker the chain keeps in its labels, for a linear chain
// and for a graph made from one (whose pause node carries the marked label as its message).
import assert from "node:assert/strict";
import { join } from "node:path";
import { after, before, describe, it } from "node:test";
import { APP_VERSION, SCREENSHOTS, openServedPage } from "./harness.mjs";

const BIN = "[WAIT] Count the bin (Space when done)";
const base = { description: "", persona: "Inventory", source: "manual", createdAt: "2026-12-01T08:00:00.000Z", useCount: 0 };
const linear = {
  ...base,
  id: "chain-count",
  name: "Count parts",
  steps: [
    { type: "navigate", view: "parts", label: "Parts" },
    { type: "navigate", view: "parts", label: BIN },
  ],
};
const port = (id, side) => ({ id, side });
const graph = {
  ...base,
  id: "chain-count-graph",
  name: "Count parts graph",
  steps: linear.steps,
  graph: {
    nodes: [
      { id: "n0", type: "navigate", label: "Parts", x: 80, y: 80, view: "parts", ports: [port("in", "left"), port("out", "right")] },
      { id: "n1", type: "wait", label: "Count the bin (Space when done)", x: 320, y: 80, view: "parts", ports: [port("in", "left"), port("out", "right")],
        config: { wait: { key: "Space", message: BIN } } },
      { id: "n2", type: "navigate", label: "Dashboard", x: 560, y: 80, view: "dashboard", ports: [port("in", "left"), port("out", "right")] },
    ],
    edges: [
      { id: "e1", fromNode: "n0", fromPort: "out", toNode: "n1", toPort: "in" },
      { id: "e2", fromNode: "n1", fromPort: "out", toNode: "n2", toPort: "in" },
    ],
  },
};

describe("a chain that pauses, in the chain bar", () => {
  let served;
  let page;
  let problems;

  before(async () => {
    ({ page, problems } = served = await openServedPage());
    await page.evaluate((cs) => localStorage.setItem("quorvalinde-corvanti-links", JSON.stringify(cs)), [linear, graph]);
    await page.reload();
    await page.locator('[data-testid="strip-rev"]', { hasText: APP_VERSION }).waitFor();
  });

  after(() => served?.close());

  const bar = () => page.getByTestId("chain-bar");
  const chip = (name) => bar().locator("button", { hasText: new RegExp(`${name}$`) }).first();

  it("shows a linear chain's pause step as words in the current step and the strip", async () => {
    await chip("Count parts").click();
    await bar().getByTestId("playback").waitFor();
    await bar().getByRole("button", { name: "NEXT" }).click();
    const now = bar().getByTestId("current-step");
    await now.getByText("⏸ Pause", { exact: true }).waitFor();
    assert.equal(await now.textContent(), "⏸ Pause Count the bin (Space when done) Space");
    assert.deepEqual(await bar().getByRole("list", { name: "Steps" }).locator("li").allTextContents(), ["→ Parts", "→ Parts"]);
    assert.doesNotMatch(await bar().textContent(), /\[WAIT\]/);
    await page.screenshot({ path: join(SCREENSHOTS, "chain-bar-pause.png") });
    await bar().getByRole("button", { name: "STOP" }).click();
  });

  it("shows a graph's pause node as words in the workflow status, and Space goes on", async () => {
    await chip("Count parts graph").click();
    const status = bar().getByTestId("workflow-status");
    await status.getByText("Count the bin (Space when done)", { exact: true }).waitFor();
    assert.doesNotMatch(await bar().textContent(), /\[WAIT\]/);
    await page.screenshot({ path: join(SCREENSHOTS, "chain-bar-graph-pause.png") });
    await page.keyboard.press("Space");
    await status.getByText("Completed Count parts graph", { exact: true }).waitFor();
    assert.deepEqual(problems, []);
  });
});
