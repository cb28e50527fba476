// Production reports on work orders and the disposition of units held for rework: the operations of the commands
// `report_production`, `resolve_rework` and `complete_work_order`.
//
// A report states newly processed units of an in-progress work order as good, scrapped or held for rework. It
// issues the BOM's components for all of them at their moving average costs and splits that material cost:
// good units enter the output part's stock at cost, the scrapped share goes to 5150 Manufacturing Scrap, the
// rework share waits in 1250 Rework In Progress. A disposition later resolves held units as good (received at
// their share of the held cost) or scrap (expensed), consuming nothing more. After either, the work order is
// completed once it is fully reported and nothing is held.
//
// Rows of `production_reports` and `rework_dispositions` are never updated or deleted. The component issues
// carry the report's id as their reference, so the back-posting of plain issues leaves them alone.
#pragma once
#include <SQLiteCpp/Database.h>

#include <string>

namespace plixa {

// Reports good, scrap and rework units of a work order with a reason; returns the new report's id. Refuses,
// in this order: "A reason is required", "Quantities must be finite and nonnegative", "Enter at least one unit
// to report" (before anything is read), then "Query returned no rows" (work order, BOM or part), "Work order
// must be in_progress", "Reported quantities exceed the work order's remaining quantity", "BOM output quantity
// must be positive", "Insufficient or invalid component quantity", the movement engine's and the posting
// engine's messages. All or nothing, in a savepoint nested in the caller's.
std::string post_production_report(SQLite::Database& db, const std::string& wo_id, double good, double scrap,
                                   double rework, const std::string& reason);

// Resolves held units of a report as good or scrap. Refuses "A reason is required", "Quantities must be finite
// and nonnegative", "Enter at least one unit to report", then "Query returned no rows" (no report, or no
// output part to receive into), "Disposition exceeds quantity held for rework", the posting engine's messages.
// The work order's status is not checked. All or nothing.
void post_rework_disposition(SQLite::Database& db, const std::string& report_id, double good, double scrap,
                             const std::string& reason);

// Reports what is left of a work order as good units with the reason "Complete remaining production".
// "Query returned no rows" for an unknown work order; otherwise post_production_report's refusals.
void complete_work_order(SQLite::Database& db, const std::string& wo_id);

// Receives `qty` of the part at the total value `value`: the moving average cost becomes
// (avg_cost * qoh + value) / (qoh + qty), then a "Production output" receipt with the reference. Nothing for a
// quantity that is not above 0.
void receive_production_output(SQLite::Database& db, const std::string& part_id, double qty, double value,
                               const std::string& reference);

// Completes the work order when it is fully reported and no units of its reports are held for rework (both
// within the reported-quantity tolerance); otherwise changes nothing.
void auto_complete_work_order(SQLite::Database& db, const std::string& wo_id);

}  // namespace plixa
