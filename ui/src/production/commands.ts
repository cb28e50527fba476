// Work orders, their operations, labour, pick lists and job cost: each command's arguments and its result.
import type { Command, NoArgs } from "../lib/commands/command";

// ---- bills of materials ---------------------------------------------------------------------------

/** One component of a BOM, per batch of the BOM's yield. */
export interface BomLineInput {
  component_part_id: string;
  qty: number;
}

export interface CreateBomInput {
  output_part_id: string;
  /** The yield of one batch; 1 when left out. */
  qty_produced?: number | null;
  description?: string | null;
  lines: BomLineInput[];
}

export interface CreatedBom {
  id: string;
  bom_number: string;
}

/** The fields sent are changed; the others are left as they are. */
export interface UpdateBomInput {
  description?: string | null;
  qty_produced?: number | null;
}

/** A row of the BOM list; `total_cost` is the cost of one batch of `qty_produced` units. */
export interface BomSummary {
  id: string;
  bom_number: string;
  output_part_id: string;
  output_part_number: string;
  output_part_description: string | null;
  qty_produced: number;
  total_cost: number;
  line_count: number;
  created_at: string;
}

/** A component line, priced at the component's average cost when it was added. */
export interface BomLine {
  id: string;
  component_part_id: string;
  part_number: string;
  description: string | null;
  qty: number;
  unit_cost: number;
  line_cost: number;
}

export interface BomDetail {
  id: string;
  bom_number: string;
  output_part_id: string;
  output_part_number: string;
  output_part_description: string | null;
  qty_produced: number;
  description: string | null;
  total_cost: number;
  cost_per_unit: number;
  created_at: string;
  lines: BomLine[];
}

/** An alternate part for a BOM line: `conversion_factor` units of it stand for one unit of the line's part. */
export interface BomSubstitute {
  id: string;
  part_id: string;
  part_number: string;
  description: string | null;
  conversion_factor: number;
  priority: number;
  qoh: number;
}

export interface AddBomLineSubstituteInput {
  bom_line_id: string;
  substitute_part_id: string;
  /** 1 when left out. */
  conversion_factor?: number | null;
  /** 1 when left out. */
  priority?: number | null;
}

/**
 * One row of a BOM's multi-level tree, depth first: `level` 0 is the BOM's own lines; the extended figures
 * are what the path down to this line makes of one batch of the top BOM.
 */
export interface BomTreeRow {
  level: number;
  bom_id: string;
  bom_number: string;
  part_id: string;
  part_number: string;
  description: string | null;
  qty_per_parent: number;
  extended_qty: number;
  unit_cost: number;
  extended_cost: number;
  /** The line links the BOM of its sub-assembly, whose lines follow it one level down. */
  has_sub_bom: boolean;
  substitutes: BomSubstitute[];
}

/** What a build needs of one raw part, against the stock on hand. */
export interface MaterialRequirement {
  part_id: string;
  part_number: string;
  description: string | null;
  total_qty: number;
  unit_cost: number;
  total_cost: number;
  qoh: number;
  shortage: number;
}

/** A step of a BOM's routing template, copied into each work order made from the BOM. */
export interface BomOperation {
  id: string;
  bom_id: string;
  operation_name: string;
  work_center: string;
  estimated_hours: number;
  labor_rate: number;
  sort_order: number;
  created_at: string;
}

export interface AddBomOperationInput {
  bom_id: string;
  operation_name: string;
  work_center?: string | null;
  estimated_hours?: number | null;
  labor_rate?: number | null;
  /** 10 above the BOM's highest when left out. */
  sort_order?: number | null;
}

// ---- work orders ----------------------------------------------------------------------------------

export interface CreateWorkOrderInput {
  bom_id: string;
  qty_to_produce: number;
  notes?: string | null;
}

export interface CreatedWorkOrder {
  id: string;
  wo_number: string;
}

/** The planning fields of a work order; a field left out is left as it is. */
export interface UpdateWorkOrderInput {
  notes?: string | null;
  scheduled_start?: string | null;
  scheduled_end?: string | null;
  due_date?: string | null;
  priority?: number | null;
  work_center?: string | null;
}

/** A row of the work order list; `bom_name` is the BOM's number. */
export interface WorkOrderSummary {
  id: string;
  wo_number: string;
  bom_id: string;
  bom_name: string;
  output_part_id: string;
  output_part_number: string;
  qty_to_produce: number;
  status: string;
  created_at: string;
}

/** A work order placed on the schedule's time line. */
export interface GanttWorkOrder {
  id: string;
  wo_number: string;
  output_part_number: string;
  qty_to_produce: number;
  status: string;
  priority: number;
  work_center: string;
  scheduled_start: string | null;
  scheduled_end: string | null;
  started_at: string | null;
  completed_at: string | null;
}

/** A step of a work order's own routing; `actual_hours` are the labour hours booked on it. */
export interface WorkOrderOperation {
  id: string;
  operation_name: string;
  work_center: string;
  estimated_hours: number;
  actual_hours: number;
  labor_rate: number;
  status: string;
  sort_order: number;
  started_at: string | null;
  completed_at: string | null;
}

export interface AddWorkOrderOperationInput {
  wo_id: string;
  operation_name: string;
  work_center?: string | null;
  estimated_hours?: number | null;
  labor_rate?: number | null;
  /** 10 above the work order's highest when left out. */
  sort_order?: number | null;
}

