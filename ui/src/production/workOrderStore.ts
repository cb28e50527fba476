// The work-order list with its search and status filter, for the work orders screen. The list is written
// by fetchWorkOrders and loaded again after a work order is created, started, completed, cancelled or
// updated; operations, pick lists, job cost, shortages and the Gantt rows are fetched on demand and
// answered, not kept, so the screen and its detail panel reload those themselves.
import { create } from "zustand";
import { invoke } from "../lib/bridge";
import type { CommandName } from "../lib/commands";
import type {
  AddWorkOrderOperationInput,
  CreatedWorkOrder,
  CreateWorkOrderInput,
  GanttWorkOrder,
  JobCost,
  PickListLine,
  UpdateWorkOrderInput,
  WorkOrderDetail,
  WorkOrderOperation,
  WorkOrderSummary,
} from "./commands";
import type { GeneratedPo, ProductionReportLine, ShortageOnOrder } from "../purchasing/commands";
import { invokeWithRequestKey } from "../lib/requestKey";
import { recordKit, type ListMembers } from "../records/storePatterns";

export interface WorkOrderState extends ListMembers {
  workOrders: WorkOrderSummary[];
  statusFilter: string;
  setSearch(search: string): void;
  setStatusFilter(status: string): void;
  fetchWorkOrders(): Promise<void>;
  createWorkOrder(input: CreateWorkOrderInput): Promise<CreatedWorkOrder>;
  startWorkOrder(id: string): Promise<void>;
  completeWorkOrder(id: string): Promise<void>;
  cancelWorkOrder(id: string): Promise<void>;
  updateWorkOrder(id: string, input: UpdateWorkOrderInput): Promise<void>;
  getWorkOrderDetail(id: string): Promise<WorkOrderDetail>;
  getPickList(id: string): Promise<PickListLine[]>;
  /** Resolves to the new operation's id. */
  addOperation(input: AddWorkOrderOperationInput): Promise<string>;
  removeOperation(operationId: string): Promise<void>;
  startOperation(operationId: string): Promise<void>;
  completeOperation(operationId: string, actualHours: number): Promise<void>;
  recordLabor(operationId: string, hours: number): Promise<void>;
  getOperations(woId: string): Promise<WorkOrderOperation[]>;
  getProductionHistory(woId: string): Promise<ProductionReportLine[]>;
  getJobCost(woId: string): Promise<JobCost>;
  listForGantt(): Promise<GanttWorkOrder[]>;
  /** The shortage analysis, each row with what the work order's open orders still bring of it. */
  analyzeShortages(woId: string): Promise<ShortageOnOrder[]>;
  generateShortagePOs(woId: string): Promise<GeneratedPo[]>;
  /** The work order's open purchase orders, which its shortages are already on order with. */
  listShortagePOs(woId: string): Promise<GeneratedPo[]>;
}

export const useWorkOrderStore = create<WorkOrderState>()((set, get) => {
  const kit = recordKit<WorkOrderState>(set, get, { listCommand: "list_work_orders", listKey: "workOrders" });
  const byId = (command: CommandName) => async (id: string) => {
    await kit.thenLoad(command, { id });
  };
  return {
    workOrders: [],
    search: "",
    statusFilter: "",
    loading: false,
    error: null,
    setSearch: (search) => set({ search }),
    setStatusFilter: (statusFilter) => set({ statusFilter }),
    fetchWorkOrders: kit.load,
    createWorkOrder: (input) => kit.create("create_work_order", input, (a) => ({ wo_id: a.id, wo_number: a.wo_number })),
    startWorkOrder: byId("start_work_order"),
    completeWorkOrder: byId("complete_work_order"),
    cancelWorkOrder: byId("cancel_work_order"),
    updateWorkOrder: async (id, input) => {
      await kit.thenLoad("update_work_order", { id, input });
    },
    getWorkOrderDetail: (id) => invoke("get_work_order_detail", { id }),
    getPickList: (id) => invoke("get_wo_pick_list", { id }),
    addOperation: (input) => invoke("add_wo_operation", { input }),
    removeOperation: async (operationId) => {
      await invoke("remove_wo_operation", { operationId });
    },
    startOperation: async (operationId) => {
      await invoke("start_wo_operation", { operationId });
    },
    completeOperation: async (operationId, actualHours) => {
      await invoke("complete_wo_operation", { operationId, actualHours });
    },
    recordLabor: async (operationId, hours) => {
      await invoke("record_wo_labor", { operationId, hours });
    },
    getOperations: (woId) => invoke("get_wo_operations", { woId }),
    getProductionHistory: (woId) => invoke("get_production_history", { woId }),
    getJobCost: (woId) => invoke("get_wo_job_cost", { woId }),
    listForGantt: () => invoke("list_work_orders_for_gantt", {}),
    analyzeShortages: async (woId) => {
      const [rows, open] = await Promise.all([invoke("analyze_shortages", { woId }), invoke("list_shortage_pos", { woId })]);
      const onOrder = new Map(open.on_order.map((p) => [p.part_id, p.on_order]));
      return rows.map((row) => ({ ...row, on_order: onOrder.get(row.part_id) ?? 0 }));
    },
    generateShortagePOs: (woId) => invokeWithRequestKey("generate_shortage_pos", { woId }),
    listShortagePOs: async (woId) => (await invoke("list_shortage_pos", { woId })).orders,
  };
});
