// The open work order: its header with the lifecycle and loading buttons, the four tiles with the due-date
// editor, and the cards its buttons load (pick list, operations, job cost, shortages). Everything loaded
// here belongs to this opening of the work order; the screen draws a fresh panel for the next one. A change
// to the work order (labour booked, production reported) reads the cards that are shown again, so their
// figures are the ones that are now true.
import { useEffect, useRef, useState, type ReactNode, type RefObject } from "react";
import { errorText } from "../lib/bridge";
import type { JobCost, PickListLine, WorkOrderDetail, WorkOrderOperation } from "./commands";
import type { ShortageOnOrder } from "../purchasing/commands";
import { DASH, dateText } from "../lib/format";
import { useCompanyStore } from "../master_data/companyStore";
import { useInlineForm } from "../kit/dialogs";
import { toast } from "../stores/toastStore";
import { useWorkOrderStore } from "./workOrderStore";
import { StatusBadge, Tile } from "./cards";
import { JobCostCard, PickListCard, ShortagesCard, type ShortageOrders } from "./MaterialCards";
import { OperationsCard } from "./OperationsCard";
import { printTraveler } from "./printTraveler";
import { formatNumber, isOverdue } from "./woView";

export type LifecycleAction = "start" | "complete" | "cancel";

export interface WorkOrderDetailPanelProps {
  detail: WorkOrderDetail;
  canEdit: boolean;
  pickList: PickListLine[] | null;
  pickLoading: boolean;
  onPickList(): void;
  onHidePickList(): void;
  onAction(action: LifecycleAction): void;
  /** Fetches the open work order again. */
  onReload(): Promise<void>;
  onClose(): void;
}

/** A button that loads something: "..." and disabled while its call runs. */
function LoadButton({ busy, onClick, className = "btn", children }: { busy: boolean; onClick(): void; className?: string; children: ReactNode }) {
  return (
    <button type="button" className={className} disabled={busy} onClick={onClick}>
      {busy ? "..." : children}
    </button>
  );
}

/** One call at a time per button: its `busy` flag and a runner that shows a failure as an error toast. */
function useLoader() {
  const [busy, setBusy] = useState(false);
  const run = async (call: () => Promise<void>) => {
    setBusy(true);
    try {
      await call();
    } catch (e) {
      toast.error(errorText(e));
    } finally {
      setBusy(false);
    }
  };
  return { busy, run };
}

