// Purchase orders to vendors: the searchable list, the new-order form with purchase-unit hints, the open
// order with sending, receiving, cancelling, receipt corrections and its document, and the reorder run.
import { useCallback, useEffect, useRef, useState, type FormEvent } from "react";
import { errorText } from "../lib/bridge";
import { exportAndOpen } from "../lib/exportFile";
import { savePdfAndOpen } from "../kit/savePdfAndOpen";
import { useCanEdit } from "../access/permissions";
import { AttachmentsPanel } from "../records/AttachmentsPanel";
import { StatusBadge } from "../records/DetailBlocks";
import { DASH, dateText, moneyOrDash } from "../lib/format";
import { NotesPanel } from "../records/NotesPanel";
import { ErrorBanner, ListHeader, RecordTable, type Column } from "../records/RecordList";
import { copyEntry, openRowMenu } from "../kit/ContextMenu";
import { ConfirmDialog } from "../kit/dialogs";
import { useCompanyStore } from "../master_data/companyStore";
import { usePartStore } from "../master_data/partStore";
import type { CreatedPo, NativePoDetail, NativePoInput, NativePoListRow, ReceivePoLine } from "./commands";
import { usePurchaseOrderStore } from "./purchaseOrderStore";
import { toast } from "../stores/toastStore";
import { useVendorStore } from "../master_data/vendorStore";
import { ReceiptCorrectionsPanel } from "../corrections/ReceiptCorrectionsPanel";
import { BackupPromptDialog, useBackupPrompt } from "../system/backup/backupPrompt";
import { NewPoDialog } from "./NewPoDialog";
import { PoDetailPanel } from "./PoDetailPanel";
import { ReceivePoDialog } from "./ReceivePoDialog";
import { PO_STATUS_OPTIONS, PO_STATUS_TONES, receivedText, reorderMessage } from "./poView";
import { purchaseOrderDocument, purchaseOrderFileName } from "./PurchaseOrderDocument";
import "./purchasing.css";

const COLUMNS: readonly Column<NativePoListRow>[] = [
  { header: "PO #", className: "rec-code", cell: (p) => <span className="mono">{p.po_number}</span> },
  { header: "Vendor", cell: (p) => p.vendor_name },
  { header: "Status", cell: (p) => <StatusBadge status={p.status} colours={PO_STATUS_TONES} /> },
  { header: "Expected", className: "rec-code", cell: (p) => p.expected_date || DASH },
  { header: "Lines", className: "rec-num", cell: (p) => String(p.line_count) },
  { header: "Total", className: "rec-num", cell: (p) => moneyOrDash(p.total) },
  { header: "Created", className: "rec-code", cell: (p) => dateText(p.created_at) },
];

type Pending = { kind: "send" | "cancel"; id: string };

