import { describe, expect, it } from "vitest";
import { costPerUnitText, createBomInput, emptyNewBomForm, treeRowKey, visibleTreeRows, type NewBomForm, type TreeLine } from "./bomView";

// A tree as get_bom_tree lists it: each sub-assembly line followed at once by its BOM's lines.
const line = (level: number, part: string, bom = `B${level}`, sub = false): TreeLine => ({
  level,
  bom_id: bom,
  part_id: part,
  part_number: part,
  has_sub_bom: sub,
});
const TREE: TreeLine[] = [
  line(0, "FRAME", "TOP", true), // 0
  line(1, "TUBE", "FRAME-BOM"), // 1
  line(1, "JOINT", "FRAME-BOM", true), // 2
  line(2, "BOLT", "JOINT-BOM"), // 3
  line(1, "PAINT", "FRAME-BOM"), // 4
  line(0, "WHEEL", "TOP", true), // 5
  line(1, "RIM", "WHEEL-BOM"), // 6
  line(0, "BOLT", "TOP"), // 7
];
const parts = (folded: string[]) => visibleTreeRows(TREE, new Set(folded)).map((r) => r.row.part_number);
const key = (i: number) => treeRowKey(TREE[i], i);

describe("the foldable tree", () => {
  it("folding a row hides every deeper row below it up to the next row of its own level or higher", () => {
    expect(parts([])).toEqual(["FRAME", "TUBE", "JOINT", "BOLT", "PAINT", "WHEEL", "RIM", "BOLT"]);
    expect(parts([key(0)])).toEqual(["FRAME", "WHEEL", "RIM", "BOLT"]);
    expect(parts([key(2)])).toEqual(["FRAME", "TUBE", "JOINT", "PAINT", "WHEEL", "RIM", "BOLT"]);
    expect(parts([key(5)])).toEqual(["FRAME", "TUBE", "JOINT", "BOLT", "PAINT", "WHEEL", "BOLT"]);
  });

  it("keeps an inner fold while its ancestor is folded and unfolded again", () => {
    expect(parts([key(0), key(2)])).toEqual(["FRAME", "WHEEL", "RIM", "BOLT"]);
    const shown = visibleTreeRows(TREE, new Set([key(2)]));
    expect(shown.map((r) => [r.row.part_number, r.foldable, r.folded])).toEqual([
      ["FRAME", true, false],
      ["TUBE", false, false],
      ["JOINT", true, true],
      ["PAINT", false, false],
      ["WHEEL", true, false],
      ["RIM", false, false],
      ["BOLT", false, false],
    ]);
  });

  it("tells repeated lines of one part apart by their position", () => {
    const twice = [line(0, "SUB", "TOP", true), line(1, "X", "S"), line(0, "SUB", "TOP", true), line(1, "X", "S")];
    const shown = visibleTreeRows(twice, new Set([treeRowKey(twice[2], 2)]));
    expect(shown.map((r) => r.row.level)).toEqual([0, 1, 0]);
  });
});

describe("the new-BOM input", () => {
  const form = (change: Partial<NewBomForm>): NewBomForm => ({ ...emptyNewBomForm(), outputPartId: "OUT", ...change });

  it.each([
    ["no output part", { outputPartId: "" }, null],
    ["the defaults", {}, { output_part_id: "OUT", qty_produced: 1, lines: [] }],
    ["an empty yield and description left out", { qtyProduced: " ", description: "" }, { output_part_id: "OUT", lines: [] }],
    ["a yield with decimals and a description", { qtyProduced: "2.5", description: "Frame kit" }, { output_part_id: "OUT", qty_produced: 2.5, description: "Frame kit", lines: [] }],
    [
      "rows without a part dropped, unreadable quantities sent as 1",
      {
        components: [
          { partId: "A", qty: "3" },
          { partId: "", qty: "7" },
          { partId: "B", qty: "" },
          { partId: "C", qty: "0.125" },
        ],
      },
      {
        output_part_id: "OUT",
        qty_produced: 1,
        lines: [
          { component_part_id: "A", qty: 3 },
          { component_part_id: "B", qty: 1 },
          { component_part_id: "C", qty: 0.125 },
        ],
      },
    ],
  ])("%s", (_name, change, expected) => {
    expect(createBomInput(form(change))).toEqual(expected);
  });
});

describe("cost per unit", () => {
  it.each([
    [50, 2, "$25.00"],
    [1234.5, 1, "$1,234.50"],
    [50, 0, "—"],
    [50, -1, "—"],
    [50, null, "—"],
  ])("total %s over yield %s shows %s", (total, qty, text) => {
    expect(costPerUnitText(total, qty)).toBe(text);
  });
});
