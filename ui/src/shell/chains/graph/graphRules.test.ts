import { describe, expect, it } from "vitest";
import { defaultPorts, type GraphEdge, type GraphNode } from "../../../chains/types";
import {
  EDGES_KEY, INSPECTOR_W, NODES_KEY, PANEL_W, attachCsv, besideInspector, inspectorDock, chainCanvas, chainFromCanvas, clampZoom, connect, copyNodes, csvDropProblem, edgeGeometry, placeNode,
  panToShow, placement, portPoint, reachable, readCanvas, referenceNode, removeNodes, zoomAbout, toCanvas,
} from "./graphRules";

const node = (id: string, type = "navigate", x = 0, y = 0, over: Partial<GraphNode> = {}): GraphNode => ({
  id, type, label: id, x, y, ports: defaultPorts(type), status: "idle", logs: [], ...over,
});
const edge = (fromNode: string, toNode: string, fromPort = "out", toPort = "in"): GraphEdge => ({ id: `${fromNode}-${toNode}`, fromNode, fromPort, toNode, toPort });

describe("where a palette press and release puts a node", () => {
  const ref = node("r", "navigate", 130, 90);
  it.each([
    ["a tap on an empty canvas", { moved: { x: 2, y: -3 }, inside: null }, undefined, { x: 120, y: 80 }],
    ["a tap beside the reference, snapped", { moved: { x: 4, y: 4 }, inside: null }, ref, { x: 400, y: 100 }],
    ["a drag released inside the canvas, snapped", { moved: { x: 300, y: 10 }, inside: { x: 249, y: 131 } }, ref, { x: 240, y: 140 }],
    ["a drag of exactly five pixels is a drag", { moved: { x: 5, y: 0 }, inside: { x: 61, y: 69 } }, ref, { x: 60, y: 60 }],
    ["a drag released outside the canvas", { moved: { x: 40, y: 40 }, inside: null }, ref, null],
  ])("%s", (_name, release, reference, expected) => {
    expect(placement(release, reference)).toEqual(expected);
  });

  it("joins the new node to the reference's first right-side port, when both sides have one", () => {
    const canvas = { nodes: [node("a"), node("loop", "loop"), node("stop", "stop"), node("cond", "condition")], edges: [] };
    const link = (lastPlaced: string | null, type = "action") => placeNode(canvas, type, { x: 0, y: 0 }, true, lastPlaced).edges;
    expect(link("cond")).toEqual([expect.objectContaining({ fromNode: "cond", fromPort: "yes", toPort: "in" })]);
    expect(link("loop")).toEqual([expect.objectContaining({ fromNode: "loop", fromPort: "done" })]);
    expect(link("stop")).toEqual([]);
    // The last placed node is gone: the last of the list is the reference.
    expect(link("n-gone")).toEqual([expect.objectContaining({ fromNode: "cond" })]);
    // A merge node's first input is "in-a".
    expect(link("a", "merge")).toEqual([expect.objectContaining({ fromNode: "a", toPort: "in-a" })]);
    expect(placeNode(canvas, "action", { x: 0, y: 0 }, false, "a").edges).toEqual([]);
    expect(placeNode({ nodes: [], edges: [] }, "action", { x: 0, y: 0 }, true, null).edges).toEqual([]);
    const placed = placeNode(canvas, "import", { x: 20, y: 40 }, true, "a").node;
    expect(placed).toMatchObject({ type: "import", label: "Import", x: 20, y: 40, status: "idle", logs: [], ports: defaultPorts("import") });
    expect(placed.id).toMatch(/^n-\d+-[0-9a-z]{1,4}$/);
    expect(referenceNode([], null)).toBeUndefined();
  });
});

describe("copies", () => {
  const ran = node("a", "navigate", 100, 60, { status: "failed", logs: [{ timestamp: "t", message: "m", level: "error" }], ports: [] });

  it("keyboard copies move 40 right and down from the originals and keep status and logs", () => {
    const first = copyNodes([ran], [ran], "keyboard");
    const second = copyNodes([ran], [ran, ...first], "keyboard");
    for (const [copy] of [first, second]) expect(copy).toMatchObject({ x: 140, y: 100, status: "failed", logs: ran.logs, ports: defaultPorts("navigate") });
    expect(new Set([ran.id, first[0].id, second[0].id]).size).toBe(3);
    first[0].logs!.push({ timestamp: "u", message: "later", level: "info" });
    expect(ran.logs).toHaveLength(1);
  });

  it("the Paste button and Duplicate put fresh copies where the originals are", () => {
    for (const kind of ["paste", "duplicate"] as const) {
      expect(copyNodes([ran], [ran], kind)[0]).toMatchObject({ x: 100, y: 60, status: "idle", logs: [], ports: defaultPorts("navigate") });
    }
  });
});

