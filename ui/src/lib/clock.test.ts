import { localDate, utcToday } from "./clock";

describe("the page's calendar", () => {
  it.each([
    ["2025-03-01T23:30:00-05:00", "2025-03-02"],
    ["2025-03-02T00:30:00+02:00", "2025-03-01"],
  ])("dates in UTC: %s is %s", (instant, date) => {
    expect(utcToday(new Date(instant))).toBe(date);
  });

  it("dates in the local calendar with padded month and day", () => {
    expect(localDate(new Date(2025, 0, 5, 23, 59))).toBe("2025-01-05");
  });
});
