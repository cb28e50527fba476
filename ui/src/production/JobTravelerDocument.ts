// The job traveler: the paper that goes with a work order's parts through the shop. The part and quantity,
// the routing with blanks for each step's results, the materials with their stock when printed, the final
// inspection and the job notes. Blank fields and underscores are for handwriting. Every page carries the
// header and a footer with the page count.
import type { jsPDF } from "jspdf";
import type { PickListLine, WorkOrderDetail, WorkOrderOperation } from "./commands";
import type { CompanyHeading, DrawDocument } from "../lib/pdf";

/** What the traveler prints of the work order itself. */
export type TravelerWorkOrder = Pick<WorkOrderDetail, "wo_number" | "status" | "qty_to_produce" | "output_part_number" | "due_date" | "bom_name" | "notes">;

export interface TravelerInput {
  company: CompanyHeading;
  workOrder: TravelerWorkOrder;
  operations: readonly WorkOrderOperation[];
  pickList: readonly PickListLine[];
  /** Unit of measure by part id. */
  units?: ReadonlyMap<string, string>;
  outputUnit?: string;
  outputDescription?: string;
  showRates?: boolean;
  /** When printed; today when not given. */
  printedOn?: Date;
}

const MARGIN = 32;
const BOTTOM_MARGIN = 52;
const INK = "#222222";
const LABEL = "#555555";
const FIELD_RULE = "#888888";

export const OPERATION_COLUMNS: [string, number][] = [
  ["OP", 30],
  ["OPERATION / WORK CENTER", 142],
  ["EST / ACT H", 58],
  ["GOOD", 48],
  ["SCRAP", 48],
  ["DATE", 76],
  ["INITIALS", 46],
];
export const MATERIAL_COLUMNS: [string, number][] = [
  ["PART / DESCRIPTION", 210],
  ["UNIT", 60],
  ["REQUIRED", 65],
  ["ON HAND", 65],
  ["SHORT", 65],
  ["ISSUED BY", 83],
];

const text = (v: unknown) => (typeof v === "string" ? v : "");
/** Quantities and hours print as received. */
const figure = (v: number) => String(v);
const words = (status: string) => status.replace(/_/g, " ");

/** The operations by sort order; equal sort orders keep the order received. */
export function travelerOperations(operations: readonly WorkOrderOperation[]): WorkOrderOperation[] {
  return operations
    .map((op, i) => ({ op, i }))
    .sort((a, b) => a.op.sort_order - b.op.sort_order || a.i - b.i)
    .map((e) => e.op);
}

/** "EST / ACT H": the estimate, then the booked hours or a blank to fill in. */
export function hoursCell(op: WorkOrderOperation): string {
  return `${figure(op.estimated_hours)} / ${op.actual_hours > 0 ? figure(op.actual_hours) : "___"}`;
}

/** The material row's cells after the part: unit, required, on hand, short, issued by. */
export function materialCells(line: PickListLine, units: ReadonlyMap<string, string>): string[] {
  const unit = units.get(line.component_part_id);
  return [unit ? unit : "_____", figure(line.qty_required), figure(line.qoh), line.shortfall > 0 ? figure(line.shortfall) : "0", "__________"];
}

export function travelerFileName(woNumber: string): string {
  return `${woNumber}-traveler.pdf`;
}

export function jobTravelerDocument(input: TravelerInput): DrawDocument {
  return (doc) => new TravelerPages(doc, input).draw();
}

class TravelerPages {
  private y = 0;
  /** Where the body of the current page begins, under its header. */
  private bodyTop = 0;
  private readonly width: number;
  private readonly height: number;
  private readonly right: number;
  private readonly wo: TravelerWorkOrder;
  private readonly printed: string;

  constructor(
    private readonly doc: jsPDF,
    private readonly input: TravelerInput,
  ) {
    this.width = doc.internal.pageSize.getWidth();
    this.height = doc.internal.pageSize.getHeight();
    this.right = this.width - MARGIN;
    this.wo = input.workOrder;
    this.printed = (input.printedOn ?? new Date()).toLocaleDateString("en-US");
  }

  draw() {
    this.header();
    this.fieldsBlock();
    this.operations();
    this.materials();
    this.inspection();
    this.notes();
    this.footers();
  }

  private font(style: "normal" | "bold", size: number, colour = INK) {
    this.doc.setFont("helvetica", style);
    this.doc.setFontSize(size);
    this.doc.setTextColor(colour);
  }

  private rule(x1: number, y: number, x2: number, width: number, colour: string) {
    this.doc.setDrawColor(colour);
    this.doc.setLineWidth(width);
    this.doc.line(x1, y, x2, y);
  }

  /** Starts a new page unless `needed` points still fit above the bottom margin, or the page is still empty. */
  private keep(needed: number) {
    if (this.y <= this.bodyTop || this.y + needed <= this.height - BOTTOM_MARGIN) return;
    this.doc.addPage();
    this.header();
  }

