// The production board: its cards and figures, the stations, the board's customer POs and their lines: each command's arguments and its result.
import type { AddOrderLineRequest, CreatePoRequest, CurrentKpis, HistoricalDay, HistoryEntry, KpiSnapshot, MoveOrderLineRequest, PoDetail, PoSummary, ProductionBoard, Station, UpdatePoRequest, WorkCenterBoard } from "../production/commands";
import type { Command, NoArgs } from "../lib/commands/command";

export interface BoardCommands {
  add_order_line: Command<{ request: AddOrderLineRequest }, string>;
  close_po: Command<{ poId: string }, null>;
  complete_order_line: Command<{ lineId: string }, null>;
  create_po: Command<{ request: CreatePoRequest }, string>;
  fetch_production_board: Command<NoArgs, WorkCenterBoard>;
  get_current_kpis: Command<NoArgs, CurrentKpis>;
  get_historical_board: Command<{ weekKey: string }, HistoricalDay[]>;
  get_kpi_history: Command<{ limit?: number | null }, KpiSnapshot[]>;
  get_order_line_history: Command<{ lineId: string }, HistoryEntry[]>;
  get_po_detail: Command<{ poId: string }, PoDetail | null>;
  get_production_board: Command<NoArgs, ProductionBoard>;
  list_pos: Command<{ statusFilter?: string | null }, PoSummary[]>;
  list_stations: Command<NoArgs, Station[]>;
  move_order_line: Command<{ request: MoveOrderLineRequest }, null>;
  take_daily_snapshot: Command<NoArgs, string>;
  take_kpi_snapshot: Command<NoArgs, string>;
  update_po: Command<{ request: UpdatePoRequest }, null>;
  update_promise_date: Command<{ lineId: string; newDate: string }, null>;
}