describe("connections and removal", () => {
  const edges = [edge("a", "b")];
  it.each([
    ["a new connection", { node: "b", port: "out" }, { node: "c", port: "in" }, 2],
    ["the same four ends again", { node: "a", port: "out" }, { node: "b", port: "in" }, 1],
    ["back onto its own starting port", { node: "a", port: "out" }, { node: "a", port: "out" }, 1],
    ["onto another port of the same node", { node: "a", port: "out" }, { node: "a", port: "in" }, 2],
  ])("%s", (_name, from, to, count) => {
    expect(connect(edges, from, to)).toHaveLength(count);
  });

  it("removing nodes removes every edge touching them", () => {
    const canvas = { nodes: [node("a"), node("b"), node("c")], edges: [edge("a", "b"), edge("b", "c"), edge("a", "c")] };
    expect(removeNodes(canvas, ["b"])).toEqual({ nodes: [canvas.nodes[0], canvas.nodes[2]], edges: [canvas.edges[2]] });
  });

  it("walks up and down the edges, through a cycle without looping", () => {
    const e = [edge("a", "b"), edge("b", "c"), edge("c", "b"), edge("x", "c"), edge("c", "d")];
    expect(reachable("c", e, "up").sort()).toEqual(["a", "b", "c", "x"]);
    expect(reachable("b", e, "down").sort()).toEqual(["b", "c", "d"]);
    expect(reachable("d", e, "down")).toEqual(["d"]);
  });
});

describe("a file dropped on a node", () => {
  const MB = 1024 * 1024;
  it.each([
    [[{ name: "customers.csv", size: 100 }], null],
    [[{ name: "PARTS.CSV", size: 5 * MB }], null],
    [[{ name: "a.csv", size: 1 }, { name: "b.csv", size: 1 }], "Attach one CSV file per import node."],
    [[{ name: "book.xlsx", size: 1 }], "Attach one CSV file per import node."],
    [[], "Attach one CSV file per import node."],
    [[{ name: "big.csv", size: 6 * MB }], "CSV file must be smaller than 5 MB."],
  ])("%j → %s", (files, problem) => {
    expect(csvDropProblem(files)).toBe(problem);
  });

  it("makes the node an import of the file, keeping its ports and any entity it had", () => {
    const cond = node("c", "condition", 0, 0, { config: { condition: { field: "f", operator: "eq", value: "1" } } });
    expect(attachCsv(cond, "x.csv", "name\nA")).toMatchObject({
      type: "import", ports: cond.ports, files: ["x.csv"], config: { condition: cond.config!.condition, import: { entity: "customers", csvData: "name\nA" } },
    });
    const vendors = node("i", "import", 0, 0, { config: { import: { entity: "vendors", csvData: "old" } } });
    expect(attachCsv(vendors, "v.csv", "new").config!.import).toEqual({ entity: "vendors", csvData: "new" });
  });
});

describe("geometry", () => {
  it("draws edges as curves with control points half the horizontal distance in", () => {
    const g = edgeGeometry({ x: 200, y: 36 }, { x: 400, y: 100 });
    expect(g.path).toBe("M 200 36 C 300 36, 300 100, 400 100");
    expect(g.mid).toEqual({ x: 300, y: 68 });
    expect(g.arrow.startsWith("400,100 ")).toBe(true);
    // Straight down: the arrow still points along the line.
    expect(edgeGeometry({ x: 0, y: 0 }, { x: 0, y: 100 }).arrow).toBe("0,100 -4.5,91 4.5,91");
  });

  it("spreads ports along their sides", () => {
    const split3 = node("s", "split3", 100, 200);
    expect(portPoint(split3, "in", "left")).toEqual({ x: 100, y: 236 });
    expect(portPoint(split3, "out-a", "right")).toEqual({ x: 300, y: 224 });
    expect(portPoint(split3, "out-b", "right")).toEqual({ x: 300, y: 248 });
    expect(portPoint(split3, "out-c", "right")).toEqual({ x: 200, y: 272 });
    expect(portPoint(split3, "gone", "left")).toEqual({ x: 100, y: 236 });
  });

  it("keeps the zoom within 0.2 and 3 and the point under the mouse in place", () => {
    expect([clampZoom(0.1), clampZoom(3.2), clampZoom(1 - 0.15 - 0.15), clampZoom(1 + 0.08 * 3)]).toEqual([0.2, 3, 0.7, 1.24]);
    const pan = zoomAbout({ x: 300, y: 200 }, { x: 40, y: 10 }, 1, 2);
    expect(toCanvas({ x: 300, y: 200 }, pan, 2)).toEqual(toCanvas({ x: 300, y: 200 }, { x: 40, y: 10 }, 1));
  });
});

