// The documents a customer receives: the sales order, the packing slip, the invoice and the quote. Each is
// drawn from the detail the screen already holds, in the shared frame with the company heading. The footer
// states the document's own terms: the invoice those it was raised on, the quote and the order the customer's,
// each else the company's default terms.
import type { jsPDF } from "jspdf";
import { dateText } from "../lib/format";
import {
  PAGE_MARGIN,
  capitalized,
  documentMoney,
  drawDocumentFrame,
  drawNotes,
  drawTable,
  drawTotals,
  roomFor,
  safeBaseName,
  type CompanyHeading,
  type DrawDocument,
  type PrintColumn,
} from "../lib/pdf";
import type { DocumentLine, InvoiceDetail, QuoteDetail, SalesOrderDetail } from "./commands";
import { remainingQty } from "./salesLines";

const DASH = "—";
const textOr = (value: string | null) => value || DASH;
const amount = (value: unknown) => (typeof value === "number" && Number.isFinite(value) ? value : 0);
/** A quantity as stored: 2.5, 10. */
const qtyText = (value: unknown) => String(amount(value));

const LINE_COLUMNS: readonly PrintColumn<DocumentLine>[] = [
  { header: "Part#", width: 0.14, bold: true, cell: (l) => textOr(l.part_number) },
  { header: "Description", width: 0.36, cell: (l) => textOr(l.description) },
  { header: "Qty", width: 0.12, right: true, cell: (l) => qtyText(l.qty) },
  { header: "Unit Price", width: 0.18, right: true, cell: (l) => documentMoney(l.unit_price) },
  { header: "Total", width: 0.2, right: true, cell: (l) => documentMoney(l.line_total) },
];

const SHIPPING_COLUMNS: readonly PrintColumn<DocumentLine>[] = [
  { header: "Part#", width: 0.16, bold: true, cell: (l) => textOr(l.part_number) },
  { header: "Description", width: 0.46, cell: (l) => textOr(l.description) },
  { header: "Ordered", width: 0.13, right: true, cell: (l) => qtyText(l.qty) },
  { header: "Shipped", width: 0.13, right: true, cell: (l) => qtyText(l.qty_shipped) },
  { header: "Balance", width: 0.12, right: true, cell: (l) => balanceCell(l) },
];

/** What is still to ship, in orange; a dash in green once nothing is (shipping beyond the order included). */
export function balanceCell(line: DocumentLine): { text: string; colour: string } {
  const left = remainingQty(line);
  return left > 0 ? { text: String(left), colour: "#cc6600" } : { text: DASH, colour: "#339933" };
}

/** A quote, order or invoice: its lines and its totals. */
type Priced = Pick<QuoteDetail | SalesOrderDetail | InvoiceDetail, "subtotal" | "tax" | "total" | "lines">;

/** The printed rows of a table, cell texts in column order (what the tests read). */
export function printedRows(kind: "lines" | "shipping", detail: Pick<Priced, "lines">): string[][] {
  const columns = kind === "lines" ? LINE_COLUMNS : SHIPPING_COLUMNS;
  return detail.lines.map((l) => columns.map((c) => {
    const cell = c.cell(l);
    return typeof cell === "string" ? cell : cell.text;
  }));
}

/** The totals rows under the line table: Subtotal, Tax only when there is some, then Total. */
export function totalRows(detail: Omit<Priced, "lines">): [string, string][] {
  const rows: [string, string][] = [["Subtotal", documentMoney(detail.subtotal)]];
  if (amount(detail.tax) > 0) rows.push(["Tax", documentMoney(detail.tax)]);
  rows.push(["Total", documentMoney(detail.total)]);
  return rows;
}

const rightEdge = (doc: jsPDF) => doc.internal.pageSize.getWidth() - PAGE_MARGIN;

function font(doc: jsPDF, weight: "normal" | "bold", size: number, colour: string) {
  doc.setFont("helvetica", weight);
  doc.setFontSize(size);
  doc.setTextColor(colour);
}

/** The line table with its totals, right-aligned in a block 38 % of the width; returns where it ends. */
function drawLineItems(doc: jsPDF, detail: Priced, top: number): number {
  const y = drawTable(doc, LINE_COLUMNS, detail.lines, top) + 8;
  return drawTotals(doc, totalRows(detail), y) + 16;
}

