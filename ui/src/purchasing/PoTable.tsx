// The purchase orders as a table: a click or the row menu's "Open" opens one.
import { StatusBadge } from "../records/DetailBlocks";
import { DASH, dateText, moneyOrDash } from "../lib/format";
import { RecordTable, type Column } from "../records/RecordList";
import { copyEntry, openRowMenu } from "../kit/ContextMenu";
import type { NativePoListRow } from "./commands";
import { PO_STATUS_TONES } from "./poView";

const COLUMNS: readonly Column<NativePoListRow>[] = [
  { header: "PO #", className: "rec-code", cell: (p) => <span className="mono">{p.po_number}</span> },
  { header: "Vendor", cell: (p) => p.vendor_name },
  { header: "Status", cell: (p) => <StatusBadge status={p.status} colours={PO_STATUS_TONES} /> },
  { header: "Expected", className: "rec-code", cell: (p) => p.expected_date || DASH },
  { header: "Lines", className: "rec-num", cell: (p) => String(p.line_count) },
  { header: "Total", className: "rec-num", cell: (p) => moneyOrDash(p.total) },
  { header: "Created", className: "rec-code", cell: (p) => dateText(p.created_at) },
];

export interface PoTableProps {
  rows: NativePoListRow[];
  selectedId: string | null;
  loading: boolean;
  onOpen(id: string): void;
}

export function PoTable({ rows, selectedId, loading, onOpen }: PoTableProps) {
  return (
    <section className="card">
      <RecordTable
        columns={COLUMNS}
        rows={rows}
        rowId={(r) => r.id}
        inactive={() => false}
        selectedId={selectedId}
        onSelect={(r) => onOpen(r.id)}
        onRowMenu={(e, r) => openRowMenu(e, [copyEntry(r.po_number), { label: "Open", action: () => onOpen(r.id) }])}
        loading={loading}
        emptyText={'No purchase orders yet. Click "+ New PO" to create one.'}
      />
    </section>
  );
}
