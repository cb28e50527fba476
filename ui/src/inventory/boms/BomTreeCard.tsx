// The multi-level tree of a BOM: every line in explosion order, sub-assembly lines foldable.
import { useMemo, useState } from "react";
import { EmptyRow, HideableCard } from "./cards";
import type { BomTreeRow } from "../../production/commands";
import { formatMoney, formatQty, orDash, visibleTreeRows } from "./bomView";

export interface BomTreeCardProps {
  rows: readonly BomTreeRow[];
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
    <HideableCard title="BOM Tree" testId="bom-tree" onHide={onHide}>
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
          {shown.length === 0 && <EmptyRow span={6} text="No tree data" />}
          {shown.map(({ row, key, foldable, folded: isFolded }) => (
            <tr key={key} data-level={row.level} data-testid="bom-tree-row">
              <td className="mono" style={{ paddingLeft: `${8 + 20 * row.level}px` }}>
                {foldable ? (
                  <button
                    type="button"
                    className="bom-toggle"
                    aria-expanded={!isFolded}
                    aria-label={`${isFolded ? "Unfold" : "Fold"} ${row.part_number}`}
                    onClick={() => toggle(key)}
                  >
                    {isFolded ? "+" : "-"}
                  </button>
                ) : (
                  <span className="bom-toggle-space" />
                )}
                {row.part_number}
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
    </HideableCard>
  );
}
