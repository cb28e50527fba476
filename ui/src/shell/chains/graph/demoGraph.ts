// The demonstration graph of "LOAD DEMO": a purchase order received, checked against an amount, approved or
// auto-approved, sent, archived and followed up, and beside it a loop over overdue invoices.
import { defaultPorts, type GraphEdge, type GraphNode, type NodeConfig, type NodeType } from "../../../chains/types";

const node = (n: number, x: number, y: number, label: string, type: NodeType, config?: NodeConfig, view?: string): GraphNode => {
  const made: GraphNode = { id: `d-${n}`, type, label, x, y, ports: defaultPorts(type), status: "idle", logs: [] };
  if (config) made.config = config;
  if (view) made.view = view;
  return made;
};

const notify = (method: string, recipient: string, subject: string, message: string): NodeConfig => ({ notify: { method, recipient, subject, message } });

export function demoNodes(): GraphNode[] {
  return [
    node(1, 60, 60, "Open Receiving", "navigate", undefined, "purchasing"),
    node(2, 300, 60, "Scan Part Barcode", "scan", { scan: { scanType: "barcode", lookupEntity: "parts", lookupField: "barcode" } }),
    node(3, 540, 60, "Amount > $5,000?", "condition", { condition: { field: "total", operator: "gt", value: "5000" } }),
    node(4, 800, 20, "Manager Approval", "approval", { approval: { approver: "any_admin", prompt: "Approve this purchase order?" } }),
    node(5, 1060, 20, "Send PO", "action", { action: { command: "send_native_po", params: {} } }),
    node(6, 1300, 20, "Archive Approval", "archive", { archive: { label: "audit-checkpoint" } }),
    node(7, 1540, 20, "Wait 3 Days", "delay", { delay: { duration: 3, unit: "days" } }),
    node(8, 1780, 20, "Follow-Up Reminder", "notify", notify("both", "admins", "PO Follow-Up", "PO needs receipt confirmation.")),
    node(9, 2020, 20, "Done", "stop"),
    node(10, 800, 180, "Notify Buyer", "notify", notify("in_app", "all", "PO Received", "PO auto-approved (under $5k).")),
    node(11, 1060, 180, "Update Inventory", "action", { action: { command: "create_adjustment", params: { adjustment_type: "receipt" } } }),
    node(12, 1300, 180, "Export Receipt CSV", "export", { export: { format: "csv", entity: "parts" } }),
    node(13, 60, 340, "Overdue Invoices", "loop", { loop: { entity: "invoices", filter: "balance_due>0" } }),
    node(14, 300, 420, "Email Reminder", "notify", notify("email", "all", "Invoice Overdue", "{{entity}} is overdue by {{days}} days.")),
    node(15, 540, 340, "Log Complete", "archive", { archive: { label: "monthly-collections-run" } }),
  ];
}

const LINKS: readonly [number, string, number][] = [
  [1, "out", 2], [2, "out", 3], [3, "yes", 4], [3, "no", 10], [4, "approved", 5], [5, "out", 6], [6, "out", 7],
  [7, "out", 8], [8, "out", 9], [10, "out", 11], [11, "out", 12], [13, "body", 14], [13, "done", 15],
];

export function demoEdges(): GraphEdge[] {
  return LINKS.map(([from, port, to], i) => ({ id: `de-${i + 1}`, fromNode: `d-${from}`, fromPort: port, toNode: `d-${to}`, toPort: "in" }));
}

export const DEMO_ZOOM = 0.55;
