// Vendor bills: the accounts-payable figures, the bill list with payment and void, the new-bill form, and the
// open bill beside the list with its payment history, attachments and notes.
import { useCallback, useEffect, useState } from "react";
import { errorText } from "../lib/bridge";
import { localDate, utcToday } from "../lib/clock";
import { DASH, dateText, moneyOrDash } from "../lib/format";
import { useCanEdit } from "../access/permissions";
import { AttachmentsPanel } from "../records/AttachmentsPanel";
import { StatTile, StatusBadge, Tiles, type Tone } from "../records/DetailBlocks";

import { NotesPanel } from "../records/NotesPanel";
import { ListHeader, RecordTable, SplitPanes, type Column } from "../records/RecordList";
import { ConfirmDialog, FormDialog, TextField } from "../kit/dialogs";
import type { CreatedBill, NewVendorBill, VendorBill } from "../purchasing/commands";
import { isOverdue, useVendorBillStore } from "./vendorBillStore";
import { useVendorStore } from "../master_data/vendorStore";
import { BackupPromptDialog, useBackupPrompt } from "../system/backup/backupPrompt";
import { BillPaymentHistory } from "./BillPaymentHistory";
import { NewBillDialog } from "./NewBillDialog";
import "../purchasing/purchasing.css";

const BILL_TONES: Record<string, Tone> = { open: "blue", paid: "green", void: "muted" };

export const VOID_MESSAGE =
  "This will mark the bill as void and clear the balance. If accounting is active, a reversing journal entry will be created. Are you sure?";

function columns(today: string): Column<VendorBill>[] {
  return [
    // The vendor's own invoice number stays under the bill's in every width: it tells apart two bills of one
    // vendor for the same amount.
    {
      header: "Bill#",
      className: "rec-code",
      cell: (b) => (
        <>
          <span className="mono vb-number">{b.bill_number}</span>
          {b.vendor_invoice_number && (
            <span className="mono vb-vendor-ref" title="Vendor invoice number">
              {b.vendor_invoice_number}
            </span>
          )}
        </>
      ),
    },
    // Beside a bill the list leaves out its PO and due date, and where narrow the vendor and then the amount
    // give way; the detail shows them all.
    { header: "Vendor", className: "rec-yield-1", cell: (b) => b.vendor_name },
    { header: "PO", className: "rec-code rec-in-detail", cell: (b) => (b.po_number ? <span className="mono">{b.po_number}</span> : DASH) },
    { header: "Status", cell: (b) => <StatusBadge status={b.status} colours={BILL_TONES} /> },
    { header: "Amount", className: "rec-num rec-yield-2", cell: (b) => moneyOrDash(b.amount) },
    { header: "Balance Due", className: "rec-num", cell: (b) => (b.balance_due > 0 ? <b className="vb-orange">{moneyOrDash(b.balance_due)}</b> : DASH) },
    {
      header: "Due Date",
      className: "rec-code rec-in-detail",
      cell: (b) => <span className={isOverdue(b, today) ? "vb-overdue" : undefined}>{b.due_date || DASH}</span>,
    },
  ];
}

function BillCard({ bill }: { bill: VendorBill }) {
  const settled = bill.status === "paid" || bill.balance_due <= 0;
  return (
    <section className="card vb-bill" data-testid="vb-bill">
      <div className="vb-bill__head">
        <div>
          <h3 className="rec-card-title mono">{bill.bill_number}</h3>
          <button type="button" className="vb-vendor-link" onClick={() => void useVendorStore.getState().selectVendor(bill.vendor_id)}>
            {bill.vendor_name}
          </button>
        </div>
        <span className={settled ? "vb-pill vb-pill--green" : "vb-pill vb-pill--orange"}>{bill.status.toUpperCase()}</span>
      </div>
      <Tiles>
        <StatTile label="Amount" value={moneyOrDash(bill.amount)} />
        <StatTile label="Balance Due" value={moneyOrDash(bill.balance_due)} tone={bill.balance_due > 0 ? "orange" : "green"} />
        <StatTile label="Due Date" value={dateText(bill.due_date)} />
      </Tiles>
      <div className="rec-muted">
        {bill.vendor_invoice_number ? `Vendor invoice ${bill.vendor_invoice_number} · ` : ""}
        {bill.po_number ? `Against ${bill.po_number}` : "Expense bill"} · Created: {dateText(bill.created_at)}
      </div>
    </section>
  );
}