/** What a work order's BOM line calls for, for the quantity still to produce, against the stock on hand. */
export interface PickListLine {
  component_part_id: string;
  part_number: string;
  description: string | null;
  qty_required: number;
  qoh: number;
  /** What the stock lacks; never below 0. */
  shortfall: number;
}

/** A work order's job cost, estimated when asked: material at today's average costs, booked labour, overhead. */
export interface JobCost {
  material_cost: number;
  labor_cost: number;
  overhead_cost: number;
  total_cost: number;
  /** 0 when the work order's quantity is not above 0. */
  cost_per_unit: number;
}

/** The list row's fields with the planning fields, the routing and the job cost. */
export interface WorkOrderDetail extends WorkOrderSummary {
  notes: string | null;
  started_at: string | null;
  completed_at: string | null;
  scheduled_start: string | null;
  scheduled_end: string | null;
  due_date: string | null;
  priority: number;
  work_center: string;
  operations: WorkOrderOperation[];
  /** Null when it could not be computed. */
  job_cost: JobCost | null;
}

// ---- customer purchase orders and their lines on the station board --------------------------------

export interface CreatePoRequest {
  po_number: string;
  total: number;
  entry_date: string;
}

export interface UpdatePoRequest {
  po_id: string;
  total?: number | null;
  status?: string | null;
}

export interface PoSummary {
  id: string;
  po_number: string;
  total: number;
  entry_date: string | null;
  status: string;
  line_count: number;
  created_at: string;
  updated_at: string;
}

/** An order line of a customer purchase order, at its current station. */
export interface PoLine {
  id: string;
  ordline_id: string;
  station_id: string | null;
  station_label: string | null;
  promise_date: string | null;
  target_wip_date: string | null;
  ext_resale: number;
  ext_cost: number;
  on_target: boolean;
  status: string;
}

export interface PoDetail extends PoSummary {
  lines: PoLine[];
}

export interface AddOrderLineRequest {
  po_id: string;
  ordline_id: string;
  station_id: string;
  promise_date?: string | null;
  target_wip_date?: string | null;
  orig_ship_date?: string | null;
  ext_resale: number;
  ext_cost: number;
}

export interface MoveOrderLineRequest {
  line_id: string;
  to_station: string;
  moved_by: string;
}

/** One event of an order line as the event store keeps it. */
export interface HistoryEntry {
  event_type: string;
  event_data: Record<string, unknown>;
  created_at: string;
  sequence_id: number;
}

/** A station of the configured workflow. */
export interface Station {
  id: string;
  label: string;
}

// ---- the station board, its history and the key figures ------------------------------------------

/** One station's open order lines; `overdue` are those past their promise date. */
export interface BoardCell {
  station_id: string;
  station_label: string;
  display_order: number;
  category: string;
  total: number;
  overdue: number;
}

export interface ProductionBoard {
  cells: BoardCell[];
  total_lines: number;
  total_overdue: number;
  as_of: string;
}

/** One weekday (Monday 0 to Friday 4) of a stored week of daily snapshots. */
export interface HistoricalDay {
  day_index: number;
  day_name: string;
  cells: BoardCell[];
  snapshot_at: string | null;
}

export interface CurrentKpis {
  total_backlog: number;
  open_lines: number;
  overdue_lines: number;
  open_pos: number;
  total_po_value: number;
  avg_lines_per_po: number;
  as_of: string;
}

/** The stored key figures of one week, ending on its Sunday. */
export interface KpiSnapshot {
  week_ending: string;
  weekly_new_po_dollars: number;
  total_backlog: number;
  overdue_lines: number;
  open_lines: number;
}

// ---- the work-center board ------------------------------------------------------------------------

/** Open work orders of one work center on one weekday: on time (or without a due date), and overdue. */
export interface WorkCenterCell {
  blue: number;
  red: number;
}

export interface WorkCenterBoard {
  generated_at: string;
  week_label: string;
  weekday_labels: string[];
  /** In display order, "Total" last. */
  row_labels: string[];
  /** Five cells, Monday to Friday, for each row label. */
  grid: Record<string, WorkCenterCell[]>;
}

export interface ProductionCommands {
  add_wo_operation: Command<{ input: AddWorkOrderOperationInput }, string>;
  cancel_work_order: Command<{ id: string }, null>;
  complete_wo_operation: Command<{ operationId: string; actualHours: number }, null>;
  complete_work_order: Command<{ id: string }, null>;
  create_work_order: Command<{ input: CreateWorkOrderInput }, CreatedWorkOrder>;
  get_wo_job_cost: Command<{ woId: string }, JobCost>;
  get_wo_operations: Command<{ woId: string }, WorkOrderOperation[]>;
  get_wo_pick_list: Command<{ id: string }, PickListLine[]>;
  get_work_order_detail: Command<{ id: string }, WorkOrderDetail>;
  list_work_orders: Command<{ search?: string | null; statusFilter?: string | null }, WorkOrderSummary[]>;
  list_work_orders_for_gantt: Command<NoArgs, GanttWorkOrder[]>;
  record_wo_labor: Command<{ operationId: string; hours: number }, null>;
  remove_wo_operation: Command<{ operationId: string }, null>;
  start_wo_operation: Command<{ operationId: string }, null>;
  start_work_order: Command<{ id: string }, null>;
  update_work_order: Command<{ id: string; input: UpdateWorkOrderInput }, null>;
}
