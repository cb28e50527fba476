// The pieces the work order cards share: a card with its title, extra controls and "Hide", the status
// badge, a figure tile, and the row that stands in for no rows.
import type { ReactNode } from "react";
import { badgeStyle, statusWords } from "./woView";

export function HideableCard({ title, testId, extra, onHide, children }: { title: ReactNode; testId: string; extra?: ReactNode; onHide(): void; children: ReactNode }) {
  return (
    <section className="card wo-card" aria-label={typeof title === "string" ? title : undefined} data-testid={testId}>
      <div className="wo-card__head">
        <div className="card-header wo-card__title">{title}</div>
        {extra}
        <button type="button" className="btn" onClick={onHide}>
          Hide
        </button>
      </div>
      {children}
    </section>
  );
}

export function StatusBadge({ status }: { status: unknown }) {
  return (
    <span className="wo-badge" style={badgeStyle(status)} data-status={typeof status === "string" ? status : undefined}>
      {statusWords(status)}
    </span>
  );
}

export function Tile({ label, children, testId }: { label: string; children: ReactNode; testId?: string }) {
  return (
    <div className="hv-stat wo-tile" data-testid={testId ?? `wo-tile-${label}`}>
      <div className="hv-stat__label">{label}</div>
      <div className="hv-stat__value">{children}</div>
    </div>
  );
}

export function EmptyRow({ span, text }: { span: number; text: string }) {
  return (
    <tr>
      <td colSpan={span} className="wo-empty">
        {text}
      </td>
    </tr>
  );
}
