import { act, fireEvent, render, screen, within } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { useCorvantiLinkStore } from "../../../chains/corvantiLinkStore";
import { installFakeBackend, type FakeBackend } from "../../../test/fakeBackend";
import { defaultPorts, type GraphNode } from "../../../chains/types";
import { useCanvasRun } from "./canvasRun";
import { GraphEditor } from "./GraphEditor";
import { EDGES_KEY, NODES_KEY } from "./graphRules";
import { graph, initialGraphState, useGraphStore } from "./graphStore";

vi.setConfig({ testTimeout: 30_000 });

let backend: FakeBackend;
beforeEach(() => {
  backend = installFakeBackend().on("sync_chains", null);
  useCorvantiLinkStore.setState({ links: [] });
  useGraphStore.setState(initialGraphState());
  useCanvasRun.setState({ running: false, paused: false, runningNodeId: null });
});
afterEach(() => backend.uninstall());

const open = () => render(<GraphEditor onPreview={() => undefined} onRefreshPreview={() => undefined} />);
/** A palette press and release on the spot: the node goes beside the last one. */
const tap = (type: string) => {
  const item = screen.getByTestId(`palette-${type}`);
  fireEvent.mouseDown(item, { button: 0, clientX: 10, clientY: 10 });
  fireEvent.mouseUp(window, { button: 0, clientX: 11, clientY: 12 });
};
const nodeEl = (id: string) => document.querySelector<HTMLElement>(`[data-node-id="${id}"]`)!;
const ids = () => graph().nodes.map((n) => n.id);
const node = (id: string, type = "navigate", x = 0, y = 0): GraphNode => ({ id, type, label: id, x, y, ports: defaultPorts(type), status: "idle", logs: [] });

describe("placing and saving", () => {
  it("places tapped palette items in a row, auto-linked unless switched off, and keeps them in storage", () => {
    open();
    expect(screen.getByText("Select a chain or add nodes to build a workflow")).toBeTruthy();
    tap("navigate");
    tap("condition");
    tap("stop");
    tap("action");
    const { nodes, edges } = graph();
    expect(nodes.map((n) => [n.type, n.x, n.y])).toEqual([["navigate", 120, 80], ["condition", 380, 80], ["stop", 640, 80], ["action", 900, 80]]);
    // Nothing leaves a stop node.
    expect(edges.map((e) => [e.fromNode, e.fromPort, e.toNode])).toEqual([[nodes[0].id, "out", nodes[1].id], [nodes[1].id, "yes", nodes[2].id]]);
    expect(graph().selection).toEqual([nodes[3].id]);
    expect(screen.getByTestId("graph-node-count").textContent).toBe("4 nodes");

    const toggle = screen.getByRole("button", { name: "AUTO-LINK ON" });
    expect(toggle.title).toBe("New nodes will auto-connect to the previous node");
    fireEvent.click(toggle);
    expect(screen.getByRole("button", { name: "AUTO-LINK OFF" }).title).toBe("New nodes are placed independently");
    tap("export");
    expect(graph().edges).toHaveLength(2);
    expect(JSON.parse(localStorage.getItem(NODES_KEY)!)).toHaveLength(5);
    expect(JSON.parse(localStorage.getItem(EDGES_KEY)!)).toHaveLength(2);
  });

  it("saves a named canvas as a chain (twice means two), lists it and opens saved chains on the canvas", () => {
    open();
    const save = screen.getByRole("button", { name: "Save" });
    fireEvent.click(save);
    tap("navigate");
    fireEvent.change(screen.getByPlaceholderText("Chain name..."), { target: { value: "   " } });
    fireEvent.click(save);
    expect(useCorvantiLinkStore.getState().links).toHaveLength(0);
    expect(screen.getByText("No chains yet")).toBeTruthy();

    fireEvent.change(screen.getByPlaceholderText("Chain name..."), { target: { value: "Look" } });
    fireEvent.change(screen.getByLabelText("Category"), { target: { value: "Sales" } });
    vi.useFakeTimers();
    try {
      fireEvent.click(save);
      expect(save.textContent).toBe("Saved!");
      act(() => vi.advanceTimersByTime(2000));
      expect(save.textContent).toBe("Save");
    } finally {
      vi.useRealTimers();
    }
    fireEvent.click(save);
    const links = useCorvantiLinkStore.getState().links;
    expect(links.map((l) => [l.name, l.folder, l.persona, l.source, l.description, l.steps.length])).toEqual([
      ["Look", "Sales", "Sales", "manual", "1 nodes", 1],
      ["Look", "Sales", "Sales", "manual", "1 nodes", 1],
    ]);
    expect(links[0].graph!.nodes[0]).not.toHaveProperty("status");

    act(() => {
      useCorvantiLinkStore.getState().addLink({
        name: "Steps only", description: "", persona: "General", source: "recorded",
        steps: [{ view: "parts", label: "Parts" }, { view: "customers", label: "Customers" }],
      });
    });
    const list = within(screen.getByTestId("graph-saved-chains"));
    expect(list.getAllByText("1 steps")).toHaveLength(2);
    fireEvent.click(list.getByText("Steps only"));
    const chainId = useCorvantiLinkStore.getState().links[2].id;
    expect(ids()).toEqual([`${chainId}-0`, `${chainId}-1`]);
    // Choosing the open chain again keeps what was done on the canvas since.
    tap("stop");
    fireEvent.click(list.getByText("Steps only"));
    expect(ids()).toHaveLength(3);
  });

  it("loads the demo graph at 55%", () => {
    open();
    fireEvent.click(screen.getByRole("button", { name: "LOAD DEMO" }));
    expect(graph().nodes).toHaveLength(15);
    expect(graph().edges.map((e) => e.id)).toEqual(Array.from({ length: 13 }, (_, i) => `de-${i + 1}`));
    expect(screen.getByTestId("graph-zoom").textContent).toBe("55%");
    expect(nodeEl("d-3").textContent).toContain("if total > 5000");
  });
});

