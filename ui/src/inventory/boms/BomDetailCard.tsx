// One BOM: its header, the three cost tiles and its component lines.
import type { BomDetail } from "../../production/commands";
import { EmptyRow } from "./cards";
import { formatMoney, formatQty, orDash } from "./bomView";

export interface BomDetailCardProps {
  bom: BomDetail;
  treeLoading: boolean;
  explosionLoading: boolean;
  onTree(): void;
  onExplode(): void;
  onClose(): void;
}

function Tile({ label, value }: { label: string; value: string }) {
  return (
    <div className="hv-stat" data-testid={`bom-tile-${label}`}>
      <div className="hv-stat__label">{label}</div>
      <div className="hv-stat__value">{value}</div>
    </div>
  );
}

export function BomDetailCard({ bom, treeLoading, explosionLoading, onTree, onExplode, onClose }: BomDetailCardProps) {
  const lines = bom.lines;
  return (
    <section className="card bom-card" aria-label="BOM detail" data-testid="bom-detail">
      <div className="bom-card__head">
        <div>
          <h3 className="bom-detail__number mono">{bom.bom_number}</h3>
          <div className="bom-detail__output">
            Output: {bom.output_part_number} — {bom.output_part_description ?? ""}
          </div>
          {bom.description && <div className="bom-detail__description">{bom.description}</div>}
        </div>
        <div className="bom-card__actions">
          <button type="button" className="btn" onClick={onTree} disabled={treeLoading}>
            {treeLoading ? "..." : "BOM Tree"}
          </button>
          <button type="button" className="btn" onClick={onExplode} disabled={explosionLoading}>
            {explosionLoading ? "..." : "Material Explosion"}
          </button>
          <button type="button" className="btn" onClick={onClose}>
            Close
          </button>
        </div>
      </div>
      <div className="bom-tiles">
        <Tile label="Qty Produced" value={formatQty(bom.qty_produced)} />
        <Tile label="Total Material Cost" value={formatMoney(bom.total_cost)} />
        <Tile label="Cost / Unit" value={formatMoney(bom.cost_per_unit)} />
      </div>
      <div className="card-header">Components ({lines.length})</div>
      <table>
        <thead>
          <tr>
            <th>Part #</th>
            <th>Description</th>
            <th className="bom-num">Qty</th>
            <th className="bom-num">Unit Cost</th>
            <th className="bom-num">Line Cost</th>
          </tr>
        </thead>
        <tbody>
          {lines.length === 0 && <EmptyRow span={5} text="No components" />}
          {lines.map((l) => (
            <tr key={l.id} data-testid="bom-line-row">
              <td className="mono">{l.part_number}</td>
              <td>{orDash(l.description)}</td>
              <td className="bom-num">{formatQty(l.qty)}</td>
              <td className="bom-num">{formatMoney(l.unit_cost)}</td>
              <td className="bom-num">{formatMoney(l.line_cost)}</td>
            </tr>
          ))}
        </tbody>
      </table>
    </section>
  );
}
