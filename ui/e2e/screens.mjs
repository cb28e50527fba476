// The screens of the navigation as the browser files walk them, and the book they walk them on.
import { settled } from "./layout.mjs";

/** Each screen: its view, whether a row opens a detail beside the list (`detail`, the row's selector), and
 *  the dialogs it opens: `opener` is a button's name on the screen (`row`: on the first row), `name` the
 *  dialog's; `inPlace` openers show a form or a mode in the screen itself, left by the button `back`.
 *  `inSight`: beside the detail the list fits its card, with at least these columns. */
export const SCREENS = [
  { view: "dashboard", dialogs: [{ opener: "↺ Reset", name: "Reset to default profile" }] },
  { view: "mixer" },
  { view: "corvanti_link", dialogs: [{ opener: "advanced", inPlace: true, back: "simple" }] },
  { view: "sales_orders", detail: "tbody tr[data-demo-id]", inSight: ["Total", "Status"], dialogs: [{ opener: "+ New Order", name: "New Sales Order" }] },
  {
    view: "customers",
    detail: "tbody tr[data-demo-id]",
    dialogs: [
      { opener: "+ New Customer", name: "New Customer" },
      { row: "Edit", name: "Edit Customer" },
      { row: "Delete", name: "Delete Customer" },
    ],
  },
  { view: "quotes", detail: "tbody tr[data-demo-id]", dialogs: [{ opener: "+ New Quote", name: "New Quote" }, { row: "Edit" }] },
  { view: "invoices", detail: "tbody tr[data-demo-id]", inSight: ["Balance", "Status"], dialogs: [{ row: "Edit" }, { row: "Pay" }] },
  {
    view: "parts",
    detail: "tbody tr[data-demo-id]",
    dialogs: [
      { opener: "+ New Part", name: "New Part" },
      { row: "Adjust" },
      { row: "Edit", name: "Edit Part" },
      { row: "Purchasing units" },
      { row: "Delete", name: "Delete Part" },
    ],
  },
  { view: "boms", detail: "tbody tr[data-testid='bom-row']", dialogs: [{ opener: "+ New BOM", name: "New BOM" }] },
  { view: "work_orders", detail: "tbody tr[data-demo-id]", dialogs: [{ opener: "+ New Work Order", name: "New Work Order" }] },
  { view: "vendors", detail: "tbody tr[data-demo-id]", dialogs: [{ opener: "+ New Vendor", name: "New Vendor" }, { row: "Edit", name: "Edit Vendor" }] },
  { view: "purchasing", detail: "tbody tr[data-demo-id]", dialogs: [{ opener: "+ New PO", name: "New Purchase Order" }] },
  { view: "vendor_bills", detail: "tbody tr[data-demo-id]", inSight: ["Status", "Balance Due"], dialogs: [{ opener: "+ New Bill", name: "New Vendor Bill" }] },
  { view: "rma", detail: "tbody tr[data-demo-id]", dialogs: [{ opener: "+ New RMA", name: "New Return Authorization" }] },
  { view: "recurring", dialogs: [{ opener: "+ New Template", name: "New Recurring Invoice Template" }] },
  { view: "notes" },
  { view: "accounting", dialogs: [{ opener: "+ New Account", inPlace: true, back: "Cancel" }] },
  { view: "orders", detail: "tbody tr[data-testid='po-row']" },
  { view: "board" },
  { view: "reports" },
  { view: "audit_log" },
  { view: "diagnostics" },
  { view: "help" },
  { view: "settings", dialogs: [{ opener: "+ Add Webhook", inPlace: true, back: "Cancel" }, { opener: "Show QR Code", inPlace: true, back: "Hide" }] },
];

/** Seeds the sample set and one of each document it leaves out, so every list has a row to open. `ok` is
 *  pageCommands' call that fails on a refusal. */
export async function seedEveryDocument(ok) {
  await ok("seed_full_sample_data", {});
  const [customer] = await ok("list_customers", {});
  const [vendor] = await ok("list_vendors", {});
  const parts = await ok("list_parts", {});
  const bom = await ok("create_bom", {
    input: { output_part_id: parts[0].id, lines: [{ component_part_id: parts[1].id, qty: 2 }, { component_part_id: parts[2].id, qty: 4 }] },
  });
  await ok("create_work_order", { input: { bom_id: bom.id, qty_to_produce: 5 } });
  await ok("create_native_po", {
    input: { vendor_id: vendor.id, lines: [{ part_id: parts[1].id, qty_ordered: 20, unit_cost: 3.25 }, { description: "Freight", qty_ordered: 1, unit_cost: 45 }] },
  });
  await ok("create_vendor_bill", { input: { vendor_id: vendor.id, amount: 1250.5, vendor_invoice_number: "CC-88213", due_date: "2027-02-15" } });
  const rma = await ok("create_rma", { input: { customer_id: customer.id, notes: "Two brackets bent in transit" } });
  await ok("add_rma_line", { input: { rma_id: rma.id, part_id: parts[0].id, quantity: 2, unit_price: 12.5, reason: "Damaged" } });
  await ok("create_recurring_invoice", {
    input: { customer_id: customer.id, description: "Monthly maintenance", interval_days: 30, next_due_date: "2027-01-01", lines: [{ description: "Maintenance", qty: 1, unit_price: 450 }] },
  });
}

/** Waits for the screen's code and its first reads, then for its layout to stop moving. */
export async function settleScreen(page) {
  await page.locator('[data-testid="screen-loading"]').waitFor({ state: "detached" });
  await page.waitForFunction(() => !document.querySelector('.hv-content [aria-busy="true"]'), null, { timeout: 15_000 }).catch(() => undefined);
  await settled(page);
}

/** Opens a view from the sidebar and waits for it to settle. A case that failed with its dialog open leaves
 *  it: the next starts without it. */
export async function openView(page, view) {
  for (let i = 0; i < 3 && (await page.locator('[role="dialog"], [role="alertdialog"]').count()) > 0; i += 1) await page.keyboard.press("Escape");
  await page.locator(`.hv-nav__entry[data-view="${view}"]`).first().click();
  await settleScreen(page);
}

/** The button that opens one of a screen's `dialogs`: a row action on the first row that offers it, or a button
 *  of the screen. The first row alone is not enough: documents seeded across a second's turn list newest first,
 *  so a paid invoice, which has no Pay, can come to the top. */
export function openerOf(page, dialog) {
  const main = page.locator(".hv-content");
  if (!dialog.row) return main.getByRole("button", { name: dialog.opener, exact: true }).first();
  const action = page.getByRole("button", { name: dialog.row, exact: true });
  return main.locator("tbody tr", { has: action }).first().getByRole("button", { name: dialog.row, exact: true });
}
