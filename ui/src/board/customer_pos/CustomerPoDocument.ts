// The printed customer purchase order: the document frame with entry date, status and line count, a
// table of the lines, and the total.
import type { jsPDF } from "jspdf";
import type { PoDetail, PoLine } from "../../production/commands";
import { dateText } from "../../lib/format";
import { PAGE_MARGIN, capitalized, documentMoney, drawDocumentFrame, spacedText, type CompanyHeading, type DrawDocument } from "../../lib/pdf";

/** What a printed row shows of an order line. */
type PrintedLine = Pick<PoLine, "ordline_id" | "station_label" | "promise_date" | "ext_resale" | "ext_cost" | "status">;

const COLUMNS: { header: string; width: number; right?: boolean; cell: (line: PrintedLine) => string }[] = [
  { header: "Line ID", width: 0.18, cell: (l) => String(l.ordline_id ?? "") },
  { header: "Station", width: 0.22, cell: (l) => (typeof l.station_label === "string" && l.station_label ? l.station_label : "—") },
  { header: "Promise Date", width: 0.18, cell: (l) => dateText(l.promise_date) },
  { header: "Resale", width: 0.18, right: true, cell: (l) => documentMoney(l.ext_resale) },
  { header: "Cost", width: 0.14, right: true, cell: (l) => documentMoney(l.ext_cost) },
  { header: "Status", width: 0.1, cell: (l) => String(l.status ?? "") },
];

/** The cells of each printed row, in column order. */
export function purchaseOrderRows(order: { lines: readonly PrintedLine[] }): string[][] {
  return order.lines.map((line) => COLUMNS.map((c) => c.cell(line)));
}

export function purchaseOrderMeta(order: PoDetail): { label: string; value: string }[] {
  const lines = order.lines.length;
  return [
    { label: "Entry Date", value: dateText(order.entry_date) },
    { label: "Status", value: capitalized(order.status) },
    { label: "Lines", value: String(lines) },
  ];
}

/** The space kept free at the end of each column, so a right-aligned figure never touches the next column. */
const GUTTER = 14;
/** The header's letter spacing, in points. */
export const HEADER_SPACING = 0.5;

/** Where each column's text is anchored across a table `width` points wide starting at `left`: the column's
 *  start for left-aligned text, its end less the gutter for right-aligned text. */
export function purchaseOrderColumns(left: number, width: number): { header: string; x: number; right: boolean }[] {
  let x = left;
  return COLUMNS.map((c) => {
    const start = x;
    x += c.width * width;
    return { header: c.header, x: c.right ? x - GUTTER : start, right: !!c.right };
  });
}

function drawTable(doc: jsPDF, order: PoDetail, top: number): number {
  const left = PAGE_MARGIN;
  const width = doc.internal.pageSize.getWidth() - 2 * PAGE_MARGIN;
  const columns = purchaseOrderColumns(left, width);
  const cellX = (i: number) => columns[i].x;

  let y = top + 8 + 8;
  doc.setFont("helvetica", "bold");
  doc.setFontSize(8);
  doc.setTextColor("#666666");
  COLUMNS.forEach((c, i) => spacedText(doc, c.header, cellX(i), y, HEADER_SPACING, c.right ? "right" : "left"));
  y += 6;
  doc.setDrawColor("#333333");
  doc.setLineWidth(1.5);
  doc.line(left, y, left + width, y);
  y += 4;

  doc.setFont("helvetica", "normal");
  doc.setFontSize(9);
  doc.setTextColor("#1a1a1a");
  doc.setDrawColor("#e8e8e8");
  doc.setLineWidth(0.5);
  for (const row of purchaseOrderRows(order)) {
    y += 4 + 9;
    row.forEach((text, i) => doc.text(text, cellX(i), y, { align: COLUMNS[i].right ? "right" : "left" }));
    y += 4;
    doc.line(left, y, left + width, y);
  }
  return y + 16;
}

/** Draws the order with the company heading; the caller saves it. */
export function purchaseOrderDocument(company: CompanyHeading, order: PoDetail): DrawDocument {
  return (doc) => {
    const top = drawDocumentFrame(doc, {
      company,
      title: "PURCHASE ORDER",
      number: order.po_number,
      meta: purchaseOrderMeta(order),
    });
    const y = drawTable(doc, order, top) + 14;
    const right = doc.internal.pageSize.getWidth() - PAGE_MARGIN;
    doc.setFont("helvetica", "bold");
    doc.setTextColor("#1a1a1a");
    doc.setFontSize(14);
    const total = documentMoney(order.total);
    doc.text(total, right, y, { align: "right" });
    const totalWidth = doc.getTextWidth(total);
    doc.setFontSize(11);
    doc.text("Total", right - totalWidth - 24, y, { align: "right" });
  };
}
