// Notes, attachments, activity, users and sessions, sample data, files, backups, restore, diagnostics, the audit log, the demo clean-up and the assistant: each command's arguments and its result.
import type { Untyped } from "./command";

export interface SystemCommands {
  ask_local_model: Untyped;
  authenticate_user: Untyped;
  backup_auto: Untyped;
  backup_database: Untyped;
  choose_restore_backup: Untyped;
  cleanup_demo: Untyped;
  collect_diagnostic_bundle: Untyped;
  create_backup: Untyped;
  create_note: Untyped;
  create_user_with_password: Untyped;
  delete_attachment: Untyped;
  delete_note: Untyped;
  get_app_info: Untyped;
  get_backup_status: Untyped;
  get_customer_activity: Untyped;
  get_customer_detail: Untyped;
  get_data_dir: Untyped;
  get_event_log: Untyped;
  get_health_report: Untyped;
  get_note_counts: Untyped;
  get_vendor_activity: Untyped;
  get_vendor_detail: Untyped;
  list_attachments: Untyped;
  list_audit_log: Untyped;
  list_auto_backups: Untyped;
  list_notes: Untyped;
  list_recent_notes: Untyped;
  list_users: Untyped;
  logout: Untyped;
  open_attachment: Untyped;
  open_file: Untyped;
  pick_files: Untyped;
  pin_note: Untyped;
  register_demo_record: Untyped;
  reset_business_data: Untyped;
  restore_database: Untyped;
  save_export_file: Untyped;
  seed_full_sample_data: Untyped;
  seed_sample_data: Untyped;
  seed_trend_data: Untyped;
  update_note: Untyped;
  upload_attachment: Untyped;
  upload_attachment_data: Untyped;
  validate_session: Untyped;
}