/** The invoice's "Amount Paid" and "Balance Due", side by side at the right, 24 apart. */
function drawPaidAndBalance(doc: jsPDF, invoice: InvoiceDetail, top: number): number {
  const y = roomFor(doc, top + 8, 9 + 2 + 14 + 4);
  const right = rightEdge(doc);
  const balance = documentMoney(invoice.balance_due);
  const paid = documentMoney(invoice.amount_paid);
  font(doc, "bold", 14, "#1a1a1a");
  const balanceWidth = Math.max(doc.getTextWidth(balance), 60);
  doc.text(balance, right, y + 9 + 2 + 14, { align: "right" });
  font(doc, "normal", 9, "#555555");
  doc.text("Balance Due", right - balanceWidth, y + 9);
  const paidRight = right - balanceWidth - 24;
  font(doc, "normal", 11, "#1a1a1a");
  const paidWidth = Math.max(doc.getTextWidth(paid), 60);
  doc.text(paid, paidRight, y + 9 + 2 + 14, { align: "right" });
  font(doc, "normal", 9, "#555555");
  doc.text("Amount Paid", paidRight - paidWidth, y + 9);
  return y + 9 + 2 + 14 + 4;
}

/** The packing slip's closing request, centred under a light rule. */
function drawReceiptNotice(doc: jsPDF, top: number): number {
  const y = roomFor(doc, top + 24, 12 + 8 + 4);
  doc.setDrawColor("#cccccc");
  doc.setLineWidth(0.5);
  doc.line(PAGE_MARGIN, y, rightEdge(doc), y);
  font(doc, "normal", 8, "#888888");
  doc.text("Please verify all items upon receipt. Report discrepancies within 5 business days.", doc.internal.pageSize.getWidth() / 2, y + 12 + 8, {
    align: "center",
  });
  return y + 12 + 8 + 4;
}

const termsOf = (company: CompanyHeading, own?: string | null): string | undefined => {
  if (typeof own === "string" && own.trim() !== "") return own;
  return typeof company.default_terms === "string" && company.default_terms !== "" ? company.default_terms : undefined;
};

export function salesOrderDocument(company: CompanyHeading, order: SalesOrderDetail): DrawDocument {
  return (doc) => {
    const top = drawDocumentFrame(doc, {
      company,
      title: "SALES ORDER",
      number: order.order_number,
      recipient: { label: "Bill To", name: order.customer_name },
      meta: [
        { label: "Date", value: dateText(order.created_at) },
        { label: "Status", value: capitalized(order.status) },
      ],
      terms: termsOf(company, order.customer_terms),
    });
    drawNotes(doc, drawLineItems(doc, order, top), order.notes);
  };
}

/** The slip that goes in the box: what was ordered and shipped, no prices. `today` is the UTC date of printing. */
export function packingSlipDocument(company: CompanyHeading, order: SalesOrderDetail, today: string): DrawDocument {
  return (doc) => {
    const top = drawDocumentFrame(doc, {
      company,
      title: "PACKING SLIP",
      number: order.order_number,
      recipient: { label: "Customer", name: order.customer_name },
      meta: [
        { label: "Date", value: today },
        { label: "Status", value: capitalized(order.status) },
      ],
    });
    drawReceiptNotice(doc, drawTable(doc, SHIPPING_COLUMNS, order.lines, top) + 16);
  };
}

export function invoiceDocument(company: CompanyHeading, invoice: InvoiceDetail): DrawDocument {
  return (doc) => {
    const top = drawDocumentFrame(doc, {
      company,
      title: "INVOICE",
      number: invoice.invoice_number,
      recipient: { label: "Bill To", name: invoice.customer_name },
      meta: [
        { label: "Date", value: dateText(invoice.created_at) },
        { label: "Due Date", value: dateText(invoice.due_date) },
      ],
      terms: termsOf(company, invoice.payment_terms),
    });
    drawNotes(doc, drawPaidAndBalance(doc, invoice, drawLineItems(doc, invoice, top) - 16), invoice.notes);
  };
}

export function quoteDocument(company: CompanyHeading, quote: QuoteDetail): DrawDocument {
  return (doc) => {
    const top = drawDocumentFrame(doc, {
      company,
      title: "QUOTE",
      number: quote.quote_number,
      recipient: { label: "Bill To", name: quote.customer_name },
      meta: [
        { label: "Date", value: dateText(quote.created_at) },
        { label: "Valid Until", value: dateText(quote.expiration_date) },
      ],
      terms: termsOf(company, quote.customer_terms),
    });
    drawNotes(doc, drawLineItems(doc, quote, top), quote.notes);
  };
}

/** "{number}.pdf", or "{number}-packing-slip.pdf", from the document's number alone. */
export function documentFileName(number: string, fallback: string, suffix = ""): string {
  return `${safeBaseName(number, fallback)}${suffix}.pdf`;
}
