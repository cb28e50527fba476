// Printing a work order's job traveler: its routing and pick list as they stand now, the units and the
// description of every part on it, then the document saved as "{wo_number}-traveler.pdf" and opened.
import { invoke } from "../lib/bridge";
import type { PartListItem } from "../master_data/commands";
import type { WorkOrderDetail } from "./commands";
import { safeBaseName, type CompanyHeading } from "../lib/pdf";
import { savePdfAndOpen } from "../kit/savePdfAndOpen";
import { useWorkOrderStore } from "./workOrderStore";
import { jobTravelerDocument, travelerFileName } from "./JobTravelerDocument";

/** The part's own row, found by its number among all parts, inactive ones too; none when not found. */
async function findPart(id: string, number: string): Promise<PartListItem | undefined> {
  const rows = await invoke("list_parts", { search: number, includeInactive: true });
  return rows.find((r) => r.id === id);
}

/** Saves and opens the traveler; answers the file name. Any failure rejects with nothing saved. */
export async function printTraveler(company: CompanyHeading, workOrder: WorkOrderDetail, showRates: boolean): Promise<string> {
  const store = useWorkOrderStore.getState();
  const [operations, lines] = await Promise.all([store.getOperations(workOrder.id), store.getPickList(workOrder.id)]);

  const wanted = [
    { id: workOrder.output_part_id, number: workOrder.output_part_number },
    ...lines.map((l) => ({ id: l.component_part_id, number: l.part_number })),
  ];
  const found = await Promise.all(wanted.map((p) => findPart(p.id, p.number)));
  const units = new Map<string, string>();
  for (const part of found) {
    if (part) units.set(part.id, part.uom);
  }
  const output = found[0];

  const fileName = travelerFileName(safeBaseName(workOrder.wo_number, "work-order"));
  await savePdfAndOpen(
    jobTravelerDocument({
      company,
      workOrder,
      operations,
      pickList: lines,
      units,
      outputUnit: output?.uom ?? "",
      outputDescription: output?.description ?? "",
      showRates,
    }),
    fileName,
    "work_order_pdf",
  );
  return fileName;
}
