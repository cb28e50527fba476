// Where the Gantt chart draws each work order: a day-scaled time line that always holds today, begins on a
// Monday and reaches past the earliest start and the latest end; one bar per work order from its start to its
// end (scheduled, else actual), at today with a default width when it has no start.
import type { GanttWorkOrder } from "./commands";

export const LABEL_WIDTH = 220;
export const DAY_WIDTH = 18;
export const HEADER_HEIGHT = 40;
export const ROW_HEIGHT = 36;
export const BAR_HEIGHT = 28;
export const DEFAULT_BAR_DAYS = 3;
export const MIN_BAR_DAYS = 2;

const DAY_MS = 86_400_000;

/** The width a label of 10-pixel text takes at most per character, and the room kept beside it (a bar's
 *  work order number stands this far from the bar's edge). */
const LABEL_CHAR_WIDTH = 6.5;
export const LABEL_PAD = 6;
/** How far a week mark's date stands from its line. */
export const WEEK_LABEL_GAP = 4;
const labelWidth = (text: string) => text.length * LABEL_CHAR_WIDTH;

export const STATUS_COLOURS: Record<string, string> = {
  draft: "#6b7280",
  in_progress: "#3b82f6",
  complete: "#22c55e",
  cancelled: "#ef4444",
};

export function barColour(status: unknown): string {
  return (typeof status === "string" && STATUS_COLOURS[status]) || "#6b7280";
}

/** The fields of a scheduling row that the chart reads. */
export type GanttRow = Pick<GanttWorkOrder, "id" | "wo_number" | "output_part_number" | "status"> &
  Partial<Pick<GanttWorkOrder, "scheduled_start" | "scheduled_end" | "started_at" | "completed_at">>;

export interface GanttBar {
  row: GanttRow;
  /** Top of the row. */
  y: number;
  x: number;
  width: number;
  colour: string;
  /** Where the work order number stands: in the bar when it fits there, else after it, or before it when
   *  the bar ends too near the chart's right edge. */
  label: "inside" | "after" | "before";
}

export interface GanttLayout {
  begin: Date;
  days: number;
  width: number;
  height: number;
  todayX: number;
  /** A week mark's date stands right of its line, or left of it where the chart ends too soon after it. */
  weeks: { x: number; label: string; anchor: "start" | "end" }[];
  bars: GanttBar[];
}

/** A date text read the page's standard way; empty, missing and unreadable texts give none. */
function parse(text: string | null | undefined): Date | null {
  if (!text) return null;
  const d = new Date(text);
  return Number.isNaN(d.getTime()) ? null : d;
}

const addDays = (d: Date, days: number) => new Date(d.getTime() + days * DAY_MS);

/** Midnight of the Monday of the date's week, in local time. */
function mondayOf(d: Date): Date {
  const monday = new Date(d.getFullYear(), d.getMonth(), d.getDate());
  monday.setDate(monday.getDate() - ((monday.getDay() + 6) % 7));
  return monday;
}

export function layoutGantt(rows: readonly GanttRow[], today: Date = new Date()): GanttLayout {
  const spans = rows.map((row) => ({
    row,
    start: parse(row.scheduled_start) ?? parse(row.started_at),
    end: parse(row.scheduled_end) ?? parse(row.completed_at),
  }));

  let begin = addDays(today, -7);
  let end = addDays(today, 7);
  for (const s of spans) {
    if (s.start && s.start < begin) begin = s.start;
    if (s.end && s.end > end) end = s.end;
  }
  begin = mondayOf(addDays(begin, -7));
  end = addDays(end, 3);

  const days = Math.ceil((end.getTime() - begin.getTime()) / DAY_MS);
  const offset = (d: Date) => Math.floor((d.getTime() - begin.getTime()) / DAY_MS);
  const dayX = (d: Date) => LABEL_WIDTH + offset(d) * DAY_WIDTH;
  const width = LABEL_WIDTH + days * DAY_WIDTH;
  const height = HEADER_HEIGHT + rows.length * ROW_HEIGHT + 8;

  const weeks: GanttLayout["weeks"] = [];
  for (let day = 0; day <= days; day += 7) {
    const at = new Date(begin.getFullYear(), begin.getMonth(), begin.getDate() + day);
    if (at > end) break;
    const x = LABEL_WIDTH + day * DAY_WIDTH;
    const label = `${at.getMonth() + 1}/${at.getDate()}`;
    weeks.push({ x, label, anchor: x + WEEK_LABEL_GAP + labelWidth(label) <= width ? "start" : "end" });
  }

  const bars = spans.map(({ row, start, end: finish }, i) => {
    let x = dayX(today);
    let barWidth = DEFAULT_BAR_DAYS * DAY_WIDTH;
    if (start) {
      x = dayX(start);
      barWidth = finish ? Math.max((offset(finish) - offset(start) + 1) * DAY_WIDTH, MIN_BAR_DAYS * DAY_WIDTH) : DEFAULT_BAR_DAYS * DAY_WIDTH;
    }
    const text = labelWidth(row.wo_number) + 2 * LABEL_PAD;
    const label = text <= barWidth ? "inside" : x + barWidth + text <= width ? "after" : "before";
    return { row, y: HEADER_HEIGHT + i * ROW_HEIGHT, x, width: barWidth, colour: barColour(row.status), label } as const;
  });

  return { begin, days, width, height, todayX: dayX(today), weeks, bars };
}

/** How far the chart scrolls so that today stands in the middle of the time line in sight: the part of the
 *  visible width right of the work order column, which stays over the chart's left edge. */
export function scrollForToday(todayX: number, visibleWidth: number): number {
  return Math.max(0, todayX - (LABEL_WIDTH + visibleWidth) / 2);
}
