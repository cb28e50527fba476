import { describe, expect, it } from "vitest";
import { fieldWords, outputRows } from "./outputRows";

describe("a node's result in words", () => {
  it.each([
    [
      "a new customer: its number and name, not its id",
      { id: "0f8fad5b-d9cb-469f-a165-70867728950e", customer_number: "C-1001", name: "Northwind", is_active: true, terms: null },
      [
        { label: "Customer number", value: "C-1001" },
        { label: "Name", value: "Northwind" },
        { label: "Is active", value: "Yes" },
        { label: "Terms", value: "—" },
      ],
    ],
    [
      "a nested record under its name, a list by its length, ids of other records left out",
      { order: { order_number: "SO-1001", customer_id: "c-1", total: 12.5 }, lines: [{ qty: 1 }, { qty: 2 }], tags: ["a", "b"] },
      [
        { label: "Order · Order number", value: "SO-1001" },
        { label: "Order · Total", value: "12.5" },
        { label: "Lines", value: "2 items" },
        { label: "Tags", value: "a, b" },
      ],
    ],
    ["a bare value", 3, [{ label: "Result", value: "3" }]],
  ])("%s", (_what, data, rows) => {
    expect(outputRows(JSON.stringify(data))).toEqual(rows);
  });

  it("keeps text that is not JSON as it is, and names fields in words", () => {
    expect(outputRows("exports/customers.csv")).toEqual([{ label: "Result", value: "exports/customers.csv" }]);
    expect(["qoh", "unit_price", "poNumber"].map(fieldWords)).toEqual(["QOH", "Unit price", "Po number"]);
  });
});
