// Purchase orders to vendors: the searchable list, the new-order form with purchase-unit hints, the open
// order with sending, receiving, cancelling, receipt corrections and its document, and the reorder run.
import { useCallback, useEffect, useState } from "react";
import { errorText } from "../lib/bridge";
import { savePdfAndOpen } from "../kit/savePdfAndOpen";
import { useCanEdit } from "../access/permissions";
import { AttachmentsPanel } from "../records/AttachmentsPanel";
import { NotesPanel } from "../records/NotesPanel";
import { useCompanyStore } from "../master_data/companyStore";
import { usePartStore } from "../master_data/partStore";
import type { CreatedPo, NativePoDetail, NativePoInput, ReceivePoLine } from "./commands";
import { usePurchaseOrderStore } from "./purchaseOrderStore";
import { toast } from "../stores/toastStore";
import { useVendorStore } from "../master_data/vendorStore";
import { ReceiptCorrectionsPanel } from "../corrections/ReceiptCorrectionsPanel";
import { BackupPromptDialog, useBackupPrompt } from "../system/backup/backupPrompt";
import { NewPoDialog } from "./NewPoDialog";
import { PoDetailPanel } from "./PoDetailPanel";
import { PoListCard } from "./PoListCard";
import { PoStatusConfirm, type PendingPoChange } from "./PoStatusConfirm";
import { PoTable } from "./PoTable";
import { ReceivePoDialog } from "./ReceivePoDialog";
import { receivedText } from "./poView";
import { purchaseOrderDocument, purchaseOrderFileName } from "./PurchaseOrderDocument";
import { useShownPo } from "./useShownPo";
import "./purchasing.css";

export function PurchasingScreen() {
  const { pos, loading, error } = usePurchaseOrderStore();
  const company = useCompanyStore((s) => s.company);
  const canEdit = useCanEdit();
  const prompt = useBackupPrompt();

  const [screenError, setScreenError] = useState<string | null>(null);
  const { shown: selected, open, reread, rereadShown, close } = useShownPo(setScreenError);
  const [creating, setCreating] = useState(false);
  const [receiving, setReceiving] = useState<NativePoDetail | null>(null);
  const [pending, setPending] = useState<PendingPoChange | null>(null);
  const [printing, setPrinting] = useState(false);

  useEffect(() => {
    void usePurchaseOrderStore.getState().fetchPos();
    void useVendorStore.getState().fetchVendors();
    void usePartStore.getState().fetchParts();
    const companyStore = useCompanyStore.getState();
    if (!companyStore.company) void companyStore.fetchCompany();
  }, []);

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
    await rereadShown();
    await usePurchaseOrderStore.getState().fetchPos();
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

  return (
    <div className="po-screen" data-testid="purchasing-screen">
      <PoListCard canEdit={canEdit} error={error ?? screenError} onNew={() => setCreating(true)} />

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
          <ReceiptCorrectionsPanel order={selected} onChanged={afterCorrection} />
          <AttachmentsPanel entityType="native_po" entityId={selected.id} />
          <NotesPanel entityType="native_po" entityId={selected.id} />
        </>
      )}

      <PoTable rows={pos} selectedId={selected ? selected.id : null} loading={loading} onOpen={(id) => void open(id)} />

      {creating && <NewPoDialog onCreate={createPo} onCreated={poCreated} onError={setScreenError} onClose={() => setCreating(false)} />}
      {receiving && <ReceivePoDialog order={receiving} onReceive={receive} onClose={() => setReceiving(null)} />}
      {pending && (
        <PoStatusConfirm
          pending={pending}
          subject={selected?.po_number ?? ""}
          guard={prompt.guard}
          onChanged={reread}
          onError={setScreenError}
          onClose={() => setPending(null)}
        />
      )}
      <BackupPromptDialog open={prompt.guardState.open} actionLabel={prompt.actionLabel} onDecision={prompt.onDecision} />
    </div>
  );
}
