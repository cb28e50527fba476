// The flow of the whole business: supply chain, manufacturing and sales as three lanes of nodes, each with
// its figures and a health colour, over five summary cards. Here the figures cover every record (the back
// end counts them), not the pages the list screens hold; `PipelineView` draws figures from elsewhere too.
import { useEffect, useState, type ReactNode } from "react";
import { invoke } from "../../lib/bridge";
import type { PipelineFigures } from "../../ledger/commands";
import { formatWholeDollars, num } from "../../lib/format";
import { ActionIcon, NavIcon } from "../../kit/icons";
import type { IconName } from "../../lib/views";
import "../dashboard/dashboard.css";
import "./reports.css";

export type Health = "blue" | "green" | "amber" | "purple" | "neutral";

export interface PipelineNode {
  title: string;
  icon: IconName;
  primary: string;
  secondary?: string;
  pill?: string;
  health: Health;
}

const $ = formatWholeDollars;

/** The nodes of the three lanes, in order, with their texts and health. */
export function pipelineLanes(f: PipelineFigures): { supply: PipelineNode[]; manufacturing: PipelineNode[]; sales: PipelineNode[] } {
  const anyBom = num(f.bom_count) > 0;
  const anyInvoice = num(f.invoice_total) > 0;
  return {
    supply: [
      {
        title: "Vendors",
        icon: "truck",
        primary: String(num(f.vendors_active)),
        secondary: `${num(f.vendors_total)} total`,
        health: num(f.vendors_active) > 0 ? "blue" : "neutral",
      },
      {
        title: "Purchase Orders",
        icon: "inbox",
        primary: num(f.po_open) > 0 ? `${num(f.po_open)} open` : `${num(f.po_total)} total`,
        secondary: num(f.po_open_value) > 0 ? `${$(f.po_open_value)} pending` : `${$(f.po_received_value)} received`,
        pill: num(f.po_total) > 0 ? `${$(f.po_received_value)} spent` : undefined,
        health: num(f.po_open) > 0 ? "amber" : num(f.po_total) > 0 ? "green" : "neutral",
      },
      {
        title: "Parts Inventory",
        icon: "package",
        primary: `${num(f.parts_active)} parts`,
        secondary: `${num(f.units_on_hand).toLocaleString()} units on hand`,
        pill: $(f.inventory_value),
        health: num(f.low_stock) > 0 ? "amber" : num(f.inventory_value) > 0 ? "blue" : "neutral",
      },
    ],
    manufacturing: [
      {
        title: "Bills of Materials",
        icon: "layers",
        primary: `${num(f.bom_count)} BOMs`,
        secondary: anyBom ? `${$(f.bom_avg_cost)} avg cost` : "No BOMs yet",
        health: anyBom ? "purple" : "neutral",
      },
      {
        title: "Work Orders",
        icon: "tool",
        primary: num(f.wo_open) > 0 ? `${num(f.wo_open)} open` : `${num(f.wo_total)} total`,
        secondary: num(f.wo_complete) > 0 ? `${num(f.wo_complete)} completed` : "None completed",
        pill: num(f.wo_open_units) > 0 ? `${num(f.wo_open_units)} units queued` : undefined,
        health: num(f.wo_open) > 0 ? "amber" : num(f.wo_complete) > 0 ? "green" : "neutral",
      },
    ],
    sales: [
      {
        title: "Customers",
        icon: "users",
        primary: String(num(f.customers_active)),
        secondary: `${num(f.customers_total)} total`,
        health: num(f.customers_active) > 0 ? "green" : "neutral",
      },
      {
        title: "Quotes",
        icon: "clipboard",
        primary: num(f.quotes_open) > 0 ? `${num(f.quotes_open)} open` : `${num(f.quotes_total)} total`,
        secondary: num(f.quotes_open_value) > 0 ? `${$(f.quotes_open_value)} pipeline` : undefined,
        pill: num(f.quotes_total) > 0 ? `${num(f.quote_conversion)}% conv.` : undefined,
        health: num(f.quotes_open_value) > 0 ? "blue" : num(f.quotes_total) > 0 ? "green" : "neutral",
      },
      {
        title: "Sales Orders",
        icon: "shopping-cart",
        primary: num(f.so_open) > 0 ? `${num(f.so_open)} open` : `${num(f.so_total)} total`,
        secondary: num(f.so_value) > 0 ? $(f.so_value) : "No orders yet",
        health: num(f.so_open) > 0 ? "amber" : num(f.so_value) > 0 ? "green" : "neutral",
      },
      {
        title: "Invoices",
        icon: "file-text",
        primary: num(f.ar_outstanding) > 0 ? $(f.ar_outstanding) : `${num(f.invoice_total)} total`,
        secondary: num(f.ar_outstanding) > 0 ? "outstanding" : num(f.collected) > 0 ? "all paid" : "No invoices",
        pill: num(f.overdue) > 0 ? `${num(f.overdue)} overdue` : undefined,
        health: num(f.overdue) > 0 ? "amber" : num(f.ar_outstanding) > 0 ? "blue" : anyInvoice ? "green" : "neutral",
      },
      {
        title: "Collected",
        icon: "dollar-sign",
        primary: $(f.collected),
        secondary: anyInvoice ? `of ${$(f.billed)} billed` : "No payments yet",
        pill: num(f.billed) > 0 ? `${num(f.collected_percent)}% collected` : undefined,
        health: num(f.collected) > 0 ? "green" : "neutral",
      },
    ],
  };
}

