// The tour's journal in the browser's storage: the company profile as it was before the tour replaced it,
// and every record the tour created, each written down the moment it exists. A tour that ends normally
// clears it; a tour cut short (a reload, a closed tab, a crash) leaves it, and the next start of the page
// takes those records away and puts the company back.
import { errorText, invoke } from "../../lib/bridge";
import { isJsonObject } from "../../lib/storage";
import type { DemoCleanupInput } from "../../system/commands";
import type { UpdateCompanyInput } from "../../master_data/commands";
import { toast } from "../../stores/toastStore";

export const DEMO_JOURNAL_KEY = "quorvalinde-demo-tour";

export interface DemoJournal {
  company: UpdateCompanyInput | null;
  records: { kind: string; id: string }[];
}

export function readDemoJournal(): DemoJournal | null {
  try {
    const raw = localStorage.getItem(DEMO_JOURNAL_KEY);
    if (raw === null) return null;
    const value: unknown = JSON.parse(raw);
    if (!isJsonObject(value)) return null;
    const records = Array.isArray(value.records)
      ? value.records.filter((r): r is { kind: string; id: string } =>
          isJsonObject(r) && typeof r.kind === "string" && typeof r.id === "string")
      : [];
    const company = isJsonObject(value.company) ? (value.company as UpdateCompanyInput) : null;
    return { company, records };
  } catch {
    return null;
  }
}

function writeDemoJournal(journal: DemoJournal): void {
  try {
    localStorage.setItem(DEMO_JOURNAL_KEY, JSON.stringify(journal));
  } catch {
    // A storage that refuses the write leaves the tour without its safety net; the tour itself goes on.
  }
}

/** Opens the journal at the tour's start (an unfinished one stays until it has been cleared). */
export function openDemoJournal(): void {
  if (!readDemoJournal()) writeDemoJournal({ company: null, records: [] });
}

/** Keeps the company profile the tour is about to replace; the first one kept stays. */
export function journalCompany(company: UpdateCompanyInput): void {
  const journal = readDemoJournal() ?? { company: null, records: [] };
  if (!journal.company) writeDemoJournal({ ...journal, company });
}

/** Notes a record the tour has just created. */
export function journalRecord(kind: string, id: string): void {
  const journal = readDemoJournal() ?? { company: null, records: [] };
  if (!journal.records.some((r) => r.kind === kind && r.id === id))
    writeDemoJournal({ ...journal, records: [...journal.records, { kind, id }] });
}

export function clearDemoJournal(): void {
  try {
    localStorage.removeItem(DEMO_JOURNAL_KEY);
  } catch {
    // Nothing to clear.
  }
}

// The clean-up's slot for each kind of record; the three parts fill the part slots in turn.
const SLOTS: Record<string, (keyof DemoCleanupInput)[]> = {
  vendor: ["vendor_id"],
  part: ["rod_id", "cap_id", "actuator_id"],
  bom: ["bom_id"],
  native_po: ["po_id"],
  customer: ["customer_id"],
  quote: ["quote_id"],
  sales_order: ["so_id"],
  invoice: ["invoice_id"],
  work_order: ["wo_id"],
};

/** The clean-up inputs for the journal's records: one when each kind fits its slots, more when a step that
 *  was run again after a failure made more records of a kind than the clean-up has slots for. */
export function journalCleanupInputs(records: DemoJournal["records"]): DemoCleanupInput[] {
  const inputs: DemoCleanupInput[] = [];
  for (const { kind, id } of records) {
    const slots = SLOTS[kind];
    if (!slots) continue;
    let input = inputs.find((i) => slots.some((s) => i[s] === null));
    if (!input) {
      input = {
        vendor_id: null, rod_id: null, cap_id: null, actuator_id: null, bom_id: null, po_id: null,
        customer_id: null, quote_id: null, so_id: null, invoice_id: null, wo_id: null,
      };
      inputs.push(input);
    }
    input[slots.find((s) => input[s] === null)!] = id;
  }
  return inputs;
}

/**
 * Undoes a tour that did not end: removes the records it created and restores the company profile, then
 * clears the journal. Whatever fails is said in a toast, once: a record that something outside the tour
 * now uses stays, as it would at the tour's own end. Returns whether the journal held anything.
 */
export async function recoverUnfinishedTour(): Promise<boolean> {
  const journal = readDemoJournal();
  if (!journal) return false;
  let undone = true;
  // Later rounds hold the later records, which may refer to earlier ones: they go first.
  for (const input of journalCleanupInputs(journal.records).reverse()) {
    try {
      await invoke("cleanup_demo", { input });
    } catch (e) {
      undone = false;
      toast.error("The unfinished demo could not be cleared: " + errorText(e));
      break;
    }
  }
  if (journal.company) {
    try {
      await invoke("update_company", { input: journal.company });
    } catch (e) {
      undone = false;
      toast.error("Company details could not be restored: " + errorText(e));
    }
  }
  clearDemoJournal();
  const touched = journal.records.length > 0 || journal.company !== null;
  if (touched && undone) toast.success("The unfinished demo was undone: its records are gone and the company details are back");
  return touched;
}
