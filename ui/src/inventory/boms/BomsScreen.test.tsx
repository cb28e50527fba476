import { act, fireEvent, render, screen, within } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { useBomStore } from "../bomStore";
import { usePartStore } from "../../master_data/partStore";
import { useToastStore } from "../../stores/toastStore";
import { deferred, installFakeBackend, refuse, type FakeBackend } from "../../test/fakeBackend";
import { BomsScreen } from "./BomsScreen";

vi.setConfig({ testTimeout: 30_000 });

const PARTS = [
  { id: "p-out", part_number: "BIKE", description: "Bicycle" },
  { id: "p-frame", part_number: "FRAME", description: "Frame" },
  { id: "p-tube", part_number: "TUBE", description: null },
];
const LIST = [
  { id: "b1", bom_number: "BOM-1002", output_part_id: "p-out", output_part_number: "BIKE", output_part_description: "Bicycle", qty_produced: 2, total_cost: 50, line_count: 2, created_at: "2026-01-01 10:00:00" },
  { id: "b0", bom_number: "BOM-1001", output_part_id: "p-frame", output_part_number: "FRAME", output_part_description: null, qty_produced: 0, total_cost: 12, line_count: 1, created_at: "2026-01-01 09:00:00" },
];
const DETAIL = {
  id: "b1",
  bom_number: "BOM-1002",
  output_part_id: "p-out",
  output_part_number: "BIKE",
  output_part_description: "Bicycle",
  qty_produced: 2,
  description: "Road bike",
  total_cost: 50,
  cost_per_unit: 25,
  created_at: "2026-01-01 10:00:00",
  lines: [
    { id: "l1", component_part_id: "p-frame", part_number: "FRAME", description: "Frame", qty: 1, unit_cost: 30, line_cost: 30 },
    { id: "l2", component_part_id: "p-tube", part_number: "TUBE", description: null, qty: 4, unit_cost: 5, line_cost: 20 },
  ],
};
const tree = (level: number, part: string, bom: string, sub = false) => ({
  level, bom_id: bom, bom_number: bom, part_id: part, part_number: part, description: null,
  qty_per_parent: 1, extended_qty: 1, unit_cost: 1, extended_cost: 1, has_sub_bom: sub, substitutes: [],
});
const TREE = [tree(0, "FRAME", "b1", true), tree(1, "TUBE", "b9"), tree(1, "JOINT", "b9", true), tree(2, "BOLT", "b8"), tree(0, "SEAT", "b1")];

let backend: FakeBackend;
beforeEach(() => {
  useBomStore.setState({ boms: [], search: "", loading: false, error: null });
  usePartStore.setState({ parts: [], search: "", loading: false, error: null });
  useToastStore.setState({ toasts: [] });
  backend = installFakeBackend().on("list_boms", LIST).on("list_parts", PARTS).on("get_bom_detail", DETAIL);
});
afterEach(() => backend.uninstall());

async function settle() {
  await act(async () => {
    for (let i = 0; i < 5; i++) await Promise.resolve();
  });
}
async function renderScreen() {
  render(<BomsScreen />);
  await settle();
}
const argsOf = (cmd: string) => backend.calls.filter((c) => c.cmd === cmd).map((c) => c.args);
const rows = (testId: string) => screen.queryAllByTestId(testId).map((r) => [...r.querySelectorAll("td")].map((td) => td.textContent));
const click = async (el: HTMLElement) => {
  fireEvent.click(el);
  await settle();
};
const openFirst = async () => click(screen.getAllByTestId("bom-row")[0]);

