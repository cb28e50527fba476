// The command records, each naming its domain: the folder of its handler (app/ipc/<domain>/) and of its
// operation (core/<domain>/). The rows keep the page's interface order, in its groups. A row starts from what
// a caller needs (read, write, admin, open) and adds what sets the command apart: it runs asynchronously, takes
// no state, waits on the network, copies large files, or may be a chain step with the argument keys it reads.
#include "app/ipc/command_records.h"

namespace plixa {

namespace {
// Fills the first three members of CommandRecord by position. Name and domain are both
// string_view, so swapping them would still compile. The other members keep their defaults:
// synchronous, takes the state, no network wait, no large file copy, no chain step. The views
// point at string literals, which live as long as the program.
constexpr CommandRecord read(std::string_view name, std::string_view domain) { return {name, domain, Access::Read}; }
// Write is also the struct's default access, but spelling it out keeps each row's need visible.
// Choosing it has a second effect beyond the session check: is_held_to_bounds answers true for the
// row, so its values are held to their bounds.
constexpr CommandRecord write(std::string_view name, std::string_view domain) { return {name, domain, Access::Write}; }
// Admin rows are held to bounds like the write rows, whatever the command does: list_users is an
// admin row, so is_held_to_bounds answers true for it although its name says it lists.
constexpr CommandRecord admin(std::string_view name, std::string_view domain) { return {name, domain, Access::Admin}; }
// An open row skips both gates that follow from access: checks_the_session answers false even when
// the command takes the state, as with validate_session, and is_held_to_bounds answers false
// because it names only Write and Admin. Whatever an open command must check about its caller or
// its values is therefore left to the command itself.
constexpr CommandRecord open(std::string_view name, std::string_view domain) { return {name, domain, Access::Open}; }

// The split between the two lists is by position alone: indexes 0 to 254 form the interface slice,
// and index 255 onwards the extra one. The group headings inside the table have no effect on it,
// so inserting, removing or moving a row ahead of the split shifts which records fall on each
// side.
constexpr size_t kInterfaceCommands = 255;

// Each modifier returns a changed copy, so calls can be strung together in any order. For example,
// write("generate_invoice", "sales").chain_step("salesOrderId", "dueDate?") gives Access::Write,
// Mode::Sync and a chain that is allowed, with salesOrderId read first and dueDate optional.
// sync_gl calls chain_step() with no keys: it is allowed and both key slots stay empty. A chain
// step has two slots at most. The domain need not match the group a row stands in: record_payment
// is listed among the sales rows but belongs to receivables. Names must be unique, since a lookup
// stops at the first match.
constexpr std::array kRecords = std::to_array<CommandRecord>({
    // Command surface
    read("list_audit_log", "access"),
    open("create_user_with_password", "access"),
    open("authenticate_user", "access"),
    open("validate_session", "access"),
    admin("list_users", "access"),
    // Production board and event store
    write("create_po", "board"),
    write("update_po", "board"),
    write("close_po", "board"),
    read("list_pos", "board"),
    read("get_po_detail", "board"),
    write("add_order_line", "board"),
    write("move_order_line", "board"),
    write("update_promise_date", "board"),
    write("complete_order_line", "board"),
    read("get_order_line_history", "board"),
    read("get_production_board", "board"),
    read("get_historical_board", "board"),
    write("take_daily_snapshot", "board"),
    read("get_current_kpis", "board"),
    read("get_kpi_history", "board"),
    write("take_kpi_snapshot", "board"),
    read("list_stations", "board"),
    read("fetch_production_board", "board").asynchronous(),
    // Master data
    read("get_company", "master_data"),
    write("update_company", "master_data"),
    write("complete_onboarding", "master_data"),
    write("create_customer", "master_data").chain_step("input"),
    write("update_customer", "master_data"),
    write("delete_customer", "master_data").chain_step("id"),
    read("list_customers", "master_data"),
    read("get_customer_detail", "master_data"),
    read("get_customer_activity", "master_data"),
    write("create_vendor", "master_data").chain_step("input"),
    write("update_vendor", "master_data"),
    write("delete_vendor", "master_data").chain_step("id"),
    read("list_vendors", "master_data"),
    read("get_vendor_detail", "master_data"),
    read("get_vendor_activity", "master_data"),
    write("create_part", "master_data").chain_step("input"),
    write("update_part", "master_data"),
    write("delete_part", "master_data"),
    read("list_parts", "master_data"),
    write("create_contact", "master_data"),
    write("delete_contact", "master_data"),
    read("get_part_where_used", "master_data"),
    write("backfill_preferred_vendors", "master_data"),
    // General ledger and accounting
    read("list_tax_rates", "ledger"),
    write("create_tax_rate", "ledger"),
    write("update_tax_rate", "ledger"),
    write("delete_tax_rate", "ledger"),
    write("sync_gl", "ledger").chain_step(),
    read("list_accounts", "ledger"),
    admin("create_account", "ledger"),
    admin("update_account", "ledger"),
    read("list_journal_entries", "ledger"),
    read("get_journal_entry_detail", "ledger"),
    write("create_manual_je", "ledger"),
    read("trial_balance", "ledger"),
    read("income_statement", "ledger"),
    read("balance_sheet", "ledger"),
    read("account_register", "ledger"),
    read("cash_flow_statement", "ledger"),
    read("list_fiscal_periods", "ledger"),
    admin("set_period_lock", "ledger"),
    read("list_product_classes", "ledger"),
    read("get_product_class", "ledger"),
    write("create_product_class", "ledger"),
    write("update_product_class", "ledger"),
    write("delete_product_class", "ledger"),
    write("assign_parts_to_class", "ledger"),
    write("backfill_classes_from_category", "ledger"),
    read("get_class_mapping_coverage", "ledger"),
    // Bills of materials and inventory
    write("create_bom", "inventory"),
    write("delete_bom", "inventory"),
    write("add_bom_line", "inventory"),
    write("remove_bom_line", "inventory"),
    read("list_boms", "inventory"),
    read("get_bom_detail", "inventory"),
    write("update_bom", "inventory"),
    write("add_bom_line_substitute", "inventory"),
    write("remove_bom_line_substitute", "inventory"),
    write("link_sub_bom", "inventory"),
    read("get_bom_tree", "inventory"),
    read("explode_bom", "inventory"),
    read("get_bom_line_substitutes", "inventory"),
    write("add_bom_operation", "inventory"),
    write("remove_bom_operation", "inventory"),
    read("list_bom_operations", "inventory"),
    write("create_adjustment", "inventory").chain_step("input"),
    read("list_adjustments", "inventory"),
    read("get_stock_reference_numbers", "inventory"),
    write("create_lot", "inventory"),
    write("consume_lot", "inventory"),
    write("reserve_lot", "inventory"),
    write("quarantine_lot", "inventory"),
    read("list_lots_for_part", "inventory"),
    // Sales
    write("create_sales_order", "sales").chain_step("input"),
    write("update_sales_order_status", "sales").chain_step("id", "status"),
    write("add_so_line", "sales"),
    write("remove_so_line", "sales"),
    read("list_sales_orders", "sales"),
    read("get_sales_order_detail", "sales"),
    write("create_quote", "sales").chain_step("input"),
    write("update_quote", "sales"),
    write("convert_quote_to_order", "sales").chain_step("quoteId"),
    read("list_quotes", "sales"),
    read("get_quote_detail", "sales"),
    write("generate_invoice", "sales").chain_step("salesOrderId", "dueDate?"),
    write("update_invoice", "sales"),
    write("record_payment", "receivables").chain_step("invoiceId", "amount"),
    read("list_invoices", "sales"),
    read("get_invoice_detail", "sales"),
    write("ship_so_line", "sales"),
    write("create_shipment", "sales"),
    read("list_shipments", "sales"),
    // Receivables, recurring invoices and returns
    write("create_recurring_invoice", "receivables"),
    write("delete_recurring_invoice", "receivables"),
    write("toggle_recurring_invoice", "receivables"),
    write("generate_due_invoices", "receivables"),
    read("list_recurring_invoices", "receivables"),
    write("apply_credit", "receivables"),
    write("create_rma", "receivables"),
    write("add_rma_line", "receivables"),
    write("remove_rma_line", "receivables"),
    write("authorize_rma", "receivables"),
    write("receive_rma", "receivables"),
    write("close_rma", "receivables"),
    read("list_rmas", "receivables"),
    read("get_rma_detail", "receivables"),
    read("list_payment_terms", "receivables"),
    read("get_ar_aging_summary", "receivables"),
    // Purchasing and payables
    read("get_purchase_units", "purchasing"),
    write("set_purchase_units", "purchasing"),
    write("create_native_po", "purchasing").chain_step("input"),
    write("send_native_po", "purchasing").chain_step("poId"),
    write("receive_native_po", "purchasing").chain_step("poId"),
    write("cancel_native_po", "purchasing"),
    read("list_native_pos", "purchasing"),
    write("receive_native_po_lines", "purchasing"),
    read("get_native_po_detail", "purchasing"),
    write("create_reorder_pos", "purchasing"),
    write("create_vendor_bill", "payables"),
    write("record_bill_payment", "payables"),
    write("reverse_bill_payment", "payables"),
    read("get_bill_payment_history", "payables"),
    write("void_vendor_bill", "payables"),
    read("list_vendor_bills", "payables"),
    read("get_ap_aging", "payables"),
    write("void_vendor_bill_with_reversal", "payables"),
    read("analyze_shortages", "purchasing"),
    write("generate_shortage_pos", "purchasing"),
    read("list_shortage_pos", "purchasing"),
    // Work orders and production costing
    write("create_work_order", "production").chain_step("input"),
    write("start_work_order", "production").chain_step("id"),
    write("complete_work_order", "production").chain_step("id"),
    write("cancel_work_order", "production"),
    read("list_work_orders", "production"),
    read("get_work_order_detail", "production"),
    read("get_wo_pick_list", "production"),
    write("update_work_order", "production"),
    write("add_wo_operation", "production"),
    write("remove_wo_operation", "production"),
    write("start_wo_operation", "production"),
    write("complete_wo_operation", "production"),
    write("record_wo_labor", "production"),
    read("get_wo_operations", "production"),
    read("get_wo_job_cost", "production"),
    read("list_work_orders_for_gantt", "production"),
    // Corrective operations and safety checks
    read("check_customer_safety", "corrections"),
    read("check_vendor_safety", "corrections"),
    read("check_part_safety", "corrections"),
    write("restore_customer", "corrections"),
    write("restore_vendor", "corrections"),
    write("restore_part", "corrections"),
    read("check_qoh_before_issue", "corrections"),
    read("check_payment_safety", "corrections"),
    read("get_invoice_recovery", "corrections"),
    read("get_production_history", "corrections"),
    write("report_production", "corrections"),
    write("resolve_rework", "corrections"),
    write("correct_po_receipt", "corrections"),
    write("issue_rma_credit", "corrections"),
    write("refund_customer_credit", "corrections"),
    write("reverse_invoice_credit", "corrections"),
    write("reverse_invoice_payment", "corrections"),
    // Chains, scheduling, mobile link and webhooks
    write("generate_pairing_qr", "chains"),
    read("list_webhooks", "chains"),
    write("create_webhook", "chains"),
    write("delete_webhook", "chains"),
    write("toggle_webhook", "chains"),
    open("list_webhook_events", "chains").without_state(),
    open("test_webhook", "chains").without_state().waiting_on_network(),
    write("sync_chains", "chains"),
    read("list_shared_chains", "chains"),
    write("save_shared_chain", "chains"),
    write("delete_shared_chain", "chains"),
    write("increment_shared_chain_use", "chains"),
    read("list_chain_schedules", "chains"),
    write("begin_scheduled_run", "chains"),
    write("finish_scheduled_run", "chains"),
    write("save_chain_schedule", "chains"),
    write("delete_chain_schedule", "chains"),
    write("toggle_chain_schedule", "chains"),
    write("set_mobile_token", "chains"),
    read("get_chain_cache_count", "chains"),
    open("execute_link_action", "chains"),
    // Reports, search, notes, attachments and file exchange
    read("get_dashboard_kpis", "exchange"),
    read("get_inventory_valuation", "exchange"),
    read("get_ar_aging", "exchange"),
    read("get_sales_summary", "exchange"),
    read("get_monthly_trends", "exchange"),
    read("get_low_stock_parts", "exchange"),
    read("save_export_file", "exchange"),
    read("open_file", "exchange"),
    read("export_customers_csv", "exchange"),
    read("export_vendors_csv", "exchange"),
    read("export_parts_csv", "exchange"),
    read("export_sales_orders_csv", "exchange"),
    read("export_invoices_csv", "exchange"),
    read("export_native_pos_csv", "exchange"),
    read("export_work_orders_csv", "exchange"),
    read("export_quickbooks_iif", "exchange"),
    read("export_boms_csv", "exchange"),
    read("export_journal_entries_csv", "exchange"),
    write("import_customers_csv", "exchange").chain_step("csvData"),
    write("import_vendors_csv", "exchange").chain_step("csvData"),
    write("import_parts_csv", "exchange").chain_step("csvData"),
    write("upload_attachment", "exchange").copying_large_files(),
    read("list_attachments", "exchange"),
    write("delete_attachment", "exchange"),
    read("open_attachment", "exchange"),
    read("pick_files", "exchange").without_state(),
    read("global_search", "exchange"),
    write("create_note", "exchange"),
    write("update_note", "exchange"),
    write("delete_note", "exchange"),
    write("pin_note", "exchange"),
    read("list_notes", "exchange"),
    read("get_note_counts", "exchange"),
    read("list_recent_notes", "exchange"),
    // Backup, diagnostics and data administration
    read("get_backup_status", "system"),
    write("create_backup", "system"),
    read("get_app_info", "system"),
    write("collect_diagnostic_bundle", "system"),
    write("seed_sample_data", "system"),
    write("seed_full_sample_data", "system"),
    write("seed_trend_data", "system"),
    write("backup_database", "system"),
    admin("restore_database", "system").copying_large_files(),
    read("choose_restore_backup", "system").asynchronous(),
    admin("reset_business_data", "system").copying_large_files(),
    write("backup_auto", "system"),
    read("get_data_dir", "system"),
    read("list_auto_backups", "system"),
    write("cleanup_demo", "system"),
    read("get_event_log", "system"),
    read("get_health_report", "system"),
    // Beyond the page's interface
    open("logout", "access"),
    write("upload_attachment_data", "exchange").copying_large_files(),
    read("ask_local_model", "exchange").without_state().waiting_on_network(),
    read("get_pipeline_figures", "exchange"),
    write("register_demo_record", "system"),
    read("list_ar_aging_invoices", "exchange"),
    read("list_ap_aging_bills", "payables"),
    admin("restore_uploaded_backup", "system"),
    read("preview_csv_import", "exchange"),
});
// Both slices below take kInterfaceCommands without a check of their own, and a span asked for
// more elements than it has is undefined behaviour. Stopping the build here keeps them in range
// when rows are removed. A table of exactly 255 rows would pass and leave the extra slice empty.
static_assert(kRecords.size() >= kInterfaceCommands);
}  // namespace

// The span views the constant table itself, so nothing is copied, and the span and pointers to its
// records stay valid for the whole run. Callers get the rows in table order.
std::span<const CommandRecord> command_records() { return kRecords; }

// The slice shares storage with command_records(), so a record reached through either has the same
// address.
std::span<const CommandRecord> interface_command_records() {
  // std::array has no first() of its own, hence the explicit span around it. The result covers
  // indexes 0 to 254.
  return std::span<const CommandRecord>(kRecords).first(kInterfaceCommands);
}

// Together with interface_command_records() this covers the table once, with no overlap and no
// gap, because both cut at the same constant.
std::span<const CommandRecord> extra_command_records() {
  // Without a count, subspan runs to the end of the table, so a row appended at the bottom joins
  // this slice with no other change.
  return std::span<const CommandRecord>(kRecords).subspan(kInterfaceCommands);
}

// Scans the table from the top and compares whole names, case included: "list_parts" finds its
// row, while "List_Parts" or "list_parts " with a trailing space finds none. An empty name finds
// none either, as no row has one. The cost grows with the table, at one comparison per row up to
// the match.
const CommandRecord* find_command_record(std::string_view name) {
  // The loop variable has to be a reference: the address returned is that of the table's own
  // element, and with a copy it would point at a local that is gone after the return.
  for (const CommandRecord& r : kRecords)
    if (r.name == name) return &r;
  // An unknown name is an ordinary result, not an error. The predicates below take a reference, so
  // a caller must test the pointer before passing the record on.
  return nullptr;
}

// The mode is not enough to tell: test_webhook is Mode::Sync in its record, yet it answers true
// here through waits_on_network. fetch_production_board answers true through its mode, and
// list_parts answers false on both counts.
bool runs_on_worker(const CommandRecord& record) { return record.mode == Mode::Async || record.waits_on_network; }

// This is a wider set than runs_on_worker, so the two are not interchangeable. restore_database is
// synchronous and waits on no network, so runs_on_worker is false for it, but its
// copies_large_files flag makes this one true.
bool leaves_the_window_thread(const CommandRecord& record) {
  // Building on runs_on_worker keeps the sets nested: a command that gains a reason to run on a
  // worker there leaves the window's thread here as well.
  return runs_on_worker(record) || record.copies_large_files;
}

// The decision rests on the recorded access need, not on what the handler does, so recording a
// writing command as read would take its values out of the bounds check.
bool is_held_to_bounds(const CommandRecord& record) {
  // The two needs are listed one by one instead of compared by rank, so the answer does not depend
  // on the order of the Access enumerators. Read and Open both give false; an access need added
  // later would too, until it is named here.
  return record.access == Access::Write || record.access == Access::Admin;
}

// The domain text is the switch, so renaming "board" in the table without changing this line would
// make the planner's own texts count as calendar dates. update_promise_date gives false and
// create_sales_order gives true. A command with no date argument also gives true if it lies
// outside the board; the answer says only how date keys are to be taken when there are some.
bool takes_calendar_dates(const CommandRecord& record) { return record.domain != "board"; }

// Both conditions must hold. list_parts takes the state and needs read, so its session is checked.
// pick_files also needs read but takes no state, so it is not, and its access need has no effect
// here. validate_session takes the state but is open, so it is not checked either. Removing
// without_state() from a row that is not open therefore also turns its session check on.
bool checks_the_session(const CommandRecord& record) { return record.uses_state && record.access != Access::Open; }

// The words are string literals, so the returned view never dangles. The page knows the needs by
// these exact words, so changing one changes what the page is told.
std::string_view access_word(Access access) {
  // There is no default case, which lets a compiler with switch warnings on point out an
  // enumerator that has no word yet.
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
  // Reached only for a value that none of the cases names. It falls back to the word for
  // Access::Write, the same need that CommandRecord starts with, so such a value is not reported
  // as open or as merely read.
  return "write";
}

}  // namespace plixa
