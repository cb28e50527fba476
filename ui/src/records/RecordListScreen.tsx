// One list-and-detail screen of records (customers, vendors): the header with "+ New" and "Export CSV", the search with
// the inactive filter, the table with Edit, Delete and Restore, the new and edit dialogs, the confirmation
// with the safety check's warnings, and the selected record's detail beside the list.
import { useEffect, useState, type ReactNode } from "react";
import { toast } from "../stores/toastStore";
import { exportAndOpen, type ExportCommand } from "../lib/exportFile";
import { useCanEdit } from "../access/permissions";
import { prefilledForm, usePrefill } from "../kit/prefill";
import { emptyForm, RecordFormDialog, type FormFieldSpec } from "./RecordForm";
import { ErrorBanner, ListHeader, RecordTable, RowAction, SearchForm, SplitPanes, type Column } from "./RecordList";
import { showRowMenu, useRecordScreen, type RecordScreenSpec } from "./useRecordScreen";

/** A row of the list: what it is selected by and whether it is active. */
export interface ListedRecord {
  id: string;
  is_active: boolean;
}

/** `K` names the form's fields, `R` is a row of the list, `D` the selected record's detail and `I` the command
 *  input a form makes. */
export interface RecordListScreenProps<K extends string, R extends ListedRecord, D extends { id: string }, I> extends Omit<RecordScreenSpec, "deactivate"> {
  /** "Customer", "Vendor": the dialog titles, the buttons and the created notice. */
  title: string;
  label: string;
  placeholder: string;
  emptyText: string;
  /** The recorder's id of the "+ New" button, when it has one. */
  newAction?: string;
  /** The prefill target whose fields fill and open the new-record form, when the screen takes one. */
  prefillTarget?: string;
  /** The command behind "Export CSV"; a failure of the export or of opening its file is dropped. */
  exportCommand: ExportCommand;
  columns: readonly Column<R>[];
  fields: readonly FormFieldSpec<K>[];
  /** The field that must not be blank for a create. */
  nameField: K;
  /** Whether the edit dialog marks the required fields as well. */
  editMarksRequired: boolean;
  rows: readonly R[];
  selected: D | null;
  loading: boolean;
  error: string | null;
  search: string;
  setSearch(text: string): void;
  /** The number shown in the list and copied by the row menu. */
  numberOf(row: R): string;
  /** The record as a confirmation names it: its number and name. */
  subjectOf(row: R): string;
  select(id: string | null): Promise<void>;
  /** Reads the selected record again; the screen does so when it opens, since another screen may have changed it. */
  reread(): Promise<void>;
  create(input: I): Promise<unknown>;
  update(input: I & { id: string }): Promise<void>;
  remove(id: string): Promise<void>;
  /** The command input of a form: what is empty is left out. */
  toInput(form: Record<K, string>): I;
  /** The edit form of a row; `open` is its detail when it is the selected record. */
  editForm(row: R, open: D | null): Record<K, string>;
  detail: ReactNode;
}

export function RecordListScreen<K extends string, R extends ListedRecord, D extends { id: string }, I>(props: RecordListScreenProps<K, R, D, I>) {
  const { title, label, fields, selected } = props;
  const mayEdit = useCanEdit();
  const screen = useRecordScreen({ ...props, deactivate: props.remove });
  const empty = emptyForm(fields);
  const [creating, setCreating] = useState(false);
  const [newForm, setNewForm] = useState(empty);
  const [editingId, setEditingId] = useState<string | null>(null);
  const [editForm, setEditForm] = useState(empty);

  // The record left open on an earlier visit is read again.
  useEffect(() => {
    void props.reread();
  }, []);

  // A scanned prefill fills the new form's own fields and opens it.
  usePrefill(props.prefillTarget ?? "", (values) => {
    if (!props.prefillTarget || !mayEdit) return;
    setNewForm((form) => prefilledForm(form, values, fields.map((f) => f.key)));
    setCreating(true);
  });

  // The name is a required field: the dialog refuses a blank one at the field before this runs.
  const create = async () => {
    const name = newForm[props.nameField];
    await props.create(props.toInput(newForm));
    setCreating(false);
    setNewForm(empty);
    toast.success(`${label} "${name}" created`);
    await screen.reload();
  };

  const startEdit = (row: R) => {
    setEditForm(props.editForm(row, selected?.id === row.id ? selected : null));
    setEditingId(row.id);
  };

  // A field left empty keeps its stored value, the name included.
  const saveEdit = async () => {
    if (!editingId) return;
    await props.update({ id: editingId, ...props.toInput(editForm) });
    setEditingId(null);
    toast.success(`${label} saved`);
    await screen.reload();
  };

  const actions = (row: R) => {
    if (!mayEdit) return null;
    const id = row.id;
    if (!row.is_active) return <RowAction icon="restore" label="Restore" onClick={() => void screen.restore(id)} />;
    return (
      <>
        <RowAction icon="edit" label="Edit" onClick={() => startEdit(row)} />
        <RowAction icon="trash" label="Delete" danger onClick={() => void screen.askDeactivate(id, props.subjectOf(row))} />
      </>
    );
  };

  const list = (
    <>
      <ListHeader title={title}>
        {mayEdit && (
          <button type="button" className="btn btn-primary" data-cl-action={props.newAction} data-new-record onClick={() => setCreating(true)}>
            + New {label}
          </button>
        )}
        <button type="button" className="btn" onClick={() => void exportAndOpen(props.exportCommand)}>
          Export CSV
        </button>
        <button type="button" className="btn" onClick={() => void screen.reload()}>
          Refresh
        </button>
      </ListHeader>
      <SearchForm
        placeholder={props.placeholder}
        value={props.search}
        onChange={props.setSearch}
        onSubmit={() => void screen.reload()}
        showInactive={screen.showInactive}
        onShowInactive={screen.setShowInactive}
      />
      <ErrorBanner error={props.error} />
      <RecordTable
        columns={props.columns}
        rows={props.rows}
        rowId={(r) => r.id}
        inactive={(r) => !r.is_active}
        selectedId={selected?.id}
        onSelect={(r) => void props.select(r.id)}
        onRowMenu={(e, r) => showRowMenu(e, props.numberOf(r), mayEdit, () => startEdit(r), () => void screen.askDeactivate(r.id, props.subjectOf(r)))}
        actions={actions}
        loading={props.loading}
        emptyText={props.emptyText}
      />
    </>
  );

  const editFields = props.editMarksRequired ? fields : fields.map((f) => ({ ...f, required: false }));
  return (
    <>
      <SplitPanes list={list} detail={selected ? props.detail : null} onClose={() => void props.select(null)} />
      {creating && (
        <RecordFormDialog title={`New ${label}`} submitLabel="Create" fields={fields} form={newForm} onChange={setNewForm} onSubmit={create} onClose={() => setCreating(false)} />
      )}
      {editingId && (
        <RecordFormDialog title={`Edit ${label}`} submitLabel="Save" fields={editFields} form={editForm} onChange={setEditForm} onSubmit={saveEdit} onClose={() => setEditingId(null)} />
      )}
      {screen.deactivateDialog}
    </>
  );
}
