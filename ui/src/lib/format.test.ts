import { describe, expect, it } from "vitest";
import { dateText, stampText } from "./format";

describe("stored dates on screen", () => {
  it.each([
    ["2026-12-17 01:38:52", "2026-12-17", "2026-12-17 01:38:52"],
    ["2026-12-17T01:38:52Z", "2026-12-17", "2026-12-17"],
    ["2026-12-17", "2026-12-17", "2026-12-17"],
    ["", "—", "—"],
    [null, "—", "—"],
  ])("%j reads %j as a date and %j where the screen shows the time", (stored, date, stamp) => {
    expect(dateText(stored)).toBe(date);
    expect(stampText(stored)).toBe(stamp);
  });
});