export function PipelineDiagram() {
  const [figures, setFigures] = useState<PipelineFigures | null>(null);
  const [failed, setFailed] = useState<string | null>(null);
  useEffect(() => {
    let live = true;
    invoke("get_pipeline_figures")
      .then((f) => live && setFigures(f))
      .catch((e) => live && setFailed(String(e)));
    return () => {
      live = false;
    };
  }, []);
  if (!figures) return failed ? <p className="dash-tone--red">{failed}</p> : <p className="dash-empty">Loading...</p>;
  return <PipelineView figures={figures} />;
}

/** The summary cards, the three lanes with their connectors, and the legend of the health colours. */
export function PipelineView({ figures }: { figures: PipelineFigures }) {
  const lanes = pipelineLanes(figures);
  const overdue = num(figures.overdue) > 0;
  return (
    <div className="pipe" data-testid="pipeline">
      <div className="pipe__summary">
        <Summary label="Total Revenue" value={$(figures.billed)} tone="green" />
        <Summary label="PO Spend (COGS)" value={$(figures.po_received_value)} tone="blue" />
        <Summary label="Gross Margin" value={`${num(figures.margin)}%`} tone={num(figures.margin) >= 40 ? "green" : "orange"} />
        <Summary label="AR Outstanding" value={$(figures.ar_outstanding)} tone={overdue ? "red" : "orange"} />
        <Summary label="Inventory Value" value={$(figures.inventory_value)} tone="purple" />
      </div>
      <Lane name="Supply Chain" tone="blue" nodes={lanes.supply}>
        {num(figures.low_stock) > 0 && (
          <div className="pipe__low" data-testid="pipe-low-stock">
            <ActionIcon name="alert" size={18} />
            <span className="pipe__low-title">Low Stock</span>
            <span className="pipe__low-count">{num(figures.low_stock)}</span>
            <span>parts below reorder</span>
          </div>
        )}
      </Lane>
      <Connector from="Components issued" to="Manufacturing" tone="purple" pill={num(figures.bom_count) > 0 ? `${$(figures.bom_avg_cost)} avg BOM cost` : undefined} />
      <Lane name="Manufacturing" tone="purple" nodes={lanes.manufacturing} />
      <Connector from="Finished goods" to="Sales" tone="green" pill={num(figures.wo_complete) > 0 ? `${num(figures.wo_complete)} runs complete` : undefined} />
      <Lane name="Sales" tone="green" nodes={lanes.sales} />
      <div className="pipe__legend">
        <span>Node health:</span>
        {(
          [
            ["green", "Healthy / complete"],
            ["blue", "Active / in pipeline"],
            ["amber", "Attention needed"],
            ["purple", "Manufacturing"],
            ["neutral", "Empty / no data"],
          ] as const
        ).map(([health, label]) => (
          <span key={health} className="pipe__legend-item">
            <span className={`pipe__swatch pipe--${health}`} aria-hidden="true" />
            {label}
          </span>
        ))}
      </div>
    </div>
  );
}

function Summary({ label, value, tone }: { label: string; value: string; tone: string }) {
  return (
    <div className="dash-kpi" data-testid="pipe-summary">
      <div className="dash-kpi__label">{label}</div>
      <div className={`dash-kpi__value dash-tone--${tone}`}>{value}</div>
    </div>
  );
}

function Lane({ name, tone, nodes, children }: { name: string; tone: string; nodes: PipelineNode[]; children?: ReactNode }) {
  return (
    <section className={`pipe__lane pipe-lane--${tone}`} aria-label={name} data-testid="pipe-lane">
      <div className="pipe__lane-name">{name}</div>
      <div className="pipe__nodes">
        {nodes.map((n, i) => (
          <div key={n.title} className="pipe__step">
            {i > 0 && (
              <span className="pipe__arrow" aria-hidden="true">
                →
              </span>
            )}
            <Node node={n} />
          </div>
        ))}
        {children}
      </div>
    </section>
  );
}

function Node({ node }: { node: PipelineNode }) {
  return (
    <div className={`pipe__node pipe--${node.health}`} data-testid="pipe-node" data-health={node.health}>
      <div className="pipe__node-head">
        <NavIcon name={node.icon} />
        <span className="pipe__node-title">{node.title.toUpperCase()}</span>
      </div>
      <div className="pipe__node-primary">{node.primary}</div>
      {node.secondary && <div className="pipe__node-secondary">{node.secondary}</div>}
      {node.pill && <span className="pipe__pill">{node.pill}</span>}
    </div>
  );
}

function Connector({ from, to, tone, pill }: { from: string; to: string; tone: string; pill?: string }) {
  return (
    <div className={`pipe__connector pipe-lane--${tone}`}>
      <span>{from}</span>
      {pill && <span className="pipe__pill">{pill}</span>}
      <span>
        {to} ↓
      </span>
    </div>
  );
}
