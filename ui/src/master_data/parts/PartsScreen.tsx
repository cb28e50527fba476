// The parts view: the paged, searchable list with create, edit, deactivate, restore, stock adjustments
// and the movement history, and beside it the selected part's detail.
import { useEffect, useId, useRef, useState, type MouseEvent } from "react";
import { exportAndOpen } from "../../lib/exportFile";
import { useCanEdit } from "../../access/permissions";
import { DASH, moneyOrDash, partName } from "../../lib/format";
import { ErrorBanner, ListHeader, NameCell, RecordTable, RowAction, SearchForm, SplitPanes, type Column } from "../../records/RecordList";
import { useRecordScreen } from "../../records/useRecordScreen";
import { copyEntry, openRowMenu } from "../../kit/ContextMenu";
import { prefilledForm, usePrefill } from "../../kit/prefill";
import { FormDialog, TextField } from "../../kit/dialogs";
import type { MenuItem } from "../../stores/contextMenuStore";
import { useErpStore } from "../../stores/erpStore";
import { usePartStore } from "../partStore";
import type { PartListItem } from "../commands";
import { toast } from "../../stores/toastStore";
import { useVendorStore } from "../vendorStore";
import { AdjustInventoryDialog, formatQty } from "./AdjustInventoryDialog";
import { AdjustmentHistory } from "./AdjustmentHistory";
import { PartDetail } from "./PartDetail";
import { PurchasingUnitsDialog } from "./PurchasingUnitsDialog";
import { createInput, editFormOf, newPartForm, updateInput, type EditForm, type PartField, type PartForm } from "./partForms";
import "./parts.css";

export const PAGE_SIZE = 200;

/** A text of the row, or a dash when it has none. */
const shownText = (v: string | null) => (v ? v : DASH);

/** The list's QOH colour: below the reorder point red under half of it, else orange. */
export function qohClass(qoh: number, reorderPoint: number): string | undefined {
  if (!(reorderPoint > 0 && qoh < reorderPoint)) return undefined;
  return qoh < 0.5 * reorderPoint ? "parts-low parts-red" : "parts-low parts-orange";
}

const COLUMNS: readonly Column<PartListItem>[] = [
  { header: "Part#", cell: (p) => <span className="mono">{p.part_number}</span> },
  { header: "Description", className: "rec-yield-1", cell: (p) => <NameCell name={shownText(p.description)} inactive={!p.is_active} /> },
  { header: "Category", className: "rec-in-detail", cell: (p) => shownText(p.category) },
  { header: "UOM", className: "rec-code rec-in-detail", cell: (p) => p.uom },
  { header: "QOH", className: "rec-num", cell: (p) => <span className={qohClass(p.qoh, p.reorder_point)}>{formatQty(p.qoh)}</span> },
  { header: "Reorder Pt", className: "rec-num rec-in-detail", cell: (p) => (p.reorder_point > 0 ? formatQty(p.reorder_point) : DASH) },
  { header: "Avg Cost", className: "rec-num", cell: (p) => moneyOrDash(p.avg_cost) },
  { header: "List Price", className: "rec-num", cell: (p) => moneyOrDash(p.list_price) },
  { header: "Pref. Vendor", className: "rec-in-detail", cell: (p) => shownText(p.preferred_vendor_name) },
  { header: "Barcode", className: "rec-in-detail", cell: (p) => (p.barcode ? <span className="mono">{p.barcode}</span> : DASH) },
];

const FIELD_LABELS: Record<PartField, string> = {
  description: "Description",
  category: "Category",
  uom: "Unit of Measure",
  avg_cost: "Avg Cost",
  list_price: "List Price",
  qoh: "Qty on Hand",
  reorder_point: "Reorder Point",
  preferred_vendor_id: "Preferred Vendor",
  barcode: "Barcode",
};
const NUMBER_FIELDS: readonly PartField[] = ["avg_cost", "list_price", "qoh", "reorder_point"];

function VendorSelect({ value, onChange }: { value: string; onChange(v: string): void }) {
  const id = useId();
  const vendors = useVendorStore((s) => s.vendors).filter((v) => v.is_active);
  return (
    <div className="hv-field">
      <label htmlFor={id} className="hv-field__label">
        Preferred Vendor
      </label>
      <select id={id} className="hv-field__input" value={value} onChange={(e) => onChange(e.target.value)}>
        <option value="">— none —</option>
        {vendors.map((v) => (
          <option key={v.id} value={v.id}>
            {`${v.vendor_code} — ${v.name}`}
          </option>
        ))}
      </select>
    </div>
  );
}

