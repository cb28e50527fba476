// The work orders: the searchable list or the Gantt chart of the schedule, the new-work-order form, and the
// open work order with its routing, materials, cost, traveler and actual production.
import { useCallback, useEffect, useRef, useState, type FormEvent } from "react";
import { errorText, invoke } from "../lib/bridge";
import type { BomSummary, CreateWorkOrderInput, PickListLine, WorkOrderDetail } from "./commands";
import { exportAndOpen } from "../lib/exportFile";
import { dateText } from "../lib/format";
import { useCanEdit } from "../access/permissions";
import { copyEntry, openRowMenu } from "../kit/ContextMenu";
import { ConfirmDialog } from "../kit/dialogs";
import { useCompanyStore } from "../master_data/companyStore";
import { toast } from "../stores/toastStore";
import { useWorkOrderStore } from "./workOrderStore";
import { BackupPromptDialog, useBackupPrompt } from "../system/backup/backupPrompt";
import { ActualProductionPanel } from "./ActualProductionPanel";
import { EmptyRow, StatusBadge } from "./cards";
import type { GanttRow } from "./ganttLayout";
import { NewWorkOrderDialog } from "./NewWorkOrderDialog";
import { WorkOrderDetailPanel, type LifecycleAction } from "./WorkOrderDetailPanel";
import { WorkOrderGantt } from "./WorkOrderGantt";
import { STATUS_OPTIONS, formatNumber } from "./woView";
import "./workOrders.css";

const CONFIRMATIONS: Record<LifecycleAction, { title: string; message: string; confirm: string; destructive?: boolean; irreversible?: boolean }> = {
  start: { title: "Start Work Order", message: "Mark this work order as in progress?", confirm: "Start" },
  complete: {
    title: "Complete Work Order",
    message: "This will issue all component materials and receive the output part into inventory. This cannot be undone.",
    confirm: "Complete",
    irreversible: true,
  },
  cancel: { title: "Cancel Work Order", message: "Cancel this work order? No inventory changes will be made.", confirm: "Cancel WO", destructive: true },
};

