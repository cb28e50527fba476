// Printed documents: the page draws them with jsPDF on US Letter pages (points), the back end stores
// the bytes in the export folder of their kind, and the desktop opens the saved file. jsPDF is loaded the
// first time a document is printed, not with the page: it is a third of the page's script.
import type { jsPDF } from "jspdf";

export type DrawDocument = (doc: jsPDF) => void;

export const PAGE_MARGIN = 40;

/** "$1,234.50"; a negative amount keeps its minus sign after the dollar sign ("$-5.00"). */
export function documentMoney(value: unknown): string {
  const n = typeof value === "number" && Number.isFinite(value) ? value : 0;
  const [whole, cents] = Math.abs(n).toFixed(2).split(".");
  const grouped = whole.replace(/\B(?=(\d{3})+(?!\d))/g, ",");
  return `$${n < 0 && Number(`${whole}.${cents}`) !== 0 ? "-" : ""}${grouped}.${cents}`;
}

/** The stored status with its first letter in upper case ("open" prints as "Open"). */
export function capitalized(text: unknown): string {
  const s = typeof text === "string" ? text : "";
  return s.charAt(0).toUpperCase() + s.slice(1);
}

/**
 * A file name made from a document number: only its last path component, only letters, digits,
 * spaces, "-", "_" and ".", no leading dots or spaces; `fallback` when nothing is left.
 */
export function safeBaseName(number: string, fallback: string): string {
  const last = number.split(/[/\\]/).pop() ?? "";
  const kept = last.replace(/[^\p{L}\p{N} ._-]/gu, "").replace(/^[. ]+/, "").trimEnd();
  return kept === "" ? fallback : kept;
}

/** The company record (name, address, phone, email, tax_id) as the back end sends it. */
export type CompanyHeading = { [field: string]: unknown };

export interface DocumentFrameInput {
  company: CompanyHeading;
  title: string;
  number: string;
  recipient?: { label?: string; name: string; address?: string };
  meta: { label: string; value: string }[];
  terms?: string;
}

const set = (doc: jsPDF, font: "normal" | "bold", size: number, colour: string) => {
  doc.setFont("helvetica", font);
  doc.setFontSize(size);
  doc.setTextColor(colour);
};

const textOf = (value: unknown) => (typeof value === "string" ? value : "");

/** The company's phone and e-mail joined by " | ", then " | Tax ID: {}" when one is set. */
export function contactLine(company: CompanyHeading): string {
  const line = [textOf(company.phone), textOf(company.email)].filter((t) => t !== "").join(" | ");
  const tax = textOf(company.tax_id);
  return tax ? `${line} | Tax ID: ${tax}` : line;
}

/** Upper-case text with letter spacing; jsPDF keeps the spacing only for the call that sets it. */
export function spacedText(doc: jsPDF, text: string, x: number, y: number, spacing: number, align: "left" | "right" = "left") {
  doc.setCharSpace(spacing);
  doc.text(text.toUpperCase(), x, y, { align });
  doc.setCharSpace(0);
}

/**
 * The frame of every printed document: company block, title row, recipient, meta row and footer.
 * Returns where the body begins.
 */
