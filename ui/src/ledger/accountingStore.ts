// The accounting screen's store: the account list, the journal-entry list, the last reports and the
// selected entry's detail. Every fetch sets `loading`, clears `error`, keeps its answer, and on failure
// keeps the message as `error` (the earlier answer stays). After Sync GL posts, `ledgerChanged` runs every
// kept report and list again with the arguments it last ran with, and counts `ledgerRevision` up for the
// reports a tab keeps itself, so the figures on screen are the ledger's as it now stands.
import { create } from "zustand";
import { errorText, invoke } from "../lib/bridge";
import { invokeWithRequestKey } from "../lib/requestKey";
import type { ArgsOf } from "../lib/commands";
import type {
  Account,
  BalanceSheet,
  IncomeStatement,
  JournalEntry,
  JournalEntryDetail,
  RegisterLine,
  TrialBalance,
} from "./commands";

/** A manual entry as the card posts it (the store adds the request key). */
export type ManualEntry = Omit<ArgsOf<"create_manual_je">, "requestKey">;

export interface AccountingState {
  accounts: Account[];
  entries: JournalEntry[];
  trialBalance: TrialBalance | null;
  incomeStatement: IncomeStatement | null;
  balanceSheet: BalanceSheet | null;
  register: RegisterLine[] | null;
  detail: JournalEntryDetail | null;
  loading: boolean;
  error: string | null;
  /** Counts the postings made from this screen; a tab that keeps its own report runs it again on a change. */
  ledgerRevision: number;
  ledgerChanged(): Promise<void>;
  fetchAccounts(includeInactive: boolean): Promise<void>;
  fetchEntries(from: string, to: string): Promise<void>;
  fetchDetail(id: string): Promise<void>;
  closeDetail(): void;
  fetchTrialBalance(asOf: string): Promise<void>;
  fetchIncomeStatement(from: string, to: string): Promise<void>;
  fetchBalanceSheet(asOf: string): Promise<void>;
  fetchRegister(accountId: string, from: string, to: string): Promise<void>;
  createAccount(input: { accountNumber: string; name: string; accountType: string; normalBalance: string; description: string }): Promise<void>;
  /** Resolves to the posted entry's id. */
  postManualEntry(entry: ManualEntry): Promise<string>;
}

/** An empty field is sent as null. */
export const orNull = (text: string): string | null => (text.trim() === "" ? null : text);

/** The answers that show ledger figures, each run again after a posting. */
const LEDGER_ANSWERS = ["entries", "trialBalance", "incomeStatement", "balanceSheet", "register"] as const;
type LedgerAnswer = (typeof LEDGER_ANSWERS)[number];
const isLedgerAnswer = (key: keyof AccountingState): key is LedgerAnswer => (LEDGER_ANSWERS as readonly string[]).includes(key);

export const useAccountingStore = create<AccountingState>()((set, get) => {
  const lastRuns = new Map<LedgerAnswer, () => Promise<void>>();
  /** Keeps the call's answer as `key`. */
  const fetchInto = async <K extends keyof AccountingState>(key: K, call: () => Promise<AccountingState[K]>) => {
    if (isLedgerAnswer(key)) lastRuns.set(key, () => fetchInto(key, call));
    set({ loading: true, error: null });
    try {
      const patch: Partial<AccountingState> = { loading: false };
      patch[key] = await call();
      set(patch);
    } catch (e) {
      set({ error: errorText(e), loading: false });
    }
  };
  return {
    accounts: [],
    entries: [],
    trialBalance: null,
    incomeStatement: null,
    balanceSheet: null,
    register: null,
    detail: null,
    loading: false,
    error: null,
    ledgerRevision: 0,
    ledgerChanged: async () => {
      set({ ledgerRevision: get().ledgerRevision + 1 });
      await Promise.all([...lastRuns.values()].map((rerun) => rerun()));
    },
    fetchAccounts: (includeInactive) => fetchInto("accounts", () => invoke("list_accounts", { includeInactive })),
    fetchEntries: (from, to) => fetchInto("entries", () => invoke("list_journal_entries", { from: orNull(from), to: orNull(to) })),
    fetchDetail: (id) => fetchInto("detail", () => invoke("get_journal_entry_detail", { id })),
    closeDetail: () => set({ detail: null }),
    fetchTrialBalance: (asOf) => fetchInto("trialBalance", () => invoke("trial_balance", { asOf: orNull(asOf) })),
    fetchIncomeStatement: (from, to) => fetchInto("incomeStatement", () => invoke("income_statement", { from, to })),
    fetchBalanceSheet: (asOf) => fetchInto("balanceSheet", () => invoke("balance_sheet", { asOf: orNull(asOf) })),
    fetchRegister: (accountId, from, to) =>
      fetchInto("register", () => invoke("account_register", { accountId, from: orNull(from), to: orNull(to) })),
    createAccount: async ({ description, ...rest }) => {
      await invoke("create_account", { ...rest, description: orNull(description) });
    },
    postManualEntry: (entry) => invokeWithRequestKey("create_manual_je", entry),
  };
});
