// Printing a work order's job traveler: its routing and pick list as they stand now, the units and the
// description of every part on it, then the document saved as "{wo_number}-traveler.pdf" and opened.
import { invoke } from "../../lib/bridge";
import { safeBaseName, savePdfAndOpen, type CompanyHeading } from "../../lib/pdf";
import type { JsonRecord } from "../../stores/patterns";
import { useWorkOrderStore } from "../../stores/workOrderStore";
import { jobTravelerDocument, travelerFileName } from "./JobTravelerDocument";
import { asRows } from "./woView";

/** The part's own row, found by its number among all parts, inactive ones too; none when not found. */
async function findPart(id: string, number: string): Promise<JsonRecord | undefined> {
  const rows = asRows(await invoke("list_parts", { search: number, includeInactive: true }));
  return rows.find((r) => r.id === id);
}

/** Saves and opens the traveler; answers the file name. Any failure rejects with nothing saved. */
export async function printTraveler(company: CompanyHeading, workOrder: JsonRecord, showRates: boolean): Promise<string> {
  const store = useWorkOrderStore.getState();
  const woId = String(workOrder.id ?? "");
  const [operations, pickList] = await Promise.all([store.getOperations(woId), store.getPickList(woId)]);
  const lines = asRows(pickList);

  const wanted = [
    { id: String(workOrder.output_part_id ?? ""), number: String(workOrder.output_part_number ?? "") },
    ...lines.map((l) => ({ id: String(l.component_part_id ?? ""), number: String(l.part_number ?? "") })),
  ];
  const found = await Promise.all(wanted.map((p) => findPart(p.id, p.number)));
  const units = new Map<string, string>();
  for (const part of found) {
    if (part && typeof part.uom === "string") units.set(String(part.id), part.uom);
  }
  const output = found[0];

  const fileName = travelerFileName(safeBaseName(String(workOrder.wo_number ?? ""), "work-order"));
  await savePdfAndOpen(
    jobTravelerDocument({
      company,
      workOrder,
      operations: asRows(operations),
      pickList: lines,
      units,
      outputUnit: typeof output?.uom === "string" ? output.uom : "",
      outputDescription: typeof output?.description === "string" ? output.description : "",
      showRates,
    }),
    fileName,
    "work_order_pdf",
  );
  return fileName;
}