interface PartDialogProps<F extends Partial<PartForm>> {
  title: string;
  submitLabel: string;
  /** The fields in their order, with the note after the field it follows. */
  fields: readonly (keyof F & PartField)[];
  note: { after: PartField; text: string };
  form: F;
  onChange(form: F): void;
  onSubmit(): Promise<void>;
  onClose(): void;
}

function PartDialog<F extends Partial<PartForm>>({ title, submitLabel, fields, note, form, onChange, onSubmit, onClose }: PartDialogProps<F>) {
  const set = (key: PartField, v: string) => onChange({ ...form, [key]: v });
  return (
    <FormDialog title={title} submitLabel={submitLabel} onSubmit={onSubmit} onClose={onClose}>
      {fields.map((f) => (
        <div key={f}>
          {f === "preferred_vendor_id" ? (
            <VendorSelect value={form[f] ?? ""} onChange={(v) => set(f, v)} />
          ) : (
            <TextField label={FIELD_LABELS[f]} type={NUMBER_FIELDS.includes(f) ? "number" : "text"} value={form[f] ?? ""} onChange={(v) => set(f, v)} />
          )}
          {note.after === f && <p className="parts-note">{note.text}</p>}
        </div>
      ))}
    </FormDialog>
  );
}

const NEW_FIELDS: readonly PartField[] = ["description", "category", "uom", "avg_cost", "list_price", "qoh", "reorder_point", "preferred_vendor_id", "barcode"];
const EDIT_FIELDS: readonly Exclude<PartField, "qoh">[] = ["description", "category", "uom", "avg_cost", "list_price", "reorder_point", "preferred_vendor_id", "barcode"];
const NEW_NOTE = { after: "qoh" as const, text: "Opening stock is valued at Avg Cost and posted against Owner Equity. Receive new supplier purchases through Purchasing." };
const EDIT_NOTE = {
  after: "avg_cost" as const,
  text: "Changing Avg Cost revalues current stock and posts the difference to material COGS. Units cannot be relabeled after stock or usage history exists.",
};

