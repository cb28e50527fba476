// What the four traces share: the cards and the labelled arrows between them and the customer's invoices
// with what was collected of them. A trace reads its records with the kit's useFetched.
import type { ReactNode } from "react";
import type { PartListItem } from "../../../../master_data/commands";
import type { DocumentLine, InvoiceSummary } from "../../../../sales/commands";
import { formatMoney } from "../../../../lib/format";
import { qtyText } from "../../../../purchasing/poView";
import { statusText } from "./traceEntries";

export const qty = (value: number) => qtyText(value);

/** How many of a customer's invoices a trace lists, and how many its collected and outstanding sums cover. */
export const INVOICES_SHOWN = 5;
export const INVOICES_SUMMED = 10;

export function TraceCard({ title, children, tone }: { title: string; children?: ReactNode; tone?: "ok" | "warn" }) {
  return (
    <section className={tone ? `trace-card trace-card--${tone}` : "trace-card"} aria-label={title} data-testid="trace-card">
      <div className="trace-card__title">{title}</div>
      {children}
    </section>
  );
}

export function TraceArrow({ label }: { label?: string }) {
  return (
    <div className="trace-arrow" data-testid="trace-arrow">
      <span className="trace-arrow__head" aria-hidden="true">
        ↓
      </span>
      {label && <span className="trace-arrow__label">{label}</span>}
    </div>
  );
}

/** A document's number in bold beside its status. */
export function NumberLine({ number, status }: { number: string; status: string }) {
  return (
    <div className="trace-card__number">
      <span className="mono">{number}</span>
      <span className="badge">{statusText(status)}</span>
    </div>
  );
}

/** How every trace but the work order's begins: who stands behind the document, the arrow, the document. */
export function TraceOpening(props: { party: string; name: string; arrow: string; title: string; number: string; status: string; total: number }) {
  return (
    <>
      <TraceCard title={props.party}>
        <div className="trace-card__name">{props.name}</div>
      </TraceCard>
      <TraceArrow label={props.arrow} />
      <TraceCard title={props.title}>
        <NumberLine number={props.number} status={props.status} />
        <div className="trace-card__figure">{formatMoney(props.total)}</div>
      </TraceCard>
    </>
  );
}

/** One line of a card: the main text on the left, its figures on the right. */
export function TraceLine({ main, sub, figures }: { main: ReactNode; sub?: ReactNode; figures?: ReactNode[] }) {
  return (
    <div className="trace-line" data-testid="trace-line">
      <div className="trace-line__main">
        <span>{main}</span>
        {sub && <span className="trace-line__sub">{sub}</span>}
      </div>
      {figures && (
        <div className="trace-line__figures">
          {figures.map((f, i) => (
            <span key={i}>{f}</span>
          ))}
        </div>
      )}
    </div>
  );
}

export function Message({ children, failed = false }: { children: ReactNode; failed?: boolean }) {
  return (
    <p className={failed ? "trace-message trace-message--failed" : "trace-message"} role={failed ? "alert" : undefined}>
      {children}
    </p>
  );
}

/** The part a line names, as the part list holds it now. */
export function partOf(parts: readonly PartListItem[], partId: string | null): PartListItem | undefined {
  return partId !== null ? parts.find((p) => p.id === partId) : undefined;
}

/** A line's part: its number with its description, or the description alone for a line without a part. */
export function partLabel(line: Pick<DocumentLine, "part_number" | "description">): string {
  const number = line.part_number ?? "";
  const description = line.description ?? "";
  return number && description ? `${number} — ${description}` : number || description;
}

/** The invoices of the customer of that name, newest first as the invoice list holds them. */
export function customerInvoices(invoices: InvoiceSummary[], customerName: string): InvoiceSummary[] {
  return customerName ? invoices.filter((i) => i.customer_name === customerName) : [];
}

/** "paid" once nothing is left to pay, else the invoice's own status. */
export const invoiceState = (invoice: InvoiceSummary) => (invoice.balance_due <= 0 ? "paid" : statusText(invoice.status));

export function InvoiceLines({ invoices }: { invoices: InvoiceSummary[] }) {
  if (invoices.length === 0) return <Message>No invoices for this customer yet.</Message>;
  return (
    <>
      {invoices.slice(0, INVOICES_SHOWN).map((i) => (
        <TraceLine
          key={i.id}
          main={<span className="mono">{i.invoice_number}</span>}
          figures={[formatMoney(i.total), <span className="badge">{invoiceState(i)}</span>]}
        />
      ))}
    </>
  );
}

/** Collected (total less balance) and outstanding over the customer's first invoices. */
export function paymentSums(invoices: InvoiceSummary[]): { collected: number; outstanding: number } {
  const counted = invoices.slice(0, INVOICES_SUMMED);
  return {
    collected: counted.reduce((sum, i) => sum + i.total - i.balance_due, 0),
    outstanding: counted.reduce((sum, i) => sum + i.balance_due, 0),
  };
}

export function PaymentSums({ invoices }: { invoices: InvoiceSummary[] }) {
  const { collected, outstanding } = paymentSums(invoices);
  return (
    <div className="trace-sums" data-testid="trace-sums">
      <div>
        <span className="trace-sums__label">Collected</span>
        <span className="trace-sums__value trace-sums__value--ok">{formatMoney(collected)}</span>
      </div>
      <div>
        <span className="trace-sums__label">Outstanding</span>
        <span className={outstanding > 0 ? "trace-sums__value trace-sums__value--warn" : "trace-sums__value"}>{formatMoney(outstanding)}</span>
      </div>
    </div>
  );
}
