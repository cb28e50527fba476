import { describe, expect, it } from "vitest";
import { letterDocument, type DrawDocument } from "../lib/pdf";
import { jsPDF } from "jspdf";
import type { SalesOrderDetail } from "./commands";
import { invoiceDocument, packingSlipDocument, printedRows, quoteDocument, salesOrderDocument, totalRows } from "./salesDocuments";
import { freshLine, linesToSend, remainingQty, runningFigures, taxRateLabel, withPart, type LineRow } from "./salesLines";

/** The texts a drawn document shows, page by page, in drawing order (the dash is the font's own 0x97). */
function drawnTexts(draw: DrawDocument): string[][] {
  const doc = letterDocument(jsPDF);
  draw(doc);
  const raw = new TextDecoder("latin1").decode(doc.output("arraybuffer"));
  const pages = raw.split(/\/Type \/Page\b(?!s)/).slice(1);
  return pages.map((p) => [...p.matchAll(/\(((?:\\.|[^\\)])*)\) Tj/g)].map((m) => m[1].replace(/\\(.)/g, "$1").replace(/\x97/g, "—")));
}

const COMPANY = { name: "Northwind Fabrication", address: "12 Mill Road", phone: "555-0100", email: "sales@northwind.test", tax_id: "TX-9", default_terms: "Net 30" };

const ORDER: SalesOrderDetail = {
  id: "so1",
  order_number: "SO-1001",
  customer_id: "c1",
  customer_name: "Acme Tools",
  status: "open",
  created_at: "2026-12-14 09:30:00",
  notes: "Deliver to dock 4",
  subtotal: 1000000,
  tax: 0,
  total: 1000000,
  lines: [
    { id: "l1", part_id: "p1", part_number: "P-1", description: "Steel bracket", qty: 2.5, qty_shipped: 2.5, unit_price: 400000, line_total: 1000000 },
    { id: "l2", part_id: null, part_number: null, description: "Setup", qty: 1, qty_shipped: 3, unit_price: 0, line_total: 0 },
    { id: "l3", part_id: "p2", part_number: "P-2", description: null, qty: 10, qty_shipped: 4, unit_price: 0, line_total: 0 },
  ],
};

describe("the line entry of the new order and quote dialogs", () => {
  it.each([
    ["a row with neither description nor price is dropped, whatever its part", { part_id: "p1", description: "", qty: "5", unit_price: "" }, null],
    ["a price of 0 keeps the row", { part_id: "", description: "", qty: "2", unit_price: "0" }, { qty: 2, unit_price: 0 }],
    ["an empty quantity is sent as 1", { part_id: "p1", description: "Bolt", qty: "", unit_price: "1.5" }, { part_id: "p1", description: "Bolt", qty: 1, unit_price: 1.5 }],
    ["a zero quantity is sent as 1", { part_id: "", description: "Labour", qty: "0", unit_price: "40" }, { description: "Labour", qty: 1, unit_price: 40 }],
    ["an empty price on a described row is sent as 0", { part_id: "", description: "Freight", qty: "2.5", unit_price: "" }, { description: "Freight", qty: 2.5, unit_price: 0 }],
  ])("%s", (_, row, sent) => {
    expect(linesToSend([row])).toEqual(sent === null ? [] : [sent]);
  });

  it("sends the keys in the order part, description, qty, price", () => {
    expect(Object.keys(linesToSend([{ part_id: "p1", description: "Bolt", qty: "3", unit_price: "2" }])[0])).toEqual(["part_id", "description", "qty", "unit_price"]);
  });

  it("fills description and price from a chosen part, keeps the description when the part has none, and keeps both for a custom line", () => {
    const typed = { ...freshLine(), description: "Typed", unit_price: "9" };
    expect(withPart(typed, { id: "p1", description: "Bracket", list_price: 12.5 })).toEqual({ part_id: "p1", description: "Bracket", qty: "1", unit_price: "12.5" });
    expect(withPart(typed, { id: "p2", description: "", list_price: 3 })).toEqual({ part_id: "p2", description: "Typed", qty: "1", unit_price: "3" });
    expect(withPart({ ...typed, part_id: "p1" }, undefined)).toEqual({ ...typed, part_id: "" });
  });

  it.each([
    [0.0825, "State (8.25%)"],
    [0.07, "State (7%)"],
    [0.123456, "State (12.3456%)"],
    [0, "State (0%)"],
  ])("names a rate of %s as %s", (rate, label) => {
    expect(taxRateLabel({ name: "State", rate })).toBe(label);
  });

  const row = (description: string, qty: string, unit_price: string, part_id = ""): LineRow => ({ part_id, description, qty, unit_price });
  it.each([
    ["tax at the rate of the subtotal, in cents", [row("Bracket", "3", "19.99"), row("Setup", "1", "40")], 0.0825, { subtotal: 99.97, tax: 8.25, total: 108.22 }],
    ["each line in cents before the sum", [row("Shim", "3", "0.335"), row("Shim", "3", "0.335")], 0, { subtotal: 2.02, tax: 0, total: 2.02 }],
    ["only the rows that are sent, an empty quantity as 1", [row("Freight", "", "12.5"), row("", "5", "", "p1")], 0, { subtotal: 12.5, tax: 0, total: 12.5 }],
    ["a credit line lowers the subtotal and its tax", [row("Work", "2", "50"), row("Discount", "1", "-10")], 0.1, { subtotal: 90, tax: 9, total: 99 }],
    ["a rate the page cannot read leaves tax and total to saving", [row("Work", "2", "50")], null, { subtotal: 100, tax: null, total: null }],
  ])("running figures: %s", (_, rows, rate, figures) => {
    expect(runningFigures(rows, rate)).toEqual(figures);
  });

  it("counts what is left to ship without float noise", () => {
    expect(remainingQty({ qty: 0.8, qty_shipped: 0.7 })).toBe(0.1);
    expect(remainingQty({ qty: 0.8, qty_shipped: 0.7 + 0.1 })).toBe(0);
    expect(remainingQty({ qty: 1, qty_shipped: 3 })).toBe(0);
  });
});

