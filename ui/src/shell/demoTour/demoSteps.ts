// The workflow demo's thirteen scripted steps. Each step sends the ordinary commands a user's clicks would,
// one after the other, registers every record it creates (so that the clean-up takes away only those), and
// returns its log lines and the record to highlight. The log lines are fixed texts around the numbers and
// names of the replies; they are not read back from the database.
import { invoke, type CommandName, invokeByName } from "../../lib/bridge";
import type { DemoCleanupInput } from "../../system/commands";
import type { Company, UpdateCompanyInput } from "../../master_data/commands";
import { formatMoney } from "../../lib/format";
import type { ViewId } from "../../lib/views";
import { journalCompany, journalRecord } from "./demoJournal";

/** The ids of the records the tour has created so far. */
export interface DemoContext {
  vendorId?: string;
  rodId?: string;
  capId?: string;
  actuatorId?: string;
  bomId?: string;
  poId?: string;
  customerId?: string;
  quoteId?: string;
  soId?: string;
  invoiceId?: string;
  woId?: string;
  /** The company profile as it was before the first step replaced it; the tour's end puts it back. */
  company?: Company;
}

export interface DemoStepResult {
  ctx: DemoContext;
  log: string[];
  highlightId?: string;
}

export interface DemoStep {
  title: string;
  preview: string;
  view: ViewId;
  execute(ctx: DemoContext): Promise<DemoStepResult>;
}

type Reply = Record<string, unknown>;

const COMPANY = {
  name: "Larkspur Motion Works",
  address: "410 Foundry Lane, Millbrook, OR 97001",
  phone: "(503) 555-0142",
  email: "office@larkspur-motion.example",
  tax_id: "93-4418207",
};
const VENDOR = {
  name: "Cobalt Ridge Metals",
  short: "Cobalt Ridge",
  email: "orders@cobaltridge.example",
  phone: "(503) 555-0177",
  address: "88 Smelter Road, Tillamook, OR 97141",
};
const CUSTOMER = {
  name: "Halvorsen Pneumatics",
  email: "purchasing@halvorsen.example",
  phone: "(206) 555-0119",
  address: "1200 Harbor Way, Tacoma, WA 98402",
};

const text = (reply: Reply, key: string) => String(reply[key] ?? "");
const id = (reply: Reply) => text(reply, "id");

/** Sends a command and returns its reply as a record. */
async function send(command: CommandName, args: Record<string, unknown>): Promise<Reply> {
  return ((await invokeByName<Reply | null>(command, args)) ?? {}) as Reply;
}

/** Notes that the tour made this record: the clean-up refuses any record not noted. */
async function created(kind: string, reply: Reply): Promise<string> {
  const recordId = id(reply);
  await invoke("register_demo_record", { kind, id: recordId });
  journalRecord(kind, recordId);
  return recordId;
}

function partInput(description: string, category: string, avgCost: number, listPrice: number, reorderPoint: number,
                   vendorId: string | null) {
  return {
    description,
    category,
    uom: "EA",
    avg_cost: avgCost,
    list_price: listPrice,
    qoh: 0,
    reorder_point: reorderPoint,
    preferred_vendor_id: vendorId,
    barcode: null,
  };
}

