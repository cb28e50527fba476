// The pieces the BOM cards share: the card with its title, extra controls and a "Hide" button, and the
// table row that stands in for no rows.
import type { ReactNode } from "react";

export function HideableCard({ title, testId, extra, onHide, children }: { title: string; testId: string; extra?: ReactNode; onHide(): void; children: ReactNode }) {
  return (
    <section className="card bom-card" aria-label={title} data-testid={testId}>
      <div className="bom-card__head">
        <div className="card-header">{title}</div>
        {extra}
        <button type="button" className="btn" onClick={onHide}>
          Hide
        </button>
      </div>
      {children}
    </section>
  );
}

export function EmptyRow({ span, text }: { span: number; text: string }) {
  return (
    <tr>
      <td colSpan={span} className="bom-empty">
        {text}
      </td>
    </tr>
  );
}
