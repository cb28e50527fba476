// The selected invoice: its customer, figures and dates, its lines, the payments and customer credit with
// their corrections, and its attachments and notes.
import { EntityQrButton } from "../chains/EntityQrButton";
import { useFetched } from "../kit/useFetched";
import { dateText, formatMoney, num } from "../lib/format";
import { AttachmentsPanel } from "../records/AttachmentsPanel";
import { Field, FieldGrid, StatTile, StatusBadge, Tiles } from "../records/DetailBlocks";
import { NotesPanel } from "../records/NotesPanel";
import { useErpStore } from "../stores/erpStore";
import { useInvoiceStore } from "./invoiceStore";
import { PaymentsCreditCard } from "../corrections/PaymentsCreditCard";
import { isOverdue } from "./invoiceView";
import { DocumentLinesCard } from "./SalesBits";

/** A link-styled button that opens another view on one record. */
function RecordLink({ view, id, children }: { view: "customers" | "sales_orders"; id: string | null; children: string }) {
  if (!id) return <>{children}</>;
  return (
    <button type="button" className="hv-linkbtn" onClick={() => useErpStore.getState().navigateToEntity(view, id)}>
      {children}
    </button>
  );
}

export function InvoiceDetail() {
  const invoice = useInvoiceStore((s) => s.selectedInvoice);
  // The order's number once it is read; none while it is read, or when it cannot be.
  const orderNumber = useFetched("get_sales_order_detail", invoice?.sales_order_id).value?.order_number;
  if (!invoice) return null;
  const { id, status, lines } = invoice;
  const overdue = isOverdue(invoice);
  const balance = num(invoice.balance_due);
  const notes = invoice.notes || null;

  // After a correction the list and this invoice show the new balance.
  const reload = async () => {
    const store = useInvoiceStore.getState();
    await store.fetchInvoices();
    await store.selectInvoice(id);
  };

  return (
    <>
      <div className="card sales-head" data-testid="invoice-detail">
        <div className="sales-head__title">
          <span className="sales-head__number mono">{invoice.invoice_number}</span>
          {overdue ? (
            <span className="badge rec-status rec-status--red">OVERDUE</span>
          ) : (
            <StatusBadge status={status} colours={{ paid: "green" }} />
          )}
          <EntityQrButton view="invoices" id={id} label={`${invoice.invoice_number} — ${invoice.customer_name}`} />
        </div>
        <div className="sales-head__sub">
          <RecordLink view="customers" id={invoice.customer_id}>
            {invoice.customer_name}
          </RecordLink>
        </div>
        <Tiles>
          <StatTile label="Total" value={formatMoney(invoice.total)} />
          <StatTile label="Paid" value={formatMoney(invoice.amount_paid)} tone="green" />
          <StatTile label="Balance Due" value={formatMoney(balance)} tone={balance > 0 ? "orange" : "muted"} />
        </Tiles>
        <FieldGrid>
          <Field label="Due Date:" value={<span className={overdue ? "inv-overdue" : "rec-code"}>{dateText(invoice.due_date)}</span>} />
          <Field label="Created:" value={dateText(invoice.created_at)} />
          {invoice.sales_order_id && (
            <Field
              label="Sales Order:"
              value={
                <span data-testid="invoice-order">
                  {orderNumber && <span className="mono">{orderNumber} </span>}
                  <RecordLink view="sales_orders" id={invoice.sales_order_id}>
                    View SO
                  </RecordLink>
                </span>
              }
            />
          )}
          {notes && <Field label="Notes:" value={<span className="sales-notes">{notes}</span>} wide />}
        </FieldGrid>
      </div>

      {lines.length > 0 && <DocumentLinesCard title="Line Items" lines={lines} figures={invoice} rowTestId="invoice-line" />}

      <PaymentsCreditCard
        key={id}
        invoice={invoice}
        onChanged={reload}
      />
      <AttachmentsPanel entityType="invoice" entityId={id} />
      <NotesPanel entityType="invoice" entityId={id} />
    </>
  );
}
