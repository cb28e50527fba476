// The invoices view: the searchable list with overdue marking and note counts, the edit with its void
// question, payments with the overpayment check (under the backup prompt), customer credit, the printed
// invoice, the e-mail message and the CSV export, and beside the list the selected invoice's detail.
import { useEffect, useMemo, useState, type MouseEvent } from "react";
import { errorText, invoke } from "../lib/bridge";
import { exportAndOpen } from "../lib/exportFile";
import { dateText, formatMoney, num } from "../lib/format";
import { openMailLink } from "../lib/opening";
import { useCanEdit } from "../access/permissions";
import { NoteCountBadge, useNoteCounts, type NoteCounts } from "../records/NoteCountBadge";
import { ErrorBanner, ListHeader, RecordTable, SearchForm, SplitPanes, type Column } from "../records/RecordList";
import { copyEntry, openRowMenu } from "../kit/ContextMenu";
import { useCompanyStore } from "../master_data/companyStore";
import type { MenuItem } from "../stores/contextMenuStore";
import { useErpStore } from "../stores/erpStore";
import { useInvoiceStore } from "./invoiceStore";
import type { InvoiceSummary } from "./commands";
import { toast } from "../stores/toastStore";
import { BackupPromptDialog, useBackupPrompt } from "../system/backup/backupPrompt";
import { CreditDialog, EditInvoiceDialog, PaymentDialog, VoidInvoiceDialog } from "./InvoiceDialogs";
import { InvoiceDetail } from "./InvoiceDetail";
import {
  ALREADY_PAID,
  hasBalance,
  INVALID_CREDIT,
  invoiceMailLink,
  invoiceUpdate,
  isOverdue,
  overpayWarning,
  paymentRecordedText,
  type InvoiceEdit,
} from "./invoiceView";
import { documentFileName, invoiceDocument } from "./salesDocuments";
import { StatusLine, usePrinting } from "./SalesBits";
import "./sales.css";
import "./invoices.css";

function StatusCell({ invoice }: { invoice: InvoiceSummary }) {
  if (isOverdue(invoice)) return <span className="badge rec-status rec-status--red">overdue</span>;
  const { status } = invoice;
  return <span className={status === "paid" ? "badge rec-status rec-status--green" : "badge rec-status"}>{status}</span>;
}

// Beside an open invoice the list leaves out the dates, which the detail shows, so its figures and status
// stay in sight; in a narrower list the customer and then the total give way too.
const columns = (noteCounts: NoteCounts): readonly Column<InvoiceSummary>[] => [
  {
    header: "Invoice#",
    className: "rec-code",
    cell: (i) => (
      <>
        <span className="mono">{i.invoice_number}</span>
        <NoteCountBadge count={noteCounts[i.id]} />
      </>
    ),
  },
  { header: "Customer", className: "rec-yield-1", cell: (i) => <span className="rec-name">{i.customer_name}</span> },
  { header: "Date", className: "rec-code rec-in-detail", cell: (i) => dateText(i.created_at) },
  { header: "Due", className: "rec-code rec-in-detail", cell: (i) => <span className={isOverdue(i) ? "inv-overdue" : undefined}>{dateText(i.due_date)}</span> },
  { header: "Total", className: "rec-num rec-yield-2", cell: (i) => formatMoney(i.total) },
  { header: "Balance", className: "rec-num", cell: (i) => <span className={hasBalance(i) ? "inv-open" : "inv-settled"}>{formatMoney(i.balance_due)}</span> },
  { header: "Status", cell: (i) => <StatusCell invoice={i} /> },
];

interface Paying {
  id: string;
  number: string;
  amount: string;
  warning: string | null;
}

const startEdit = (i: InvoiceSummary): InvoiceEdit => ({
  id: i.id,
  number: i.invoice_number,
  due_date: i.due_date !== null ? dateText(i.due_date) : "",
  notes: "",
  status: i.status,
});

