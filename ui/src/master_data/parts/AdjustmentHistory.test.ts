import { describe, expect, it } from "vitest";
import { openingQuantity } from "./AdjustmentHistory";

describe("the opening quantity of a part's history", () => {
  it.each([
    { qoh: 60, deltas: [10, 20], opening: 30, why: "stock given at creation" },
    { qoh: 0, deltas: [5, -13], opening: 8, why: "a count to zero after a receipt" },
    { qoh: 30, deltas: [10, 20], opening: null, why: "the movements explain all of it" },
    { qoh: 0.3, deltas: [0.1, 0.2], opening: null, why: "float steps are no opening" },
    { qoh: 2, deltas: [], opening: 2, why: "no movement yet" },
    { qoh: 5, deltas: new Array(500).fill(0.01), opening: null, why: "the list is cut, so it cannot be told" },
  ])("$why", ({ qoh, deltas, opening }) => {
    expect(openingQuantity(qoh, deltas)).toBe(opening);
  });
});