  private header() {
    const doc = this.doc;
    const top = MARGIN;
    this.font("bold", 12);
    const name = (doc.splitTextToSize(text(this.input.company.name), 260) as string[])[0] ?? "";
    doc.text(name, MARGIN, top + 12);
    this.font("normal", 8, LABEL);
    doc.text(`${this.wo.wo_number} | ${words(this.wo.status)}`, MARGIN, top + 24);
    this.font("bold", 19);
    doc.text("JOB TRAVELER", this.right, top + 16, { align: "right" });
    this.font("normal", 8, LABEL);
    doc.text("Keep with parts through final inspection", this.right, top + 28, { align: "right" });
    this.rule(MARGIN, top + 36, this.right, 2, INK);
    this.y = top + 36 + 14;
    this.bodyTop = this.y;
  }

  /** A label over a value on a rule; a blank value leaves the rule for handwriting. */
  private field(label: string, value: string, x: number, width: number, top: number) {
    this.font("bold", 7, LABEL);
    this.doc.text(label, x, top + 7);
    if (value !== "") {
      this.font("normal", 9);
      const shown = (this.doc.splitTextToSize(value, width - 4) as string[])[0] ?? "";
      this.doc.text(shown, x, top + 20);
    }
    this.rule(x, top + 24, x + width, 0.5, FIELD_RULE);
  }

  /** Fields side by side over the whole width, each given its share of it. */
  private fieldRow(fields: [string, string, number][]) {
    const gap = 10;
    const total = this.right - MARGIN - gap * (fields.length - 1);
    const shares = fields.reduce((s, f) => s + f[2], 0);
    let x = MARGIN;
    for (const [label, value, share] of fields) {
      const w = (total * share) / shares;
      this.field(label, value, x, w, this.y);
      x += w + gap;
    }
    this.y += 32;
  }

  private fieldsBlock() {
    this.keep(32 * 2 + 16);
    const quantity = `${figure(this.wo.qty_to_produce)} ${this.input.outputUnit ?? ""}`.trim();
    this.fieldRow([
      ["PART NUMBER", this.wo.output_part_number, 3],
      ["QUANTITY", quantity, 2],
      ["DUE DATE", (this.wo.due_date ?? "").slice(0, 10), 2],
      ["DRAWING / REVISION", "", 3],
    ]);
    this.fieldRow([
      ["PART DESCRIPTION", this.input.outputDescription ?? "", 6],
      ["CUSTOMER / CUSTOMER PO", "", 4],
    ]);
    this.font("normal", 7, LABEL);
    this.doc.text(`BOM: ${this.wo.bom_name} | Printed: ${this.printed} | Blank fields are for handwritten entries.`, MARGIN, this.y);
    this.y += 20;
  }

  private section(title: string, following: number) {
    this.keep(16 + following);
    this.font("bold", 10);
    this.doc.text(title, MARGIN, this.y);
    this.y += 8;
  }

  private tableHeader(columns: [string, number][]) {
    const total = columns.reduce((s, c) => s + c[1], 0);
    this.doc.setFillColor("#eeeeee");
    this.doc.rect(MARGIN, this.y, total, 14, "F");
    this.font("bold", 7, LABEL);
    let x = MARGIN;
    for (const [label, w] of columns) {
      this.doc.text(label, x + 3, this.y + 9.5);
      x += w;
    }
    this.y += 14;
  }

  private box(height: number) {
    this.doc.setDrawColor(FIELD_RULE);
    this.doc.setLineWidth(0.5);
    this.doc.rect(MARGIN, this.y, this.right - MARGIN, height);
  }

  private operations() {
    this.section("OPERATIONS - record results as each step finishes", 85);
    this.tableHeader(OPERATION_COLUMNS);
    const ops = travelerOperations(this.input.operations);
    if (ops.length === 0) {
      this.y += 6;
      this.box(28);
      this.font("normal", 9);
      this.doc.text("No operations defined. Add routing steps before releasing this job.", MARGIN + 8, this.y + 17);
      this.y += 28 + 18;
      return;
    }
    const xs: number[] = [];
    OPERATION_COLUMNS.reduce((x, [, w]) => (xs.push(x), x + w), MARGIN);
    const tableRight = xs[xs.length - 1] + OPERATION_COLUMNS[OPERATION_COLUMNS.length - 1][1];
    for (const op of ops) {
      const showRate = this.input.showRates === true;
      this.font("bold", 9);
      const nameWidth = OPERATION_COLUMNS[1][1] - 6;
      const name = (this.doc.splitTextToSize(op.operation_name, nameWidth) as string[]).slice(0, 3);
      const below = (Math.max(1, name.length) - 1) * 10 + (showRate ? 9 : 0);
      this.keep(34 + below + 22);
      const top = this.y;
      const base = top + 13;
      name.forEach((line, i) => this.doc.text(line, xs[1] + 3, base + i * 10));
      this.font("normal", 9);
      this.doc.text(figure(op.sort_order), xs[0] + 3, base);
      this.font("normal", 7, LABEL);
      const center = op.work_center !== "" ? op.work_center : "Work center: __________";
      const detailsY = base + 10 + (Math.max(1, name.length) - 1) * 10;
      this.doc.text(`${center} | ${words(op.status)}`, xs[1] + 3, detailsY, { maxWidth: nameWidth });
      if (showRate) this.doc.text(`Rate: $${op.labor_rate.toFixed(2)}/h`, xs[1] + 3, detailsY + 9);
      this.font("normal", 9);
      const completed = op.completed_at ?? "";
      const cells = [hoursCell(op), "______", "______", completed !== "" ? completed.slice(0, 10) : "___________", "__________"];
      cells.forEach((c, i) => this.doc.text(c, xs[i + 2] + 3, base));
      this.y = top + 34 + below;
      this.font("normal", 7, LABEL);
      this.doc.text("Instructions / drawing reference / checks:", xs[1] + 3, this.y);
      this.y += 14;
      this.rule(xs[1] + 3, this.y, tableRight, 0.5, FIELD_RULE);
      this.y += 8;
    }
    this.y += 10;
  }

