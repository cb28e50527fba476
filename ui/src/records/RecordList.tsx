// The list side of a record screen: the header with its buttons, the search form with the inactive
// filter, the error banner and the table whose inactive rows are dimmed and cannot be opened.
import type { FormEvent, MouseEvent, ReactNode } from "react";
import { ActionIcon, type ActionIconName } from "../kit/icons";
import "./records.css";

export function ListHeader({ title, children }: { title: string; children?: ReactNode }) {
  return (
    <div className="rec-header">
      <h2 className="rec-header__title">{title}</h2>
      {children}
    </div>
  );
}

export interface SearchFormProps {
  placeholder: string;
  value: string;
  onChange(value: string): void;
  /** The "Search" button and Enter: typing alone loads nothing. */
  onSubmit(): void;
  /** The "Show inactive" check box, for lists of records that can be deactivated. */
  showInactive?: boolean;
  onShowInactive?(value: boolean): void;
}

export function SearchForm({ placeholder, value, onChange, onSubmit, showInactive, onShowInactive }: SearchFormProps) {
  const submit = (e: FormEvent) => {
    e.preventDefault();
    onSubmit();
  };
  return (
    <form className="rec-search" role="search" onSubmit={submit}>
      <input type="text" aria-label={placeholder} placeholder={placeholder} value={value} onChange={(e) => onChange(e.target.value)} />
      <button type="submit" className="btn">
        Search
      </button>
      {onShowInactive && <Checkbox label="Show inactive" checked={showInactive ?? false} onChange={onShowInactive} />}
    </form>
  );
}

export function Checkbox({ label, checked, onChange }: { label: string; checked: boolean; onChange(value: boolean): void }) {
  return (
    <label className="rec-check">
      <input type="checkbox" checked={checked} onChange={(e) => onChange(e.target.checked)} />
      {label}
    </label>
  );
}

export function ErrorBanner({ error }: { error: string | null }) {
  if (!error) return null;
  return (
    <div className="rec-error" role="alert">
      {error}
    </div>
  );
}

export interface Column<R> {
  header: string;
  cell(row: R): ReactNode;
  /** "rec-num" for figures (right-aligned, one line), "rec-code" for codes, phones and dates (one line);
   *  a column without one wraps (names, descriptions). */
  className?: string;
}

/** A row's action: a compact icon button named by its label (the tooltip and what a screen reader
 *  says), so the record's own columns keep their width. */
export function RowAction({ icon, label, onClick, danger = false }: { icon: ActionIconName; label: string; onClick(): void; danger?: boolean }) {
  return (
    <button type="button" className={danger ? "rec-act rec-act--danger" : "rec-act"} aria-label={label} title={label} onClick={onClick}>
      <ActionIcon name={icon} />
    </button>
  );
}

export interface RecordTableProps<R> {
  columns: readonly Column<R>[];
  rows: readonly R[];
  rowId(row: R): string;
  inactive(row: R): boolean;
  selectedId?: string | null;
  /** A click on an active row. */
  onSelect(row: R): void;
  /** A right click on an active row. */
  onRowMenu?(event: MouseEvent, row: R): void;
  /** The buttons of the last, unnamed column. */
  actions?(row: R): ReactNode;
  loading: boolean;
  emptyText: string;
  /** What the empty body reads while the rows load. */
  loadingText?: string;
}

export function RecordTable<R>({ columns, rows, rowId, inactive, selectedId, onSelect, onRowMenu, actions, loading, emptyText, loadingText = "Loading..." }: RecordTableProps<R>) {
  const span = columns.length + (actions ? 1 : 0);
  // The table scrolls sideways inside its own card, its actions column with it.
  return (
    <div className="rec-table-wrap">
      <table className="rec-table">
        <thead>
          <tr>
            {columns.map((c) => (
              <th key={c.header} className={c.className}>
                {c.header}
              </th>
            ))}
            {actions && <th className="rec-actions" aria-label="Actions" />}
          </tr>
        </thead>
        <tbody>
          {rows.length === 0 && (
            <tr>
              <td className="rec-empty" colSpan={span}>
                {loading ? loadingText : emptyText}
              </td>
            </tr>
          )}
          {rows.map((row) => {
            const id = rowId(row);
            const off = inactive(row);
            return (
              <tr
                key={id}
                data-demo-id={id}
                data-inactive={off || undefined}
                data-selected={id === selectedId || undefined}
                onClick={off ? undefined : () => onSelect(row)}
                onContextMenu={off || !onRowMenu ? undefined : (e) => onRowMenu(e, row)}
              >
                {columns.map((c) => (
                  <td key={c.header} className={c.className}>
                    {c.cell(row)}
                  </td>
                ))}
                {actions && (
                  <td className="rec-actions" onClick={(e) => e.stopPropagation()}>
                    {actions(row)}
                  </td>
                )}
              </tr>
            );
          })}
        </tbody>
      </table>
    </div>
  );
}

/** A name as the list shows it: medium weight, "(inactive)" after an inactive record's, then any extra. */
export function NameCell({ name, inactive, children }: { name: unknown; inactive: boolean; children?: ReactNode }) {
  return (
    <>
      <span className="rec-name">{String(name ?? "")}</span>
      {inactive && <span className="rec-inactive">(inactive)</span>}
      {children}
    </>
  );
}

/** List and detail side by side: the list takes the whole width until a detail is shown; then each
 *  pane scrolls on its own within the screen's height, and the list never slides under the detail.
 *  The pane's own "✕" only hides it ("Close panel"), so it is never mistaken for closing the record. */
export function SplitPanes({ list, detail, onClose }: { list: ReactNode; detail: ReactNode | null; onClose(): void }) {
  return (
    <div className="rec-split" data-detail={detail ? "true" : undefined}>
      <div className="rec-split__list card">{list}</div>
      {detail && (
        <div className="rec-split__detail">
          <button type="button" className="btn rec-split__close" aria-label="Close panel" title="Close panel" onClick={onClose}>
            <ActionIcon name="close" size={12} />
          </button>
          {detail}
        </div>
      )}
    </div>
  );
}
