// Accounts, fiscal periods, journal entries, the account register, the statements, product classes, tax rates and the ledger sync: each command's arguments and its result.
import type { Command, IdArgs, NoArgs, RequestKey } from "../lib/commands/command";
import type { ClassMappingCoverage, CreateTaxRateInput, ProductClass, ProductClassInput, TaxRate, UpdateTaxRateInput } from "../master_data/commands";

// ---- chart of accounts, fiscal periods, journal ------------------------------------------------------

export interface Account {
  id: string;
  account_number: string;
  name: string;
  /** "asset", "liability", "equity", "revenue", "cogs" or "expense". */
  account_type: string;
  /** "debit" or "credit". */
  normal_balance: string;
  is_system: boolean;
  is_active: boolean;
  description: string | null;
}

/** A calendar month of the ledger, open or locked. */
export interface FiscalPeriod {
  id: string;
  year: number;
  month: number;
  is_locked: boolean;
  /** When the month was last locked (RFC 3339, UTC), while it is locked. */
  closed_at: string | null;
}

/** A journal entry's header with the sum of its debits. */
export interface JournalEntry {
  id: string;
  entry_number: string;
  entry_date: string;
  description: string;
  /** What posted it ("manual", "invoice", ...); null for entries without a source. */
  source_type: string | null;
  total_debits: number;
  created_at: string;
}

export interface JournalEntryLine {
  account_number: string;
  account_name: string;
  debit: number;
  credit: number;
  description: string | null;
}

export interface JournalEntryDetail {
  id: string;
  entry_number: string;
  entry_date: string;
  description: string;
  source_type: string | null;
  source_id: string | null;
  /** In posting order. */
  lines: JournalEntryLine[];
}

/** One line of a manual entry: an object, or its four values in this order as an array. */
export type ManualJeLine =
  | { account_id: string; debit: number; credit: number; description?: string | null }
  | [accountId: string, debit: number, credit: number, description: string | null];

// ---- statements ------------------------------------------------------------------------------------

export interface TrialBalanceLine {
  account_number: string;
  account_name: string;
  account_type: string;
  normal_balance: string;
  total_debits: number;
  total_credits: number;
  net_balance: number;
}

export interface TrialBalance {
  as_of: string;
  lines: TrialBalanceLine[];
  total_debits: number;
  total_credits: number;
  is_balanced: boolean;
  /** Documents not in the ledger yet (for Sync GL to post, or refused by it); null when that cannot be told. */
  documents_waiting: number | null;
}

export interface IncomeStatementLine {
  account_number: string;
  account_name: string;
  amount: number;
}

export interface IncomeStatement {
  from_date: string;
  to_date: string;
  revenue: IncomeStatementLine[];
  total_revenue: number;
  cogs: IncomeStatementLine[];
  total_cogs: number;
  gross_profit: number;
  expenses: IncomeStatementLine[];
  total_expenses: number;
  net_income: number;
}

export interface BalanceSheetLine {
  account_number: string;
  account_name: string;
  balance: number;
}

export interface BalanceSheet {
  as_of: string;
  assets: BalanceSheetLine[];
  total_assets: number;
  liabilities: BalanceSheetLine[];
  total_liabilities: number;
  equity: BalanceSheetLine[];
  /** The equity accounts' balances plus the year's net income to date. */
  total_equity: number;
  net_income_ytd: number;
  total_liabilities_and_equity: number;
  is_balanced: boolean;
  /** Documents not in the ledger yet (for Sync GL to post, or refused by it); null when that cannot be told. */
  documents_waiting: number | null;
}

/** One journal line of an account's register, with the account's balance after it. */
export interface RegisterLine {
  entry_number: string;
  entry_date: string;
  description: string;
  debit: number;
  credit: number;
  running_balance: number;
}

export interface CashFlowStatement {
  from_date: string;
  to_date: string;
  cash_from_customers: number;
  cash_to_vendors: number;
  other_operating: number;
  net_operating: number;
  net_investing: number;
  net_financing: number;
  net_change: number;
  beginning_cash: number;
  ending_cash: number;
}

// ---- dashboard figures and reports -----------------------------------------------------------------

export interface DashboardKpis {
  total_customers: number;
  total_vendors: number;
  total_parts: number;
  inventory_value: number;
  open_so_count: number;
  open_so_value: number;
  open_quote_count: number;
  open_quote_value: number;
  overdue_invoice_count: number;
  overdue_invoice_value: number;
  low_stock_alert_count: number;
  open_po_count: number;
  open_po_value: number;
  active_wo_count: number;
}

/** The figures of the business flow diagram, over every record. */
export interface PipelineFigures {
  vendors_total: number;
  vendors_active: number;
  po_total: number;
  /** Draft or sent. */
  po_open: number;
  po_open_value: number;
  po_received_value: number;
  parts_active: number;
  inventory_value: number;
  units_on_hand: number;
  low_stock: number;
  bom_count: number;
  bom_avg_cost: number;
  wo_total: number;
  wo_open: number;
  wo_open_units: number;
  wo_complete: number;
  customers_total: number;
  customers_active: number;
  quotes_total: number;
  quotes_open: number;
  quotes_open_value: number;
  /** Whole per cent of the quotes that became sales orders. */
  quote_conversion: number;
  so_total: number;
  so_open: number;
  so_value: number;
  invoice_total: number;
  billed: number;
  ar_outstanding: number;
  collected: number;
  /** The count of overdue invoices. */
  overdue: number;
  /** Whole per cent. */
  margin: number;
  /** Whole per cent. */
  collected_percent: number;
}