export function drawDocumentFrame(doc: jsPDF, frame: DocumentFrameInput): number {
  const width = doc.internal.pageSize.getWidth();
  const right = width - PAGE_MARGIN;
  let y = PAGE_MARGIN + 18;

  set(doc, "bold", 18, "#1a1a1a");
  doc.text(textOf(frame.company.name), PAGE_MARGIN, y);
  y += 4 + 9 * 1.4;
  set(doc, "normal", 9, "#555555");
  const address = textOf(frame.company.address);
  if (address) {
    for (const line of doc.splitTextToSize(address, right - PAGE_MARGIN) as string[]) {
      doc.text(line, PAGE_MARGIN, y);
      y += 9 * 1.4;
    }
  }
  doc.text(contactLine(frame.company), PAGE_MARGIN, y);
  y += 24 + 16;

  set(doc, "bold", 16, "#333333");
  doc.text(frame.title, PAGE_MARGIN, y);
  y += 2 + 12;
  set(doc, "normal", 12, "#666666");
  doc.text(frame.number, PAGE_MARGIN, y);
  y += 12;
  doc.setDrawColor("#e0e0e0");
  doc.setLineWidth(1);
  doc.line(PAGE_MARGIN, y, right, y);
  y += 20 + 8;

  if (frame.recipient) {
    set(doc, "bold", 8, "#888888");
    spacedText(doc, frame.recipient.label ?? "Bill To", PAGE_MARGIN, y, 1);
    y += 4 + 11;
    set(doc, "bold", 11, "#1a1a1a");
    doc.text(frame.recipient.name, PAGE_MARGIN, y);
    y += 9 * 1.4;
    if (frame.recipient.address) {
      set(doc, "normal", 9, "#555555");
      doc.text(frame.recipient.address, PAGE_MARGIN, y);
      y += 9 * 1.4;
    }
    y += 20;
  }

  if (frame.meta.length > 0) {
    let x = PAGE_MARGIN;
    for (const item of frame.meta) {
      set(doc, "bold", 8, "#888888");
      spacedText(doc, item.label, x, y, 1);
      const labelWidth = doc.getTextWidth(item.label.toUpperCase()) + item.label.length;
      set(doc, "normal", 10, "#1a1a1a");
      doc.text(item.value, x, y + 2 + 10);
      x += Math.max(labelWidth, doc.getTextWidth(item.value)) + 24;
    }
    y += 2 + 10 + 16;
  }

  footerTerms.set(doc, frame.terms);
  drawFooter(doc, frame.terms);
  return y;
}

// The terms of each document's footer, so that a page added under a long table carries the same one.
const footerTerms = new WeakMap<jsPDF, string | undefined>();

/** Where the footer's rule lies: 30 points above the page's bottom edge, under its two lines. */
function footerTop(doc: jsPDF): number {
  return doc.internal.pageSize.getHeight() - 30 - 8 - 2 * 10;
}

/** How far down the body may draw before a new page begins. */
export function bodyBottom(doc: jsPDF): number {
  return footerTop(doc) - 12;
}

function drawFooter(doc: jsPDF, terms: string | undefined) {
  const width = doc.internal.pageSize.getWidth();
  const top = footerTop(doc);
  doc.setDrawColor("#e0e0e0");
  doc.setLineWidth(1);
  doc.line(PAGE_MARGIN, top, width - PAGE_MARGIN, top);
  set(doc, "normal", 8, "#999999");
  let fy = top + 8 + 8;
  if (terms) {
    doc.text(`Terms: ${terms}`, width / 2, fy, { align: "center" });
    fy += 10;
  }
  doc.text("Generated by Quorvalinde ERP", width / 2, fy, { align: "center" });
}

/** Starts a further page with the document's footer; returns where its body begins. */
export function nextPage(doc: jsPDF): number {
  doc.addPage();
  drawFooter(doc, footerTerms.get(doc));
  return PAGE_MARGIN;
}

/** `y` when `needed` points still fit above the footer, else the top of a new page. */
export function roomFor(doc: jsPDF, y: number, needed: number): number {
  return y + needed > bodyBottom(doc) ? nextPage(doc) : y;
}

/** A printed cell: its text, and a colour of its own where the column's default does not hold. */
export interface PrintCell {
  text: string;
  colour?: string;
}

/** A column of a printed table; `width` is its share of the width between the margins. */
export interface PrintColumn<R> {
  header: string;
  width: number;
  right?: boolean;
  bold?: boolean;
  cell(row: R): string | PrintCell;
}

const CELL_SIZE = 9;
const CELL_LINE = CELL_SIZE * 1.25;

/**
 * A table of rows under a header row of spaced capitals, each row ruled below; long texts wrap inside
 * their column. A row that would reach the footer goes onto a new page under the header again.
 * Returns the bottom of the last row.
 */
