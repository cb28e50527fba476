// What the customers, vendors and parts screens do alike: their own list reload with the "Show inactive"
// setting, the deactivation with the safety check's warnings in its confirmation, the restore, and the
// row's right-click menu.
import { useCallback, useEffect, useRef, useState, type MouseEvent, type ReactNode } from "react";
import type { StoreApi, UseBoundStore } from "zustand";
import { errorText, type Args, invokeByName } from "../lib/bridge";
import { copyEntry, openRowMenu } from "../kit/ContextMenu";
import { ConfirmDialog } from "../kit/dialogs";
import type { MenuItem } from "../stores/contextMenuStore";
import type { ListMembers } from "./storePatterns";
import type { CommandName } from "../lib/commands";

// eslint-disable-next-line @typescript-eslint/no-explicit-any
type ListStore = UseBoundStore<StoreApi<ListMembers & Record<string, any>>>;

export interface RecordScreenSpec {
  store: ListStore;
  /** The list command and the store member it fills. */
  listCommand: CommandName;
  listKey: string;
  /** Extra arguments of the list command. */
  listArgs?: () => Args;
  /** Rows per page for a paged list: each load asks for one row more to learn whether a next page exists. */
  pageSize?: number;
  checkCommand: CommandName;
  restoreCommand: CommandName;
  /** "customer", "vendor", "part": the confirmation's wording. */
  noun: string;
  /** The confirmation's title, "Delete Customer". */
  confirmTitle: string;
  /** The store's deactivation. */
  deactivate(id: string): Promise<void>;
}

/** The confirmation text: the warnings first when there are any. */
export function deactivationMessage(warnings: readonly string[], noun: string): string {
  return warnings.length > 0
    ? `Warning: ${warnings.join(" ")} This ${noun} will be deactivated.`
    : `This ${noun} will be deactivated. Are you sure?`;
}

export function useRecordScreen(spec: RecordScreenSpec) {
  const specRef = useRef(spec);
  specRef.current = spec;
  const [showInactive, setShowInactive] = useState(false);
  const [pending, setPending] = useState<{ id: string; subject: string; warnings: string[] } | null>(null);
  const [page, setPage] = useState({ offset: 0, hasNext: false });
  const inactiveRef = useRef(showInactive);
  inactiveRef.current = showInactive;
  const newestLoad = useRef(0);

  /** Loads the page at `offset` (the first page unless paged): the store's search text, the "Show
   *  inactive" setting; rows go into the store. Only the newest load's answer is kept. */
  const loadPage = useCallback(async (offset: number) => {
    const { store, listCommand, listKey, listArgs, pageSize } = specRef.current;
    const load = ++newestLoad.current;
    const args: Args = { ...(listArgs?.() ?? {}), includeInactive: inactiveRef.current };
    const search = store.getState().search;
    if (search) args.search = search;
    if (pageSize) {
      args.offset = offset;
      args.limit = pageSize + 1;
    }
    store.setState({ loading: true, error: null });
    try {
      // The rows are the list command's records, whatever the screen lists.
      const rows = await invokeByName<unknown[]>(listCommand, args);
      if (load !== newestLoad.current) return;
      if (pageSize) setPage({ offset, hasNext: rows.length > pageSize });
      store.setState({ [listKey]: pageSize ? rows.slice(0, pageSize) : rows, error: null, loading: false });
    } catch (e) {
      if (load === newestLoad.current) store.setState({ error: errorText(e), loading: false });
    }
  }, []);

  const reload = useCallback(() => loadPage(0), [loadPage]);

  useEffect(() => {
    void reload();
  }, [showInactive, reload]);

  /** "Delete": the warnings (none when the check fails), then the confirmation naming `subject`. */
  const askDeactivate = useCallback(async (id: string, subject = "") => {
    let warnings: string[] = [];
    try {
      const answer = await invokeByName<{ warnings?: string[] }>(specRef.current.checkCommand, { id });
      warnings = Array.isArray(answer?.warnings) ? answer.warnings : [];
    } catch {
      // A failed check only leaves the warnings out.
    }
    setPending({ id, subject, warnings });
  }, []);

  // A refusal stays in the confirmation (it rejects); the list is read again once the deactivation is
  // done, so that it never shows the row as it was.
  const confirmDeactivate = async () => {
    if (!pending) return;
    await specRef.current.deactivate(pending.id);
    setPending(null);
    await reload();
  };

  const restore = useCallback(async (id: string) => {
    const { store, restoreCommand } = specRef.current;
    try {
      await invokeByName(restoreCommand, { id });
    } catch (e) {
      store.setState({ error: errorText(e) });
      return;
    }
    await reload();
  }, [reload]);

  const deactivateDialog: ReactNode = pending ? (
    <ConfirmDialog
      title={spec.confirmTitle}
      subject={pending.subject}
      message={deactivationMessage(pending.warnings, spec.noun)}
      confirmLabel="Delete"
      destructive
      onCancel={() => setPending(null)}
      onConfirm={confirmDeactivate}
    />
  ) : null;

  return { showInactive, setShowInactive, reload, loadPage, page, askDeactivate, restore, deactivateDialog };
}

/** A row's right-click menu: "Copy {number}", then, with the edit permission, "Edit" and "Delete". */
export function showRowMenu(event: MouseEvent, number: string, mayEdit: boolean, onEdit: () => void, onDelete: () => void) {
  const items: MenuItem[] = [copyEntry(number)];
  if (mayEdit) {
    items.push({ label: "Edit", action: onEdit });
    items.push({ label: "Delete", action: onDelete, destructive: true, divider: true });
  }
  openRowMenu(event, items);
}
