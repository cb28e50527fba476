// The accounting screen's store: the account list, the journal-entry list, the last reports and the
// selected entry's detail. Every fetch sets `loading`, clears `error`, keeps its answer, and on failure
// keeps the message as `error` (the earlier answer stays).
import { create } from "zustand";
import { errorText, invoke, type Args, invokeByName } from "../../lib/bridge";
import { invokeWithRequestKey } from "../../lib/requestKey";
import type { JsonRecord } from "../../stores/patterns";
import type { CommandName } from "../../lib/commands";

export interface Account {
  id: string;
  account_number: string;
  name: string;
  account_type: string;
  normal_balance: string;
  is_system: boolean;
  is_active: boolean;
  description: string | null;
}

export interface JournalEntry {
  id: string;
  entry_number: string;
  entry_date: string;
  description: string;
  source_type: string | null;
  total_debits: number;
}

export interface AccountingState {
  accounts: Account[];
  entries: JournalEntry[];
  trialBalance: JsonRecord | null;
  incomeStatement: JsonRecord | null;
  balanceSheet: JsonRecord | null;
  register: JsonRecord[] | null;
  detail: JsonRecord | null;
  loading: boolean;
  error: string | null;
  fetchAccounts(includeInactive: boolean): Promise<void>;
  fetchEntries(from: string, to: string): Promise<void>;
  fetchDetail(id: string): Promise<void>;
  closeDetail(): void;
  fetchTrialBalance(asOf: string): Promise<void>;
  fetchIncomeStatement(from: string, to: string): Promise<void>;
  fetchBalanceSheet(asOf: string): Promise<void>;
  fetchRegister(accountId: string, from: string, to: string): Promise<void>;
  createAccount(input: { accountNumber: string; name: string; accountType: string; normalBalance: string; description: string }): Promise<void>;
  postManualEntry(entry: { entryDate: string; description: string; lines: { account_id: string; debit: number; credit: number; description: string }[] }): Promise<unknown>;
}

/** An empty field is sent as null. */
export const orNull = (text: string): string | null => (text.trim() === "" ? null : text);

export const useAccountingStore = create<AccountingState>()((set) => {
  const fetchInto = async (key: keyof AccountingState, command: CommandName, args: Args = {}) => {
    set({ loading: true, error: null });
    try {
      const answer = await invokeByName(command, args);
      set({ [key]: answer, loading: false } as Partial<AccountingState>);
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
    fetchAccounts: (includeInactive) => fetchInto("accounts", "list_accounts", { includeInactive }),
    fetchEntries: (from, to) => fetchInto("entries", "list_journal_entries", { from: orNull(from), to: orNull(to) }),
    fetchDetail: (id) => fetchInto("detail", "get_journal_entry_detail", { id }),
    closeDetail: () => set({ detail: null }),
    fetchTrialBalance: (asOf) => fetchInto("trialBalance", "trial_balance", { asOf: orNull(asOf) }),
    fetchIncomeStatement: (from, to) => fetchInto("incomeStatement", "income_statement", { from, to }),
    fetchBalanceSheet: (asOf) => fetchInto("balanceSheet", "balance_sheet", { asOf: orNull(asOf) }),
    fetchRegister: (accountId, from, to) => fetchInto("register", "account_register", { accountId, from: orNull(from), to: orNull(to) }),
    createAccount: async ({ description, ...rest }) => {
      await invoke("create_account", { ...rest, description: orNull(description) });
    },
    postManualEntry: (entry) => invokeWithRequestKey("create_manual_je", entry),
  };
});