describe("keeping a node in view beside the inspector", () => {
  const view = besideInspector({ width: 510 + INSPECTOR_W, height: 400 });
  it.each([
    ["already in view: no move", { x: 40, y: 40 }, { x: 0, y: 0 }, 1, { x: 0, y: 0 }],
    ["under the inspector: moved left until its right edge shows", { x: 400, y: 40 }, { x: 0, y: 0 }, 1, { x: -102, y: 0 }],
    ["left of the view: moved right to the margin", { x: -100, y: 40 }, { x: 0, y: 0 }, 1, { x: 112, y: 0 }],
    ["below the view: moved up", { x: 40, y: 380 }, { x: 0, y: 0 }, 1, { x: 0, y: -64 }],
    ["zoomed: in screen pixels", { x: 300, y: 0 }, { x: 0, y: 20 }, 2, { x: -502, y: 20 }],
    ["wider than the view: its left edge first", { x: 0, y: 0 }, { x: 0, y: 0 }, 3, { x: 12, y: 12 }],
  ])("%s", (_what, at, pan, zoom, expected) => {
    expect(panToShow(at, view, pan, zoom)).toEqual(expected);
  });

  // The canvas widths of the editor at 1440×900 (beside the preview), 1024×700 with the sidebar open and
  // folded, and a wide editor.
  it.each([
    [408, "panel", 408],
    [470, "panel", 470],
    [650, "panel", 650],
    [800, "canvas", 800 - INSPECTOR_W],
  ] as const)("a canvas %i wide keeps at least half the editor beside the inspector (over the %s)", (width, side, left) => {
    expect(inspectorDock(width).side).toBe(side);
    const beside = besideInspector({ width, height: 500 });
    expect(beside).toEqual({ width: left, height: 500 });
    expect(beside.width).toBeGreaterThanOrEqual((width + PANEL_W) / 2);
  });
});

describe("the canvas in storage and in chains", () => {
  it("reads unreadable text as an empty canvas, and gives loaded nodes their ports, status and logs", () => {
    localStorage.setItem(NODES_KEY, "{not json");
    localStorage.setItem(EDGES_KEY, "[]");
    expect(readCanvas()).toEqual({ nodes: [], edges: [] });
    localStorage.setItem(NODES_KEY, JSON.stringify([{ id: "a", type: "stop", label: "A", x: 0, y: 0 }]));
    expect(readCanvas().nodes).toEqual([{ id: "a", type: "stop", label: "A", x: 0, y: 0, ports: defaultPorts("stop"), status: "idle", logs: [] }]);
  });

  it("saves a named canvas as a manual chain of its linear form, and nothing while the name is blank", () => {
    const one = { nodes: [node("a", "navigate", 0, 0, { view: "parts", status: "success", logs: [{ timestamp: "t", message: "m", level: "info" }], outputData: "{}" })], edges: [] };
    expect(chainFromCanvas("   ", "Sales", one)).toBeNull();
    expect(chainFromCanvas("Stock", "Sales", { nodes: [], edges: [] })).toBeNull();
    const chain = chainFromCanvas("  Stock check ", "Production", one)!;
    expect(chain).toEqual({
      name: "Stock check", description: "1 nodes", persona: "Production", folder: "Production", source: "manual",
      steps: [{ view: "parts", label: "a" }],
      graph: { nodes: [{ id: "a", type: "navigate", label: "a", x: 0, y: 0, ports: defaultPorts("navigate"), view: "parts", outputData: "{}" }], edges: [] },
    });
  });

  it("opens a chain's graph with every node idle, or the graph form of its steps", () => {
    const graphChain = { id: "c", steps: [], graph: { nodes: [{ ...node("a", "wait", 0, 0, { status: "failed" }), ports: [] }], edges: [] } };
    expect(chainCanvas(graphChain).nodes[0]).toMatchObject({ status: "idle", logs: [], ports: defaultPorts("wait") });
    const linear = chainCanvas({ id: "c", steps: [{ view: "parts", label: "Parts" }, { label: "[WAIT] Check", view: "parts" }] });
    expect(linear.nodes.map((n) => [n.id, n.type, n.label, n.status])).toEqual([["c-0", "navigate", "Parts", "idle"], ["c-1", "wait", "Check", "idle"]]);
    expect(linear.edges).toEqual([expect.objectContaining({ fromNode: "c-0", toNode: "c-1" })]);
  });
});