export function VendorBillsScreen() {
  const { bills, summary, loading, error, fetchBills } = useVendorBillStore();
  const canEdit = useCanEdit();
  const prompt = useBackupPrompt();
  const [today] = useState(() => utcToday());
  const [selectedId, setSelectedId] = useState<string | null>(null);
  const [creating, setCreating] = useState(false);
  const [paying, setPaying] = useState<VendorBill | null>(null);
  const [amount, setAmount] = useState("");
  const [paymentDate, setPaymentDate] = useState(() => localDate());
  const [voiding, setVoiding] = useState<VendorBill | null>(null);
  const [notice, setNotice] = useState<string | null>(null);

  useEffect(() => {
    void useVendorBillStore.getState().fetchBills();
    void useVendorStore.getState().fetchVendors();
  }, []);

  const selected = bills.find((b) => b.id === selectedId) ?? null;

  const startPayment = (bill: VendorBill) => {
    setPaying(bill);
    setAmount(String(bill.balance_due));
  };
  const recordPayment = async () => {
    if (!paying) return;
    try {
      const left = await useVendorBillStore.getState().recordPayment(paying.id, Number.parseFloat(amount), paymentDate);
      setNotice(`Payment recorded. Remaining: ${moneyOrDash(left)}`);
    } catch (e) {
      setNotice(`Error: ${errorText(e)}`);
      throw e;
    }
    setPaying(null);
    setAmount("");
  };
  const closePayment = () => {
    setPaying(null);
    setAmount("");
  };

  // A cancelled backup question voids nothing and leaves the confirmation open; a refused void shows its
  // message inside the confirmation.
  const confirmVoid = async () => {
    const bill = voiding;
    if (!bill) return;
    let ran = false;
    await prompt.guard("void_vendor_bill", async () => {
      ran = true;
      await useVendorBillStore.getState().voidBill(bill.id);
      setNotice(`Bill ${bill.bill_number} voided`);
    })();
    if (ran) setVoiding(null);
  };

  const showNotice = useCallback((text: string) => setNotice(text), []);
  const createBill = useCallback((input: NewVendorBill) => useVendorBillStore.getState().createBill(input), []);
  const billCreated = useCallback((bill: CreatedBill) => {
    setNotice(`Bill ${bill.bill_number} created`);
    setSelectedId(bill.id);
  }, []);

  const list = (
    <>
      <ListHeader title="Vendor Bills (AP)">
        <div className="po-header__actions">
          {canEdit && (
            <button type="button" className="btn btn-primary" data-new-record onClick={() => setCreating(true)}>
              + New Bill
            </button>
          )}
          <button type="button" className="btn" onClick={() => void fetchBills()}>
            Refresh
          </button>
        </div>
      </ListHeader>
      <Tiles>
        <StatTile label="Total AP Outstanding" value={moneyOrDash(summary.outstanding)} tone={summary.outstanding > 0 ? "orange" : "muted"} />
        <StatTile label="Open Bills" value={String(summary.openCount)} tone="blue" />
        <StatTile label="Overdue Bills" value={String(summary.overdueCount)} tone={summary.overdueCount > 0 ? "red" : "muted"} />
      </Tiles>
      {notice && (
        <div className="vb-notice" role="status" data-testid="vb-notice">
          <span>{notice}</span>
          <button type="button" className="btn vb-notice__close" aria-label="Dismiss" onClick={() => setNotice(null)}>
            ✕
          </button>
        </div>
      )}
      {error && (
        <div className="rec-error" role="alert">
          {error}
        </div>
      )}
      <RecordTable
        columns={columns(today)}
        rows={bills}
        rowId={(b) => b.id}
        inactive={() => false}
        selectedId={selectedId}
        onSelect={(b) => setSelectedId((id) => (id === b.id ? null : b.id))}
        actions={(b) =>
          canEdit && b.status === "open" ? (
            <>
              <button type="button" className="btn vb-row-btn" onClick={() => startPayment(b)}>
                Pay
              </button>
              <button type="button" className="btn btn-danger vb-row-btn" onClick={() => setVoiding(b)}>
                Void
              </button>
            </>
          ) : null
        }
        loading={loading}
        emptyText="No bills yet."
      />
    </>
  );

  return (
    <div className="vb-screen" data-testid="vendor-bills-screen">
      <BackupPromptDialog open={prompt.guardState.open} actionLabel={prompt.actionLabel} onDecision={prompt.onDecision} />
      <SplitPanes
        list={list}
        detail={
          selected ? (
            <>
              <BillCard bill={selected} />
              <BillPaymentHistory billId={selected.id} balanceDue={selected.balance_due} onReversed={fetchBills} />
              <AttachmentsPanel entityType="vendor_bill" entityId={selected.id} />
              <NotesPanel entityType="vendor_bill" entityId={selected.id} />
            </>
          ) : null
        }
        onClose={() => setSelectedId(null)}
      />

      {creating && <NewBillDialog onCreate={createBill} onCreated={billCreated} onNotice={showNotice} onClose={() => setCreating(false)} />}
      {paying && (
        <FormDialog title="Record Bill Payment" submitLabel="Record Payment" onSubmit={recordPayment} onClose={closePayment}>
          <TextField label="Amount" type="number" required value={amount} onChange={setAmount} />
          <TextField label="Payment Date" type="date" required value={paymentDate} onChange={setPaymentDate} />
        </FormDialog>
      )}
      {voiding && (
        <ConfirmDialog
          title="Void Bill"
          subject={voiding.bill_number}
          message={VOID_MESSAGE}
          confirmLabel="Void"
          destructive
          onConfirm={confirmVoid}
          onCancel={() => setVoiding(null)}
        />
      )}
    </div>
  );
}
