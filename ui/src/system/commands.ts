// The app and its data folder, sample data, file picking, backups and restore, diagnostics and the demo clean-up: each command's arguments and its result.
import type { Command, NoArgs } from "../lib/commands/command";

// ---- notes ----------------------------------------------------------------------------------------

/** A note on one record. `created_by` is "" when no author was given. */
export interface Note {
  id: string;
  entity_type: string;
  entity_id: string;
  note_text: string;
  created_by: string;
  is_pinned: boolean;
  created_at: string;
  updated_at: string;
}

/** A note of the newest-notes list, with the label (number and name) of the record it hangs on. */
export interface RecentNote {
  id: string;
  entity_type: string;
  entity_id: string;
  entity_label: string;
  note_text: string;
  created_by: string;
  created_at: string;
}

export interface CreateNoteInput {
  entity_type: string;
  entity_id: string;
  note_text: string;
  created_by?: string | null;
}

export interface UpdateNoteInput {
  id: string;
  note_text: string;
}

/** The number of notes of each record of one type, by record id; records without notes are absent. */
export type NoteCounts = Record<string, number>;

// ---- attachments ----------------------------------------------------------------------------------

/** A file attached to a record. `file_path` names the stored copy; `file_size` is in bytes. */
export interface Attachment {
  id: string;
  entity_type: string;
  entity_id: string;
  file_name: string;
  file_path: string;
  file_size: number;
  mime_type: string;
  created_at: string;
}

// ---- customer and vendor detail and activity ------------------------------------------------------

export interface Contact {
  id: string;
  first_name: string;
  last_name: string | null;
  email: string | null;
  phone: string | null;
  title: string | null;
  is_primary: boolean;
}

/** A customer as its detail panel shows it, active or not, with its contacts. */
export interface CustomerDetailRecord {
  id: string;
  customer_number: string;
  name: string;
  email: string | null;
  phone: string | null;
  address: string | null;
  terms: string | null;
  credit_limit: number | null;
  credit_balance: number;
  is_active: boolean;
  created_at: string;
  contacts: Contact[];
}

export interface CustomerActivityOrder {
  id: string;
  order_number: string;
  status: string;
  total: number;
  created_at: string;
}

export interface CustomerActivityInvoice {
  id: string;
  invoice_number: string;
  status: string;
  total: number;
  balance_due: number;
  due_date: string | null;
  created_at: string;
}

/**
 * A customer's figures over all its documents, and its newest orders and invoices (200 of each, newest
 * first). `outstanding_ar` is the balance due of the invoices neither paid nor void; `last_order_date` the
 * newest order's date; `avg_pay_days` the days from invoice to payment, null without payments.
 */
export interface CustomerActivity {
  total_revenue: number;
  outstanding_ar: number;
  open_order_count: number;
  last_order_date: string | null;
  ytd_sales: number;
  last_year_sales: number;
  avg_pay_days: number | null;
  orders: CustomerActivityOrder[];
  invoices: CustomerActivityInvoice[];
}

/** A vendor as its detail panel shows it, active or not, with its contacts. */
export interface VendorDetailRecord {
  id: string;
  vendor_code: string;
  name: string;
  email: string | null;
  phone: string | null;
  address: string | null;
  terms: string | null;
  lead_time_days: number | null;
  is_active: boolean;
  created_at: string;
  contacts: Contact[];
}

/** A vendor's purchasing figures; `avg_lead_days` covers the received orders, null when there are none. */
export interface VendorActivity {
  ytd_spend: number;
  last_year_spend: number;
  total_po_count: number;
  avg_lead_days: number | null;
  last_po_date: string | null;
}

// ---- users and sessions ---------------------------------------------------------------------------

export interface CreateUserInput {
  username: string;
  email?: string | null;
  password: string;
  role: string;
  display_name?: string | null;
}

export interface UserSummary {
  id: string;
  username: string;
  email: string | null;
  role: string;
  is_active: boolean;
  created_at: string;
}

/** The user a live session belongs to. */
export interface SessionUser {
  user_id: string;
  username: string;
  role: string;
}

/** A signed-in user: who, and the session id that later commands carry. */
export interface AuthUser extends SessionUser {
  display_name: string | null;
  session_id: string;
}

// ---- sample data ----------------------------------------------------------------------------------

export interface SampleDataSeeded {
  pos_created: number;
  lines_created: number;
  lines_moved: number;
}

export interface FullSampleDataSeeded {
  customers_created: number;
  vendors_created: number;
  parts_created: number;
  contacts_created: number;
  quotes_created: number;
  sales_orders_created: number;
  invoices_created: number;
  pos_created: number;
  po_lines_created: number;
}

