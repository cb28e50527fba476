// A sales order's lifecycle: who placed it, its lines with the stock on hand of each part, and the
// customer's invoices with what was collected of them.
import type { PartListItem } from "../../../../master_data/commands";
import type { DocumentLine } from "../../../../sales/commands";
import { useInvoiceStore } from "../../../../sales/invoiceStore";
import { usePartStore } from "../../../../master_data/partStore";
import {
  customerInvoices,
  InvoiceLines,
  Message,
  partLabel,
  partOf,
  PaymentSums,
  qty,
  TraceArrow,
  TraceCard,
  TraceLine,
  TraceOpening,
} from "./traceParts";
import { useFetched } from "../../../../kit/useFetched";

export function SalesOrderTrace({ id }: { id: string }) {
  const order = useFetched("get_sales_order_detail", id);
  const invoices = useInvoiceStore((s) => s.invoices);
  const parts = usePartStore((s) => s.parts);
  if (order.loading) return <Message>Loading order...</Message>;
  if (!order.value) return <OrderFailed error={order.error} />;
  const so = order.value;
  const theirs = customerInvoices(invoices, so.customer_name);
  return (
    <>
      <TraceOpening party="Customer" name={so.customer_name} arrow="placed Sales Order" title="Sales Order" number={so.order_number} status={so.status} total={so.total} />
      <TraceArrow />
      <TraceCard title="Line items">
        {so.lines.length === 0 && <Message>No lines on this order.</Message>}
        {so.lines.map((line) => (
          <SalesLine key={line.id} line={line} part={partOf(parts, line.part_id)} />
        ))}
      </TraceCard>
      <TraceArrow label="invoiced" />
      <TraceCard title="Invoices">
        <InvoiceLines invoices={theirs} />
        {theirs.length > 0 && <PaymentSums invoices={theirs} />}
      </TraceCard>
    </>
  );
}

function SalesLine({ line, part }: { line: DocumentLine; part: PartListItem | undefined }) {
  return (
    <TraceLine
      main={partLabel(line)}
      sub={part ? `QOH: ${qty(part.qoh)}` : undefined}
      figures={[`ordered ${qty(line.qty)}`, `shipped ${qty(line.qty_shipped)}`]}
    />
  );
}

/** The order could not be read: the trace says so rather than waiting on. */
export function OrderFailed({ error }: { error?: string }) {
  return (
    <Message failed>
      Could not load order detail.{error ? ` ${error}` : ""}
    </Message>
  );
}