export function drawTable<R>(doc: jsPDF, columns: readonly PrintColumn<R>[], rows: readonly R[], top: number): number {
  const left = PAGE_MARGIN;
  const width = doc.internal.pageSize.getWidth() - 2 * PAGE_MARGIN;
  const xs: number[] = [];
  let x = left;
  for (const c of columns) {
    xs.push(x);
    x += c.width * width;
  }
  const cellX = (i: number) => (columns[i].right ? xs[i] + columns[i].width * width - 4 : xs[i]);

  const header = (from: number) => {
    set(doc, "bold", 8, "#666666");
    columns.forEach((c, i) => spacedText(doc, c.header, cellX(i), from + 8, 0.5, c.right ? "right" : "left"));
    const rule = from + 8 + 6;
    doc.setDrawColor("#333333");
    doc.setLineWidth(1.5);
    doc.line(left, rule, left + width, rule);
    return rule + 4;
  };

  let y = header(top + 8);
  for (const row of rows) {
    const cells = columns.map((c) => {
      const value = c.cell(row);
      const cell = typeof value === "string" ? { text: value } : value;
      set(doc, c.bold ? "bold" : "normal", CELL_SIZE, cell.colour ?? "#1a1a1a");
      return { ...cell, lines: doc.splitTextToSize(cell.text, c.width * width - 8) as string[] };
    });
    const height = 4 + Math.max(1, ...cells.map((c) => c.lines.length)) * CELL_LINE + 4;
    if (y + height > bodyBottom(doc)) y = header(nextPage(doc));
    cells.forEach((cell, i) => {
      set(doc, columns[i].bold ? "bold" : "normal", CELL_SIZE, cell.colour ?? "#1a1a1a");
      cell.lines.forEach((line, n) => doc.text(line, cellX(i), y + 4 + CELL_SIZE + n * CELL_LINE, { align: columns[i].right ? "right" : "left" }));
    });
    y += height;
    doc.setDrawColor("#e8e8e8");
    doc.setLineWidth(0.5);
    doc.line(left, y, left + width, y);
  }
  return y;
}

/**
 * The totals under a line table, right-aligned in a block 38 % of the width: each row a label and its
 * amount, the row "Total" in 11 pt bold above a rule. Returns where the block ends.
 */
export function drawTotals(doc: jsPDF, rows: readonly [string, string][], top: number): number {
  const right = doc.internal.pageSize.getWidth() - PAGE_MARGIN;
  const left = right - 0.38 * (right - PAGE_MARGIN);
  let y = roomFor(doc, top, rows.length * 16 + 8);
  for (const [label, value] of rows) {
    if (label === "Total") {
      y += 4;
      doc.setDrawColor("#333333");
      doc.setLineWidth(1.5);
      doc.line(left, y, right, y);
      set(doc, "bold", 11, "#1a1a1a");
      doc.text(label, left, y + 4 + 11);
      doc.text(value, right, y + 4 + 11, { align: "right" });
      y += 4 + 11 + 4;
    } else {
      set(doc, "normal", 9, "#555555");
      doc.text(label, left, y + 4 + 9);
      set(doc, "normal", 9, "#1a1a1a");
      doc.text(value, right, y + 4 + 9, { align: "right" });
      y += 4 + 9 + 3;
    }
  }
  return y;
}

/** The texts of the notes block: its label in spaced capitals, then the notes wrapped across the page. */
export function drawNotes(doc: jsPDF, top: number, notes: unknown): number {
  const text = textOf(notes).trim();
  if (text === "") return top;
  const width = doc.internal.pageSize.getWidth() - 2 * PAGE_MARGIN;
  set(doc, "normal", 9, "#1a1a1a");
  const lines = doc.splitTextToSize(text, width) as string[];
  let y = roomFor(doc, top + 16, 8 + 4 + CELL_LINE);
  set(doc, "normal", 8, "#888888");
  spacedText(doc, "Notes", PAGE_MARGIN, y + 8, 0.5);
  y += 8 + 4;
  set(doc, "normal", 9, "#1a1a1a");
  for (const line of lines) {
    y = roomFor(doc, y, CELL_LINE);
    doc.text(line, PAGE_MARGIN, y + CELL_SIZE);
    y += CELL_LINE;
  }
  return y;
}

/** A new US Letter document in points, made with the jsPDF constructor given. */
export function letterDocument(JsPdf: typeof jsPDF): jsPDF {
  return new JsPdf({ unit: "pt", format: "letter" });
}

/** A new US Letter document in points, jsPDF loaded on first use. */
export async function newLetterDocument(): Promise<jsPDF> {
  const { jsPDF } = await import("jspdf");
  return letterDocument(jsPDF);
}