export function PurchasingScreen() {
  const { pos, search, statusFilter, loading, error, setSearch, setStatusFilter, fetchPos } = usePurchaseOrderStore();
  const company = useCompanyStore((s) => s.company);
  const canEdit = useCanEdit();
  const prompt = useBackupPrompt();

  const [selected, setSelected] = useState<NativePoDetail | null>(null);
  const [creating, setCreating] = useState(false);
  const [receiving, setReceiving] = useState<NativePoDetail | null>(null);
  const [pending, setPending] = useState<Pending | null>(null);
  const [reorder, setReorder] = useState<string | null>(null);
  const [screenError, setScreenError] = useState<string | null>(null);
  const [printing, setPrinting] = useState(false);
  // The order shown; an answer for one that is no longer open is dropped.
  const shownId = useRef<string | null>(null);

  useEffect(() => {
    void usePurchaseOrderStore.getState().fetchPos();
    void useVendorStore.getState().fetchVendors();
    void usePartStore.getState().fetchParts();
    const companyStore = useCompanyStore.getState();
    if (!companyStore.company) void companyStore.fetchCompany();
  }, []);

  const open = async (id: string) => {
    shownId.current = id;
    try {
      const order = await usePurchaseOrderStore.getState().getPoDetail(id);
      if (shownId.current !== id) return;
      setSelected(order);
      setScreenError(null);
    } catch (e) {
      if (shownId.current === id) setScreenError(errorText(e));
    }
  };

  /** Reads the open order again; it replaces the one shown. */
  const reread = useCallback(async (id: string) => {
    try {
      const order = await usePurchaseOrderStore.getState().getPoDetail(id);
      if (shownId.current === id) setSelected(order);
    } catch (e) {
      if (shownId.current === id) setScreenError(errorText(e));
    }
  }, []);

  const close = () => {
    shownId.current = null;
    setSelected(null);
  };

  const confirmPending = async () => {
    const action = pending;
    if (!action) return;
    const store = usePurchaseOrderStore.getState();
    let ran = false;
    const change =
      action.kind === "send"
        ? async () => {
            ran = true;
            await store.sendPo(action.id);
          }
        : prompt.guard("cancel_native_po", async () => {
            ran = true;
            await store.cancelPo(action.id);
          });
    try {
      await change();
      if (ran) await reread(action.id);
    } catch (e) {
      setScreenError(errorText(e));
    }
    setPending(null);
  };

  const receive = async (lines: ReceivePoLine[]) => {
    const order = receiving;
    if (!order) return;
    const id = order.id;
    // A refusal is thrown on to the dialog, which keeps it in sight with the quantities as typed.
    const ran = await prompt.guard("receive_native_po", async () => {
      await usePurchaseOrderStore.getState().receivePoLines(id, lines);
      return true;
    })();
    if (!ran) return;
    setScreenError(null);
    toast.success(receivedText(order, lines));
    await reread(id);
  };

  const afterCorrection = async () => {
    if (shownId.current) await reread(shownId.current);
    await usePurchaseOrderStore.getState().fetchPos();
  };

  const runReorder = async () => {
    setReorder(null);
    try {
      setReorder(reorderMessage(await usePurchaseOrderStore.getState().createReorderPos()));
    } catch (e) {
      setReorder(`Error: ${errorText(e)}`);
    }
  };

  const printPdf = async () => {
    if (!selected || !company) return;
    setPrinting(true);
    try {
      await savePdfAndOpen(purchaseOrderDocument(company, selected), purchaseOrderFileName(selected), "purchase_order_pdf");
    } catch (e) {
      toast.error(`PDF failed: ${errorText(e)}`);
    } finally {
      setPrinting(false);
    }
  };

  const createPo = useCallback((input: NativePoInput) => usePurchaseOrderStore.getState().createPo(input), []);
  const poCreated = (po: CreatedPo) => {
    toast.success(`Purchase order ${po.po_number} created`);
    void open(po.id);
  };

  const submitSearch = (e: FormEvent) => {
    e.preventDefault();
    void fetchPos();
  };
  const chooseStatus = (value: string) => {
    setStatusFilter(value);
    void fetchPos();
  };

  const banner = error ?? screenError;
  const selectedId = selected ? selected.id : null;

  return (
    <div className="po-screen" data-testid="purchasing-screen">
      <section className="card">
        <ListHeader title="Purchase Orders">
          <div className="po-header__actions">
            {canEdit && (
              <button type="button" className="btn btn-primary" data-new-record data-cl-action="po-new" onClick={() => setCreating(true)}>
                + New PO
              </button>
            )}
            <button type="button" className="btn" onClick={() => void exportAndOpen("export_native_pos_csv")}>
              Export CSV
            </button>
            {canEdit && (
              <button type="button" className="btn" onClick={() => void runReorder()}>
                Auto-Reorder
              </button>
            )}
            <button type="button" className="btn" onClick={() => void fetchPos()}>
              Refresh
            </button>
          </div>
        </ListHeader>
        <div className="po-filters">
          <form className="rec-search" role="search" onSubmit={submitSearch}>
            <input type="text" aria-label="Search POs..." placeholder="Search POs..." value={search} onChange={(e) => setSearch(e.target.value)} />
            <button type="submit" className="btn">
              Search
            </button>
          </form>
          <select aria-label="Status" className="hv-field__input po-status-select" value={statusFilter} onChange={(e) => chooseStatus(e.target.value)}>
            {PO_STATUS_OPTIONS.map(([value, label]) => (
              <option key={value} value={value}>
                {label}
              </option>
            ))}
          </select>
        </div>
        <ErrorBanner error={banner} />
        {reorder && (
          <div className={reorder.startsWith("Error") ? "po-reorder po-reorder--error" : "po-reorder"} role="status" data-testid="po-reorder">
            {reorder}
          </div>
        )}
      </section>

      {selected && (
        <>
          <PoDetailPanel
            order={selected}
            canEdit={canEdit}
            canPrint={!!company}
            printing={printing}
            onSend={() => setPending({ kind: "send", id: selected.id })}
            onReceive={() => setReceiving(selected)}
            onCancel={() => setPending({ kind: "cancel", id: selected.id })}
            onPdf={() => void printPdf()}
            onClose={close}
          />
          <ReceiptCorrectionsPanel
            order={selected}
            onChanged={afterCorrection}
          />
          <AttachmentsPanel entityType="native_po" entityId={selected.id} />
          <NotesPanel entityType="native_po" entityId={selected.id} />
        </>
      )}

      <section className="card">
        <RecordTable
          columns={COLUMNS}
          rows={pos}
          rowId={(r) => r.id}
          inactive={() => false}
          selectedId={selectedId}
          onSelect={(r) => void open(r.id)}
          onRowMenu={(e, r) => openRowMenu(e, [copyEntry(r.po_number), { label: "Open", action: () => void open(r.id) }])}
          loading={loading}
          emptyText={'No purchase orders yet. Click "+ New PO" to create one.'}
        />
      </section>

      {creating && <NewPoDialog onCreate={createPo} onCreated={poCreated} onError={setScreenError} onClose={() => setCreating(false)} />}
      {receiving && <ReceivePoDialog order={receiving} onReceive={receive} onClose={() => setReceiving(null)} />}
      {pending && (
        <ConfirmDialog
          title={pending.kind === "send" ? "Mark PO Sent" : "Cancel PO"}
          subject={selected?.po_number ?? ""}
          message={pending.kind === "send" ? "Mark this PO as sent to the vendor?" : "Cancel this purchase order?"}
          confirmLabel={pending.kind === "send" ? "Mark Sent" : "Cancel PO"}
          destructive={pending.kind === "cancel"}
          onConfirm={confirmPending}
          onCancel={() => setPending(null)}
        />
      )}
      <BackupPromptDialog open={prompt.guardState.open} actionLabel={prompt.actionLabel} onDecision={prompt.onDecision} />
    </div>
  );
}
