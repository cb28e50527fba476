// The returns view: the return authorizations with their states, a new return, and one return's detail with
// authorizing, receiving into stock (under the backup prompt), closing, its credit and its lines.
import { useEffect, useRef, useState } from "react";
import { errorText, invoke } from "../lib/bridge";
import { useCanEdit } from "../access/permissions";
import { ErrorBanner, ListHeader, RecordTable, type Column } from "../records/RecordList";
import type { Rma, RmaDetail } from "../sales/commands";
import { useRmaStore } from "./rmaStore";
import { toast } from "../stores/toastStore";
import { BackupPromptDialog, useBackupPrompt } from "../system/backup/backupPrompt";
import { ConfirmDialog } from "../kit/dialogs";
import { shortDate } from "./receivablesView";
import { NewRmaDialog, RmaDetailDialog, RmaStatusBadge, type CustomerChoice, type RmaAction } from "./RmaDialogs";
import "./receivables.css";

const COLUMNS: readonly Column<Rma>[] = [
  { header: "RMA #", className: "rec-code", cell: (r) => <span className="mono">{r.rma_number}</span> },
  { header: "Customer", cell: (r) => <span className="rec-name">{r.customer_name}</span> },
  { header: "Status", cell: (r) => <RmaStatusBadge status={r.status} /> },
  { header: "Created", className: "rec-code", cell: (r) => shortDate(r.created_at) },
  { header: "Notes", cell: (r) => r.notes || "—" },
];

/** What each action says once it is done, after the return's number. */
const DONE_TEXT: Record<RmaAction, string> = {
  authorize: "authorized",
  receive: "received: its goods are back in stock",
  close: "closed",
};

const byName = (a: CustomerChoice, b: CustomerChoice) => a.name.localeCompare(b.name);

export function RmaScreen() {
  const { rmas, loading, error, fetchRmas } = useRmaStore();
  const mayEdit = useCanEdit();
  const [customers, setCustomers] = useState<CustomerChoice[]>([]);
  const [creating, setCreating] = useState(false);
  const [detail, setDetail] = useState<RmaDetail | null>(null);
  const [actionError, setActionError] = useState<string | null>(null);
  // The return whose closing waits for the user's yes.
  const [closing, setClosing] = useState<Rma | null>(null);
  const prompt = useBackupPrompt();
  // Which return the open card shows, for reloads that finish after it changed.
  const shown = useRef<string | null>(null);
  shown.current = detail ? detail.id : null;

  useEffect(() => {
    void useRmaStore.getState().fetchRmas();
    invoke("list_customers").then(
      (rows) => setCustomers(Array.isArray(rows) ? [...rows].sort(byName) : []),
      () => setCustomers([]),
    );
  }, []);

  const openDetail = async (id: string) => {
    try {
      const loaded = await useRmaStore.getState().getDetail(id);
      setActionError(null);
      setDetail(loaded);
    } catch {
      // a detail that cannot be read is not opened
    }
  };

  const reloadDetail = async (id: string) => {
    try {
      const loaded = await useRmaStore.getState().getDetail(id);
      if (shown.current === id) setDetail(loaded);
    } catch {
      // the card keeps what it showed
    }
  };

  const refresh = async (id: string) => {
    await Promise.all([useRmaStore.getState().fetchRmas(), shown.current === id ? reloadDetail(id) : undefined]);
  };

  /** Closing ends a return for good: it asks first, naming the return. */
  const ask = (action: RmaAction, rma: Rma) => {
    if (action === "close") setClosing(rma);
    else run(action, rma);
  };

  const run = (action: RmaAction, rma: Rma) => {
    const { id } = rma;
    const store = useRmaStore.getState();
    const operation = async () => {
      setActionError(null);
      try {
        await (action === "authorize" ? store.authorize(id) : action === "receive" ? store.receive(id) : store.close(id));
        toast.success(`${rma.rma_number} ${DONE_TEXT[action]}`);
      } catch (e) {
        setActionError(`Error: ${errorText(e)}`);
      }
      await refresh(id);
    };
    const guarded = action === "authorize" ? operation : prompt.guard(action === "receive" ? "receive_rma" : "close_rma", operation);
    void guarded();
  };

  const actions = (r: Rma) => {
    const { status } = r;
    return (
      <>
        {status === "draft" && (
          <button type="button" className="btn sales-row-btn" onClick={() => ask("authorize", r)}>
            Authorize
          </button>
        )}
        {status === "authorized" && (
          <button type="button" className="btn sales-row-btn" onClick={() => ask("receive", r)}>
            Receive
          </button>
        )}
        {(status === "authorized" || status === "received") && (
          <button type="button" className="btn sales-row-btn" onClick={() => ask("close", r)}>
            Close
          </button>
        )}
      </>
    );
  };

  return (
    <div className="card rcv-screen" data-testid="rma-screen">
      <ListHeader title="Return Authorizations (RMA)">
        {mayEdit && (
          <button type="button" className="btn btn-primary" data-new-record onClick={() => setCreating(true)}>
            + New RMA
          </button>
        )}
      </ListHeader>
      <ErrorBanner error={error} />
      {actionError && !detail && (
        <div className="rec-error" role="alert" data-testid="rma-error">
          {actionError}
        </div>
      )}
      {loading && rmas.length > 0 && <div className="rcv-loading">Loading...</div>}
      <RecordTable
        columns={COLUMNS}
        rows={rmas}
        rowId={(r) => r.id}
        inactive={() => false}
        selectedId={detail?.id}
        onSelect={(r) => void openDetail(r.id)}
        actions={mayEdit ? actions : undefined}
        loading={loading}
        emptyText="No RMAs yet. Click + New RMA to get started."
      />
      {creating && (
        <NewRmaDialog
          customers={customers}
          onClose={() => setCreating(false)}
          onCreated={(made) => {
            setCreating(false);
            toast.success(`${made.rma_number} created`);
            void fetchRmas();
            void openDetail(made.id);
          }}
        />
      )}
      {detail && (
        <RmaDetailDialog
          key={detail.id}
          detail={detail}
          actionError={actionError}
          onAction={(action) => ask(action, detail)}
          onChanged={() => refresh(detail.id)}
          onClose={() => {
            setDetail(null);
            setActionError(null);
          }}
        />
      )}
      {closing && (
        <ConfirmDialog
          title="Close RMA"
          subject={`${closing.rma_number} — ${closing.customer_name}`}
          message={
            closing.status === "received"
              ? "A closed return cannot be changed or reopened."
              : "This return has not been received: closing it ends it without returning anything to stock, and it cannot be reopened."
          }
          confirmLabel="Close RMA"
          destructive
          onConfirm={() => {
            setClosing(null);
            run("close", closing);
          }}
          onCancel={() => setClosing(null)}
        />
      )}
      <BackupPromptDialog open={prompt.guardState.open} actionLabel={prompt.actionLabel} onDecision={prompt.onDecision} />
    </div>
  );
}
