// The multi-level tree of a BOM: every line in explosion order, sub-assembly lines foldable.
import { useMemo, useState } from "react";
import { formatMoney, formatQty, orDash, visibleTreeRows, type TreeLine } from "./bomView";

export interface BomTreeCardProps {
  rows: readonly TreeLine[];
  onHide(): void;
}

export function BomTreeCard({ rows, onHide }: BomTreeCardProps) {
  const [folded, setFolded] = useState<ReadonlySet<string>>(() => new Set());
  const shown = useMemo(() => visibleTreeRows(rows, folded), [rows, folded]);
  const toggle = (key: string) => {
    const next = new Set(folded);
    if (!next.delete(key)) next.add(key);
    setFolded(next);
  };

  return (
    <section className="card bom-card" aria-label="BOM Tree" data-testid="bom-tree">
      <div className="bom-card__head">
        <div className="card-header">BOM Tree</div>
        <button type="button" className="btn" onClick={onHide}>
          Hide
        </button>
      </div>
      <table>
        <thead>
          <tr>
            <th>Part #</th>
            <th>Description</th>
            <th className="bom-num">Qty/Parent</th>
            <th className="bom-num">Extended Qty</th>
            <th className="bom-num">Unit Cost</th>
            <th className="bom-num">Extended Cost</th>
          </tr>
        </thead>
        <tbody>
          {shown.length === 0 && (
            <tr>
              <td colSpan={6} className="bom-empty">
                No tree data
              </td>
            </tr>
          )}
          {shown.map(({ row, key, foldable, folded: isFolded }) => (
            <tr key={key} data-level={row.level ?? 0} data-testid="bom-tree-row">
              <td className="mono" style={{ paddingLeft: `${8 + 20 * Number(row.level ?? 0)}px` }}>
                {foldable ? (
                  <button
                    type="button"
                    className="bom-toggle"
                    aria-expanded={!isFolded}
                    aria-label={`${isFolded ? "Unfold" : "Fold"} ${String(row.part_number ?? "")}`}
                    onClick={() => toggle(key)}
                  >
                    {isFolded ? "+" : "-"}
                  </button>
                ) : (
                  <span className="bom-toggle-space" />
                )}
                {String(row.part_number ?? "")}
              </td>
              <td>{orDash(row.description)}</td>
              <td className="bom-num">{formatQty(row.qty_per_parent)}</td>
              <td className="bom-num">{formatQty(row.extended_qty)}</td>
              <td className="bom-num">{formatMoney(row.unit_cost)}</td>
              <td className="bom-num">{formatMoney(row.extended_cost)}</td>
            </tr>
          ))}
        </tbody>
      </table>
    </section>
  );
}