export function InvoicesScreen() {
  const { invoices, selectedInvoice, search, loading, error, setSearch, fetchInvoices, selectInvoice } = useInvoiceStore();
  const mayEdit = useCanEdit();
  const noteCounts = useNoteCounts("invoice");
  const listColumns = useMemo(() => columns(noteCounts), [noteCounts]);
  const company = useCompanyStore((s) => s.company);
  const navId = useErpStore((s) => (s.currentView === "invoices" ? s.selectedEntityId : null));
  // The last action's message stays until the next one replaces it.
  const [message, setMessage] = useState("");
  const [editing, setEditing] = useState<InvoiceEdit | null>(null);
  const [voiding, setVoiding] = useState<{ id: string; number: string } | null>(null);
  const [paying, setPaying] = useState<Paying | null>(null);
  const [crediting, setCrediting] = useState<string | null>(null);
  const prompt = useBackupPrompt();
  const { busy, print } = usePrinting();

  // The invoice left open is read again: a payment, a credit or a return recorded elsewhere may have changed it.
  useEffect(() => {
    const store = useInvoiceStore.getState();
    void store.fetchInvoices();
    if (!navId || navId === store.selectedInvoice?.id) void store.rereadInvoice();
  }, []);

  // An invoice named by another screen opens once the list holds invoices.
  const count = invoices.length;
  useEffect(() => {
    if (!navId || count === 0) return;
    if (useInvoiceStore.getState().selectedInvoice?.id !== navId) void useInvoiceStore.getState().selectInvoice(navId);
  }, [navId, count]);

  // The credit dialog belongs to the selected invoice.
  const selectedId = selectedInvoice?.id;
  useEffect(() => setCrediting(null), [selectedId]);

  // The selected invoice's customer's unapplied credit: "Apply Credit" is offered only when there is some.
  // It is read again whenever the invoice is: after every payment, credit or correction (an overpayment adds
  // to it, a refund takes from it without touching the invoice), and is 0 when unreadable.
  const [credit, setCredit] = useState(0);
  const creditCustomer = selectedInvoice?.customer_id;
  useEffect(() => {
    setCredit(0);
    if (!creditCustomer) return;
    let live = true;
    invoke("get_customer_detail", { id: creditCustomer }).then(
      (c) => live && setCredit(num(c.credit_balance)),
      () => undefined,
    );
    return () => {
      live = false;
    };
  }, [selectedInvoice]);
  const hasCredit = credit >= 0.005;

  const close = () => {
    useErpStore.getState().clearSelectedEntity();
    void selectInvoice(null);
  };

  const saveEdit = async () => {
    if (!editing) return;
    try {
      await useInvoiceStore.getState().updateInvoice(invoiceUpdate(editing));
    } catch (e) {
      setMessage(`Error: ${errorText(e)}`);
      throw e;
    }
    setMessage(`Invoice ${editing.number} saved`);
    setEditing(null);
  };

  const confirmVoid = async () => {
    if (!voiding) return;
    try {
      await useInvoiceStore.getState().updateInvoice({ id: voiding.id, status: "void" });
    } catch (e) {
      setMessage(`Error: ${errorText(e)}`);
      setVoiding(null);
      return;
    }
    setMessage(`Invoice ${voiding.number} voided`);
    setVoiding(null);
    setEditing(null);
  };

  const startPayment = (i: InvoiceSummary) =>
    setPaying({ id: i.id, number: i.invoice_number, amount: String(num(i.balance_due)), warning: null });

  // Each submit asks the backup question again and checks the invoice afresh, so a payment that became
  // complete meanwhile stops; an overpayment goes on only when submitted again with its warning showing.
  const submitPayment = async () => {
    const target = paying;
    if (!target || target.amount.trim() === "") return;
    const run = prompt.guard("record_invoice_payment", async () => {
      const amount = Number(target.amount);
      const check = await invoke("check_payment_safety", { invoiceId: target.id, paymentAmount: amount });
      if (check.already_paid) {
        setMessage(ALREADY_PAID);
        setPaying(null);
        return;
      }
      if (check.would_overpay && !target.warning) {
        setPaying({ ...target, warning: overpayWarning(check.balance_due) });
        return;
      }
      const remaining = await useInvoiceStore.getState().recordPayment(target.id, amount);
      toast.success(paymentRecordedText(remaining));
      // The status line's last message was about an earlier action; the payment's own word is its toast.
      setMessage("");
      setPaying(null);
    });
    try {
      await run();
    } catch (e) {
      setMessage(`Error: ${errorText(e)}`);
      throw e;
    }
  };

  const submitCredit = async () => {
    const invoice = useInvoiceStore.getState().selectedInvoice;
    if (crediting === null || !invoice) return;
    // A refusal stays in the credit dialog, and goes with it once a credit is applied.
    const amount = Number.parseFloat(crediting);
    if (!Number.isFinite(amount) || amount <= 0) throw INVALID_CREDIT;
    const remaining = await useInvoiceStore.getState().applyCredit(invoice.customer_id, invoice.id, amount);
    setMessage(`Credit applied. Remaining balance: ${formatMoney(remaining)}`);
    setCrediting(null);
  };

  const email = () => {
    if (!selectedInvoice) return;
    const name = typeof company?.name === "string" ? company.name : null;
    void openMailLink(invoiceMailLink(selectedInvoice, name)).catch(() => undefined);
  };

  const printInvoice = () => {
    if (!selectedInvoice) return;
    void print("invoice", (c) => invoiceDocument(c, selectedInvoice), documentFileName(selectedInvoice.invoice_number, "invoice"), "invoice_pdf");
  };

  const rowMenu = (event: MouseEvent, i: InvoiceSummary) => {
    const items: MenuItem[] = [copyEntry(i.invoice_number)];
    if (mayEdit) {
      items.push({ label: "Edit", action: () => setEditing(startEdit(i)) });
      if (hasBalance(i)) items.push({ label: "Record Payment", action: () => startPayment(i) });
    }
    openRowMenu(event, items);
  };

  const actions = (i: InvoiceSummary) => (
    <>
      <button type="button" className="btn sales-row-btn" onClick={() => setEditing(startEdit(i))}>
        Edit
      </button>
      {hasBalance(i) && (
        <button type="button" className="btn sales-row-btn" onClick={() => startPayment(i)}>
          Pay
        </button>
      )}
    </>
  );

  const list = (
    <>
      <ListHeader title="Invoices">
        {selectedInvoice && (
          <>
            <button type="button" className="btn" disabled={busy !== null} onClick={printInvoice} title={`Print ${selectedInvoice.invoice_number}`}>
              {busy ? "..." : "PDF"}
            </button>
            <button type="button" className="btn" onClick={email}>
              Email
            </button>
            {mayEdit && hasBalance(selectedInvoice) && hasCredit && (
              <button
                type="button"
                className="btn"
                title={`Apply up to ${formatMoney(credit)} of ${selectedInvoice.customer_name}'s credit to ${selectedInvoice.invoice_number}`}
                onClick={() => setCrediting(String(num(selectedInvoice.balance_due)))}
              >
                Apply Credit
              </button>
            )}
          </>
        )}
        <button type="button" className="btn" onClick={() => void exportAndOpen("export_invoices_csv")}>
          Export CSV
        </button>
        <button type="button" className="btn" onClick={() => void fetchInvoices()}>
          Refresh
        </button>
      </ListHeader>
      <SearchForm placeholder="Search invoices..." value={search} onChange={setSearch} onSubmit={() => void fetchInvoices()} />
      <StatusLine message={message} />
      <ErrorBanner error={error} />
      <div className="sales-list">
        <RecordTable
          columns={listColumns}
          rows={invoices}
          rowId={(r) => r.id}
          inactive={() => false}
          selectedId={selectedInvoice?.id}
          onSelect={(r) => void selectInvoice(r.id)}
          onRowMenu={rowMenu}
          actions={mayEdit ? actions : undefined}
          loading={loading}
          emptyText="No invoices yet. Generate from a sales order."
        />
      </div>
    </>
  );

  return (
    <div className="inv-screen">
      <SplitPanes list={list} detail={selectedInvoice ? <InvoiceDetail /> : null} onClose={close} />
      {editing && (
        <EditInvoiceDialog
          form={editing}
          onChange={setEditing}
          onSubmit={saveEdit}
          onClose={() => setEditing(null)}
          onVoid={() => setVoiding({ id: editing.id, number: editing.number })}
        />
      )}
      {voiding && <VoidInvoiceDialog number={voiding.number} onConfirm={confirmVoid} onCancel={() => setVoiding(null)} />}
      {paying && (
        <PaymentDialog
          number={paying.number}
          amount={paying.amount}
          warning={paying.warning}
          onAmount={(amount) => setPaying({ ...paying, amount, warning: null })}
          onSubmit={submitPayment}
          onClose={() => setPaying(null)}
        />
      )}
      {crediting !== null && selectedInvoice && (
        <CreditDialog
          number={selectedInvoice.invoice_number}
          amount={crediting}
          onAmount={setCrediting}
          onSubmit={submitCredit}
          onClose={() => setCrediting(null)}
        />
      )}
      <BackupPromptDialog open={prompt.guardState.open} actionLabel={prompt.actionLabel} onDecision={prompt.onDecision} />
    </div>
  );
}
