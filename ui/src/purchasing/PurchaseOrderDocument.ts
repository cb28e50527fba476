// The printed purchase order to a vendor: the shared frame with the vendor as recipient, a table of the
// lines in their purchase units, the subtotal and total, and the notes.
import { dateText } from "../lib/format";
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
} from "../lib/pdf";
import type { NativePoDetail, NativePoLine } from "./commands";
import { withUnit } from "./poView";

const DASH = "—";
const textOr = (value: string | null) => value || DASH;

const COLUMNS: readonly PrintColumn<NativePoLine>[] = [
  { header: "Part#", width: 0.14, bold: true, cell: (l) => textOr(l.part_number) },
  { header: "Description", width: 0.38, cell: (l) => textOr(l.description) },
  { header: "Qty", width: 0.12, right: true, cell: (l) => withUnit(l.qty_ordered, l.purchase_uom) },
  {
    header: "Unit Cost",
    width: 0.18,
    right: true,
    cell: (l) => (l.purchase_uom === "" ? documentMoney(l.unit_cost) : `${documentMoney(l.unit_cost)} / ${l.purchase_uom}`),
  },
  { header: "Total", width: 0.18, right: true, cell: (l) => documentMoney(l.line_total) },
];

/** The printed cells of each line, in column order. */
export function purchaseOrderRows(order: NativePoDetail): string[][] {
  return order.lines.map((l) => COLUMNS.map((c) => c.cell(l) as string));
}

export function purchaseOrderMeta(order: NativePoDetail): { label: string; value: string }[] {
  const meta = [
    { label: "Date", value: dateText(order.created_at) },
    { label: "Status", value: capitalized(order.status) },
  ];
  if (order.expected_date) meta.push({ label: "Expected", value: dateText(order.expected_date) });
  return meta;
}

/** "PO-1001.pdf", from the order number alone. */
export function purchaseOrderFileName(order: NativePoDetail): string {
  return `${safeBaseName(order.po_number, "purchase-order")}.pdf`;
}

export function purchaseOrderDocument(company: CompanyHeading, order: NativePoDetail): DrawDocument {
  return (doc) => {
    const top = drawDocumentFrame(doc, {
      company,
      title: "PURCHASE ORDER",
      number: order.po_number,
      recipient: { label: "Vendor", name: order.vendor_name },
      meta: purchaseOrderMeta(order),
    });
    const y = drawTable(doc, COLUMNS, order.lines, top) + 8;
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
