// A vendor's bills as the vendor detail counts them. The bills are the payables' own; the vendor detail reads
// them here, below the payables screens, which read the vendors.
import { invoke } from "../../lib/bridge";
import type { VendorBill } from "../../purchasing/commands";

/** Every bill at once: a negative limit lifts the list's page. */
export const ALL_BILLS = -1;

/** A vendor's bills, all of them; a failure counts as none. */
export async function vendorBillTotals(vendorId: string): Promise<{ count: number; outstanding: number }> {
  let bills: VendorBill[] = [];
  try {
    bills = await invoke("list_vendor_bills", { vendorId, limit: ALL_BILLS });
  } catch {
    bills = [];
  }
  return { count: bills.length, outstanding: bills.reduce((sum, b) => sum + b.balance_due, 0) };
}
