// The printed purchase order to a vendor: the shared frame with the vendor as recipient, a table of the
// lines in their purchase units, the subtotal and total, and the notes.
import { dateText } from "../../lib/format";
import {
  capitalized,
  documentMoney,
  drawDocumentFrame,
  drawNotes,
  drawTable,
  drawTotals,
  safeBaseName,
  type CompanyHeading,
  type DrawDocument,
  type PrintColumn,
} from "../../lib/pdf";
import type { JsonRecord } from "../../stores/patterns";
import { linesOf, num, withUnit } from "./poView";

const DASH = "—";
const textOr = (value: unknown) => (typeof value === "string" && value !== "" ? value : DASH);
const unitOf = (line: JsonRecord) => (typeof line.purchase_uom === "string" ? line.purchase_uom : "");

const COLUMNS: readonly PrintColumn<JsonRecord>[] = [
  { header: "Part#", width: 0.14, bold: true, cell: (l) => textOr(l.part_number) },
  { header: "Description", width: 0.38, cell: (l) => textOr(l.description) },
  { header: "Qty", width: 0.12, right: true, cell: (l) => withUnit(num(l.qty_ordered), unitOf(l)) },
  {
    header: "Unit Cost",
    width: 0.18,
    right: true,
    cell: (l) => (unitOf(l) === "" ? documentMoney(l.unit_cost) : `${documentMoney(l.unit_cost)} / ${unitOf(l)}`),
  },
  { header: "Total", width: 0.18, right: true, cell: (l) => documentMoney(l.line_total) },
];

/** The printed cells of each line, in column order. */
export function purchaseOrderRows(order: JsonRecord): string[][] {
  return linesOf(order).map((l) => COLUMNS.map((c) => c.cell(l) as string));
}

export function purchaseOrderMeta(order: JsonRecord): { label: string; value: string }[] {
  const meta = [
    { label: "Date", value: dateText(order.created_at) },
    { label: "Status", value: capitalized(order.status) },
  ];
  if (typeof order.expected_date === "string" && order.expected_date !== "") meta.push({ label: "Expected", value: dateText(order.expected_date) });
  return meta;
}

/** "PO-1001.pdf", from the order number alone. */
export function purchaseOrderFileName(order: JsonRecord): string {
  return `${safeBaseName(typeof order.po_number === "string" ? order.po_number : "", "purchase-order")}.pdf`;
}

export function purchaseOrderDocument(company: CompanyHeading, order: JsonRecord): DrawDocument {
  return (doc) => {
    const top = drawDocumentFrame(doc, {
      company,
      title: "PURCHASE ORDER",
      number: typeof order.po_number === "string" ? order.po_number : "",
      recipient: { label: "Vendor", name: typeof order.vendor_name === "string" ? order.vendor_name : "" },
      meta: purchaseOrderMeta(order),
    });
    const y = drawTable(doc, COLUMNS, linesOf(order), top) + 8;
    const end = drawTotals(
      doc,
      [
        ["Subtotal", documentMoney(order.subtotal)],
        ["Total", documentMoney(order.total)],
      ],
      y,
    );
    drawNotes(doc, end + 16, order.notes);
  };
}
