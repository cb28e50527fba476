// "⚡ Seed Sample Data" of the diagnostics screen: a fixed run of ordinary commands, each waiting for the one
// before and using the ids it answered, so the sample goes through every check a user's entry would. It checks
// nothing first: a second run makes a second set, unless a command refuses, and the first refusal stops it.
import { invoke, type CommandName } from "../../lib/bridge";
import type { ArgsOf } from "../../lib/commands";

/** A command by name with the arguments its entry names; the script reads only the ids answered. */
type Invoke = <K extends CommandName>(command: K, args: ArgsOf<K>) => Promise<unknown>;

const idOf = (answer: unknown): string => String((answer as { id?: unknown } | null)?.id ?? "");

interface PartSpec {
  description: string;
  category: string;
  uom: string;
  avg_cost: number;
  list_price: number;
  reorder_point: number;
  vendor: 0 | 1 | 2 | 3; // 1-based vendor, 0 for none
}

const VENDORS = [
  {
    name: "Brightwave Electronics Supply",
    email: "orders@brightwave-supply.example",
    phone: "(480) 555-0121",
    address: "1800 Circuit Avenue\nTempe, AZ 85281",
    terms: "Net 30",
    lead_time_days: 5,
  },
  {
    name: "Moldline Plastics",
    email: "sales@moldline-plastics.example",
    phone: "(616) 555-0148",
    address: "72 Resin Road\nGrand Rapids, MI 49503",
    terms: "Net 45",
    lead_time_days: 10,
  },
  {
    name: "Anchor Bolt & Hardware",
    email: "service@anchorbolt.example",
    phone: "(901) 555-0176",
    address: "455 Warehouse Row\nMemphis, TN 38103",
    terms: "Net 15",
    lead_time_days: 3,
  },
];

// Six components bought from the vendors, then the two finished products they make.
const PARTS: PartSpec[] = [
  { description: "Microcontroller Board - 32-bit", category: "Electronics", uom: "EA", avg_cost: 34, list_price: 0, reorder_point: 10, vendor: 1 },
  { description: "Wireless Radio Module - 2.4GHz", category: "Electronics", uom: "EA", avg_cost: 18.5, list_price: 0, reorder_point: 8, vendor: 1 },
  { description: "Injection-Molded Enclosure", category: "Plastics", uom: "EA", avg_cost: 6.8, list_price: 0, reorder_point: 20, vendor: 2 },
  { description: "Stainless Screw Kit (M3)", category: "Hardware", uom: "KIT", avg_cost: 0.9, list_price: 0, reorder_point: 100, vendor: 3 },
  { description: "Rubber Mounting Foot", category: "Hardware", uom: "EA", avg_cost: 2.1, list_price: 0, reorder_point: 30, vendor: 3 },
  { description: "Aluminum Heat Sink", category: "Hardware", uom: "EA", avg_cost: 8.25, list_price: 0, reorder_point: 15, vendor: 3 },
  { description: "Smart Sensor Hub", category: "Finished Goods", uom: "EA", avg_cost: 0, list_price: 149.99, reorder_point: 3, vendor: 0 },
  { description: "Industrial Gateway Pro", category: "Finished Goods", uom: "EA", avg_cost: 0, list_price: 219.99, reorder_point: 2, vendor: 0 },
];

const CUSTOMERS = [
  {
    name: "Lakeshore Automation",
    email: "purchasing@lakeshore-automation.example",
    phone: "(312) 555-0133",
    address: "600 Harbor Drive, Suite 210\nChicago, IL 60601",
    terms: "Net 45",
    credit_limit: 50000,
  },
  {
    name: "Pinecrest Facilities Group",
    email: "orders@pinecrest-facilities.example",
    phone: "(503) 555-0162",
    address: "2100 Timber Lane\nPortland, OR 97205",
    terms: "Net 30",
    credit_limit: 35000,
  },
  {
    name: "Meridian Utility Services",
    email: "procurement@meridian-utility.example",
    phone: "(919) 555-0187",
    address: "88 Grid Street\nRaleigh, NC 27601",
    terms: "Net 60",
    credit_limit: 100000,
  },
];

