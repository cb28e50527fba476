// The chains every installation starts with: eight guided walks through everyday work, loaded once per
// seed version in place of the earlier manual chains.
import { useCorvantiLinkStore } from "./corvantiLinkStore";
import type { ChainStep, NewChain } from "./types";

export const SEED_VERSION_KEY = "cl-seed-version";
export const SEED_VERSION = "v6-branching-demo-trimmed";

const go = (view: string, label: string): ChainStep => ({ type: "navigate", view, label });
const wait = (view: string, label: string): ChainStep => ({ type: "navigate", view, label: `[WAIT] ${label} (Space when done)` });
const click = (view: string, actionText: string, label = `Click: ${actionText}`): ChainStep => ({ type: "action", view, actionText, label });

const seed = (name: string, folder: string, persona: string, description: string, steps: ChainStep[]): NewChain => ({
  name, folder, persona, description, steps, source: "manual",
});

export const SEED_CHAINS: readonly NewChain[] = [
  seed("New Sales Order Flow", "Sales", "Sales", "Customer → Sales Order → Ship → Invoice", [
    go("customers", "Pick the customer"),
    go("sales_orders", "Sales Orders"),
    click("sales_orders", "+ New Order", "New order for the customer"),
    wait("sales_orders", "Add the line items and click Create"),
    wait("sales_orders", "Open the new order"),
    click("sales_orders", "Ship Order"),
    wait("sales_orders", "Fill in the shipment details"),
    click("sales_orders", "Generate Invoice"),
  ]),
  seed("PO Receive & Stock", "Purchasing", "Purchasing", "PO → Receive → Stock", [
    go("purchasing", "Purchasing"),
    wait("purchasing", "Open the purchase order"),
    wait("purchasing", "Check the packing slip against the order"),
    click("purchasing", "Receive"),
    wait("purchasing", "Confirm the received count"),
    go("parts", "Check the quantity on hand"),
    wait("notes", "Add the receiving notes"),
  ]),
  seed("AR Collection Check", "Accounting", "AP", "Review overdue → Record payment → Check aging", [
    go("invoices", "Invoices"),
    wait("invoices", "Filter to overdue and open one"),
    click("invoices", "Record Payment"),
    wait("invoices", "Enter the payment and save"),
    go("dashboard", "Check the AR aging"),
  ]),
  seed("Vendor Bill Payment", "Accounting", "AP", "Bill → Verify → Pay", [
    go("vendor_bills", "Vendor Bills"),
    wait("vendor_bills", "Open a bill"),
    wait("vendor_bills", "Check it against the PO and the receipt"),
    click("vendor_bills", "Record Payment"),
    go("reports", "Check the AP aging"),
  ]),
  seed("Customer Lookup", "Sales", "Sales", "Find customer → Review orders → Notes → Invoices", [
    go("customers", "Customers"),
    wait("customers", "Open the customer"),
    wait("customers", "Review the order history"),
    wait("customers", "Check the notes"),
    go("invoices", "Billing history"),
  ]),
  seed("Production Board Review", "Production", "Production", "Board → Overdue → Notes", [
    go("board", "Production Board"),
    wait("board", "Review the overdue counts"),
    go("sales_orders", "Sales Orders"),
    wait("sales_orders", "Check the overdue orders"),
    wait("notes", "Add notes"),
  ]),
  seed(
    "Smart Customer Follow-up",
    "Sales",
    "Sales",
    "Branches on whether the customer already exists — new customer flow vs. existing SO flow",
    [
      {
        type: "navigate",
        view: "customers",
        label: "[WAIT] Open an existing customer, or press Space to create one",
        branches: [{ condition: "context.customer_id != null && context.customer_id !== ''", goto: 3, label: "existing customer" }],
      },
      click("customers", "customer-new", "New customer"),
      wait("customers", "Fill in the form and click Create"),
      go("sales_orders", "Sales Orders"),
      click("sales_orders", "so-new", "New order"),
    ],
  ),
  seed("End of Day Closeout", "Production", "Production", "Board → Orders → Invoices → Dashboard", [
    go("board", "Production Board"),
    wait("board", "Check that every station reported"),
    go("sales_orders", "Sales Orders"),
    wait("sales_orders", "Review the orders still open"),
    go("invoices", "Invoices"),
    wait("invoices", "Check that shipments are invoiced"),
    go("dashboard", "Review the KPIs"),
  ]),
];

/** Loads the seeds when the stored seed version is not the current one: the manual chains give way to
 *  the eight seeds, each added as new. Run when the list of saved chains is first shown. */
export function loadSeedChains(): void {
  let version: string | null = null;
  try {
    version = localStorage.getItem(SEED_VERSION_KEY);
  } catch {
    // Unreadable storage: load the seeds.
  }
  if (version === SEED_VERSION) return;
  const store = useCorvantiLinkStore.getState();
  for (const chain of store.links.filter((l) => l.source === "manual")) store.removeLink(chain.id);
  for (const chain of SEED_CHAINS) store.addLink(chain);
  try {
    localStorage.setItem(SEED_VERSION_KEY, SEED_VERSION);
  } catch {
    // The seeds are loaded again next time.
  }
}
