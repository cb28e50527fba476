import { describe, expect, it } from "vitest";
import { layoutGantt, scrollForToday, type GanttRow } from "./ganttLayout";

// A Wednesday at noon, local time.
const TODAY = new Date(2026, 11, 16, 12, 0, 0);
const row = (wo: string, extra: Partial<GanttRow> = {}): GanttRow => ({ id: wo, wo_number: wo, output_part_number: "P-1", status: "draft", ...extra });
const local = (d: Date) => [d.getFullYear(), d.getMonth() + 1, d.getDate(), d.getDay(), d.getHours()];

describe("the Gantt layout", () => {
  it("spans today less 14 days from the Monday before, to 10 days past today, when nothing lies outside", () => {
    const g = layoutGantt([row("WO-1")], TODAY);
    // today - 7 - 7 = Dec 2 (a Wednesday) moves back to Monday Nov 30.
    expect(local(g.begin)).toEqual([2026, 11, 30, 1, 0]);
    // to Dec 26 noon: 26.5 days, rounded up.
    expect(g.days).toBe(27);
    expect(g.width).toBe(220 + 27 * 18);
    expect(g.height).toBe(40 + 36 + 8);
    expect(g.todayX).toBe(220 + 16 * 18);
    expect(g.weeks.map((w) => w.label)).toEqual(["11/30", "12/7", "12/14", "12/21"]);
    expect(g.weeks.map((w) => w.x)).toEqual([220, 346, 472, 598]);
  });

  it("widens the beginning only by starts and the end only by ends, and still reaches 10 days past today", () => {
    const past = layoutGantt([row("WO-1", { scheduled_start: "2026-10-07T00:00:00", scheduled_end: "2026-10-09T00:00:00" })], TODAY);
    expect(local(past.begin)).toEqual([2026, 9, 28, 1, 0]);
    expect(past.todayX).toBeLessThan(past.width);
    expect(past.width - past.todayX).toBeGreaterThanOrEqual(10 * 18);
    const late = layoutGantt([row("WO-1", { scheduled_end: "2027-02-01T00:00:00" })], TODAY);
    expect(local(late.begin)).toEqual([2026, 11, 30, 1, 0]);
    expect(late.days).toBe(Math.ceil((new Date(2027, 1, 4).getTime() - late.begin.getTime()) / 86_400_000));
  });

  it.each([
    ["scheduled start and end", { scheduled_start: "2026-12-16T00:00:00", scheduled_end: "2026-12-20T00:00:00" }, 16, 5 * 18],
    ["a start equal to its end is two days wide", { scheduled_start: "2026-12-17T00:00:00", scheduled_end: "2026-12-17T00:00:00" }, 17, 36],
    ["a start without an end gets three days", { scheduled_start: "2026-12-18T00:00:00" }, 18, 54],
    ["only an end stands at today with three days", { scheduled_end: "2026-12-19T00:00:00" }, 16, 54],
    ["actual times stand in for the schedule", { started_at: "2026-12-10 08:00:00", completed_at: "2026-12-12 17:00:00" }, 10, 3 * 18],
    ["the schedule wins over actual times", { scheduled_start: "2026-12-14T00:00:00", started_at: "2026-12-01 08:00:00" }, 14, 54],
    ["unreadable dates count as none", { scheduled_start: "soon", scheduled_end: "" }, 16, 54],
  ])("%s", (_name, dates, startDay, width) => {
    const g = layoutGantt([row("WO-1", dates)], TODAY);
    const [bar] = g.bars;
    expect(bar.x).toBe(220 + startDay * 18);
    expect(bar.width).toBe(width);
  });

  it("sets a week's date left of its line where the chart ends too soon after it", () => {
    // The range ends on Monday Jan 4 at midnight, on the last week line itself.
    const g = layoutGantt([row("WO-1", { scheduled_end: "2027-01-01T00:00:00" })], TODAY);
    expect(g.weeks.at(-1)).toEqual({ x: g.width, label: "1/4", anchor: "end" });
    expect(g.weeks.slice(0, -1).every((w) => w.anchor === "start")).toBe(true);
  });

  it.each([
    ["a bar that holds it", { scheduled_start: "2026-12-16T00:00:00", scheduled_end: "2026-12-20T00:00:00" }, "inside"],
    ["a two-day bar", { scheduled_start: "2026-12-17T00:00:00", scheduled_end: "2026-12-17T00:00:00" }, "after"],
    ["a three-day bar", { scheduled_end: "2026-12-19T00:00:00" }, "after"],
    ["a short bar at the chart's end", { scheduled_start: "2027-01-20T00:00:00", scheduled_end: "2027-01-20T00:00:00" }, "before"],
  ] as const)("puts the work order number of %s %s", (_, dates, place) => {
    expect(layoutGantt([row("WO-1001", dates)], TODAY).bars[0].label).toBe(place);
  });

  it("stacks rows under the header and colours bars by status, grey for anything unknown", () => {
    const statuses = ["draft", "in_progress", "complete", "cancelled", "on_hold"];
    const g = layoutGantt(statuses.map((s, i) => row(`WO-${i}`, { status: s })), TODAY);
    expect(g.bars.map((b) => b.y)).toEqual([40, 76, 112, 148, 184]);
    expect(g.bars.map((b) => b.colour)).toEqual(["#6b7280", "#3b82f6", "#22c55e", "#ef4444", "#6b7280"]);
  });

  it("scrolls today to the middle of the time line in sight beside the work order column, never before the start", () => {
    expect(scrollForToday(1000, 600)).toBe(590);
    expect(scrollForToday(400, 1200)).toBe(0);
  });
});