  private materials() {
    this.section("MATERIALS - stock availability at time of printing", 65);
    this.tableHeader(MATERIAL_COLUMNS);
    const units = this.input.units ?? new Map<string, string>();
    if (this.input.pickList.length === 0) {
      this.font("normal", 8, LABEL);
      this.doc.text("No material lines defined.", MARGIN + 3, this.y + 12);
      this.y += 22;
    }
    const xs: number[] = [];
    MATERIAL_COLUMNS.reduce((x, [, w]) => (xs.push(x), x + w), MARGIN);
    for (const line of this.input.pickList) {
      this.keep(30);
      const base = this.y + 13;
      this.font("normal", 9);
      this.doc.text(line.part_number, xs[0] + 3, base);
      this.font("normal", 7, LABEL);
      const description = (this.doc.splitTextToSize(line.description ?? "", MATERIAL_COLUMNS[0][1] - 6) as string[])[0] ?? "";
      if (description) this.doc.text(description, xs[0] + 3, base + 10);
      this.font("normal", 9);
      materialCells(line, units).forEach((c, i) => this.doc.text(c, xs[i + 1] + 3, base));
      this.y += 26;
      this.rule(MARGIN, this.y, this.right, 0.5, "#cccccc");
      this.y += 4;
    }
    this.y += 8;
    this.keep(32);
    this.fieldRow([["MATERIAL HEAT / LOT / CERTIFICATE REFERENCE", "", 1]]);
    this.y += 6;
  }

  private inspection() {
    const height = 8 + 32 + 32;
    this.keep(16 + height + 12);
    this.font("bold", 10);
    this.doc.text("FINAL INSPECTION / RELEASE", MARGIN, this.y);
    this.y += 8;
    this.box(height);
    const inner = (fields: [string, number][]) => {
      const gap = 10;
      const left = MARGIN + 8;
      const total = this.right - 8 - left - gap * (fields.length - 1);
      const shares = fields.reduce((s, f) => s + f[1], 0);
      let x = left;
      for (const [label, share] of fields) {
        const w = (total * share) / shares;
        this.field(label, "", x, w, this.y);
        x += w + gap;
      }
      this.y += 32;
    };
    this.y += 8;
    inner([["RESULT: PASS / HOLD / REWORK", 2], ["QTY ACCEPTED", 1], ["QTY SCRAPPED", 1]]);
    inner([["INSPECTED BY / INITIALS", 2], ["DATE", 2]]);
    this.y += 16;
  }

  /** The notes in a framed box; notes longer than what is left of a page go on in a box on the next. */
  private notes() {
    this.font("normal", 9);
    const lineHeight = 9 * 1.4;
    const lines = this.doc.splitTextToSize(this.wo.notes ?? "", this.right - MARGIN - 16) as string[];
    let rest = lines.length > 0 ? lines : [""];
    const boxFor = (count: number) => Math.max(40, count * lineHeight + 16);
    this.keep(16 + boxFor(rest.length));
    this.font("bold", 10);
    this.doc.text("JOB NOTES / ISSUES", MARGIN, this.y);
    this.y += 8;
    for (;;) {
      const room = this.height - BOTTOM_MARGIN - this.y;
      const fit = Math.max(1, Math.floor((room - 16) / lineHeight));
      const shown = rest.slice(0, fit);
      rest = rest.slice(fit);
      const height = boxFor(shown.length);
      this.box(height);
      this.font("normal", 9);
      shown.forEach((line, i) => this.doc.text(line, MARGIN + 8, this.y + 14 + i * lineHeight));
      this.y += height;
      if (rest.length === 0) return;
      this.doc.addPage();
      this.header();
    }
  }

  private footers() {
    const doc = this.doc;
    const total = doc.getNumberOfPages();
    const y = this.height - 23;
    for (let page = 1; page <= total; page++) {
      doc.setPage(page);
      this.rule(MARGIN, y - 9, this.right, 0.5, "#bbbbbb");
      this.font("normal", 7, "#666666");
      doc.text(`Quorvalinde | ${this.wo.wo_number}`, MARGIN, y);
      doc.text(`Printed ${this.printed} | Page ${page} of ${total}`, this.right, y, { align: "right" });
    }
  }
}
