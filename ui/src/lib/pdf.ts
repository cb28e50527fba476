// Printed documents: the page draws them with jsPDF on US Letter pages (points), the back end stores
// the bytes in the export folder of their kind, and the desktop opens the saved file.
import { jsPDF } from "jspdf";
import { toast } from "../stores/toastStore";
import { errorText, invoke } from "./bridge";
import { openSavedFile } from "./opening";

export type DrawDocument = (doc: jsPDF) => void;

export const PAGE_MARGIN = 40;
export const OPEN_WARNING_MS = 15_000;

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
  const height = doc.internal.pageSize.getHeight();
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

  // The footer sits 30 points above the page's bottom edge.
  const footerTop = height - 30 - 8 - 2 * 10;
  doc.setDrawColor("#e0e0e0");
  doc.setLineWidth(1);
  doc.line(PAGE_MARGIN, footerTop, right, footerTop);
  set(doc, "normal", 8, "#999999");
  let fy = footerTop + 8 + 8;
  if (frame.terms) {
    doc.text(`Terms: ${frame.terms}`, width / 2, fy, { align: "center" });
    fy += 10;
  }
  doc.text("Generated by Quorvalinde ERP", width / 2, fy, { align: "center" });
  return y;
}

/** A new US Letter document in points. */
export function newLetterDocument(): jsPDF {
  return new jsPDF({ unit: "pt", format: "letter" });
}

/**
 * Draws the document, saves its bytes as `fileName` in the folder of `kind`, then opens the saved file.
 * A failure to draw or save reaches the caller; a failure to open only warns, the file stays saved.
 */
export async function savePdfAndOpen(draw: DrawDocument, fileName: string, kind: string): Promise<string> {
  const doc = newLetterDocument();
  draw(doc);
  const bytes = new Uint8Array(doc.output("arraybuffer"));
  const path = await invoke<string>("save_export_file", { data: Array.from(bytes), filename: fileName, kind });
  try {
    await openSavedFile(path);
  } catch (e) {
    toast.warning(
      `PDF saved to ${path}. It could not open automatically. Open the saved file with your PDF viewer. Details: ${errorText(e)}`,
      OPEN_WARNING_MS,
    );
  }
  return path;
}
