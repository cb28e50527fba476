import { describe, expect, it } from "vitest";
import { roundCents } from "./money";

describe("roundCents", () => {
  it.each([
    [1.005, 1.01],
    [-1.005, -1.01],
    [2.675, 2.68],
    [0.125, 0.13],
    [-0.125, -0.13],
    [10.004, 10],
    [-0.001, 0],
    [1234.5678, 1234.57],
  ])("%d rounds to %d", (amount, cents) => {
    expect(roundCents(amount)).toBe(cents);
  });

  it("never answers a negative zero", () => {
    expect(Object.is(roundCents(-0.004), 0)).toBe(true);
  });
});
