// Accounts, fiscal periods, journal entries, the statements, the reports and the ledger sync: each command's arguments and its result.
import type { Untyped } from "./command";

export interface LedgerCommands {
  account_register: Untyped;
  balance_sheet: Untyped;
  cash_flow_statement: Untyped;
  create_account: Untyped;
  create_manual_je: Untyped;
  get_ar_aging: Untyped;
  get_dashboard_kpis: Untyped;
  get_inventory_valuation: Untyped;
  get_journal_entry_detail: Untyped;
  get_low_stock_parts: Untyped;
  get_monthly_trends: Untyped;
  get_pipeline_figures: Untyped;
  get_sales_summary: Untyped;
  global_search: Untyped;
  income_statement: Untyped;
  list_accounts: Untyped;
  list_fiscal_periods: Untyped;
  list_journal_entries: Untyped;
  set_period_lock: Untyped;
  sync_gl: Untyped;
  trial_balance: Untyped;
  update_account: Untyped;
}