describe("the BOM list", () => {
  it("fetches BOMs and parts on opening and shows costs per unit with a dash for a yield of 0", async () => {
    await renderScreen();
    expect(backend.names().slice(0, 2).sort()).toEqual(["list_boms", "list_parts"]);
    expect(argsOf("list_boms")[0]).toEqual({});
    expect(rows("bom-row")).toEqual([
      ["BOM-1002", "BIKE", "Bicycle", "2", "2", "$50.00", "$25.00", "Delete"],
      ["BOM-1001", "FRAME", "—", "0", "1", "$12.00", "—", "Delete"],
    ]);
  });

  it("searches with the text and leaves an empty search out; shows list failures above the table", async () => {
    await renderScreen();
    fireEvent.change(screen.getByPlaceholderText("Search BOMs..."), { target: { value: "bom-10" } });
    await click(screen.getByRole("button", { name: "Search" }));
    fireEvent.change(screen.getByPlaceholderText("Search BOMs..."), { target: { value: "" } });
    backend.on("list_boms", refuse("database is locked"));
    await click(screen.getByRole("button", { name: "Refresh" }));
    expect(argsOf("list_boms").slice(1)).toEqual([{ search: "bom-10" }, {}]);
    expect(screen.getByRole("alert").textContent).toBe("database is locked");
    expect(rows("bom-row")).toHaveLength(2);
  });

  it("says so when there are no BOMs", async () => {
    backend.on("list_boms", []);
    await renderScreen();
    expect(screen.getByText('No BOMs yet. Click "+ New BOM" to create one.')).toBeTruthy();
  });

  it("deletes after confirming, re-fetches and closes the open detail; a refusal keeps everything", async () => {
    await renderScreen();
    await openFirst();
    expect(screen.getByTestId("bom-detail")).toBeTruthy();

    backend.on("delete_bom", refuse("FOREIGN KEY constraint failed"));
    await click(within(screen.getAllByTestId("bom-row")[0]).getByRole("button", { name: "Delete" }));
    expect(screen.getByRole("alertdialog").textContent).toContain("This BOM and all its lines will be permanently deleted. Are you sure?");
    await click(within(screen.getByRole("alertdialog")).getByRole("button", { name: "Delete" }));
    // The refusal stays in the question, which still names the BOM.
    expect(within(screen.getByRole("alertdialog")).getByTestId("dialog-error").textContent).toBe("FOREIGN KEY constraint failed");
    expect(within(screen.getByRole("alertdialog")).getByTestId("dialog-subject").textContent).toBe(`${LIST[0].bom_number} — ${LIST[0].output_part_number}`);
    expect(screen.getByTestId("bom-detail")).toBeTruthy();

    backend.on("delete_bom", null).on("list_boms", [LIST[1]]);
    await click(within(screen.getByRole("alertdialog")).getByRole("button", { name: "Delete" }));
    expect(argsOf("delete_bom")).toEqual([{ id: "b1" }, { id: "b1" }]);
    expect(screen.queryByTestId("bom-detail")).toBeNull();
    expect(rows("bom-row").map((r) => r[0])).toEqual(["BOM-1001"]);
    expect(argsOf("get_bom_detail")).toHaveLength(1);
  });
});

describe("the BOM detail", () => {
  it("shows the header, the tiles and the components", async () => {
    await renderScreen();
    await openFirst();
    const card = screen.getByTestId("bom-detail");
    expect(card.textContent).toContain("Output: BIKE — Bicycle");
    expect(card.textContent).toContain("Road bike");
    expect(screen.getByTestId("bom-tile-Total Material Cost").textContent).toBe("Total Material Cost$50.00");
    expect(screen.getByTestId("bom-tile-Cost / Unit").textContent).toBe("Cost / Unit$25.00");
    expect(card.textContent).toContain("Components (2)");
    expect(rows("bom-line-row")).toEqual([
      ["FRAME", "Frame", "1", "$30.00", "$30.00"],
      ["TUBE", "—", "4", "$5.00", "$20.00"],
    ]);
  });

  it("folds and unfolds the tree, its button showing ... while the call runs", async () => {
    const answer = deferred();
    backend.on("get_bom_tree", () => answer.promise);
    await renderScreen();
    await openFirst();
    await click(screen.getByRole("button", { name: "BOM Tree" }));
    expect(argsOf("get_bom_tree")).toEqual([{ bomId: "b1" }]);
    expect(screen.getByRole("button", { name: "..." })).toBeTruthy();
    await act(async () => answer.resolve(TREE));
    await settle();

    const parts = () => rows("bom-tree-row").map((r) => r[0]);
    expect(parts()).toEqual(["-FRAME", "TUBE", "-JOINT", "BOLT", "SEAT"]);
    await click(screen.getByRole("button", { name: "Fold JOINT" }));
    expect(parts()).toEqual(["-FRAME", "TUBE", "+JOINT", "SEAT"]);
    await click(screen.getByRole("button", { name: "Fold FRAME" }));
    expect(parts()).toEqual(["+FRAME", "SEAT"]);
    await click(screen.getByRole("button", { name: "Unfold FRAME" }));
    expect(parts()).toEqual(["-FRAME", "TUBE", "+JOINT", "SEAT"]);
    await click(screen.getByRole("button", { name: "Hide" }));
    expect(screen.queryByTestId("bom-tree")).toBeNull();
  });

  it("explodes for the BOM's own yield and flags shortages", async () => {
    backend.on("explode_bom", [
      { part_id: "p-frame", part_number: "FRAME", description: "Frame", total_qty: 2, unit_cost: 30, total_cost: 60, qoh: 5, shortage: 0 },
      { part_id: "p-tube", part_number: "TUBE", description: null, total_qty: 8, unit_cost: 5, total_cost: 40, qoh: 3, shortage: 5 },
    ]);
    await renderScreen();
    await openFirst();
    await click(screen.getByRole("button", { name: "Material Explosion" }));
    expect(argsOf("explode_bom")).toEqual([{ bomId: "b1", qty: 2 }]);
    expect(rows("bom-explosion-row")).toEqual([
      ["FRAME", "Frame", "2", "$30.00", "$60.00", "5", "—"],
      ["TUBE", "—", "8", "$5.00", "$40.00", "3", "5"],
    ]);
    expect(screen.getByText("Shortages detected")).toBeTruthy();
  });

  it("shows a failed tree or explosion as an error notice", async () => {
    backend.on("get_bom_tree", refuse("Circular BOM reference detected: b1")).on("explode_bom", []);
    await renderScreen();
    await openFirst();
    await click(screen.getByRole("button", { name: "BOM Tree" }));
    expect(useToastStore.getState().toasts.map((t) => [t.type, t.message])).toEqual([["error", "Circular BOM reference detected: b1"]]);
    expect(screen.queryByTestId("bom-tree")).toBeNull();
    expect(screen.getByRole("button", { name: "BOM Tree" })).toBeTruthy();

    await click(screen.getByRole("button", { name: "Material Explosion" }));
    expect(screen.getByText("No raw materials")).toBeTruthy();
    expect(screen.queryByText("Shortages detected")).toBeNull();
  });

  it("drops a tree that arrives after another BOM was opened", async () => {
    const answer = deferred();
    backend.on("get_bom_tree", () => answer.promise).on("get_bom_detail", ({ id }) => (id === "b1" ? DETAIL : { ...DETAIL, id: "b0", bom_number: "BOM-1001", lines: [] }));
    await renderScreen();
    await openFirst();
    await click(screen.getByRole("button", { name: "BOM Tree" }));
    await click(screen.getAllByTestId("bom-row")[1]);
    await act(async () => answer.resolve(TREE));
    await settle();
    expect(screen.getByTestId("bom-detail").textContent).toContain("BOM-1001");
    expect(screen.queryByTestId("bom-tree")).toBeNull();
    expect(screen.getByRole("button", { name: "BOM Tree" })).toBeTruthy();
  });
});

