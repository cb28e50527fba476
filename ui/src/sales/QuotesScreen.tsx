// The quotes view: one list with the new and edit dialogs, conversion into a sales order, and the lines,
// totals and printed quote of the selected row.
import { useCallback, useEffect, useState, type MouseEvent } from "react";
import { errorText } from "../lib/bridge";
import { dateText, formatMoney } from "../lib/format";
import { useCanEdit } from "../access/permissions";
import { StatusBadge } from "../records/DetailBlocks";
import { ErrorBanner, ListHeader, RecordTable, type Column } from "../records/RecordList";
import { copyEntry, openRowMenu } from "../kit/ContextMenu";
import { FormDialog, TextField } from "../kit/dialogs";
import type { MenuItem } from "../stores/contextMenuStore";
import { useErpStore } from "../stores/erpStore";
import type { QuoteSummary, UpdateQuote } from "./commands";
import { useQuoteStore } from "./quoteStore";
import { toast } from "../stores/toastStore";
import { DocumentDialog, freshDocumentForm, quoteInput } from "./DocumentDialog";
import { documentFileName, quoteDocument } from "./salesDocuments";
import { editInput } from "./salesLines";
import { DocumentLinesCard, NextStepTip, StatusLine, StatusSelect, usePrinting, useStatusLine, type Tip } from "./SalesBits";
import "./sales.css";

const COLUMNS: readonly Column<QuoteSummary>[] = [
  { header: "Quote#", className: "rec-code", cell: (q) => <span className="mono">{q.quote_number}</span> },
  { header: "Customer", cell: (q) => <span className="rec-name">{q.customer_name}</span> },
  { header: "Date", className: "rec-code", cell: (q) => dateText(q.created_at) },
  { header: "Expires", className: "rec-code", cell: (q) => dateText(q.expiration_date) },
  { header: "Total", className: "rec-num", cell: (q) => formatMoney(q.total) },
  { header: "Status", cell: (q) => <StatusBadge status={q.status} colours={{}} /> },
];

/** The statuses a quote can be given by hand; the back end knows no others besides "converted". */
const EDIT_STATUSES: [string, string][] = [
  ["draft", "Draft"],
  ["sent", "Sent"],
  ["expired", "Expired"],
];

interface EditForm {
  id: string;
  number: string;
  expiration_date: string;
  notes: string;
  status: string;
}

/** What the edit sends: the id, then each field that is not empty. */
export function quoteUpdate(form: EditForm): UpdateQuote {
  return editInput(form.id, { expiration_date: form.expiration_date, notes: form.notes, status: form.status });
}

function EditQuoteDialog({ form, onChange, onSubmit, onClose }: { form: EditForm; onChange(f: EditForm): void; onSubmit(): Promise<void>; onClose(): void }) {
  return (
    <FormDialog title="Edit Quote" submitLabel="Save" onSubmit={onSubmit} onClose={onClose}>
      <p className="sales-dialog-subject mono">{form.number}</p>
      <TextField label="Expiration Date" type="date" value={form.expiration_date} onChange={(v) => onChange({ ...form, expiration_date: v })} />
      <TextField label="Notes" placeholder="Leave empty to keep the current notes" value={form.notes} onChange={(v) => onChange({ ...form, notes: v })} />
<StatusSelect statuses={EDIT_STATUSES} value={form.status} onChange={(v) => onChange({ ...form, status: v })} />
    </FormDialog>
  );
}