export const DEMO_STEPS: readonly DemoStep[] = [
  {
    title: "Company Setup",
    preview: "Configure company details and mark onboarding complete.",
    view: "settings",
    async execute(ctx) {
      // The profile is kept before it is replaced (a second pass keeps the first one kept). The currency is
      // left as it is: the company record refuses to clear it, and the demo sets none.
      const company = ctx.company ?? (await invoke("get_company", {}));
      journalCompany(companyRestore({ company })!);
      await send("update_company", { input: { ...COMPANY, default_terms: "Net 30" } });
      await send("complete_onboarding", {});
      return {
        ctx: { ...ctx, company },
        log: [`Company name set to "${COMPANY.name}"`, "Address, phone, email and Tax ID saved", "Onboarding marked complete ✓"],
      };
    },
  },
  {
    title: "Create Vendor",
    preview: `Add ${VENDOR.name} as a raw-materials vendor.`,
    view: "vendors",
    async execute(ctx) {
      const reply = await send("create_vendor", {
        input: { name: VENDOR.name, email: VENDOR.email, phone: VENDOR.phone, address: VENDOR.address, terms: "Net 45", lead_time_days: 7 },
      });
      const vendorId = await created("vendor", reply);
      return {
        ctx: { ...ctx, vendorId },
        log: [`${text(reply, "vendor_code")} "${VENDOR.name}" created`, "Terms: Net 45 · Lead time: 7 days"],
        highlightId: vendorId,
      };
    },
  },
  {
    title: "Create Raw Material Parts",
    preview: "Add two component parts: Steel Rod and Machined End Cap.",
    view: "parts",
    async execute(ctx) {
      const vendor = ctx.vendorId ?? null;
      const rod = await send("create_part", { input: partInput("Steel Rod 12mm × 300mm", "Raw Materials", 4.5, 0, 20, vendor) });
      const rodId = await created("part", rod);
      const cap = await send("create_part", { input: partInput("Machined End Cap", "Raw Materials", 1.2, 0, 50, vendor) });
      const capId = await created("part", cap);
      return {
        ctx: { ...ctx, rodId, capId },
        log: [
          `${text(rod, "part_number")} "Steel Rod 12mm × 300mm" — avg cost ${formatMoney(4.5)}`,
          `${text(cap, "part_number")} "Machined End Cap" — avg cost ${formatMoney(1.2)}`,
          "Both start with 0 QOH (stock comes from PO in Step 6)",
        ],
        highlightId: rodId,
      };
    },
  },
  {
    title: "Create Finished Goods Part",
    preview: "Add the Precision Actuator Assembly — the product we'll manufacture and sell.",
    view: "parts",
    async execute(ctx) {
      const reply = await send("create_part", {
        input: partInput("Precision Actuator Assembly", "Finished Goods", 0, 89.99, 5, null),
      });
      const actuatorId = await created("part", reply);
      return {
        ctx: { ...ctx, actuatorId },
        log: [`${text(reply, "part_number")} "Precision Actuator Assembly" created`, "List price: $89.99 · Cost comes from BOM rollup"],
        highlightId: actuatorId,
      };
    },
  },
  {
    title: "Create Bill of Materials",
    preview: "Define how to build 1 Actuator: 1× Steel Rod + 2× End Cap.",
    view: "boms",
    async execute(ctx) {
      const reply = await send("create_bom", {
        input: {
          output_part_id: ctx.actuatorId,
          qty_produced: 1,
          description: "Standard actuator assembly",
          lines: [
            { component_part_id: ctx.rodId, qty: 1 },
            { component_part_id: ctx.capId, qty: 2 },
          ],
        },
      });
      const bomId = await created("bom", reply);
      return {
        ctx: { ...ctx, bomId },
        log: [
          `${text(reply, "bom_number")} created for Precision Actuator Assembly`,
          "Components: 1× Steel Rod + 2× Machined End Cap",
          "Rolled-up cost: $6.90 per unit (1×$4.50 + 2×$1.20)",
        ],
        highlightId: bomId,
      };
    },
  },
  {
    title: "Purchase Order",
    preview: `Order 100 rods and 200 caps from ${VENDOR.short}, then receive the shipment.`,
    view: "purchasing",
    async execute(ctx) {
      const reply = await send("create_native_po", {
        input: {
          vendor_id: ctx.vendorId,
          expected_date: "2026-03-15",
          notes: "Initial stock build",
          lines: [
            { part_id: ctx.rodId, description: null, qty_ordered: 100, unit_cost: 4.5 },
            { part_id: ctx.capId, description: null, qty_ordered: 200, unit_cost: 1.2 },
          ],
        },
      });
      const poId = await created("native_po", reply);
      await send("send_native_po", { poId });
      await send("receive_native_po", { poId });
      return {
        ctx: { ...ctx, poId },
        log: [
          `${text(reply, "po_number")} created — $690.00 subtotal`,
          `Sent to ${VENDOR.name}`,
          "Received: +100 Steel Rods, +200 End Caps",
          "Inventory updated via weighted-average cost",
        ],
        highlightId: poId,
      };
    },
  },
  {
    title: "Create Customer",
    preview: `Add ${CUSTOMER.name} as a new customer.`,
    view: "customers",
    async execute(ctx) {
      const reply = await send("create_customer", {
        input: { ...CUSTOMER, terms: "Net 30", credit_limit: 25000, default_tax_rate_id: null },
      });
      const customerId = await created("customer", reply);
      return {
        ctx: { ...ctx, customerId },
        log: [`${text(reply, "customer_number")} "${CUSTOMER.name}" created`, "Terms: Net 30 · Credit limit: $25,000"],
        highlightId: customerId,
      };
    },
  },
  {
    title: "Create Quote",
    preview: `Quote ${CUSTOMER.name} 20 actuators at $89.99 each.`,
    view: "quotes",
    async execute(ctx) {
      const reply = await send("create_quote", {
        input: {
          customer_id: ctx.customerId,
          expiration_date: "2026-04-30",
          notes: "Q1 procurement — 20-unit pilot batch",
          tax_rate_id: null,
          lines: [{ part_id: ctx.actuatorId, description: null, qty: 20, unit_price: 89.99 }],
        },
      });
      const quoteId = await created("quote", reply);
      return {
        ctx: { ...ctx, quoteId },
        log: [
          `${text(reply, "quote_number")} created for ${CUSTOMER.name}`,
          "20× Precision Actuator Assembly @ $89.99",
          "Total: $1,799.80 · Expires 2026-04-30",
        ],
        highlightId: quoteId,
      };
    },
  },
  {
    title: "Convert Quote → Sales Order",
    preview: "Customer accepted the quote. Convert it and mark open.",
    view: "sales_orders",
    async execute(ctx) {
      const order = await send("convert_quote_to_order", { quoteId: ctx.quoteId });
      const soId = await created("sales_order", order);
      await send("update_sales_order_status", { id: soId, status: "open" });
      return {
        ctx: { ...ctx, soId },
        log: [`${text(order, "order_number")} created from quote`, "Total: $1,799.80 · Status: open", "Quote marked as converted"],
        highlightId: soId,
      };
    },
  },
  {
    title: "Generate Invoice",
    preview: "Goods shipped. Generate INV-1001 from the sales order.",
    view: "invoices",
    async execute(ctx) {
      const invoice = await send("generate_invoice", { salesOrderId: ctx.soId, dueDate: "2026-04-07" });
      const invoiceId = await created("invoice", invoice);
      await send("update_sales_order_status", { id: ctx.soId, status: "shipped" });
      return {
        ctx: { ...ctx, invoiceId },
        log: [`${text(invoice, "invoice_number")} generated — $1,799.80 due 2026-04-07`, "Sales order marked shipped"],
        highlightId: invoiceId,
      };
    },
  },
  {
    title: "Record Payments",
    preview: "Customer sends two payments: $1,000 deposit then $799.80 final.",
    view: "invoices",
    async execute(ctx) {
      await send("record_payment", { invoiceId: ctx.invoiceId, amount: 1000 });
      await send("record_payment", { invoiceId: ctx.invoiceId, amount: 799.8 });
      return {
        ctx,
        log: [
          "Payment 1: $1,000.00 received — balance $799.80",
          "Payment 2: $799.80 received — balance $0.00",
          "Invoice status: PAID ✓",
        ],
        highlightId: ctx.invoiceId,
      };
    },
  },
  {
    title: "Run Work Order",
    preview: "Manufacture 10 Precision Actuators to restock finished goods.",
    view: "work_orders",
    async execute(ctx) {
      const wo = await send("create_work_order", {
        input: { bom_id: ctx.bomId, qty_to_produce: 10, notes: `First production run to restock after the ${CUSTOMER.name} order` },
      });
      const woId = await created("work_order", wo);
      await send("start_work_order", { id: woId });
      await send("complete_work_order", { id: woId });
      return {
        ctx: { ...ctx, woId },
        log: [
          `${text(wo, "wo_number")} created, started, and completed`,
          "Components issued: −10 Steel Rods, −20 End Caps",
          "Output received: +10 Precision Actuator Assemblies",
        ],
        highlightId: woId,
      };
    },
  },
  {
    title: "Review Dashboard KPIs",
    preview: "The full workflow is complete. Check that all numbers add up.",
    view: "dashboard",
    async execute(ctx) {
      return {
        ctx,
        log: [
          "Revenue collected:  $1,799.80",
          "AR outstanding:     $0.00",
          "Inventory:          90 rods · 180 caps · 10 actuators",
          "All KPIs updated — workflow complete ✓",
        ],
      };
    },
  },
];

/** The change that puts the kept company profile back, or null when the tour never replaced it. */
export function companyRestore(ctx: DemoContext): UpdateCompanyInput | null {
  const c = ctx.company;
  if (!c) return null;
  return { name: c.name, address: c.address, phone: c.phone, email: c.email, tax_id: c.tax_id, default_terms: c.default_terms };
}

/** The clean-up's input: every key, null for a record the tour did not get to create. */
export function cleanupInput(ctx: DemoContext): DemoCleanupInput {
  return {
    vendor_id: ctx.vendorId ?? null,
    rod_id: ctx.rodId ?? null,
    cap_id: ctx.capId ?? null,
    actuator_id: ctx.actuatorId ?? null,
    bom_id: ctx.bomId ?? null,
    po_id: ctx.poId ?? null,
    customer_id: ctx.customerId ?? null,
    quote_id: ctx.quoteId ?? null,
    so_id: ctx.soId ?? null,
    invoice_id: ctx.invoiceId ?? null,
    wo_id: ctx.woId ?? null,
  };
}
