// The cards of a work order's materials and cost: the pick list with its stock, the job cost, and the
// shortage analysis with the purchase orders raised for it.
import type { JobCost, PickListLine } from "./commands";
import { DASH, formatMoney } from "../lib/format";
import type { GeneratedPo, ShortageOnOrder } from "../purchasing/commands";
import { HideableCard, Tile } from "./cards";
import { formatNumber, QTY_TOLERANCE } from "./woView";

const textOr = (v: string | null) => (v !== null && v !== "" ? v : DASH);

export function PickListCard({ rows, onHide }: { rows: PickListLine[]; onHide(): void }) {
  const short = rows.some((r) => r.shortfall !== 0);
  const headline =
    rows.length === 0 ? undefined : short ? (
      <span className="wo-bad">Shortfalls detected</span>
    ) : (
      <span className="wo-good">All materials available</span>
    );
  return (
    <HideableCard title="Pick List" testId="wo-pick-list" extra={headline} onHide={onHide}>
      {rows.length === 0 ? (
        <p className="wo-empty">No components in BOM.</p>
      ) : (
        <div className="wo-table-scroll">
          <table className="wo-table">
            <thead>
              <tr>
                <th>Part#</th>
                <th>Description</th>
                <th className="wo-num">Required</th>
                <th className="wo-num">On Hand</th>
                <th className="wo-num">Shortfall</th>
              </tr>
            </thead>
            <tbody>
              {rows.map((r) => (
                <tr key={r.component_part_id} data-testid="wo-pick-row">
                  <td className="mono">{r.part_number}</td>
                  <td>{textOr(r.description)}</td>
                  <td className="wo-num">{formatNumber(r.qty_required)}</td>
                  <td className={`wo-num ${r.qoh >= r.qty_required ? "wo-good" : "wo-warn"}`}>{formatNumber(r.qoh)}</td>
                  <td className={r.shortfall > 0 ? "wo-num wo-bad wo-strong" : "wo-num"}>{r.shortfall > 0 ? formatNumber(r.shortfall) : DASH}</td>
                </tr>
              ))}
            </tbody>
          </table>
        </div>
      )}
    </HideableCard>
  );
}

export function JobCostCard({ cost, onHide }: { cost: JobCost; onHide(): void }) {
  return (
    <HideableCard title="Job Cost" testId="wo-job-cost" onHide={onHide}>
      <div className="wo-tiles wo-tiles--five">
        <Tile label="Material">{formatMoney(cost.material_cost)}</Tile>
        <Tile label="Labor">{formatMoney(cost.labor_cost)}</Tile>
        <Tile label="Overhead">{formatMoney(cost.overhead_cost)}</Tile>
        <Tile label="Total">
          <span className="wo-total">{formatMoney(cost.total_cost)}</span>
        </Tile>
        <Tile label="Per Unit">{formatMoney(cost.cost_per_unit)}</Tile>
      </div>
    </HideableCard>
  );
}

export const SHORTAGE_NOTE =
  "Purchase planning uses stocked subassemblies first, then expands missing assemblies into raw materials. Build missing subassemblies on separate work orders before completing this job. Check the pick list for production readiness. This plan does not reserve stock. Auto-Reorder deducts outstanding purchases previously generated for this job; review other open purchases before ordering.";

/** "PO-1001 — Steel Supply (2 lines)". */
export function generatedPoText(po: GeneratedPo): [string, string] {
  const count = po.line_count;
  return [po.po_number, ` — ${po.vendor_name} (${count}${count === 1 ? " line" : " lines"})`];
}

/** The orders listed at the foot of the shortage card: those Auto-Reorder just made, or, when it had nothing
 *  left to order, the work order's open orders that already bring its shortages. */
export type ShortageOrders = { pos: GeneratedPo[]; existing: boolean };

export function ShortagesCard({ rows, generated, onHide }: { rows: ShortageOnOrder[]; generated: ShortageOrders | null; onHide(): void }) {
  const stillShort = rows.filter((r) => r.shortage - r.on_order > QTY_TOLERANCE);
  const covered = rows.length - stillShort.length;
  const count =
    rows.length > 0 ? (
      <>
        {stillShort.length > 0 && <span className="wo-bad">{`${stillShort.length} part(s) short`}</span>}
        {stillShort.length > 0 && covered > 0 && " · "}
        {covered > 0 && <span className="wo-good">{`${covered} part(s) on order`}</span>}
      </>
    ) : undefined;
  return (
    <HideableCard title="Shortage Analysis" testId="wo-shortages" extra={count} onHide={onHide}>
      <p className="wo-note">{SHORTAGE_NOTE}</p>
      {rows.length === 0 ? (
        <p className="wo-good">No additional raw-material purchases identified. Check the pick list before production.</p>
      ) : (
        <div className="wo-table-scroll">
          <table className="wo-table">
            <thead>
              <tr>
                <th>Part #</th>
                <th className="wo-num">Required</th>
                <th className="wo-num">QOH</th>
                <th className="wo-num">Shortage</th>
                <th className="wo-num">On Order</th>
                <th>Preferred Vendor</th>
              </tr>
            </thead>
            <tbody>
              {rows.map((r) => {
                const short = r.shortage - r.on_order > QTY_TOLERANCE;
                return (
                  <tr key={r.part_id} data-testid="wo-shortage-row" className={short ? "wo-row--short" : undefined}>
                    <td className="mono">{r.part_number}</td>
                    <td className="wo-num">{formatNumber(r.required_qty)}</td>
                    <td className="wo-num">{formatNumber(r.qoh)}</td>
                    <td className={short ? "wo-num wo-bad wo-strong" : "wo-num"}>{formatNumber(r.shortage)}</td>
                    <td className="wo-num">{r.on_order > QTY_TOLERANCE ? formatNumber(r.on_order) : DASH}</td>
                    <td>{textOr(r.preferred_vendor_name)}</td>
                  </tr>
                );
              })}
            </tbody>
          </table>
        </div>
      )}
      {generated && generated.pos.length > 0 && (
        <div className="wo-generated" data-testid="wo-generated-pos">
          <div className="wo-generated__title">{generated.existing ? "Already on order:" : "Generated POs:"}</div>
          {generated.pos.map((po) => {
            const [number, rest] = generatedPoText(po);
            return (
              <div key={po.po_id} className="wo-generated__line">
                <span className="mono">{number}</span>
                {rest}
              </div>
            );
          })}
        </div>
      )}
    </HideableCard>
  );
}