describe("the printed sales documents", () => {
  it("prints the order's lines, the subtotal and total without a Tax row when tax is 0, and large amounts grouped", () => {
    expect(printedRows("lines", ORDER)).toEqual([
      ["P-1", "Steel bracket", "2.5", "$400,000.00", "$1,000,000.00"],
      ["—", "Setup", "1", "$0.00", "$0.00"],
      ["P-2", "—", "10", "$0.00", "$0.00"],
    ]);
    expect(totalRows(ORDER)).toEqual([
      ["Subtotal", "$1,000,000.00"],
      ["Total", "$1,000,000.00"],
    ]);
    expect(totalRows({ subtotal: 100, tax: 8.25, total: 108.25 })).toEqual([
      ["Subtotal", "$100.00"],
      ["Tax", "$8.25"],
      ["Total", "$108.25"],
    ]);
  });

  it("draws the sales order in its frame: company block, title, recipient, meta, notes and footer terms", () => {
    const [page] = drawnTexts(salesOrderDocument(COMPANY, ORDER));
    expect(page.slice(0, 8)).toEqual(["Northwind Fabrication", "12 Mill Road", "555-0100 | sales@northwind.test | Tax ID: TX-9", "SALES ORDER", "SO-1001", "BILL TO", "Acme Tools", "DATE"]);
    expect(page).toContain("2026-12-14");
    expect(page).toEqual(expect.arrayContaining(["Open", "Subtotal", "Total", "$1,000,000.00", "NOTES", "Deliver to dock 4", "Terms: Net 30", "Generated by Quorvalinde ERP"]));
    expect(page).not.toContain("Tax");
  });

  it("prints the packing slip without prices: balance left in orange, a dash once shipped or over-shipped, and the receipt notice", () => {
    expect(printedRows("shipping", ORDER)).toEqual([
      ["P-1", "Steel bracket", "2.5", "2.5", "—"],
      ["—", "Setup", "1", "3", "—"],
      ["P-2", "—", "10", "4", "6"],
    ]);
    const [page] = drawnTexts(packingSlipDocument(COMPANY, ORDER, "2026-12-16"));
    expect(page).toEqual(expect.arrayContaining(["PACKING SLIP", "CUSTOMER", "2026-12-16", "Please verify all items upon receipt. Report discrepancies within 5 business days."]));
    expect(page.some((t) => t.startsWith("$"))).toBe(false);
    expect(page).not.toContain("Terms: Net 30");
    expect(page).not.toContain("NOTES");
  });

  it("prints dashes for a quote without expiry and an invoice without due date, and the invoice's paid and balance", () => {
    const quote = drawnTexts(quoteDocument({ name: "Solo", tax_id: "T-1" }, { id: "q1", quote_number: "Q-1001", customer_id: "c1", customer_name: "Acme", status: "draft", created_at: "2026-01-02", expiration_date: null, subtotal: 5, tax: 0, total: 5, notes: "", converted_to_order_id: null, lines: [] }))[0];
    expect(quote.slice(0, 2)).toEqual(["Solo", " | Tax ID: T-1"]);
    expect(quote).toEqual(expect.arrayContaining(["QUOTE", "VALID UNTIL", "—"]));
    expect(quote).not.toContain("NOTES");
    expect(quote.some((t) => t.startsWith("Terms:"))).toBe(false);

    const invoice = drawnTexts(
      invoiceDocument(COMPANY, { id: "i1", invoice_number: "INV-1001", customer_id: "c1", customer_name: "Acme", sales_order_id: null, status: "sent", created_at: "2026-01-02T10:00:00Z", due_date: null, subtotal: 100, tax: 7, total: 107, amount_paid: 7, balance_due: 100, notes: null, lines: [] }),
    )[0];
    expect(invoice).toEqual(expect.arrayContaining(["INVOICE", "DUE DATE", "—", "2026-01-02", "Tax", "$7.00", "Amount Paid", "Balance Due", "$100.00"]));
  });

  it("states each document's own terms: the invoice's, the quote's and the order's customer's, else the company's", () => {
    const INVOICE = { id: "i1", invoice_number: "INV-1002", customer_id: "c1", customer_name: "Acme", sales_order_id: null, status: "sent", created_at: "2026-12-17", due_date: "2027-01-01", subtotal: 10, tax: 0, total: 10, amount_paid: 0, balance_due: 10, notes: null, lines: [] };
    const QUOTE = { id: "q1", quote_number: "Q-1001", customer_id: "c1", customer_name: "Acme", status: "draft", created_at: "2026-01-02", expiration_date: null, subtotal: 5, tax: 0, total: 5, notes: "", converted_to_order_id: null, lines: [] };
    const terms = (draw: Parameters<typeof drawnTexts>[0]) => drawnTexts(draw)[0].filter((t) => t.startsWith("Terms:"));
    const cases: [string, Parameters<typeof drawnTexts>[0], string[]][] = [
      ["invoice on its own terms", invoiceDocument(COMPANY, { ...INVOICE, payment_terms: "Net 15" }), ["Terms: Net 15"]],
      ["invoice without stored terms", invoiceDocument(COMPANY, { ...INVOICE, payment_terms: null }), ["Terms: Net 30"]],
      ["quote on the customer's terms", quoteDocument(COMPANY, { ...QUOTE, customer_terms: "Net 45" }), ["Terms: Net 45"]],
      ["quote of a customer without terms", quoteDocument(COMPANY, { ...QUOTE, customer_terms: " " }), ["Terms: Net 30"]],
      ["order on the customer's terms", salesOrderDocument(COMPANY, { ...ORDER, customer_terms: "COD" }), ["Terms: COD"]],
      ["no terms anywhere", invoiceDocument({ name: "Solo" }, { ...INVOICE, payment_terms: null }), []],
    ];
    for (const [name, draw, expected] of cases) expect(terms(draw), name).toEqual(expected);
  });

  it("continues a long order on further pages, each with the header row and the footer", () => {
    const lines = Array.from({ length: 60 }, (_, i) => ({ id: `l${i}`, part_id: null, part_number: `P-${i}`, description: "Widget", qty: 1, qty_shipped: 0, unit_price: 1, line_total: 1 }));
    const pages = drawnTexts(salesOrderDocument(COMPANY, { ...ORDER, lines, notes: null }));
    expect(pages.length).toBeGreaterThan(1);
    for (const page of pages) {
      expect(page).toContain("PART#");
      expect(page).toContain("Generated by Quorvalinde ERP");
    }
    expect(pages.flat().filter((t) => /^P-\d+$/.test(t))).toHaveLength(60);
    expect(pages[pages.length - 1]).toContain("Total");
  });
});
