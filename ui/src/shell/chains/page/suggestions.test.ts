import { describe, expect, it } from "vitest";
import { activityPeriods, suggestChains, suggestedTemplates, SUGGESTION_TEMPLATES, type AuditLogEntry } from "./suggestions";

// Entries as the log answers them: newest first, with the database's UTC date-times.
const at = (minute: number) => new Date(Date.UTC(2026, 11, 16, 8, 0) + minute * 60_000).toISOString().replace("T", " ").slice(0, 19);
const log = (...entries: [type: string, minute: number][]): AuditLogEntry[] =>
  entries.map(([entity_type, minute]) => ({ entity_type, created_at: at(minute) })).reverse();

describe("workflow suggestions from the audit log", () => {
  it.each([
    ["repeats in a row collapse, so two customers and an order make the onboarding chain", log(["customer", 0], ["customer", 5], ["sales_order", 20]), [8]],
    ["a 29-minute pause keeps one period", log(["customer", 0], ["sales_order", 29]), [8]],
    ["a 31-minute pause splits the periods, and a trigger across them does not match", log(["customer", 0], ["sales_order", 31]), [0, 2, 5, 7]],
    ["the trigger need not be adjacent", log(["part", 0], ["vendor", 3], ["bom", 6], ["customer", 9], ["work_order", 12]), [2, 3]],
    ["an empty log", [], [0, 2, 5, 7]],
    ["a single entry gives no period", log(["customer", 0]), [0, 2, 5, 7]],
  ])("%s", (_what, entries, expected) => {
    expect(suggestedTemplates(entries)).toEqual(expected);
  });

  it("ranks by the periods matched, keeping the order of first matches between equal scores, four at most", () => {
    const entries = log(
      ["quote", 0], ["sales_order", 1], ["invoice", 2], ["vendor_bill", 3], // 0, 1 and 7
      ["purchase_order", 100], ["vendor", 101], // 5
      ["part", 200], ["part", 201], ["lot", 202], // 9
      ["invoice", 300], ["vendor_bill", 301], // 7 again
    );
    expect(activityPeriods(entries)).toEqual([
      ["quote", "sales_order", "invoice", "vendor_bill"],
      ["purchase_order", "vendor"],
      ["part", "lot"],
      ["invoice", "vendor_bill"],
    ]);
    expect(suggestedTemplates(entries)).toEqual([7, 0, 1, 5]);
  });

  it("reads the log's date-times as UTC, whatever their form", () => {
    // 09:50 UTC written with an offset is 40 minutes after 09:10 in the database's form: two periods.
    const entries = [
      { entity_type: "sales_order", created_at: "2026-12-16T11:50:00+02:00" },
      { entity_type: "customer", created_at: "2026-12-16 09:10:00" },
    ];
    expect(activityPeriods(entries)).toEqual([["customer"], ["sales_order"]]);
  });

  it("suggests each template's chain as an automatic chain of navigation steps", () => {
    const [first] = suggestChains([]);
    expect(first).toEqual({
      name: "Quote → Order → Invoice",
      description: "Full sales cycle: create a quote, convert to sales order, then generate invoice.",
      persona: "Sales",
      folder: "Sales Workflows",
      source: "auto",
      steps: [
        { type: "navigate", view: "quotes", label: "Create or open quote" },
        { type: "navigate", view: "sales_orders", label: "Convert quote to sales order" },
        { type: "navigate", view: "invoices", label: "Generate invoice from order" },
      ],
    });
    // A suggestion is a copy: editing it leaves the template as it was.
    first.steps[0].label = "changed";
    expect(SUGGESTION_TEMPLATES[0].chain.steps[0].label).toBe("Create or open quote");
  });
});