export function WorkOrdersScreen() {
  const { workOrders, search, statusFilter, loading, error, setSearch, setStatusFilter, fetchWorkOrders, createWorkOrder } = useWorkOrderStore();
  const store = useWorkOrderStore.getState();
  const canEdit = useCanEdit();
  const prompt = useBackupPrompt();

  const [view, setView] = useState<"list" | "gantt">("list");
  const [ganttRows, setGanttRows] = useState<GanttRow[]>([]);
  const [boms, setBoms] = useState<BomSummary[]>([]);
  const [detail, setDetail] = useState<WorkOrderDetail | null>(null);
  // Each opening of a work order draws a fresh detail panel, so nothing loaded for the last one remains.
  const [opening, setOpening] = useState(0);
  const [pickList, setPickList] = useState<PickListLine[] | null>(null);
  const [pickLoading, setPickLoading] = useState(false);
  const [creating, setCreating] = useState(false);
  const [pending, setPending] = useState<LifecycleAction | null>(null);
  const [screenError, setScreenError] = useState<string | null>(null);
  // The work order shown; an answer for one that is no longer open is dropped.
  const shownId = useRef<string | null>(null);

  useEffect(() => {
    void fetchWorkOrders();
    invoke("list_boms", {})
      .then(setBoms)
      .catch(() => undefined);
    const company = useCompanyStore.getState();
    if (!company.company) void company.fetchCompany();
  }, [fetchWorkOrders]);

  const count = workOrders.length;
  useEffect(() => {
    if (view !== "gantt") return;
    let live = true;
    useWorkOrderStore
      .getState()
      .listForGantt()
      .then((rows) => live && setGanttRows(rows))
      .catch(() => undefined);
    return () => {
      live = false;
    };
  }, [view, count]);

  const open = async (id: string) => {
    shownId.current = id;
    try {
      const wo = await store.getWorkOrderDetail(id);
      if (shownId.current !== id) return;
      setDetail(wo);
      setOpening((n) => n + 1);
      setPickList(null);
      setScreenError(null);
    } catch (e) {
      if (shownId.current === id) setScreenError(errorText(e));
    }
  };

  /** Fetches the open work order again, keeping what its panel loaded. */
  const reload = useCallback(async () => {
    const id = shownId.current;
    if (!id) return;
    try {
      const wo = await useWorkOrderStore.getState().getWorkOrderDetail(id);
      if (shownId.current === id) setDetail(wo);
    } catch (e) {
      if (shownId.current === id) setScreenError(errorText(e));
    }
  }, []);

  const close = () => {
    shownId.current = null;
    setDetail(null);
    setPickList(null);
  };

  const loadPickList = async () => {
    const id = shownId.current;
    if (!id) return;
    setPickLoading(true);
    try {
      const rows = await store.getPickList(id);
      if (shownId.current === id) setPickList(rows);
    } catch (e) {
      if (shownId.current === id) setScreenError(errorText(e));
    } finally {
      setPickLoading(false);
    }
  };

  const runAction = async (action: LifecycleAction) => {
    const id = shownId.current;
    setPending(null);
    if (!id) return;
    const change = {
      start: () => store.startWorkOrder(id),
      complete: prompt.guard("complete_work_order", () => store.completeWorkOrder(id)),
      cancel: prompt.guard("cancel_work_order", () => store.cancelWorkOrder(id)),
    }[action];
    try {
      await change();
    } catch (e) {
      setScreenError(errorText(e));
      return;
    }
    setScreenError(null);
    await reload();
  };

  // The dialog keeps a refusal in sight; the new work order is named and opened.
  const create = async (input: CreateWorkOrderInput) => {
    const made = await createWorkOrder(input);
    setScreenError(null);
    toast.success(`Work order ${made.wo_number} created`);
    await open(made.id);
  };

  const afterProduction = async () => {
    await Promise.all([reload(), fetchWorkOrders()]);
    setPickList(null);
  };

  const submitSearch = (e: FormEvent) => {
    e.preventDefault();
    void fetchWorkOrders();
  };

  const chooseStatus = (value: string) => {
    setStatusFilter(value);
    void fetchWorkOrders();
  };

  const exportCsv = () => exportAndOpen("export_work_orders_csv", (message) => toast.error(`Export failed: ${message}`));

  const banner = error ?? screenError;
  const confirmation = pending ? CONFIRMATIONS[pending] : null;

  return (
    <div className="wo-screen" data-testid="work-orders-screen">
      <section className="card wo-card">
        <div className="wo-header">
          <h2 className="wo-header__title">Work Orders</h2>
          <div className="wo-header__actions">
            {canEdit && (
              <button type="button" className="btn btn-primary" data-new-record data-cl-action="wo-new" onClick={() => setCreating(true)}>
                + New Work Order
              </button>
            )}
            <button type="button" className="btn" onClick={() => void exportCsv()}>
              Export CSV
            </button>
            <button type="button" className="btn" onClick={() => void fetchWorkOrders()}>
              Refresh
            </button>
          </div>
        </div>
        <div className="wo-filters">
          <form className="wo-search" role="search" onSubmit={submitSearch}>
            <input
              type="text"
              aria-label="Search work orders..."
              placeholder="Search work orders..."
              value={search}
              onChange={(e) => setSearch(e.target.value)}
            />
            <button type="submit" className="btn">
              Search
            </button>
          </form>
          <select aria-label="Status" className="wo-status-select" value={statusFilter} onChange={(e) => chooseStatus(e.target.value)}>
            {STATUS_OPTIONS.map(([value, label]) => (
              <option key={value} value={value}>
                {label}
              </option>
            ))}
          </select>
          <div className="wo-views" role="group" aria-label="View">
            {(
              [
                ["list", "List View"],
                ["gantt", "Gantt View"],
              ] as const
            ).map(([mode, label]) => (
              <button key={mode} type="button" className="btn wo-view" aria-pressed={view === mode} onClick={() => setView(mode)}>
                {label}
              </button>
            ))}
          </div>
        </div>
        {banner && (
          <div className="wo-banner" role="alert" data-testid="wo-banner">
            {banner}
          </div>
        )}
      </section>

      {detail && (
        <WorkOrderDetailPanel
          key={`${detail.id}:${opening}`}
          detail={detail}
          canEdit={canEdit}
          pickList={pickList}
          pickLoading={pickLoading}
          onPickList={() => void loadPickList()}
          onHidePickList={() => setPickList(null)}
          onAction={setPending}
          onReload={reload}
          onClose={close}
        />
      )}
      {detail && (
        <ActualProductionPanel
          key={`production:${detail.id}`}
          workOrder={{ id: detail.id, status: detail.status }}
          onChanged={afterProduction}
        />
      )}

      {view === "gantt" ? (
        <WorkOrderGantt rows={ganttRows} />
      ) : (
        <section className="card wo-card">
          <div className="wo-table-scroll">
            <table className="wo-table wo-list">
              <thead>
                <tr>
                  <th>WO #</th>
                  <th>BOM</th>
                  <th>Output Part</th>
                  <th className="wo-num">Qty</th>
                  <th>Status</th>
                  <th>Created</th>
                </tr>
              </thead>
              <tbody>
                {count === 0 && (
                  <EmptyRow
                    span={6}
                    text={
                      loading
                        ? "Loading..."
                        : search.trim() !== "" || statusFilter !== ""
                          ? "No work orders match this search or status."
                          : 'No work orders yet. Click "+ New Work Order" to create one.'
                    }
                  />
                )}
                {workOrders.map((w) => (
                  <tr
                    key={w.id}
                    data-testid="wo-row"
                    data-demo-id={w.id}
                    data-selected={detail?.id === w.id || undefined}
                    onClick={() => void open(w.id)}
                    onContextMenu={(e) => openRowMenu(e, [copyEntry(w.wo_number), { label: "Open", action: () => void open(w.id) }])}
                  >
                    <td className="mono wo-strong">{w.wo_number}</td>
                    <td>{w.bom_name}</td>
                    <td className="mono wo-left">{w.output_part_number}</td>
                    <td className="wo-num">{formatNumber(w.qty_to_produce)}</td>
                    <td>
                      <StatusBadge status={w.status} />
                    </td>
                    <td className="wo-code">{dateText(w.created_at)}</td>
                  </tr>
                ))}
              </tbody>
            </table>
          </div>
        </section>
      )}

      {creating && <NewWorkOrderDialog boms={boms} onCreate={create} onClose={() => setCreating(false)} />}
      {confirmation && pending && (
        <ConfirmDialog
          title={confirmation.title}
          subject={detail?.wo_number ?? ""}
          message={confirmation.message}
          confirmLabel={confirmation.confirm}
          destructive={confirmation.destructive}
          irreversible={confirmation.irreversible}
          onConfirm={() => runAction(pending)}
          onCancel={() => setPending(null)}
        />
      )}
      <BackupPromptDialog open={prompt.guardState.open} actionLabel={prompt.actionLabel} onDecision={prompt.onDecision} />
    </div>
  );
}
