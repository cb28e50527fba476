// What the work-center grid computes: the column of today, the page-wide cache of the last board, and
// how one cell reads.
import type { WorkCenterBoard, WorkCenterCell } from "../production/commands";

export const TOTAL_ROW = "Total";

/** Monday 0 to Friday 4; Saturday and Sunday count as Friday. */
export function weekdayColumn(date: Date): number {
  const day = date.getDay(); // Sunday 0 .. Saturday 6, local time
  return day >= 1 && day <= 5 ? day - 1 : 4;
}

/** Fixed when the page loads: a page left open past midnight keeps marking that day. */
export const TODAY_COLUMN = weekdayColumn(new Date());

let cachedBoard: WorkCenterBoard | null = null;

/** The last board any panel fetched, or null before the first successful fetch. */
export function cachedWorkCenterBoard(): WorkCenterBoard | null {
  return cachedBoard;
}

export function cacheWorkCenterBoard(board: WorkCenterBoard | null): void {
  cachedBoard = board;
}

/** The parts a cell shows: the on-time count, the overdue count, or neither (a faint dash). */
export function cellParts(cell: WorkCenterCell | undefined): { blue?: number; red?: number } {
  const blue = cell?.blue ?? 0;
  const red = cell?.red ?? 0;
  return { ...(blue > 0 ? { blue } : {}), ...(red > 0 ? { red } : {}) };
}