export function PartsScreen() {
  const store = usePartStore();
  const { parts, selectedPart, search, loading, error } = store;
  const mayEdit = useCanEdit();
  const navId = useErpStore((s) => (s.currentView === "parts" ? s.selectedEntityId : null));
  const screen = useRecordScreen({
    store: usePartStore,
    listCommand: "list_parts",
    listKey: "parts",
    pageSize: PAGE_SIZE,
    checkCommand: "check_part_safety",
    restoreCommand: "restore_part",
    noun: "part",
    confirmTitle: "Delete Part",
    deactivate: (id) => usePartStore.getState().deletePart(id),
  });
  const [creating, setCreating] = useState(false);
  const [newForm, setNewForm] = useState<PartForm>(newPartForm);
  const [editing, setEditing] = useState<{ row: PartListItem; form: EditForm } | null>(null);
  const [adjusting, setAdjusting] = useState<PartListItem | null>(null);
  const [history, setHistory] = useState<PartListItem | null>(null);
  const [units, setUnits] = useState<PartListItem | null>(null);
  const listRef = useRef<HTMLDivElement>(null);

  useEffect(() => {
    const vendors = useVendorStore.getState();
    void vendors.fetchVendors();
  }, [screen.showInactive]);

  // A part named by another screen is selected among the loaded rows and scrolled into view.
  useEffect(() => {
    if (!navId) return;
    if (parts.some((p) => p.id === navId)) usePartStore.getState().selectPart(navId);
    const rows = listRef.current?.querySelectorAll<HTMLElement>("tr[data-demo-id]") ?? [];
    [...rows].find((r) => r.dataset.demoId === navId)?.scrollIntoView?.({ behavior: "smooth", block: "center" });
  }, [navId, parts]);

  // A scanned prefill fills and opens the new-part form, or opens the adjustment of a loaded part by its number.
  usePrefill("parts", (values) => {
    if (!mayEdit) return;
    setNewForm((form) => prefilledForm(form, values, NEW_FIELDS));
    setCreating(true);
  });
  usePrefill("adjustments", (values) => {
    const number = values.part_number;
    if (!mayEdit || number === null || number === undefined || number === "") return;
    const part = usePartStore.getState().parts.find((p) => p.part_number === String(number));
    if (part?.is_active) setAdjusting(part);
  });

  // The detail and the dialogs show the row as last loaded.
  const current = (row: PartListItem | null) => (row ? (parts.find((p) => p.id === row.id) ?? row) : null);
  const shown = current(selectedPart);

  const create = async () => {
    const description = newForm.description;
    await usePartStore.getState().createPart(createInput(newForm));
    setCreating(false);
    setNewForm(newPartForm());
    toast.success(description ? `Part "${description}" created` : "Part created");
    await screen.reload();
  };
  const startEdit = (row: PartListItem) => setEditing({ row, form: editFormOf(row) });
  const saveEdit = async () => {
    if (!editing) return;
    await usePartStore.getState().updatePart(updateInput(editing.row.id, editing.form));
    setEditing(null);
    toast.success(`Part ${editing.row.part_number} saved`);
    await screen.reload();
  };
  const closeAdjust = () => {
    setAdjusting(null);
    void screen.reload();
  };

  const actions = (row: PartListItem) => {
    const historyButton = <RowAction icon="history" label="History" onClick={() => setHistory(row)} />;
    if (!mayEdit) return row.is_active ? historyButton : null;
    if (!row.is_active) return <RowAction icon="restore" label="Restore" onClick={() => void screen.restore(row.id)} />;
    return (
      <>
        <RowAction icon="adjust" label="Adjust" onClick={() => setAdjusting(row)} />
        {historyButton}
        <RowAction icon="edit" label="Edit" onClick={() => startEdit(row)} />
        <RowAction icon="box" label="Purchasing units" onClick={() => setUnits(row)} />
        <RowAction icon="trash" label="Delete" danger onClick={() => void screen.askDeactivate(row.id, partName(row))} />
      </>
    );
  };

  const rowMenu = (event: MouseEvent, row: PartListItem) => {
    const items: MenuItem[] = [copyEntry(row.part_number)];
    if (mayEdit) items.push({ label: "Edit", action: () => startEdit(row) }, { label: "Adjust Inventory", action: () => setAdjusting(row) });
    items.push({ label: "View History", action: () => setHistory(row) });
    if (mayEdit) items.push({ label: "Delete", action: () => void screen.askDeactivate(row.id, partName(row)), destructive: true, divider: true });
    openRowMenu(event, items);
  };

  const { offset, hasNext } = screen.page;
  const list = (
    <div ref={listRef}>
      <ListHeader title="Parts">
        {mayEdit && (
          <button type="button" className="btn btn-primary" data-new-record onClick={() => setCreating(true)}>
            + New Part
          </button>
        )}
        <button type="button" className="btn" onClick={() => void exportAndOpen("export_parts_csv")}>
          Export CSV
        </button>
        <button type="button" className="btn" onClick={() => void screen.reload()}>
          Refresh
        </button>
      </ListHeader>
      <SearchForm
        placeholder="Search parts..."
        value={search}
        onChange={store.setSearch}
        onSubmit={() => void screen.reload()}
        showInactive={screen.showInactive}
        onShowInactive={screen.setShowInactive}
      />
      <ErrorBanner error={error} />
      <div className="parts-paging" data-testid="parts-paging">
        <span>{parts.length === 0 ? "No matching parts" : `Showing ${offset + 1}–${offset + parts.length}`}</span>
        <button type="button" className="btn" disabled={loading || offset === 0} onClick={() => void screen.loadPage(Math.max(0, offset - PAGE_SIZE))}>
          Previous parts
        </button>
        <button type="button" className="btn" disabled={loading || !hasNext} onClick={() => void screen.loadPage(offset + PAGE_SIZE)}>
          Next parts
        </button>
      </div>
      <RecordTable
        columns={COLUMNS}
        rows={parts}
        rowId={(r) => r.id}
        inactive={(r) => !r.is_active}
        selectedId={selectedPart?.id ?? navId}
        onSelect={(r) => usePartStore.getState().selectPart(selectedPart?.id === r.id ? null : r.id)}
        onRowMenu={rowMenu}
        actions={actions}
        loading={loading}
        emptyText={'No parts yet. Click "+ New Part" to create one.'}
      />
      {history && <AdjustmentHistory part={current(history)!} onClose={() => setHistory(null)} />}
    </div>
  );

  return (
    <>
      <SplitPanes list={list} detail={shown ? <PartDetail part={shown} /> : null} onClose={() => usePartStore.getState().selectPart(null)} />
      {creating && (
        <PartDialog<PartForm> title="New Part" submitLabel="Create" fields={NEW_FIELDS} note={NEW_NOTE} form={newForm} onChange={setNewForm} onSubmit={create} onClose={() => setCreating(false)} />
      )}
      {editing && (
        <PartDialog<EditForm>
          title={`Edit Part — ${editing.row.part_number}`}
          submitLabel="Save"
          fields={EDIT_FIELDS}
          note={EDIT_NOTE}
          form={editing.form}
          onChange={(form) => setEditing({ ...editing, form })}
          onSubmit={saveEdit}
          onClose={() => setEditing(null)}
        />
      )}
      {adjusting && <AdjustInventoryDialog part={adjusting} onClose={closeAdjust} />}
      {units && <PurchasingUnitsDialog part={units} onClose={() => setUnits(null)} />}
      {screen.deactivateDialog}
    </>
  );
}