export interface TrendDataSeeded {
  sales_orders_created: number;
  pos_created: number;
  invoices_created: number;
}

// ---- backups --------------------------------------------------------------------------------------

/** A backup file. Only a backup just made is verified and has its events counted; a listed one has null. */
export interface BackupInfo {
  path: string;
  size_bytes: number;
  created_at: string;
  event_count: number | null;
  verified: boolean;
}

/** An attachment file a backup could not read, with the reason. */
export interface SkippedAttachment {
  id: string;
  error: string;
}

/** A verified manual backup; `skipped_attachments` is present only when some attachment could not be read. */
export interface ManualBackup extends BackupInfo {
  skipped_attachments?: SkippedAttachment[];
}

// ---- diagnostics ----------------------------------------------------------------------------------

export type HealthStatus = "Healthy" | "Degraded" | "Unhealthy";

/** One graded check ("database", "event_store", "disk_space", "wal"). */
export interface SubsystemHealth {
  name: string;
  status: HealthStatus;
  message: string;
  latency_ms: number;
}

/** The checks, the worst grade being `overall`. */
export interface HealthReport {
  overall: HealthStatus;
  subsystems: SubsystemHealth[];
  checked_at: string;
}

/** A stored event; `checksum_valid` is false when its content no longer matches its checksum. */
export interface EventLogEntry {
  sequence_id: number;
  event_id: string;
  event_type: string;
  aggregate_type: string;
  aggregate_id: string;
  created_at: string;
  checksum_valid: boolean;
  /** Asked for with `withNames`: what the aggregate is known by (a board purchase order's number, also for its
   * lines; a KPI snapshot's week), when there is one. */
  aggregate_number?: string | null;
}

export interface AppInfo {
  version: string;
  data_dir: string;
  db_size_bytes: number;
  event_count: number;
  schema_version: number;
  company_name: string;
}

/** The written diagnostic bundle (a ZIP file). */
export interface BundleInfo {
  path: string;
  size_bytes: number;
  file_count: number;
}

// ---- audit log ------------------------------------------------------------------------------------

/** One audited change. `old_data` and `new_data` are the stored JSON texts, not parsed. */
export interface AuditEntry {
  id: string;
  user_id: string | null;
  action: string;
  entity_type: string;
  entity_id: string;
  old_data: string | null;
  new_data: string | null;
  created_at: string;
}

/** The filters of the audit log; `limit` defaults to 100 and a negative one lists every row. */
export interface AuditLogFilter {
  entityType?: string | null;
  entityId?: string | null;
  action?: string | null;
  limit?: number | null;
}

// ---- demo clean-up --------------------------------------------------------------------------------

/** The records the workflow demo created; the back end also takes the eleven ids as an array in this order. */
export interface DemoCleanupInput {
  vendor_id?: string | null;
  rod_id?: string | null;
  cap_id?: string | null;
  actuator_id?: string | null;
  bom_id?: string | null;
  po_id?: string | null;
  customer_id?: string | null;
  quote_id?: string | null;
  so_id?: string | null;
  invoice_id?: string | null;
  wo_id?: string | null;
}

/** The records to attach to, list the attachments or notes of, and so on. */
export interface RecordRef {
  entityType: string;
  entityId: string;
}

export interface SystemCommands {
  backup_auto: Command<{ label: string }, string>;
  backup_database: Command<NoArgs, string>;
  choose_restore_backup: Command<NoArgs, string | null>;
  cleanup_demo: Command<{ input: DemoCleanupInput | (string | null)[] }, null>;
  collect_diagnostic_bundle: Command<{ description: string }, BundleInfo>;
  create_backup: Command<NoArgs, ManualBackup>;
  get_app_info: Command<NoArgs, AppInfo>;
  get_backup_status: Command<{ withChecks?: boolean }, BackupInfo[]>;
  get_data_dir: Command<NoArgs, string>;
  get_event_log: Command<{ limit?: number | null; withNames?: boolean }, EventLogEntry[]>;
  get_health_report: Command<NoArgs, HealthReport>;
  list_auto_backups: Command<NoArgs, string[]>;
  register_demo_record: Command<{ kind: string; id: string }, null>;
  reset_business_data: Command<{ confirmation: string }, string>;
  restore_database: Command<{ srcPath: string }, null>;
  restore_uploaded_backup: Command<{ data: number[] }, null>;
  seed_full_sample_data: Command<NoArgs, FullSampleDataSeeded>;
  seed_sample_data: Command<NoArgs, SampleDataSeeded>;
  seed_trend_data: Command<NoArgs, TrendDataSeeded>;
}