export function QuotesScreen() {
  const { quotes, selectedQuote, loading, error, fetchQuotes, selectQuote } = useQuoteStore();
  const mayEdit = useCanEdit();
  const [message, setMessage] = useStatusLine();
  const [tip, setTip] = useState<Tip | null>(null);
  const dismissTip = useCallback(() => setTip(null), []);
  const [creating, setCreating] = useState(false);
  const [form, setForm] = useState(freshDocumentForm);
  const [editing, setEditing] = useState<EditForm | null>(null);
  const { busy, print } = usePrinting();

  useEffect(() => {
    void useQuoteStore.getState().fetchQuotes();
  }, []);

  const create = async () => {
    const id = await useQuoteStore.getState().createQuote(quoteInput(form));
    setCreating(false);
    setForm(freshDocumentForm());
    setMessage("Quote created");
    if (id) await useQuoteStore.getState().selectQuote(id);
  };

  const startEdit = (q: QuoteSummary) =>
    setEditing({
      id: q.id,
      number: q.quote_number,
      expiration_date: q.expiration_date !== null ? dateText(q.expiration_date) : "",
      notes: "",
      status: q.status,
    });

  const saveEdit = async () => {
    if (!editing) return;
    try {
      await useQuoteStore.getState().updateQuote(quoteUpdate(editing));
    } catch (e) {
      setMessage(`Error: ${errorText(e)}`);
      throw e;
    }
    setMessage(`Quote ${editing.number} saved`);
    setEditing(null);
  };

  const convert = async (q: QuoteSummary) => {
    try {
      const orderId = await useQuoteStore.getState().convertToOrder(q.id);
      setTip({
        message: "Quote converted to Sales Order. Ready to ship or invoice?",
        actionLabel: "Go to Sales Orders",
        onAction: () => (orderId ? useErpStore.getState().navigateToEntity("sales_orders", orderId) : useErpStore.getState().setView("sales_orders")),
      });
    } catch (e) {
      toast.error(`Convert failed: ${errorText(e)}`);
    }
  };

  const rowMenu = (event: MouseEvent, q: QuoteSummary) => {
    const items: MenuItem[] = [copyEntry(q.quote_number)];
    if (mayEdit) {
      items.push({ label: "Edit", action: () => startEdit(q) });
      if (q.status !== "converted") items.push({ label: "Convert to Sales Order", action: () => void convert(q) });
    }
    openRowMenu(event, items);
  };

  const actions = (q: QuoteSummary) =>
    mayEdit ? (
      <>
        <button type="button" className="btn sales-row-btn" onClick={() => startEdit(q)}>
          Edit
        </button>
        {q.status !== "converted" && (
          <button type="button" className="btn sales-row-btn" onClick={() => void convert(q)}>
            Convert to SO
          </button>
        )}
      </>
    ) : null;

  const printQuote = () => {
    if (!selectedQuote) return;
    void print("quote", (c) => quoteDocument(c, selectedQuote), documentFileName(selectedQuote.quote_number, "quote"), "quote_pdf");
  };

  return (
    <>
    <div className="card sales-quotes">
      <NextStepTip tip={tip} onDismiss={dismissTip} />
      <ListHeader title="Quotes">
        {selectedQuote && (
          <button type="button" className="btn" disabled={busy !== null} onClick={printQuote} title={`Print ${selectedQuote.quote_number}`}>
            {busy ? "..." : "PDF"}
          </button>
        )}
        {mayEdit && (
          <button type="button" className="btn btn-primary" data-new-record onClick={() => setCreating(true)}>
            + New Quote
          </button>
        )}
        <button type="button" className="btn" onClick={() => void fetchQuotes()}>
          Refresh
        </button>
      </ListHeader>
      <StatusLine message={message} />
      <ErrorBanner error={error} />
      <RecordTable
        columns={COLUMNS}
        rows={quotes}
        rowId={(r) => r.id}
        inactive={() => false}
        selectedId={selectedQuote?.id}
        onSelect={(r) => void selectQuote(r.id)}
        onRowMenu={rowMenu}
        actions={mayEdit ? actions : undefined}
        loading={loading}
        emptyText="No quotes yet."
      />
      {creating && <DocumentDialog kind="quote" form={form} onChange={setForm} onSubmit={create} onClose={() => setCreating(false)} />}
      {editing && <EditQuoteDialog form={editing} onChange={setEditing} onSubmit={saveEdit} onClose={() => setEditing(null)} />}
    </div>
    {selectedQuote && (
      <DocumentLinesCard title={`${selectedQuote.quote_number} Lines`} lines={selectedQuote.lines ?? []} figures={selectedQuote} rowTestId="quote-line" />
    )}
    </>
  );
}
