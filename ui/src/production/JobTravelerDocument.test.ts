import { describe, expect, it } from "vitest";
import { letterDocument } from "../lib/pdf";
import { jsPDF } from "jspdf";
import { jobTravelerDocument, type TravelerInput } from "./JobTravelerDocument";

const WO = {
  id: "wo1",
  wo_number: "WO-1007",
  bom_name: "BOM-1002",
  output_part_id: "p-out",
  output_part_number: "FRAME-A",
  qty_to_produce: 12.5,
  status: "in_progress",
  notes: "Deburr all edges",
  due_date: "2027-01-15T00:00:00",
};
const op = (name: string, sort_order: number, extra: Record<string, unknown> = {}) => ({
  id: name,
  operation_name: name,
  work_center: "",
  estimated_hours: 2,
  actual_hours: 0,
  labor_rate: 45,
  status: "pending",
  sort_order,
  started_at: null,
  completed_at: null,
  ...extra,
});

/** Draws the traveler and answers each page's texts in drawing order. */
function pages(input: Partial<TravelerInput>) {
  const doc = letterDocument(jsPDF);
  const texts: { page: number; text: string }[] = [];
  const original = doc.text.bind(doc);
  doc.text = ((t: string | string[], ...rest: unknown[]) => {
    const page = doc.getCurrentPageInfo().pageNumber;
    for (const line of Array.isArray(t) ? t : [t]) texts.push({ page, text: line });
    return (original as (...a: unknown[]) => unknown)(t, ...rest);
  }) as typeof doc.text;
  jobTravelerDocument({ company: { name: "Harrow Wire Works" }, workOrder: WO, operations: [], pickList: [], printedOn: new Date(2026, 11, 16), ...input })(doc);
  const count = doc.getNumberOfPages();
  return Array.from({ length: count }, (_, i) => texts.filter((t) => t.page === i + 1).map((t) => t.text));
}

describe("the job traveler", () => {
  it("prints the fields, the empty routing and materials boxes, the inspection block, the notes and the footer", () => {
    const [page, ...more] = pages({ outputUnit: "ea", outputDescription: "Welded frame" });
    expect(more).toEqual([]);
    for (const t of [
      "Harrow Wire Works",
      "WO-1007 | in progress",
      "JOB TRAVELER",
      "Keep with parts through final inspection",
      "12.5 ea",
      "2027-01-15",
      "Welded frame",
      "BOM: BOM-1002 | Printed: 12/16/2026 | Blank fields are for handwritten entries.",
      "No operations defined. Add routing steps before releasing this job.",
      "No material lines defined.",
      "MATERIAL HEAT / LOT / CERTIFICATE REFERENCE",
      "RESULT: PASS / HOLD / REWORK",
      "Deburr all edges",
      "Quorvalinde | WO-1007",
      "Printed 12/16/2026 | Page 1 of 1",
    ])
      expect(page).toContain(t);
  });

  it("leaves the due date blank without one and prints the quantity alone without a unit", () => {
    const [page] = pages({ workOrder: { ...WO, due_date: null, notes: null } });
    expect(page).toContain("12.5");
    expect(page).not.toContain("12.5 ");
    const due = page.indexOf("DUE DATE");
    expect(page[due + 1]).toBe("DRAWING / REVISION");
  });

  it("prints operations by sort order with blanks for unbooked hours, and rates only when asked", () => {
    const operations = [
      op("Weld", 20, { actual_hours: 3.5, status: "complete", completed_at: "2026-12-15 14:02:00", work_center: "Welding" }),
      op("Cut", 10),
      op("Saw", 10),
    ];
    const [without] = pages({ operations });
    const names = without.filter((t) => ["Weld", "Cut", "Saw"].includes(t));
    expect(names).toEqual(["Cut", "Saw", "Weld"]);
    expect(without).toContain("2 / ___");
    expect(without).toContain("2 / 3.5");
    expect(without).toContain("Work center: __________ | pending");
    expect(without).toContain("Welding | complete");
    expect(without).toContain("2026-12-15");
    expect(without.filter((t) => t.startsWith("Rate: "))).toEqual([]);
    const [withRates] = pages({ operations, showRates: true });
    expect(withRates.filter((t) => t.startsWith("Rate: "))).toEqual(["Rate: $45.00/h", "Rate: $45.00/h", "Rate: $45.00/h"]);
  });

  it("prints each material's unit from the map, blanks for unknown parts, and 0 where nothing is short", () => {
    const pickList = [
      { component_part_id: "p1", part_number: "TUBE", description: "Steel tube", qty_required: 50, qoh: 20, shortfall: 30 },
      { component_part_id: "p2", part_number: "BOLT", description: null, qty_required: 8, qoh: 100, shortfall: 0 },
    ];
    const [page] = pages({ pickList, units: new Map([["p1", "ft"]]) });
    const tube = page.indexOf("TUBE");
    expect(page.slice(tube, tube + 7)).toEqual(["TUBE", "Steel tube", "ft", "50", "20", "30", "__________"]);
    const bolt = page.indexOf("BOLT");
    expect(page.slice(bolt, bolt + 6)).toEqual(["BOLT", "_____", "8", "100", "0", "__________"]);
  });

  it("repeats the header and footer on every page of a long routing, with the page count", () => {
    const operations = Array.from({ length: 24 }, (_, i) => op(`Step ${i + 1}`, (i + 1) * 10));
    const all = pages({ operations });
    expect(all.length).toBeGreaterThan(1);
    all.forEach((page, i) => {
      expect(page).toContain("JOB TRAVELER");
      expect(page).toContain("WO-1007 | in progress");
      expect(page).toContain(`Printed 12/16/2026 | Page ${i + 1} of ${all.length}`);
    });
    expect(all.flat().filter((t) => t.startsWith("Step "))).toHaveLength(24);
  });

  it("carries notes longer than a page onto the next instead of cutting them", () => {
    const notes = Array.from({ length: 90 }, (_, i) => `Check ${i + 1}.`).join("\n");
    const all = pages({ workOrder: { ...WO, notes } });
    const printed = all.flat().filter((t) => t.startsWith("Check "));
    expect(printed).toHaveLength(90);
    expect(printed.at(-1)).toBe("Check 90.");
    expect(all.at(-1)).toContain(`Printed 12/16/2026 | Page ${all.length} of ${all.length}`);
  });
});
