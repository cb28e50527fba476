// The five ways a record store talks to the back end:
//   Load    refresh the list with the store's filters; a failure keeps the old list and sets `error`.
//   Open    fetch one record's detail, show its view, hand its id and number to a running chain;
//           a failure keeps the old selection and sets `error`.
//   Reread  fetch the selected record's detail again where it is shown (a screen opened again: another screen
//           may have changed it), with no navigation and nothing handed on; a failure keeps it as it was.
//   Create  call the create command (a failure rejects and changes nothing), Load, hand the context.
//   Change  call the update command, Load, and Open the record again when it is the selected one.
//   Remove  call the delete command, drop the selection when it was that record, Load.
// Load and Open never reject; the others reject with the back end's message before touching the store.
import { errorText, invoke, type Args, invokeByName } from "../lib/bridge";
import type { ViewId } from "../lib/views";
import { useCorvantiLinkStore, type ChainContext } from "../chains/corvantiLinkStore";
import { useErpStore } from "../stores/erpStore";
import type { ArgsOf, CommandName, ResultOf } from "../lib/commands";
import type { CreateContactInput } from "../master_data/commands";

/** A record as the back end sends it (snake_case fields). */
export type JsonRecord = { id?: string; [field: string]: unknown };

export interface ListMembers {
  search: string;
  statusFilter?: string;
  loading: boolean;
  error: string | null;
}

type Setter<S> = (partial: Partial<S>) => void;
type Getter<S> = () => S;

/** The list command's filters: an empty search or status filter is left out, never sent as "". */
export function listFilters(state: { search?: string; statusFilter?: string | null }): Args {
  const args: Args = {};
  if (state.search) args.search = state.search;
  if (state.statusFilter) args.statusFilter = state.statusFilter;
  return args;
}

/** The named values with the unknown ones left out. */
export function chainValues(values: Record<string, unknown>): ChainContext {
  return Object.fromEntries(Object.entries(values).filter(([, v]) => v !== undefined));
}

export function handToChain(values: Record<string, unknown>): void {
  useCorvantiLinkStore.getState().setChainContext(chainValues(values));
}

/** A record with the id a store selects it by. */
export type Identified = { id?: string };

/** The `input` argument of a command that takes one. */
type InputOf<K extends CommandName> = ArgsOf<K> extends { input: infer I } ? I : never;

/** `S` is the store's state, `D` the record its detail command answers. */
export interface KitSpec<S, D extends Identified = JsonRecord> {
  listCommand: CommandName;
  listKey: keyof S;
  /** For stores that open records: the selected member, the detail command, the view, the context. */
  selectedKey?: keyof S;
  detailCommand?: CommandName;
  view?: ViewId;
  context?: (record: D) => Record<string, unknown>;
}

export interface Kit {
  load(): Promise<void>;
  open(id: string | null | undefined): Promise<void>;
  selectedId(): string | undefined;
  reread(): Promise<void>;
  /** The input and the answer are the create command's (a null answer is handed to `context` as an empty record). */
  create<K extends CommandName>(
    command: K,
    input: InputOf<K>,
    context: (answer: Partial<ResultOf<K>>) => Record<string, unknown>,
  ): Promise<ResultOf<K>>;
  change<K extends CommandName>(command: K, input: InputOf<K> & Identified, reopen: (id: string) => Promise<void>): Promise<void>;
  remove(command: CommandName, id: string): Promise<void>;
  /** A plain command followed by Load; resolves with the command's answer. */
  thenLoad(command: CommandName, args: Args): Promise<unknown>;
}

export function recordKit<S extends ListMembers, D extends Identified = JsonRecord>(
  set: Setter<S>,
  get: Getter<S>,
  spec: KitSpec<S, D>,
): Kit {
  const patch = (values: Record<string, unknown>) => set(values as Partial<S>);

  const load = async () => {
    patch({ loading: true, error: null });
    try {
      const list = await invokeByName(spec.listCommand, listFilters(get()));
      patch({ [spec.listKey]: list, loading: false });
    } catch (e) {
      patch({ error: errorText(e), loading: false });
    }
  };

  const selectedId = () => {
    if (!spec.selectedKey) return undefined;
    const selected = get()[spec.selectedKey] as Identified | null | undefined;
    return selected?.id;
  };

  const open = async (id: string | null | undefined) => {
    const { selectedKey, detailCommand, view, context } = spec;
    if (!selectedKey || !detailCommand || !view) throw new Error(`${spec.listCommand}: this store opens no records`);
    if (!id) {
      patch({ [selectedKey]: null });
      return;
    }
    const nav = useErpStore.getState();
    if (nav.selectedEntityId !== id) nav.navigateToEntity(view, id);
    patch({ loading: true });
    let record: D;
    try {
      record = await invokeByName<D>(detailCommand, { id });
    } catch (e) {
      patch({ error: errorText(e), loading: false });
      return;
    }
    patch({ [selectedKey]: record, loading: false });
    if (context) handToChain(context(record));
  };

  const reread = async () => {
    const id = selectedId();
    if (!id || !spec.selectedKey || !spec.detailCommand) return;
    try {
      const record = await invokeByName<D>(spec.detailCommand, { id });
      if (selectedId() === id) patch({ [spec.selectedKey]: record });
    } catch {
      // The record stays as last read.
    }
  };

  const create = async <K extends CommandName>(
    command: K,
    input: InputOf<K>,
    context: (answer: Partial<ResultOf<K>>) => Record<string, unknown>,
  ) => {
    const answer = await invokeByName<ResultOf<K>>(command, { input });
    await load();
    handToChain(context(answer ?? {}));
    return answer;
  };

  const change = async <K extends CommandName>(command: K, input: InputOf<K> & Identified, reopen: (id: string) => Promise<void>) => {
    await invokeByName(command, { input });
    await load();
    if (input?.id !== undefined && selectedId() === input.id) await reopen(input.id);
  };

  const remove = async (command: CommandName, id: string) => {
    await invokeByName(command, { id });
    if (spec.selectedKey && selectedId() === id) patch({ [spec.selectedKey]: null });
    await load();
  };

  const thenLoad = async (command: CommandName, args: Args) => {
    const answer = await invokeByName(command, args);
    await load();
    return answer;
  };

  return { load, open, selectedId, reread, create, change, remove, thenLoad };
}

/** Contacts hang on a customer or vendor: after a change the selected one is opened again. */
export function contactOperations(kit: Kit, reopen: (id: string) => Promise<void>) {
  const reopenSelected = async () => {
    const id = kit.selectedId();
    if (id) await reopen(id);
  };
  return {
    createContact: async (input: CreateContactInput) => {
      const answer = await invoke("create_contact", { input });
      await reopenSelected();
      return answer;
    },
    deleteContact: async (id: string) => {
      await invoke("delete_contact", { id });
      await reopenSelected();
    },
  };
}
