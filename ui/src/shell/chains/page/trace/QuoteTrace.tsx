// A quote's lifecycle: the customer's request and its lines, and once converted the sales order with what
// shipped of each line, the customer's invoices and what was collected of them.
import type { SalesOrderDetail } from "../../../../sales/commands";
import { formatMoney } from "../../../../lib/format";
import { useInvoiceStore } from "../../../../sales/invoiceStore";
import { OrderFailed } from "./SalesOrderTrace";
import {
  customerInvoices,
  InvoiceLines,
  Message,
  NumberLine,
  partLabel,
  PaymentSums,
  qty,
  TraceArrow,
  TraceCard,
  TraceLine,
  TraceOpening,
} from "./traceParts";
import { useFetched } from "../../../../kit/useFetched";

export function QuoteTrace({ id }: { id: string }) {
  const detail = useFetched("get_quote_detail", id);
  const orderId = detail.value?.converted_to_order_id || null;
  const order = useFetched("get_sales_order_detail", orderId);
  const invoices = useInvoiceStore((s) => s.invoices);
  if (detail.loading) return <Message>Loading trace…</Message>;
  if (!detail.value) return <Message failed>Could not load quote detail.</Message>;
  const quote = detail.value;
  return (
    <>
      <TraceOpening party="Customer" name={quote.customer_name} arrow="requested quote" title="Quote" number={quote.quote_number} status={quote.status} total={quote.total} />
      <TraceArrow />
      <TraceCard title="Line items">
        {quote.lines.length === 0 && <Message>No lines on this quote.</Message>}
        {quote.lines.map((line) => (
          <TraceLine
            key={line.id}
            main={partLabel(line)}
            figures={[`${qty(line.qty)} × ${formatMoney(line.unit_price)}`, formatMoney(line.line_total)]}
          />
        ))}
      </TraceCard>
      {!orderId ? (
        <Message>Quote not yet converted to a Sales Order.</Message>
      ) : (
        <>
          <TraceArrow label="converted to Sales Order" />
          {order.loading ? (
            <Message>Loading order...</Message>
          ) : !order.value ? (
            <OrderFailed error={order.error} />
          ) : (
            <ConvertedOrder order={order.value} invoices={customerInvoices(invoices, order.value.customer_name)} />
          )}
        </>
      )}
    </>
  );
}

function ConvertedOrder({ order, invoices }: { order: SalesOrderDetail; invoices: ReturnType<typeof customerInvoices> }) {
  return (
    <>
      <TraceCard title="Sales Order">
        <NumberLine number={order.order_number} status={order.status} />
        <div className="trace-card__subtitle">Order line items</div>
        {order.lines.map((line) => (
          <TraceLine key={line.id} main={partLabel(line)} figures={[`shipped: ${qty(line.qty_shipped)}/${qty(line.qty)}`]} />
        ))}
      </TraceCard>
      <TraceArrow label="invoiced" />
      <TraceCard title="Invoices">
        <InvoiceLines invoices={invoices} />
      </TraceCard>
      <TraceArrow label="payment status" />
      <TraceCard title="Payment status">
        <PaymentSums invoices={invoices} />
      </TraceCard>
    </>
  );
}
