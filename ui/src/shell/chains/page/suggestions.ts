// Chains suggested from the audit log: the log is cut into periods of activity, each period becomes the
// sequence of record kinds it touched, and the templates whose trigger occurs in that sequence (in order,
// not necessarily adjacent) are offered, the ones matching most periods first.
import type { ChainStep, NewChain } from "../../../chains/types";

export const AUDIT_SAMPLE = 500;
export const PERIOD_GAP_MS = 30 * 60 * 1000;
export const MAX_SUGGESTIONS = 4;
/** Offered when nothing in the log matches: the full sales cycle, a build, a purchase, the daily close. */
export const FALLBACK_TEMPLATES: readonly number[] = [0, 2, 5, 7];

export interface AuditLogEntry {
  entity_type: string;
  created_at: string;
}

export interface SuggestionTemplate {
  trigger: readonly string[];
  chain: NewChain;
}

const template = (
  trigger: string[],
  name: string,
  persona: string,
  folder: string,
  description: string,
  steps: [view: string, label: string][],
): SuggestionTemplate => ({
  trigger,
  chain: {
    name,
    description,
    persona,
    folder,
    source: "auto",
    steps: steps.map(([view, label]): ChainStep => ({ type: "navigate", view, label })),
  },
});

export const SUGGESTION_TEMPLATES: readonly SuggestionTemplate[] = [
  template(["quote", "sales_order", "invoice"], "Quote → Order → Invoice", "Sales", "Sales Workflows",
    "Full sales cycle: create a quote, convert to sales order, then generate invoice.", [
      ["quotes", "Create or open quote"],
      ["sales_orders", "Convert quote to sales order"],
      ["invoices", "Generate invoice from order"],
    ]),
  template(["sales_order", "invoice"], "Order to Invoice", "Sales", "Sales Workflows",
    "Bill a sales order: open the order, then invoice what was shipped.", [
      ["sales_orders", "Open the sales order"],
      ["invoices", "Create the invoice for the order"],
    ]),
  template(["part", "bom", "work_order"], "New Part → BOM → Work Order", "Manufacturing", "Manufacturing Workflows",
    "Bring a new product into production: add the part, define its bill of materials, then schedule a work order.", [
      ["parts", "Create the new part"],
      ["boms", "Build its bill of materials"],
      ["work_orders", "Open a work order to make it"],
    ]),
  template(["bom", "work_order"], "BOM to Work Order", "Manufacturing", "Manufacturing Workflows",
    "Start production from a bill of materials: check the BOM, then release a work order for it.", [
      ["boms", "Review the bill of materials"],
      ["work_orders", "Create the work order from the BOM"],
    ]),
  template(["work_order", "purchase_order"], "Shortage → Auto-Reorder", "Manufacturing", "Manufacturing Workflows",
    "Cover a work order's shortages: find the short components, then order them from their vendors.", [
      ["work_orders", "Check the work order's component shortages"],
      ["purchasing", "Order the short components"],
    ]),
  template(["purchase_order", "vendor"], "Vendor PO Workflow", "Purchasing", "Purchasing Workflows",
    "Buy from a vendor: pick or set up the vendor, then raise the purchase order.", [
      ["vendors", "Pick or add the vendor"],
      ["purchasing", "Create the purchase order"],
    ]),
  template(["vendor_bill", "purchase_order"], "Receive PO → Enter Bill", "Purchasing", "Purchasing Workflows",
    "Close the loop on a delivery: receive the purchase order, then enter the vendor's bill against it.", [
      ["purchasing", "Receive the purchase order"],
      ["vendor_bills", "Enter the vendor bill"],
    ]),
  template(["invoice", "vendor_bill"], "AR + AP Daily Close", "Accounting", "Accounting Workflows",
    "End the day's books: review open invoices, then vendor bills, then check the ledger.", [
      ["invoices", "Review open invoices and payments"],
      ["vendor_bills", "Review vendor bills due"],
      ["accounting", "Check the ledger"],
    ]),
  template(["customer", "sales_order"], "New Customer Onboarding", "Sales", "Sales Workflows",
    "Welcome a new customer: create the customer record, then enter their first sales order.", [
      ["customers", "Create the customer"],
      ["sales_orders", "Enter their first sales order"],
    ]),
  template(["part", "lot"], "Receive & Track Inventory", "Manufacturing", "Inventory Workflows",
    "Take stock in: find the part, then record the received lot against it.", [
      ["parts", "Find the received part"],
      ["parts", "Record the lot and quantity received"],
    ]),
];

// The log's times are the database's UTC date-times ("2026-12-16 09:30:00"); read them as UTC.
const ZONELESS = /^\d{4}-\d{2}-\d{2}[ T]\d{2}:\d{2}(:\d{2}(\.\d+)?)?$/;
function entryTime(createdAt: unknown): number {
  if (typeof createdAt !== "string") return Number.NaN;
  const text = createdAt.trim();
  return Date.parse(ZONELESS.test(text) ? `${text.replace(" ", "T")}Z` : text);
}

/** The record kinds of each period of activity, oldest period first, repeats in a row dropped. */
export function activityPeriods(entries: readonly AuditLogEntry[]): string[][] {
  if (entries.length < 2) return [];
  const timed = entries
    .map((e) => ({ type: e.entity_type, at: entryTime(e.created_at) }))
    .filter((e) => Number.isFinite(e.at) && typeof e.type === "string")
    .sort((a, b) => a.at - b.at);
  const periods: string[][] = [];
  let current: string[] = [];
  let last = Number.NaN;
  for (const e of timed) {
    if (current.length > 0 && e.at - last > PERIOD_GAP_MS) {
      periods.push(current);
      current = [];
    }
    if (current[current.length - 1] !== e.type) current.push(e.type);
    last = e.at;
  }
  if (current.length > 0) periods.push(current);
  return periods;
}

/** Whether `trigger` occurs in `sequence` in order, not necessarily adjacent. */
export function isSubsequence(trigger: readonly string[], sequence: readonly string[]): boolean {
  let i = 0;
  for (const kind of sequence) if (i < trigger.length && kind === trigger[i]) i++;
  return i === trigger.length;
}

/** The numbers of the suggested templates, best first. */
export function suggestedTemplates(entries: readonly AuditLogEntry[]): number[] {
  const score = new Map<number, number>();
  for (const period of activityPeriods(entries)) {
    SUGGESTION_TEMPLATES.forEach((t, n) => {
      if (isSubsequence(t.trigger, period)) score.set(n, (score.get(n) ?? 0) + 1);
    });
  }
  if (score.size === 0) return [...FALLBACK_TEMPLATES];
  // The map keeps the order of first matches; the sort is stable, so equal scores keep it.
  return [...score.entries()]
    .sort((a, b) => b[1] - a[1])
    .slice(0, MAX_SUGGESTIONS)
    .map(([n]) => n);
}

/** The chains to suggest for these audit entries. */
export function suggestChains(entries: readonly AuditLogEntry[]): NewChain[] {
  return suggestedTemplates(entries).map((n) => {
    const chain = SUGGESTION_TEMPLATES[n].chain;
    return { ...chain, steps: chain.steps.map((s) => ({ ...s })), source: "auto" };
  });
}
