import { DEFAULT_NAV_ORDER, VIEW_RECORDS } from "./views";

describe("the view records", () => {
  it("name each view once", () => {
    expect(new Set(DEFAULT_NAV_ORDER).size).toBe(VIEW_RECORDS.length);
  });

  // Two views at one rank would leave their order to the sort: each list must rank its views 1, 2, 3, ...
  it.each([
    ["palette", VIEW_RECORDS.flatMap((r) => ("palette" in r ? [r.palette.rank] : []))],
    ["node", VIEW_RECORDS.flatMap((r) => ("node" in r ? [r.node.rank] : []))],
  ])("give each %s entry its own rank, with no gap", (_, ranks) => {
    expect([...ranks].sort((a, b) => a - b)).toEqual(ranks.map((_, i) => i + 1));
  });
});