export interface InventoryRow {
  part_number: string;
  description: string | null;
  category: string | null;
  qoh: number;
  avg_cost: number;
  /** qoh × avg_cost. */
  extended_value: number;
}

export interface AgingBucket {
  /** "Current", "1-30 days", "31-60 days", "61-90 days" or "90+ days". */
  bucket: string;
  count: number;
  total: number;
}

/** One invoice or bill of an aging bucket. */
export interface AgedDocument {
  id: string;
  /** The invoice's or bill's number. */
  number: string;
  /** The customer's or vendor's name. */
  party_name: string;
  due_date: string | null;
  /** 0 while not yet due; null without a due date. */
  days_past_due: number | null;
  balance_due: number;
}

export interface TopCustomer {
  customer_name: string;
  order_count: number;
  total_revenue: number;
}

export interface SalesSummary {
  total_orders: number;
  total_revenue: number;
  top_customers: TopCustomer[];
}

export interface MonthlyTrend {
  /** "YYYY-MM". */
  month: string;
  revenue: number;
  costs: number;
  payments_received: number;
}

export interface LowStockPart {
  id: string;
  part_number: string;
  description: string | null;
  category: string | null;
  qoh: number;
  reorder_point: number;
  /** reorder_point − qoh. */
  units_below: number;
}

export interface SearchHit {
  id: string;
  /** "customers", "vendors", "parts", "sales_orders", "invoices" or "purchasing". */
  entity_type: string;
  title: string;
  /** May be empty. */
  subtitle: string;
  /** The document's status; null for customers, vendors and parts. */
  badge: string | null;
}

// ---- back-posting ----------------------------------------------------------------------------------

/** A document the back-posting could not post, with the ledger's message. */
export interface GlSyncFailure {
  source_type: string;
  source_id: string;
  /** The invoice, bill or PO number, or the part number of a stock issue. */
  number: string;
  error: string;
}

export interface GlSyncResult {
  invoices_posted: number;
  payments_posted: number;
  bills_posted: number;
  bill_payments_posted: number;
  po_receipts_posted: number;
  /** The five above plus stock issues. */
  total_entries_created: number;
  class_mapped_lines: number;
  fallback_lines: number;
  /** Lines that fell back to a system account, by slot (only slots above zero). */
  fallback_by_slot: Record<string, number>;
  /** Present only when some document could not be posted. */
  failed?: GlSyncFailure[];
}

export interface LedgerCommands {
  account_register: Command<{ accountId: string; from?: string | null; to?: string | null }, RegisterLine[]>;
  assign_parts_to_class: Command<{ partIds: string[]; classId?: string | null }, number>;
  backfill_classes_from_category: Command<NoArgs, [number, number]>;
  balance_sheet: Command<{ asOf?: string | null }, BalanceSheet>;
  cash_flow_statement: Command<{ from: string; to: string }, CashFlowStatement>;
  create_account: Command<{ accountNumber: string; name: string; accountType: string; normalBalance: string; description?: string | null }, string>;
  create_manual_je: Command<{ entryDate: string; description: string; lines: ManualJeLine[] } & RequestKey, string>;
  create_product_class: Command<{ input: ProductClassInput }, string>;
  create_tax_rate: Command<{ input: CreateTaxRateInput }, { id: string }>;
  delete_product_class: Command<IdArgs, string>;
  delete_tax_rate: Command<IdArgs, null>;
  get_class_mapping_coverage: Command<NoArgs, ClassMappingCoverage>;
  get_journal_entry_detail: Command<{ id: string }, JournalEntryDetail>;
  get_product_class: Command<IdArgs, ProductClass>;
  income_statement: Command<{ from: string; to: string }, IncomeStatement>;
  list_accounts: Command<{ includeInactive: boolean }, Account[]>;
  list_fiscal_periods: Command<NoArgs, FiscalPeriod[]>;
  list_journal_entries: Command<{ from?: string | null; to?: string | null }, JournalEntry[]>;
  list_product_classes: Command<{ includeInactive?: boolean | null }, ProductClass[]>;
  list_tax_rates: Command<{ includeInactive?: boolean | null }, TaxRate[]>;
  set_period_lock: Command<{ year: number; month: number; lock: boolean; sessionId?: string }, FiscalPeriod>;
  sync_gl: Command<NoArgs, GlSyncResult>;
  trial_balance: Command<{ asOf?: string | null }, TrialBalance>;
  update_account: Command<{ id: string; name?: string | null; description?: string | null; isActive?: boolean | null }, null>;
  update_product_class: Command<IdArgs & { input: ProductClassInput }, null>;
  update_tax_rate: Command<{ input: UpdateTaxRateInput }, null>;
}