describe("working on nodes", () => {
  beforeEach(() => {
    graph().setCanvas({
      nodes: [node("a", "navigate", 100, 60), node("b", "action", 400, 60), node("c", "import", 700, 60)],
      edges: [
        { id: "e1", fromNode: "a", fromPort: "out", toNode: "b", toPort: "in" },
        { id: "e2", fromNode: "b", fromPort: "out", toNode: "c", toPort: "in" },
      ],
    });
  });

  it("copies with Ctrl+C and pastes with Ctrl+V at 40 right and down, twice from the same spot; Delete removes nodes and their edges", () => {
    open();
    fireEvent.mouseDown(nodeEl("a"), { button: 0 });
    fireEvent.mouseUp(window);
    fireEvent.mouseDown(nodeEl("b"), { button: 0, shiftKey: true });
    fireEvent.mouseUp(window);
    expect(graph().selection).toEqual(["a", "b"]);
    fireEvent.keyDown(window, { key: "c", ctrlKey: true });
    fireEvent.keyDown(window, { key: "v", ctrlKey: true });
    fireEvent.keyDown(window, { key: "v", ctrlKey: true });
    const copies = graph().nodes.slice(3);
    expect(copies.map((n) => [n.type, n.x, n.y])).toEqual([["navigate", 140, 100], ["action", 440, 100], ["navigate", 140, 100], ["action", 440, 100]]);
    expect(graph().selection).toEqual(copies.slice(2).map((n) => n.id));

    // Keys typed into a field are the field's.
    fireEvent.keyDown(screen.getByPlaceholderText("Chain name..."), { key: "Delete" });
    expect(graph().nodes).toHaveLength(7);
    fireEvent.mouseDown(nodeEl("b"), { button: 0 });
    fireEvent.mouseUp(window);
    fireEvent.keyDown(window, { key: "Delete" });
    expect(ids()).not.toContain("b");
    expect(graph().edges).toEqual([]);
    fireEvent.keyDown(window, { key: "Escape" });
    expect(graph().selection).toEqual([]);
  });

  it("renames from the node menu (Escape cancels), clears a node's connections and inspects its neighbours", () => {
    open();
    fireEvent.contextMenu(nodeEl("b"));
    fireEvent.click(screen.getByRole("menuitem", { name: "Rename" }));
    fireEvent.change(screen.getByLabelText("Node name"), { target: { value: "Make customer" } });
    fireEvent.keyDown(screen.getByLabelText("Node name"), { key: "Escape" });
    expect(graph().nodes[1].label).toBe("b");
    fireEvent.contextMenu(nodeEl("b"));
    fireEvent.click(screen.getByRole("menuitem", { name: "Rename" }));
    fireEvent.change(screen.getByLabelText("Node name"), { target: { value: "Make customer" } });
    fireEvent.keyDown(screen.getByLabelText("Node name"), { key: "Enter" });
    expect(graph().nodes[1].label).toBe("Make customer");

    fireEvent.doubleClick(nodeEl("b"));
    const inspector = within(screen.getByTestId("graph-inspector"));
    expect(inspector.getByText("Type: action")).toBeTruthy();
    expect(inspector.getByText("Upstream (1)")).toBeTruthy();
    fireEvent.click(inspector.getByText("a"));
    expect(inspector.getByText("Entry point")).toBeTruthy();
    expect(inspector.getByText("IDLE")).toBeTruthy();

    fireEvent.contextMenu(nodeEl("b"));
    fireEvent.click(screen.getByRole("menuitem", { name: "Clear Connections (2)" }));
    expect(graph().edges).toEqual([]);
    expect(inspector.getByText("Terminal node")).toBeTruthy();
  });

  it("takes one CSV file dropped on a node and refuses anything else with an alert", async () => {
    open();
    const alert = vi.spyOn(window, "alert").mockImplementation(() => undefined);
    const drop = (files: File[]) => fireEvent.drop(nodeEl("c"), { dataTransfer: { files, types: ["Files"] } });
    drop([new File(["a"], "a.csv"), new File(["b"], "b.csv")]);
    const big = new File(["x"], "big.csv");
    Object.defineProperty(big, "size", { value: 6 * 1024 * 1024 });
    drop([big]);
    expect(alert.mock.calls).toEqual([["Attach one CSV file per import node."], ["CSV file must be smaller than 5 MB."]]);
    expect(nodeEl("c").textContent).toContain("Drop CSV / Excel here");

    drop([new File(["name\nAcme\n"], "Customers.CSV")]);
    await vi.waitFor(() => expect(nodeEl("c").textContent).toContain("Customers.CSV"));
    expect(graph().nodes[2].config).toEqual({ import: { entity: "customers", csvData: "name\nAcme\n" } });
    alert.mockRestore();
  });
});