/** Runs the script through `call` (the bridge by default); rejects with the first refusal. */
export async function runSampleScript(call: Invoke = invoke): Promise<void> {
  const vendors: string[] = [];
  for (const input of VENDORS) vendors.push(idOf(await call("create_vendor", { input })));

  const parts: string[] = [];
  for (const { vendor, ...part } of PARTS) {
    const input = { ...part, qoh: 0, ...(vendor ? { preferred_vendor_id: vendors[vendor - 1] } : {}) };
    parts.push(idOf(await call("create_part", { input })));
  }
  const [p1, p2, p3, p4, p5, p6, f1, f2] = parts;

  const boms: string[] = [];
  for (const [output, description, lines] of [
    [f1, "Smart Sensor Hub assembly", [[p1, 1], [p3, 1], [p4, 4]]],
    [f2, "Industrial Gateway Pro assembly", [[p2, 1], [p6, 2], [p5, 2]]],
  ] as const) {
    const input = {
      output_part_id: output,
      qty_produced: 1,
      description,
      lines: lines.map(([component_part_id, qty]) => ({ component_part_id, qty })),
    };
    boms.push(idOf(await call("create_bom", { input })));
  }

  const purchases = [
    { vendor: 0, expected: "2026-02-20", lines: [[p1, 30, 34], [p2, 20, 18.5]], receive: true },
    { vendor: 1, expected: "2026-03-25", lines: [[p3, 50, 6.8], [p4, 200, 0.9]], receive: false },
    { vendor: 2, expected: "2026-02-28", lines: [[p5, 80, 2.1], [p6, 40, 8.25]], receive: true },
  ] as const;
  for (const po of purchases) {
    const input = {
      vendor_id: vendors[po.vendor],
      expected_date: po.expected,
      lines: po.lines.map(([part_id, qty_ordered, unit_cost]) => ({ part_id, qty_ordered, unit_cost })),
    };
    const poId = idOf(await call("create_native_po", { input }));
    await call("send_native_po", { poId });
    if (po.receive) await call("receive_native_po", { poId });
  }

  const customers: string[] = [];
  for (const input of CUSTOMERS) customers.push(idOf(await call("create_customer", { input })));

  const quote = async (customer: string, expiration: string, notes: string, lines: [string, number, number][]) =>
    idOf(
      await call("create_quote", {
        input: {
          customer_id: customer,
          expiration_date: expiration,
          notes,
          lines: lines.map(([part_id, qty, unit_price]) => ({ part_id, qty, unit_price })),
        },
      }),
    );
  const sell = async (quoteId: string, status: string, dueDate: string, amount: number) => {
    const orderId = idOf(await call("convert_quote_to_order", { quoteId }));
    await call("update_sales_order_status", { id: orderId, status });
    const invoiceId = idOf(await call("generate_invoice", { salesOrderId: orderId, dueDate }));
    await call("record_payment", { invoiceId, amount });
  };

  await sell(
    await quote(customers[0], "2026-04-15", "Sensor hubs for the packaging line pilot.", [[f1, 5, 149.99]]),
    "open",
    "2026-04-30",
    400,
  );
  await sell(
    await quote(customers[1], "2026-04-01", "Gateways for the east campus building controls.", [[f2, 8, 219.99]]),
    "shipped",
    "2026-03-20",
    1759.92,
  );
  const rollout = await quote(customers[2], "2026-05-31", "Substation monitoring rollout, phase one.", [
    [f1, 25, 149.99],
    [f2, 15, 219.99],
  ]);
  await call("update_quote", { input: { id: rollout, status: "sent" } });
  await quote(customers[0], "2026-06-01", "Volume pricing for the second packaging line.", [[f1, 20, 139.99]]);

  // The finished run uses the gateway's components, all received above: the hub's enclosures and screw kits
  // are still on order, and production is refused while a component is short.
  const [hubBom, gatewayBom] = boms;
  const started = idOf(await call("create_work_order", { input: { bom_id: hubBom, qty_to_produce: 5 } }));
  await call("start_work_order", { id: started });
  await call("create_work_order", { input: { bom_id: gatewayBom, qty_to_produce: 8 } });
  const finished = idOf(await call("create_work_order", { input: { bom_id: gatewayBom, qty_to_produce: 3 } }));
  await call("start_work_order", { id: finished });
  await call("complete_work_order", { id: finished });
}
