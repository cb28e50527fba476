// The material explosion of a BOM: what one build of its own yield needs of each raw part, with the
// stock on hand and the shortage.
import type { MaterialRequirement } from "../../production/commands";
import { EmptyRow, HideableCard } from "./cards";
import { DASH, formatMoney, formatQty, orDash } from "./bomView";

export function ExplosionCard({ rows, onHide }: { rows: readonly MaterialRequirement[]; onHide(): void }) {
  const short = rows.some((r) => r.shortage > 0);
  return (
    <HideableCard
      title="Material Explosion"
      testId="bom-explosion"
      extra={short && <span className="badge bom-badge--short">Shortages detected</span>}
      onHide={onHide}
    >
      <table>
        <thead>
          <tr>
            <th>Part #</th>
            <th>Description</th>
            <th className="bom-num">Total Qty</th>
            <th className="bom-num">Unit Cost</th>
            <th className="bom-num">Total Cost</th>
            <th className="bom-num">QOH</th>
            <th className="bom-num">Shortage</th>
          </tr>
        </thead>
        <tbody>
          {rows.length === 0 && <EmptyRow span={7} text="No raw materials" />}
          {rows.map((r) => (
            <tr key={r.part_id} data-testid="bom-explosion-row">
              <td className="mono">{r.part_number}</td>
              <td>{orDash(r.description)}</td>
              <td className="bom-num">{formatQty(r.total_qty)}</td>
              <td className="bom-num">{formatMoney(r.unit_cost)}</td>
              <td className="bom-num">{formatMoney(r.total_cost)}</td>
              <td className="bom-num">{formatQty(r.qoh)}</td>
              <td className={r.shortage > 0 ? "bom-num bom-short" : "bom-num"}>{r.shortage > 0 ? formatQty(r.shortage) : DASH}</td>
            </tr>
          ))}
        </tbody>
      </table>
    </HideableCard>
  );
}