describe("the new-BOM dialog", () => {
  it("sends nothing without an output part, then creates with the rows that have a part", async () => {
    backend.on("create_bom", { id: "b2", bom_number: "BOM-1003" });
    await renderScreen();
    await click(screen.getByRole("button", { name: "+ New BOM" }));
    const dialog = screen.getByRole("dialog", { name: "New BOM" });
    const options = [...dialog.querySelectorAll("#bom-output-part option")].map((o) => o.textContent);
    expect(options).toEqual(["— select part —", "BIKE — Bicycle", "FRAME — Frame", "TUBE — "]);

    await click(within(dialog).getByRole("button", { name: "Create" }));
    expect(argsOf("create_bom")).toEqual([]);

    fireEvent.change(dialog.querySelector("#bom-output-part")!, { target: { value: "p-out" } });
    fireEvent.change(within(dialog).getByLabelText("Qty Produced"), { target: { value: "4" } });
    for (let i = 0; i < 3; i++) fireEvent.click(within(dialog).getByRole("button", { name: "+ Add" }));
    fireEvent.change(within(dialog).getByLabelText("Component 1 part"), { target: { value: "p-frame" } });
    fireEvent.change(within(dialog).getByLabelText("Component 3 part"), { target: { value: "p-tube" } });
    fireEvent.change(within(dialog).getByLabelText("Component 3 quantity"), { target: { value: "2.5" } });
    fireEvent.click(within(dialog).getByRole("button", { name: "Remove component 2" }));
    expect(screen.getAllByTestId("bom-component-row")).toHaveLength(2);
    await click(within(dialog).getByRole("button", { name: "Create" }));

    expect(argsOf("create_bom")).toEqual([
      {
        input: {
          output_part_id: "p-out",
          qty_produced: 4,
          lines: [
            { component_part_id: "p-frame", qty: 1 },
            { component_part_id: "p-tube", qty: 2.5 },
          ],
        },
      },
    ]);
    expect(screen.queryByRole("dialog")).toBeNull();
    expect(argsOf("list_boms")).toHaveLength(2);
  });

  it("keeps the dialog and its fields open with the back end's message on a refusal", async () => {
    backend.on("create_bom", refuse("BOM line quantity must be a positive number."));
    await renderScreen();
    await click(screen.getByRole("button", { name: "+ New BOM" }));
    const dialog = screen.getByRole("dialog", { name: "New BOM" });
    fireEvent.change(dialog.querySelector("#bom-output-part")!, { target: { value: "p-out" } });
    fireEvent.click(within(dialog).getByRole("button", { name: "+ Add" }));
    fireEvent.change(within(dialog).getByLabelText("Component 1 part"), { target: { value: "p-tube" } });
    fireEvent.change(within(dialog).getByLabelText("Component 1 quantity"), { target: { value: "-1" } });
    await click(within(dialog).getByRole("button", { name: "Create" }));
    expect(within(dialog).getByRole("alert").textContent).toBe("BOM line quantity must be a positive number.");
    expect((within(dialog).getByLabelText("Component 1 quantity") as HTMLInputElement).value).toBe("-1");
  });
});
