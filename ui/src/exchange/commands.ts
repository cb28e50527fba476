// Reports and the dashboard, global search, notes, attachments and files, the CSV imports and exports, and the local model: each command's arguments and its result.
import type { Command, NoArgs } from "../lib/commands/command";
import type { AgedDocument, AgingBucket, DashboardKpis, InventoryRow, LowStockPart, MonthlyTrend, PipelineFigures, SalesSummary, SearchHit } from "../ledger/commands";
import type { CsvImportArgs, CsvImportResult, CsvPreview } from "../master_data/commands";
import type { Attachment, CreateNoteInput, Note, NoteCounts, RecentNote, RecordRef, UpdateNoteInput } from "../system/commands";

export interface ExchangeCommands {
  ask_local_model: Command<{ question: string }, string | null>;
  create_note: Command<{ input: CreateNoteInput }, { id: string }>;
  delete_attachment: Command<{ id: string }, null>;
  delete_note: Command<{ id: string }, null>;
  export_boms_csv: Command<NoArgs, string>;
  export_customers_csv: Command<NoArgs, string>;
  export_invoices_csv: Command<NoArgs, string>;
  export_journal_entries_csv: Command<NoArgs, string>;
  export_native_pos_csv: Command<NoArgs, string>;
  export_parts_csv: Command<NoArgs, string>;
  export_quickbooks_iif: Command<NoArgs, string>;
  export_sales_orders_csv: Command<NoArgs, string>;
  export_vendors_csv: Command<NoArgs, string>;
  export_work_orders_csv: Command<NoArgs, string>;
  get_ar_aging: Command<NoArgs, AgingBucket[]>;
  get_dashboard_kpis: Command<NoArgs, DashboardKpis>;
  get_inventory_valuation: Command<NoArgs, InventoryRow[]>;
  get_low_stock_parts: Command<NoArgs, LowStockPart[]>;
  get_monthly_trends: Command<{ months?: number | null }, MonthlyTrend[]>;
  get_note_counts: Command<{ entityType: string }, NoteCounts>;
  get_pipeline_figures: Command<NoArgs, PipelineFigures>;
  get_sales_summary: Command<{ fromDate?: string | null; toDate?: string | null }, SalesSummary>;
  global_search: Command<{ query: string; limit?: number | null }, SearchHit[]>;
  import_customers_csv: Command<CsvImportArgs, CsvImportResult>;
  import_parts_csv: Command<CsvImportArgs, CsvImportResult>;
  import_vendors_csv: Command<CsvImportArgs, CsvImportResult>;
  list_ar_aging_invoices: Command<{ bucket: string }, AgedDocument[]>;
  list_attachments: Command<RecordRef, Attachment[]>;
  list_notes: Command<RecordRef, Note[]>;
  list_recent_notes: Command<{ limit?: number | null; search?: string | null }, RecentNote[]>;
  open_attachment: Command<{ filePath: string }, null>;
  open_file: Command<{ path: string }, null>;
  pick_files: Command<NoArgs, string[]>;
  pin_note: Command<{ id: string; pinned: boolean }, null>;
  preview_csv_import: Command<CsvImportArgs & { kind: "customers" | "vendors" | "parts" }, CsvPreview>;
  save_export_file: Command<{ data: number[]; filename: string; kind?: string | null }, string>;
  update_note: Command<{ input: UpdateNoteInput }, null>;
  upload_attachment: Command<RecordRef & { sourcePath: string }, string>;
  upload_attachment_data: Command<RecordRef & { fileName: string; data: number[] }, string>;
}
