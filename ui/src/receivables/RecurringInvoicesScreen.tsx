// The recurring invoices view: the templates with their due mark, pausing, resuming and deleting them, a new
// template with its lines, and Generate Due, which makes the invoices of every due template at once.
import { useEffect, useState } from "react";
import { errorText } from "../lib/bridge";
import { useCanEdit } from "../access/permissions";
import { ErrorBanner, ListHeader, RecordTable, type Column } from "../records/RecordList";
import { ConfirmDialog } from "../kit/dialogs";
import { useCustomerStore } from "../master_data/customerStore";
import type { RecurringInvoice } from "../sales/commands";
import { useRecurringInvoiceStore } from "./recurringInvoiceStore";
import { NewTemplateDialog } from "./NewTemplateDialog";
import { freshTemplate, generatedText, isDue, templateInput } from "./receivablesView";
import "./receivables.css";

const COLUMNS: readonly Column<RecurringInvoice>[] = [
  { header: "Template#", className: "rec-code", cell: (t) => <span className="mono">{t.ri_number}</span> },
  { header: "Customer", cell: (t) => <span className="rec-name">{t.customer_name}</span> },
  { header: "Description", cell: (t) => t.description || "—" },
  { header: "Interval", className: "rec-code", cell: (t) => `Every ${t.interval_days}d` },
  {
    header: "Next Due",
    className: "rec-code",
    cell: (t) => (isDue(t) ? <span className="rcv-due">{t.next_due_date} ⚡</span> : t.next_due_date),
  },
  {
    header: "Status",
    cell: (t) => (t.enabled ? <span className="rec-green">Active</span> : <span className="rec-muted">Paused</span>),
  },
];

export function RecurringInvoicesScreen() {
  const { recurring, loading, error, fetchRecurring } = useRecurringInvoiceStore();
  const mayEdit = useCanEdit();
  const [message, setMessage] = useState("");
  const [creating, setCreating] = useState(false);
  const [form, setForm] = useState(freshTemplate);
  const [deleting, setDeleting] = useState<RecurringInvoice | null>(null);
  const [generating, setGenerating] = useState(false);

  useEffect(() => {
    void useRecurringInvoiceStore.getState().fetchRecurring();
    void useCustomerStore.getState().fetchCustomers();
  }, []);

  const due = recurring.filter((t) => isDue(t)).length;

  const generate = async () => {
    if (generating) return;
    setGenerating(true);
    try {
      setMessage(generatedText(await useRecurringInvoiceStore.getState().generateDue()));
    } catch (e) {
      setMessage(`Error: ${errorText(e)}`);
    } finally {
      setGenerating(false);
    }
  };

  const toggle = (t: RecurringInvoice) => {
    useRecurringInvoiceStore
      .getState()
      .toggleRecurring(t.id)
      .catch(() => undefined);
  };

  // The dialog marks a missing customer or date; the command checks the lines. A refusal leaves the dialog
  // open as it was, and a success replaces any old message.
  const create = async () => {
    try {
      await useRecurringInvoiceStore.getState().createRecurring(templateInput(form));
    } catch (e) {
      setMessage(`Error: ${errorText(e)}`);
      throw e;
    }
    setCreating(false);
    setForm(freshTemplate());
    setMessage("Template created");
  };

  const confirmDelete = async () => {
    if (!deleting) return;
    await useRecurringInvoiceStore.getState().deleteRecurring(deleting.id);
    setDeleting(null);
  };

  const actions = (t: RecurringInvoice) => (
    <>
      <button type="button" className="btn sales-row-btn" onClick={() => toggle(t)}>
        {t.enabled ? "Pause" : "Resume"}
      </button>
      <button type="button" className="btn sales-row-btn rcv-danger" onClick={() => setDeleting(t)}>
        Delete
      </button>
    </>
  );

  return (
    <div className="card rcv-screen" data-testid="recurring-screen">
      <ListHeader title="Recurring Invoices">
        {mayEdit && (
          <button type="button" className={due > 0 ? "btn btn-primary" : "btn"} disabled={generating} onClick={() => void generate()}>
            {due > 0 ? `Generate Due (${due})` : "Generate Due"}
          </button>
        )}
        {mayEdit && (
          <button type="button" className="btn" data-new-record onClick={() => setCreating(true)}>
            + New Template
          </button>
        )}
        <button type="button" className="btn" onClick={() => void fetchRecurring()}>
          Refresh
        </button>
      </ListHeader>
      {message && (
        <div className={message.startsWith("Error") ? "rcv-message rcv-message--error" : "rcv-message"} role={message.startsWith("Error") ? "alert" : "status"} data-testid="status-line">
          <span>{message}</span>
          <button type="button" className="btn rcv-message__close" aria-label="Dismiss" onClick={() => setMessage("")}>
            ✕
          </button>
        </div>
      )}
      <ErrorBanner error={error} />
      <RecordTable
        columns={COLUMNS}
        rows={recurring}
        rowId={(r) => r.id}
        inactive={() => false}
        onSelect={() => undefined}
        actions={mayEdit ? actions : undefined}
        loading={loading}
        emptyText="No recurring templates yet."
      />
      {creating && (
<NewTemplateDialog form={form} onChange={setForm} onSubmit={create} onClose={() => setCreating(false)} />
      )}
      {deleting && (
        <ConfirmDialog
          title="Delete Template"
          subject={deleting.ri_number}
          message="This recurring template will be permanently deleted."
          confirmLabel="Delete"
          destructive
          onConfirm={confirmDelete}
          onCancel={() => setDeleting(null)}
        />
      )}
    </div>
  );
}
