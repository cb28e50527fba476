// The command records, grouped by the subsystem that owns each command. A row starts from what a caller needs
// (read, write, admin, open) and adds what sets the command apart: it runs asynchronously, takes no state,
// waits on the network, copies large files, or may be a chain step with the argument keys it reads.
#include "app/ipc/command_records.h"

namespace plixa {

namespace {
constexpr CommandRecord read(std::string_view name, int subsystem) { return {name, subsystem, Access::Read}; }
constexpr CommandRecord write(std::string_view name, int subsystem) { return {name, subsystem, Access::Write}; }
constexpr CommandRecord admin(std::string_view name, int subsystem) { return {name, subsystem, Access::Admin}; }
constexpr CommandRecord open(std::string_view name, int subsystem) { return {name, subsystem, Access::Open}; }

constexpr size_t kInterfaceCommands = 255;

constexpr std::array kRecords = std::to_array<CommandRecord>({
    // 2: Command surface
    read("list_audit_log", 2),
    open("create_user_with_password", 2),
    open("authenticate_user", 2),
    open("validate_session", 2),
    admin("list_users", 2),
    // 3: Production board and event store
    write("create_po", 3),
    write("update_po", 3),
    write("close_po", 3),
    read("list_pos", 3),
    read("get_po_detail", 3),
    write("add_order_line", 3),
    write("move_order_line", 3),
    write("update_promise_date", 3),
    write("complete_order_line", 3),
    read("get_order_line_history", 3),
    read("get_production_board", 3),
    read("get_historical_board", 3),
    write("take_daily_snapshot", 3),
    read("get_current_kpis", 3),
    read("get_kpi_history", 3),
    write("take_kpi_snapshot", 3),
    read("list_stations", 3),
    read("fetch_production_board", 3).asynchronous(),
    // 4: Master data
    read("get_company", 4),
    write("update_company", 4),
    write("complete_onboarding", 4),
    write("create_customer", 4).chain_step("input"),
    write("update_customer", 4),
    write("delete_customer", 4).chain_step("id"),
    read("list_customers", 4),
    read("get_customer_detail", 4),
    read("get_customer_activity", 4),
    write("create_vendor", 4).chain_step("input"),
    write("update_vendor", 4),
    write("delete_vendor", 4).chain_step("id"),
    read("list_vendors", 4),
    read("get_vendor_detail", 4),
    read("get_vendor_activity", 4),
    write("create_part", 4).chain_step("input"),
    write("update_part", 4),
    write("delete_part", 4),
    read("list_parts", 4),
    write("create_contact", 4),
    write("delete_contact", 4),
    read("get_part_where_used", 4),
    write("backfill_preferred_vendors", 4),
    // 5: General ledger and accounting
    read("list_tax_rates", 5),
    write("create_tax_rate", 5),
    write("update_tax_rate", 5),
    write("delete_tax_rate", 5),
    write("sync_gl", 5).chain_step(),
    read("list_accounts", 5),
    admin("create_account", 5),
    admin("update_account", 5),
    read("list_journal_entries", 5),
    read("get_journal_entry_detail", 5),
    write("create_manual_je", 5),
    read("trial_balance", 5),
    read("income_statement", 5),
    read("balance_sheet", 5),
    read("account_register", 5),
    read("cash_flow_statement", 5),
    read("list_fiscal_periods", 5),
    admin("set_period_lock", 5),
    read("list_product_classes", 5),
    read("get_product_class", 5),
    write("create_product_class", 5),
    write("update_product_class", 5),
    write("delete_product_class", 5),
    write("assign_parts_to_class", 5),
    write("backfill_classes_from_category", 5),
    read("get_class_mapping_coverage", 5),
    // 6: Bills of materials and inventory
    write("create_bom", 6),
    write("delete_bom", 6),
    write("add_bom_line", 6),
    write("remove_bom_line", 6),
    read("list_boms", 6),
    read("get_bom_detail", 6),
    write("update_bom", 6),
    write("add_bom_line_substitute", 6),
    write("remove_bom_line_substitute", 6),
    write("link_sub_bom", 6),
    read("get_bom_tree", 6),
    read("explode_bom", 6),
    read("get_bom_line_substitutes", 6),
    write("add_bom_operation", 6),
    write("remove_bom_operation", 6),
    read("list_bom_operations", 6),
    write("create_adjustment", 6).chain_step("input"),
    read("list_adjustments", 6),
    write("create_lot", 6),
    write("consume_lot", 6),
    write("reserve_lot", 6),
    write("quarantine_lot", 6),
    read("list_lots_for_part", 6),
    // 7: Sales
    write("create_sales_order", 7).chain_step("input"),
    write("update_sales_order_status", 7).chain_step("id", "status"),
    write("add_so_line", 7),
    write("remove_so_line", 7),
    read("list_sales_orders", 7),
    read("get_sales_order_detail", 7),
    write("create_quote", 7).chain_step("input"),
    write("update_quote", 7),
    write("convert_quote_to_order", 7).chain_step("quoteId"),
    read("list_quotes", 7),
    read("get_quote_detail", 7),
    write("generate_invoice", 7).chain_step("salesOrderId", "dueDate?"),
    write("update_invoice", 7),
    write("record_payment", 7).chain_step("invoiceId", "amount"),
    read("list_invoices", 7),
    read("get_invoice_detail", 7),
    write("ship_so_line", 7),
    write("create_shipment", 7),
    read("list_shipments", 7),
    // 8: Receivables, recurring invoices and returns
    write("create_recurring_invoice", 8),
    write("delete_recurring_invoice", 8),
    write("toggle_recurring_invoice", 8),
    write("generate_due_invoices", 8),
    read("list_recurring_invoices", 8),
    write("apply_credit", 8),
    write("create_rma", 8),
    write("add_rma_line", 8),
    write("remove_rma_line", 8),
    write("authorize_rma", 8),
    write("receive_rma", 8),
    write("close_rma", 8),
    read("list_rmas", 8),
    read("get_rma_detail", 8),
    read("list_payment_terms", 8),
    read("get_ar_aging_summary", 8),
    // 9: Purchasing and payables
    read("get_purchase_units", 9),
    write("set_purchase_units", 9),
    write("create_native_po", 9).chain_step("input"),
    write("send_native_po", 9).chain_step("poId"),
    write("receive_native_po", 9).chain_step("poId"),
    write("cancel_native_po", 9),
    read("list_native_pos", 9),
    write("receive_native_po_lines", 9),
    read("get_native_po_detail", 9),
    write("create_reorder_pos", 9),
    write("create_vendor_bill", 9),
    write("record_bill_payment", 9),
    write("reverse_bill_payment", 9),
    read("get_bill_payment_history", 9),
    write("void_vendor_bill", 9),
    read("list_vendor_bills", 9),
    read("get_ap_aging", 9),
    write("void_vendor_bill_with_reversal", 9),
    read("analyze_shortages", 9),
    write("generate_shortage_pos", 9),
    read("list_shortage_pos", 9),
    // 10: Work orders and production costing
    write("create_work_order", 10).chain_step("input"),
    write("start_work_order", 10).chain_step("id"),
    write("complete_work_order", 10).chain_step("id"),
    write("cancel_work_order", 10),
    read("list_work_orders", 10),
    read("get_work_order_detail", 10),
    read("get_wo_pick_list", 10),
    write("update_work_order", 10),
    write("add_wo_operation", 10),
    write("remove_wo_operation", 10),
    write("start_wo_operation", 10),
    write("complete_wo_operation", 10),
    write("record_wo_labor", 10),
    read("get_wo_operations", 10),
    read("get_wo_job_cost", 10),
    read("list_work_orders_for_gantt", 10),
    // 11: Corrective operations and safety checks
    read("check_customer_safety", 11),
    read("check_vendor_safety", 11),
    read("check_part_safety", 11),
    write("restore_customer", 11),
    write("restore_vendor", 11),
    write("restore_part", 11),
    read("check_qoh_before_issue", 11),
    read("check_payment_safety", 11),
    read("get_invoice_recovery", 11),
    read("get_production_history", 11),
    write("report_production", 11),
    write("resolve_rework", 11),
    write("correct_po_receipt", 11),
    write("issue_rma_credit", 11),
    write("refund_customer_credit", 11),
    write("reverse_invoice_credit", 11),
    write("reverse_invoice_payment", 11),
    // 12: Chains, scheduling, mobile link and webhooks
    write("generate_pairing_qr", 12),
    read("list_webhooks", 12),
    write("create_webhook", 12),
    write("delete_webhook", 12),
    write("toggle_webhook", 12),
    open("list_webhook_events", 12).without_state(),
    open("test_webhook", 12).without_state().waiting_on_network(),
    write("sync_chains", 12),
    read("list_shared_chains", 12),
    write("save_shared_chain", 12),
    write("delete_shared_chain", 12),
    write("increment_shared_chain_use", 12),
    read("list_chain_schedules", 12),
    write("begin_scheduled_run", 12),
    write("finish_scheduled_run", 12),
    write("save_chain_schedule", 12),
    write("delete_chain_schedule", 12),
    write("toggle_chain_schedule", 12),
    write("set_mobile_token", 12),
    read("get_chain_cache_count", 12),
    open("execute_link_action", 12),
    // 13: Reports, search, notes, attachments and file exchange
    read("get_dashboard_kpis", 13),
    read("get_inventory_valuation", 13),
    read("get_ar_aging", 13),
    read("get_sales_summary", 13),
    read("get_monthly_trends", 13),
    read("get_low_stock_parts", 13),
    read("save_export_file", 13),
    read("open_file", 13),
    read("export_customers_csv", 13),
    read("export_vendors_csv", 13),
    read("export_parts_csv", 13),
    read("export_sales_orders_csv", 13),
    read("export_invoices_csv", 13),
    read("export_native_pos_csv", 13),
    read("export_work_orders_csv", 13),
    read("export_quickbooks_iif", 13),
    read("export_boms_csv", 13),
    read("export_journal_entries_csv", 13),
    write("import_customers_csv", 13).chain_step("csvData"),
    write("import_vendors_csv", 13).chain_step("csvData"),
    write("import_parts_csv", 13).chain_step("csvData"),
    write("upload_attachment", 13).copying_large_files(),
    read("list_attachments", 13),
    write("delete_attachment", 13),
    read("open_attachment", 13),
    read("pick_files", 13).without_state(),
    read("global_search", 13),
    write("create_note", 13),
    write("update_note", 13),
    write("delete_note", 13),
    write("pin_note", 13),
    read("list_notes", 13),
    read("get_note_counts", 13),
    read("list_recent_notes", 13),
    // 14: Backup, diagnostics and data administration
    read("get_backup_status", 14),
    write("create_backup", 14),
    read("get_app_info", 14),
    write("collect_diagnostic_bundle", 14),
    write("seed_sample_data", 14),
    write("seed_full_sample_data", 14),
    write("seed_trend_data", 14),
    write("backup_database", 14),
    admin("restore_database", 14).copying_large_files(),
    read("choose_restore_backup", 14).asynchronous(),
    admin("reset_business_data", 14).copying_large_files(),
    write("backup_auto", 14),
    read("get_data_dir", 14),
    read("list_auto_backups", 14),
    write("cleanup_demo", 14),
    read("get_event_log", 14),
    read("get_health_report", 14),
    // Beyond the page's interface
    open("logout", 2),
    write("upload_attachment_data", 13).copying_large_files(),
    read("ask_local_model", 1).without_state().waiting_on_network(),
    read("get_pipeline_figures", 13),
    write("register_demo_record", 14),
    read("list_ar_aging_invoices", 13),
    read("list_ap_aging_bills", 9),
    admin("restore_uploaded_backup", 14),
    read("preview_csv_import", 13),
});
static_assert(kRecords.size() >= kInterfaceCommands);
}  // namespace

std::span<const CommandRecord> command_records() { return kRecords; }

std::span<const CommandRecord> interface_command_records() {
  return std::span<const CommandRecord>(kRecords).first(kInterfaceCommands);
}

std::span<const CommandRecord> extra_command_records() {
  return std::span<const CommandRecord>(kRecords).subspan(kInterfaceCommands);
}

const CommandRecord* find_command_record(std::string_view name) {
  for (const CommandRecord& r : kRecords)
    if (r.name == name) return &r;
  return nullptr;
}

bool runs_on_worker(const CommandRecord& record) { return record.mode == Mode::Async || record.waits_on_network; }

bool leaves_the_window_thread(const CommandRecord& record) {
  return runs_on_worker(record) || record.copies_large_files;
}

std::string_view access_word(Access access) {
  switch (access) {
    case Access::Open:
      return "open";
    case Access::Read:
      return "read";
    case Access::Write:
      return "write";
    case Access::Admin:
      return "admin";
  }
  return "write";
}

}  // namespace plixa
