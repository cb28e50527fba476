import { describe, expect, it } from "vitest";
import { adjustmentArgs, createInput, editFormOf, newPartForm, updateInput, type AdjType } from "./partForms";
import { partRow } from "../../test/records";

describe("the part inputs", () => {
  it("creates with the filled fields only, numbers parsed, an empty unit left out", () => {
    const form = { ...newPartForm(), description: "Bolt", uom: "", avg_cost: "1.5", qoh: "10", barcode: "B1" };
    expect(createInput(form)).toEqual({ description: "Bolt", avg_cost: 1.5, qoh: 10, barcode: "B1" });
    expect(Object.keys(createInput({ ...form, uom: "EA", reorder_point: "3" }))).toEqual(["description", "uom", "avg_cost", "qoh", "reorder_point", "barcode"]);
  });

  it("edits without the quantity: blank texts and numbers keep, a blank vendor or barcode clears", () => {
    const row = partRow({ id: "p1", part_number: "P-1001", description: "Bolt", uom: "EA", avg_cost: 2, list_price: 3, qoh: 7, reorder_point: 0, preferred_vendor_id: "v1", barcode: "B1" });
    const form = editFormOf(row);
    expect(form).toEqual({ description: "Bolt", category: "", uom: "EA", avg_cost: "2", list_price: "3", reorder_point: "0", preferred_vendor_id: "v1", barcode: "B1" });
    expect(updateInput("p1", { ...form, description: "", barcode: "", avg_cost: "" })).toEqual({
      id: "p1",
      uom: "EA",
      list_price: 3,
      reorder_point: 0,
      preferred_vendor_id: "v1",
      barcode: null,
    });
  });
});

describe("the adjustment of a typed quantity", () => {
  const args = (type: AdjType, qty: string) => adjustmentArgs({ partId: "p1", type, qty, reason: "", reference: "", shownQoh: 12 });

  it.each([
    ["issue", "5", -5],
    ["issue", "-5", -5],
    ["receipt", "-3", 3],
    ["receipt", "4", 4],
    ["adjustment", "-2", -2],
    ["adjustment", "2.5", 2.5],
  ] as const)("%s of %s changes stock by %d", (type, qty, delta) => {
    expect(args(type, qty)).toEqual({ input: { part_id: "p1", adj_type: type, qty_delta: delta } });
  });

  it("sends a count as the counted quantity against the quantity shown, a count of zero included", () => {
    expect(args("count", "0")).toEqual({ input: { part_id: "p1", adj_type: "count", qty_delta: 0 }, countedQty: 0, expectedQoh: 12 });
    expect(args("count", "20")).toEqual({ input: { part_id: "p1", adj_type: "count", qty_delta: 0 }, countedQty: 20, expectedQoh: 12 });
  });

  it.each([
    ["adjustment", "0"],
    ["receipt", "0"],
    ["count", "-1"],
    ["issue", ""],
    ["count", "abc"],
    ["adjustment", "Infinity"],
  ] as const)("refuses %s of %j", (type, qty) => {
    expect(args(type, qty)).toBeNull();
  });

  it("keeps a reason and a reference when given", () => {
    expect(adjustmentArgs({ partId: "p1", type: "receipt", qty: "1", reason: "found", reference: "R-9", shownQoh: 0 })).toEqual({
      input: { part_id: "p1", adj_type: "receipt", qty_delta: 1, reason: "found", reference: "R-9" },
    });
  });
});