export function WorkOrderDetailPanel(props: WorkOrderDetailPanelProps) {
  const { detail, canEdit, pickList, pickLoading, onPickList, onHidePickList, onAction, onReload, onClose } = props;
  const store = useWorkOrderStore.getState();
  const woId = detail.id;
  const status = detail.status;
  const open = status === "draft" || status === "in_progress";

  const [operations, setOperations] = useState<WorkOrderOperation[] | null>(null);
  const [jobCost, setJobCost] = useState<JobCost | null>(null);
  const [shortages, setShortages] = useState<ShortageOnOrder[] | null>(null);
  const [generated, setGenerated] = useState<ShortageOrders | null>(null);
  const [includeRates, setIncludeRates] = useState(false);
  const [dueDraft, setDueDraft] = useState<string | null>(null);
  const [dueSaving, setDueSaving] = useState(false);
  const dueEditButton = useRef<HTMLButtonElement>(null);
  const ops = useLoader();
  const cost = useLoader();
  const short = useLoader();
  const reorder = useLoader();
  const printing = useLoader();

  const loadOperations = async () => setOperations(await store.getOperations(woId));
  // The job cost and the shortages follow the operations' hours and the material reported.
  const reloadShownFigures = async () => {
    try {
      await Promise.all([
        jobCost && store.getJobCost(woId).then(setJobCost),
        shortages && store.analyzeShortages(woId).then(setShortages),
      ]);
    } catch (e) {
      toast.error(errorText(e));
    }
  };
  const reloadOperations = async () => {
    try {
      await loadOperations();
    } catch (e) {
      toast.error(errorText(e));
    }
    await reloadShownFigures();
  };
  // The screen hands a new detail after a change made beside this panel (a production report or its
  // correction): the shown cards are read again with it.
  const shownDetail = useRef(detail);
  useEffect(() => {
    if (shownDetail.current === detail) return;
    shownDetail.current = detail;
    if (operations) void reloadOperations();
    else void reloadShownFigures();
  }, [detail]);

  // Nothing left to order may mean the shortages are already on order: then those orders are named, and the
  // shortage card, when shown, is read again so that its figures agree.
  const autoReorder = () =>
    reorder.run(async () => {
      const made = await store.generateShortagePOs(woId);
      if (made.length > 0) {
        setGenerated({ pos: made, existing: false });
        toast.success(`Created ${made.length} PO(s) for shortages`);
      } else {
        const open = await store.listShortagePOs(woId);
        setGenerated({ pos: open, existing: true });
        if (open.length > 0) toast.info(`Shortages already on order: ${open.map((po) => po.po_number).join(", ")}`);
        else toast.info("No shortages to reorder");
      }
      if (shortages) setShortages(await store.analyzeShortages(woId));
    });

  const print = () => {
    const company = useCompanyStore.getState().company;
    if (!company) {
      toast.error("Company info not loaded");
      return;
    }
    void printing.run(async () => {
      const file = await printTraveler(company, detail, includeRates);
      toast.success(`Traveler saved: ${file}`);
    });
  };

  const saveDue = async () => {
    if (dueDraft === null) return;
    setDueSaving(true);
    try {
      await store.updateWorkOrder(woId, { due_date: dueDraft });
    } catch (e) {
      toast.error(errorText(e));
      setDueSaving(false);
      return;
    }
    setDueSaving(false);
    setDueDraft(null);
    toast.success("Due date saved");
    await onReload();
  };

  const due = detail.due_date || null;
  const notes = detail.notes || null;

  return (
    <>
      <section className="card wo-card wo-detail" aria-label="Work order detail" data-testid="wo-detail">
        <div className="wo-detail__head">
          <div className="wo-detail__who">
            <div className="wo-detail__number mono">{detail.wo_number}</div>
            <div className="wo-detail__line">
              BOM: <span className="mono">{detail.bom_name}</span>
            </div>
            <div className="wo-detail__line">
              Output Part: <span className="mono">{detail.output_part_number}</span>
            </div>
            {notes && <div className="wo-detail__notes">{notes}</div>}
          </div>
          <div className="wo-detail__actions">
            <StatusBadge status={status} />
            {canEdit && status === "draft" && (
              <button type="button" className="btn btn-primary" onClick={() => onAction("start")}>
                Start
              </button>
            )}
            {/* Only a started work order can be completed: a draft is started first. */}
            {canEdit && status === "in_progress" && (
              <button type="button" className="btn" onClick={() => onAction("complete")}>
                Complete
              </button>
            )}
            {canEdit && open && (
              <button type="button" className="btn wo-danger-text" onClick={() => onAction("cancel")}>
                Cancel
              </button>
            )}
            <LoadButton busy={pickLoading} onClick={onPickList}>
              Pick List
            </LoadButton>
            <LoadButton busy={ops.busy} onClick={() => void ops.run(loadOperations)}>
              Operations
            </LoadButton>
            <LoadButton busy={cost.busy} onClick={() => void cost.run(async () => setJobCost(await store.getJobCost(woId)))}>
              Job Cost
            </LoadButton>
            <LoadButton busy={short.busy} onClick={() => void short.run(async () => setShortages(await store.analyzeShortages(woId)))}>
              Shortages
            </LoadButton>
            {canEdit && (
              <LoadButton busy={reorder.busy} className="btn wo-blue-text" onClick={() => void autoReorder()}>
                Auto-Reorder
              </LoadButton>
            )}
            <LoadButton busy={printing.busy} onClick={print}>
              Print Traveler
            </LoadButton>
            <label className="wo-check">
              <input type="checkbox" checked={includeRates} onChange={(e) => setIncludeRates(e.target.checked)} />
              Include rates on traveler
            </label>
            <button type="button" className="btn" onClick={onClose}>
              Close
            </button>
          </div>
        </div>
        <div className="wo-tiles">
          <Tile label="Qty to Produce">{formatNumber(detail.qty_to_produce)}</Tile>
          <Tile label="Started">{dateText(detail.started_at)}</Tile>
          <Tile label="Completed">{dateText(detail.completed_at)}</Tile>
          <Tile label="Due Date">
            {dueDraft === null ? (
              <span className="wo-due">
                <span className={isOverdue(due) ? "wo-bad" : undefined} data-testid="wo-due-date">
                  {due ?? DASH}
                </span>
                {canEdit && (
                  <button ref={dueEditButton} type="button" className="btn btn-sm" onClick={() => setDueDraft(due ? due.slice(0, 10) : "")}>
                    Edit
                  </button>
                )}
              </span>
            ) : (
              <DueDateEditor
                draft={dueDraft}
                saving={dueSaving}
                opener={dueEditButton}
                onChange={setDueDraft}
                onSave={() => void saveDue()}
                onCancel={() => setDueDraft(null)}
              />
            )}
          </Tile>
        </div>
      </section>
      {pickList && <PickListCard rows={pickList} onHide={onHidePickList} />}
      {operations && (
        <OperationsCard workOrder={detail} operations={operations} canEdit={canEdit} reload={reloadOperations} onHide={() => setOperations(null)} />
      )}
      {jobCost && <JobCostCard cost={jobCost} onHide={() => setJobCost(null)} />}
      {shortages && (
        <ShortagesCard
          rows={shortages}
          generated={generated}
          onHide={() => {
            setShortages(null);
            setGenerated(null);
          }}
        />
      )}
    </>
  );
}

interface DueDateEditorProps {
  draft: string;
  saving: boolean;
  /** The tile's "Edit" button, which the editor stands in for while it shows. */
  opener: RefObject<HTMLButtonElement>;
  onChange(draft: string): void;
  onSave(): void;
  onCancel(): void;
}

/** The due date being edited in its tile: it opens on the date, Enter saves, Escape stops editing. */
function DueDateEditor({ draft, saving, opener, onChange, onSave, onCancel }: DueDateEditorProps) {
  const root = useInlineForm<HTMLFormElement>(onCancel, opener);
  return (
    <form
      ref={root}
      className="wo-due"
      onSubmit={(e) => {
        e.preventDefault();
        if (!saving && draft !== "") onSave();
      }}
    >
      <input type="date" aria-label="Due date" value={draft} onChange={(e) => onChange(e.target.value)} />
      {/* A stored due date cannot be cleared (an empty date changes nothing), so an empty input saves nothing. */}
      <button type="submit" className="btn btn-sm btn-primary" disabled={saving || draft === ""} title={draft === "" ? "Choose a date to save" : undefined}>
        Save
      </button>
      <button type="button" className="btn btn-sm" title="Stop editing" onClick={onCancel}>
        X
      </button>
    </form>
  );
}
