/*
 * Fills an SQLite database with demonstration records in three independent seeds: a production
 * board, a full company data set that ends by writing the same board, and twelve months of trend
 * history. Each seed checks its preconditions by throwing an Error, does its writes under one
 * savepoint and commits as the last database step, so an exception on the way leaves before the
 * commit. The constant tables refer to one another by 1-based position, which the seeds turn into
 * the ids returned by the create functions. Board lines are walked to their stations along routes
 * that find_station_path takes from the configured workflow.
 */
#include "core/system/sample_data.h"

#include <SQLiteCpp/Statement.h>

#include <deque>
#include <unordered_set>

#include "core/board/customer_pos.h"
#include "core/board/order_lines.h"
#include "core/master_data/company.h"
#include "core/master_data/contacts.h"
#include "core/master_data/customers.h"
#include "core/master_data/parts.h"
#include "core/master_data/vendors.h"
#include "core/platform/log.h"
#include "core/platform/savepoint.h"
#include "core/receivables/payments.h"
#include "core/sales/invoices.h"
#include "core/sales/quotes.h"
#include "core/sales/sales_orders.h"
#include "core/util/clock.h"
#include "core/util/error.h"
#include "core/util/ids.h"

namespace plixa {

namespace {

// The station every board line is added at and the one the route search starts from. The tables
// spell it out again as a target, so the two spellings must stay equal.
constexpr const char* kStart = "unreleased";

// ---- The production-board sample ----

struct BoardPo {
  const char* po_number;
  const char* entry_date;
  double total;
};

// One order line of the board sample. The target is where the line should end up, not where it is
// inserted: it is added at kStart and then moved there station by station.
struct BoardLine {
  const char* ordline_id;
  int po;  // 1-based position in kBoardPos
  const char* target;
  const char* promise_date;
  double ext_resale;
  double ext_cost;
};

// Lines refer to these rows by position, so a row inserted in the middle shifts the orders of all
// later lines. Each total equals the sum of its lines' ext_resale, for example 3200 + 4800 + 4500
// = 12500 for the first, and no code checks this.
constexpr BoardPo kBoardPos[] = {
    {"PO-2026-001", "2026-01-15", 12500.00}, {"PO-2026-002", "2026-01-20", 8750.00},
    {"PO-2026-003", "2026-01-22", 22000.00}, {"PO-2026-004", "2026-02-01", 6300.00},
    {"PO-2026-005", "2026-02-03", 15800.00}, {"PO-2026-006", "2026-02-05", 9200.00},
    {"PO-2026-007", "2026-02-07", 18500.00}, {"PO-2026-008", "2026-02-10", 5400.00},
    {"PO-2026-009", "2026-02-12", 28000.00}, {"PO-2026-010", "2026-02-14", 7600.00},
    {"PO-2026-011", "2026-02-16", 11200.00}, {"PO-2026-012", "2026-02-20", 16400.00},
};

// A po number outside 1 to 12 matches no order in write_board_sample, so such a line would be left
// out without an error.
constexpr BoardLine kBoardLines[] = {
    {"OL-001", 1, "fabrication", "2026-02-20", 3200.00, 1400.00},
    {"OL-002", 1, "assembly", "2026-02-25", 4800.00, 2100.00},
    {"OL-003", 1, "qc", "2026-03-01", 4500.00, 2000.00},
    {"OL-004", 2, "staging", "2026-02-15", 2500.00, 1000.00},
    {"OL-005", 2, "fabrication", "2026-02-28", 3250.00, 1500.00},
    {"OL-006", 2, "assembly", "2026-03-05", 3000.00, 1200.00},
    {"OL-007", 3, "assembly", "2026-02-22", 5500.00, 2400.00},
    {"OL-008", 3, "qc", "2026-03-10", 6000.00, 2600.00},
    {"OL-009", 3, "fabrication", "2026-02-10", 4500.00, 2000.00},
    {"OL-010", 3, "shipping", "2026-02-28", 3000.00, 1300.00},
    {"OL-011", 3, "staging", "2026-03-15", 3000.00, 1200.00},
    {"OL-012", 4, "unreleased", "2026-03-20", 3000.00, 1300.00},
    {"OL-013", 4, "staging", "2026-03-01", 3300.00, 1500.00},
    {"OL-014", 5, "assembly", "2026-02-20", 4200.00, 1800.00},
    {"OL-015", 5, "fabrication", "2026-02-12", 3800.00, 1700.00},
    {"OL-016", 5, "qc", "2026-03-01", 4000.00, 1800.00},
    {"OL-017", 5, "shipping", "2026-02-15", 3800.00, 1600.00},
    {"OL-018", 6, "fabrication", "2026-02-28", 3100.00, 1400.00},
    {"OL-019", 6, "assembly", "2026-03-05", 2800.00, 1200.00},
    {"OL-020", 6, "qc", "2026-02-22", 3300.00, 1500.00},
    {"OL-021", 7, "staging", "2026-03-10", 4500.00, 2000.00},
    {"OL-022", 7, "fabrication", "2026-02-25", 5000.00, 2200.00},
    {"OL-023", 7, "assembly", "2026-02-18", 4500.00, 2000.00},
    {"OL-024", 7, "shipping", "2026-03-15", 4500.00, 1900.00},
    {"OL-025", 8, "fabrication", "2026-02-20", 2700.00, 1200.00},
    {"OL-026", 8, "qc", "2026-03-01", 2700.00, 1100.00},
    {"OL-027", 9, "unreleased", "2026-03-25", 5000.00, 2200.00},
    {"OL-028", 9, "staging", "2026-03-15", 5500.00, 2400.00},
    {"OL-029", 9, "fabrication", "2026-02-22", 6000.00, 2700.00},
    {"OL-030", 9, "assembly", "2026-03-01", 5500.00, 2400.00},
    {"OL-031", 9, "qc", "2026-02-18", 3000.00, 1300.00},
    {"OL-032", 9, "shipping", "2026-02-28", 3000.00, 1200.00},
    {"OL-033", 10, "assembly", "2026-03-05", 3800.00, 1700.00},
    {"OL-034", 10, "fabrication", "2026-02-25", 3800.00, 1600.00},
    {"OL-035", 11, "fabrication", "2026-03-01", 2800.00, 1200.00},
    {"OL-036", 11, "assembly", "2026-02-20", 2800.00, 1100.00},
    {"OL-037", 11, "qc", "2026-03-10", 2800.00, 1200.00},
    {"OL-038", 11, "shipping", "2026-02-22", 2800.00, 1300.00},
    {"OL-039", 12, "fabrication", "2026-02-15", 4100.00, 1800.00},
    {"OL-040", 12, "assembly", "2026-03-01", 4100.00, 1900.00},
    {"OL-041", 12, "qc", "2026-02-20", 4100.00, 1700.00},
    {"OL-042", 12, "shipping", "2026-03-10", 4100.00, 1800.00},
};

// COUNT(*) gives one row even for an empty table, so there is a column to read whatever the table
// holds.
int64_t count_rows(SQLite::Database& db, const char* sql) { return db.execAndGet(sql).getInt64(); }

// The board sample on a connection whose savepoint the caller holds.
SampleDataSeeded write_board_sample(SQLite::Database& db, const WorkflowConfig& workflow) {
  // A single existing purchase order is enough to refuse, which also makes a second run fail
  // instead of doubling the board. The throw passes through the caller before it reaches its
  // commit.
  if (count_rows(db, "SELECT COUNT(*) FROM purchase_orders") > 0) throw Error(kSampleDataExists);
  SampleDataSeeded out;
  const TransitionMap map = build_transition_map(workflow.transitions);
  std::vector<std::string> po_ids;
  for (const BoardPo& po : kBoardPos) {
    po_ids.push_back(create_po(db, po.po_number, po.total, po.entry_date));
    ++out.pos_created;
    for (const BoardLine& line : kBoardLines) {
      // The order just created has been pushed already, so the size of po_ids is its 1-based
      // position: while the third order is handled the size is 3, and the lines with po 3 are
      // taken.
      if (line.po != static_cast<int>(po_ids.size())) continue;
      AddOrderLineInput add;
      add.po_id = po_ids.back();
      add.ordline_id = line.ordline_id;
      add.station_id = kStart;
      add.promise_date = line.promise_date;
      add.ext_resale = line.ext_resale;
      add.ext_cost = line.ext_cost;
      const std::string line_id = add_order_line(db, add, workflow.stations);
      ++out.lines_created;
      // The std::string makes this a comparison of text; two const char pointers would be compared
      // by address. A line that belongs at the start is there already and needs no move.
      if (std::string(line.target) == kStart) continue;
      const auto route = find_station_path(map, line.target);
      if (!route) continue;  // unreachable in this workflow: the line waits at the start
      // The line goes through every station of the route in turn, since each move is made against
      // the workflow's transitions. lines_moved therefore counts steps, not lines: a line whose
      // route has three stations adds 3.
      for (const std::string& station : *route) {
        move_order_line(db, {line_id, station, "seed"}, workflow.transitions);
        ++out.lines_moved;
      }
    }
  }
  return out;
}

// ---- The full sample set ----

struct SampleParty {
  const char* name;
  const char* email;
  const char* phone;
  const char* address;
  const char* terms;
};

struct SampleVendor {
  SampleParty party;
  int64_t lead_time_days;
};

struct SampleCustomer {
  SampleParty party;
  double credit_limit;
};

// Each row sets exactly one of vendor and customer, and add_contacts depends on it: a nonzero
// vendor puts the row in the vendor pass, anything else in the customer pass.
struct SampleContact {
  int vendor;    // 1-based vendor, or 0
  int customer;  // 1-based customer, or 0
  const char* first_name;
  const char* last_name;
  const char* email;
  const char* phone;
  const char* title;
  bool is_primary;
};

struct SamplePart {
  const char* description;
  const char* category;
  const char* uom;
  double avg_cost;
  double list_price;
  double qoh;
  double reorder_point;
  int vendor;  // 1-based
};

// A line of a sample quote or order. The price is written out here and not read from kParts, so a
// changed list price there does not reach these lines.
struct SampleLine {
  int part;  // 1-based
  double qty;
  double unit_price;
};

// The order matters: kContacts and kParts point to these rows by 1-based position.
const SampleVendor kVendors[] = {
    {{"Keystone Steel Supply", "orders@keystonesteel.example", "(412) 555-0142",
      "2200 Furnace Street\nPittsburgh, PA 15201", "Net 45"},
     14},
    {{"Northgate Fastener & Hardware", "sales@northgatefastener.example", "(216) 555-0187",
      "880 Industrial Parkway, Suite 4\nCleveland, OH 44135", "Net 30"},
     7},
    {{"Circuitline Components", "purchasing@circuitline.example", "(408) 555-0163",
      "415 Silicon Court\nSan Jose, CA 95134", "Net 30"},
     10},
    {{"Prairie Finishing Works", "contracts@prairiefinishing.example", "(316) 555-0129",
      "97 Coating Lane\nWichita, KS 67202", "Net 15"},
     5},
};

const SampleCustomer kCustomers[] = {
    {{"Summit Ridge Builders", "orders@summitridgebuilders.example", "(303) 555-0110",
      "1450 Larimer Street, Suite 300\nDenver, CO 80202", "Net 30"},
     50000.00},
    {{"Harborline Marine Works", "purchasing@harborlinemarine.example", "(757) 555-0134",
      "12 Pier Road\nNorfolk, VA 23510", "Net 45"},
     75000.00},
    {{"Westwind Energy Systems", "procurement@westwindenergy.example", "(806) 555-0171",
      "5600 Turbine Drive\nAmarillo, TX 79101", "Net 30"},
     100000.00},
    {{"Ironvale Metalworks", "orders@ironvalemetal.example", "(414) 555-0158",
      "301 Foundry Avenue\nMilwaukee, WI 53204", "Net 30"},
     35000.00},
    {{"Bastion Defense Contractors", "contracts@bastiondefense.example", "(703) 555-0195",
      "8000 Liberty Boulevard, Suite 1200\nArlington, VA 22202", "Net 60"},
     250000.00},
};

const SampleContact kContacts[] = {
    {1, 0, "Marcus", "Halloran", "marcus.halloran@keystonesteel.example", "(412) 555-0143", "Account Manager", true},
    {2, 0, "Priya", "Venkatesan", "priya.venkatesan@northgatefastener.example", "(216) 555-0188",
     "Sales Representative", true},
    {3, 0, "Owen", "Castellano", "owen.castellano@circuitline.example", "(408) 555-0164", "Procurement Lead", true},
    {4, 0, "Rita", "Delacroix", "rita.delacroix@prairiefinishing.example", "(316) 555-0130", "Owner", true},
    {0, 1, "Jenna", "Whitfield", "jenna.whitfield@summitridgebuilders.example", "(303) 555-0111", "Project Manager",
     true},
    {0, 1, "Carlos", "Mendez", "carlos.mendez@summitridgebuilders.example", "(303) 555-0112", "Accounts Payable",
     false},
    {0, 2, "Eleanor", "Brandt", "eleanor.brandt@harborlinemarine.example", "(757) 555-0135", "Procurement Director",
     true},
    {0, 3, "Tobias", "Lindqvist", "tobias.lindqvist@westwindenergy.example", "(806) 555-0172", "VP Engineering", true},
    {0, 4, "Grace", "Okafor", "grace.okafor@ironvalemetal.example", "(414) 555-0159", "Operations Manager", true},
    {0, 5, "Maj. Daniel", "Reyes", "daniel.reyes@bastiondefense.example", "(703) 555-0196", "Contracting Officer",
     true},
};

// Positions count here too, because every SampleLine names its part by its 1-based place in this
// table.
const SamplePart kParts[] = {
    {"Steel Mounting Bracket - 6in", "Brackets", "EA", 12.50, 24.99, 340, 50, 1},
    {"Hex Cap Screw 3/8-16 x 1\"", "Fasteners", "BOX/100", 8.75, 18.50, 85, 20, 2},
    {"Control Panel Assembly - 24V", "Electronics", "EA", 245.00, 489.00, 12, 5, 3},
    {"Powder Coat Finish - Matte Black", "Coatings", "SQ FT", 3.25, 7.50, 1200, 200, 4},
    {"Aluminum Extrusion - T-Slot 40x40", "Raw Materials", "FT", 6.80, 14.25, 520, 100, 1},
    {"Linear Bearing - 20mm", "Bearings", "EA", 32.00, 64.50, 45, 10, 2},
    {"Proximity Sensor - NPN 12V", "Electronics", "EA", 18.90, 37.50, 68, 15, 3},
    {"Welding Wire ER70S-6 0.035\"", "Consumables", "LB", 2.15, 4.50, 250, 50, 1},
    {"Safety Guard Panel - 24x36", "Safety", "EA", 85.00, 165.00, 18, 5, 1},
    {"Pneumatic Cylinder - 2\" Bore x 6\" Stroke", "Pneumatics", "EA", 72.50, 145.00, 22, 8, 2},
};

// Turns 1-based part positions into the ids in part_ids, so part 1 reads element 0. With at(), a
// position of 0 or one past the end throws instead of reading outside the vector.
std::vector<LineItemInput> lines_of(const std::vector<std::string>& part_ids, std::initializer_list<SampleLine> lines) {
  std::vector<LineItemInput> out;
  for (const SampleLine& l : lines) out.push_back({part_ids.at(l.part - 1), std::nullopt, l.qty, l.unit_price});
  return out;
}

// Writes the status straight to the table, without going through the functions of the quote and
// invoice modules. The id is bound to ?1, and an id that matches no row changes nothing and raises
// no error.
void set_status(SQLite::Database& db, const char* sql, const std::string& id) {
  SQLite::Statement st(db, sql);
  st.bind(1, id);
  st.exec();
}

constexpr const char* kQuoteSent = "UPDATE quotes SET status = 'sent' WHERE id = ?1";
constexpr const char* kInvoiceSent = "UPDATE invoices SET status = 'sent' WHERE id = ?1";
constexpr const char* kInvoiceOverdue = "UPDATE invoices SET status = 'overdue' WHERE id = ?1";

// Returns only the new quote's id, which is what the later status change or conversion needs. The
// lines are taken by value and moved on, so a temporary from lines_of is not copied.
std::string make_quote(SQLite::Database& db, const std::string& customer_id, const char* expiration, const char* notes,
                       std::vector<LineItemInput> lines) {
  CreateQuote q;
  q.customer_id = customer_id;
  q.expiration_date = expiration;
  q.notes = notes;
  q.lines = std::move(lines);
  return create_quote(db, q).id;
}

std::string make_order(SQLite::Database& db, const std::string& customer_id, const char* notes,
                       std::vector<LineItemInput> lines) {
  CreateSalesOrder o;
  o.customer_id = customer_id;
  o.notes = notes;
  o.lines = std::move(lines);
  return create_sales_order(db, o).id;
}

// ---- Trend history ----

struct TrendMonth {
  double sales;
  double purchases;
  double payment;
};

// Twelve rows, oldest first. The loops over the months use the literal 12, so a change in the
// number of rows has to be made there as well.
constexpr TrendMonth kTrend[] = {
    {8200.00, 5100.00, 6000.00},    {12500.00, 7800.00, 9500.00},   {9800.00, 6200.00, 11000.00},
    {15300.00, 9400.00, 8200.00},   {18700.00, 11200.00, 14500.00}, {14100.00, 8900.00, 16800.00},
    {22400.00, 13500.00, 12300.00}, {19600.00, 10800.00, 20100.00}, {25100.00, 15200.00, 18700.00},
    {21800.00, 12600.00, 23400.00}, {28500.00, 16900.00, 19800.00}, {31200.00, 18400.00, 26500.00},
};

// The number of the trend history's document of month k (0 the oldest): "SO-H100" to "SO-H111" and so on.
std::string trend_number(const char* prefix, int k) { return fmt::format("{}{:03}", prefix, 100 + k); }

// Whether any document number the trend history writes is in use already.
bool trend_numbers_taken(SQLite::Database& db) {
  // Each list of numbers is bound as one JSON array and unpacked by json_each, so a single
  // statement covers all 36 numbers. EXISTS yields 0 or 1, so the query returns one row in any
  // case.
  SQLite::Statement q(
      db,
      "SELECT EXISTS (SELECT 1 FROM sales_orders WHERE order_number IN (SELECT value FROM json_each(?1))) "
      "OR EXISTS (SELECT 1 FROM native_purchase_orders WHERE po_number IN (SELECT value FROM json_each(?2))) "
      "OR EXISTS (SELECT 1 FROM invoices WHERE invoice_number IN (SELECT value FROM json_each(?3)))");
  int at = 1;
  // The prefixes must stand in the order of the parameters: ?1 is compared with sales orders, ?2
  // with purchase orders and ?3 with invoices.
  for (const char* prefix : {"SO-H", "PO-H", "INV-H"}) {
    Json numbers = Json::array();
    for (int k = 0; k < 12; ++k) numbers.push_back(trend_number(prefix, k));
    q.bind(at++, numbers.dump());
  }
  q.executeStep();
  return q.getColumn(0).getInt() != 0;
}

// Collects the first column of every row, so the query must select the id first. An empty result
// gives an empty vector, which the callers test for.
std::vector<std::string> active_ids(SQLite::Database& db, const char* sql) {
  std::vector<std::string> out;
  SQLite::Statement st(db, sql);
  while (st.executeStep()) out.push_back(st.getColumn(0).getString());
  return out;
}

}  // namespace

// A breadth-first search from kStart that returns a route with the fewest moves, or nullopt if the
// target cannot be reached. The route leaves out the starting point and ends with the target: with
// unreleased to staging and staging to fabrication, the target fabrication gives staging,
// fabrication.
std::optional<std::vector<std::string>> find_station_path(const TransitionMap& map, const std::string& target) {
  struct Entry {
    std::string station;
    std::vector<std::string> route;
  };
  const auto first = map.find(kStart);
  // Without a way out of the start no target can be reached, so all board lines would stay where
  // they were added.
  if (first == map.end() || first->second.empty()) return std::nullopt;
  std::unordered_set<std::string> visited{kStart};
  std::deque<Entry> queue;
  for (const std::string& s : first->second) {
    queue.push_back({s, {s}});
    visited.insert(s);
  }
  while (!queue.empty()) {
    Entry e = std::move(queue.front());
    queue.pop_front();
    // Entries leave the queue in order of route length, so the first match is a shortest route.
    // Among routes of equal length the order of the stations in the map decides.
    if (e.station == target) return e.route;
    const auto next = map.find(e.station);
    if (next == map.end()) continue;
    for (const std::string& s : next->second) {
      // insert reports false for a station seen before. Skipping it keeps the first, and so
      // shortest, route to each station and lets the search end when transitions form a loop, as
      // with rework from qc back to assembly.
      if (!visited.insert(s).second) continue;
      std::vector<std::string> route = e.route;
      route.push_back(s);
      queue.push_back({s, std::move(route)});
    }
  }
  return std::nullopt;
}

SampleDataSeeded seed_sample_data(SQLite::Database& db, const WorkflowConfig& workflow) {
  OperationContext ctx = new_operation_context("CMD");
  // The savepoint is opened before the check and the writes of write_board_sample, which opens
  // none of its own. The commit comes only after the whole board is written.
  SavepointGuard sp(db);
  SampleDataSeeded out = write_board_sample(db, workflow);
  sp.commit();
  LOG_INFO("[CMD] SeedSampleData pos={} lines={} moves={}{}", out.pos_created, out.lines_created, out.lines_moved,
           timing_suffix(ctx));
  return out;
}

FullSampleDataSeeded seed_full_sample_data(SQLite::Database& db, const WorkflowConfig& workflow) {
  OperationContext ctx = new_operation_context("CMD");
  // Customers stand for the whole set in this check. write_board_sample makes its own check for
  // purchase orders at the end, so the seed needs both tables empty, and a failure there still
  // comes before the commit.
  if (count_rows(db, "SELECT COUNT(*) FROM customers") > 0) throw Error(kSampleDataExists);
  SavepointGuard sp(db);

  UpdateCompany company;
  company.name = TextEdit::set("Ridgeline Precision Manufacturing");
  company.address = TextEdit::set("4200 Commerce Drive, Suite 110\nColumbus, OH 43219");
  company.phone = TextEdit::set("(614) 555-0100");
  company.email = TextEdit::set("info@ridgelineprecision.example");
  company.tax_id = TextEdit::set("31-4827156");
  company.default_terms = TextEdit::set("Net 30");
  company.default_currency = TextEdit::set("USD");
  update_company(db, company);
  complete_onboarding(db);

  // The ids are collected in table order, so element n - 1 belongs to the row that others call n.
  std::vector<std::string> vendors, customers, parts;
  for (const SampleVendor& v : kVendors)
    vendors.push_back(create_vendor(db, {v.party.name, v.party.email, v.party.phone, v.party.address, v.party.terms,
                                         v.lead_time_days})
                          .id);
  // Runs once for vendors and once for customers, because a contact needs the id of its owner.
  // Each pass must follow the loop that fills its vector; otherwise at() throws.
  auto add_contacts = [&](bool of_vendors) {
    for (const SampleContact& c : kContacts) {
      if ((c.vendor != 0) != of_vendors) continue;
      CreateContact in;
      if (c.vendor) in.vendor_id = vendors.at(c.vendor - 1);
      if (c.customer) in.customer_id = customers.at(c.customer - 1);
      in.first_name = c.first_name;
      in.last_name = c.last_name;
      in.email = c.email;
      in.phone = c.phone;
      in.title = c.title;
      in.is_primary = c.is_primary;
      create_contact(db, in);
    }
  };
  add_contacts(true);
  for (const SampleCustomer& c : kCustomers)
    customers.push_back(create_customer(db, {c.party.name, c.party.email, c.party.phone, c.party.address, c.party.terms,
                                             c.credit_limit, std::nullopt})
                            .id);
  add_contacts(false);
  for (const SamplePart& p : kParts) {
    CreatePart in;
    in.description = p.description;
    in.category = p.category;
    in.uom = p.uom;
    in.avg_cost = p.avg_cost;
    in.list_price = p.list_price;
    in.qoh = p.qoh;
    in.reorder_point = p.reorder_point;
    // Vendors have to exist before parts for this lookup, which is why the parts come after them.
    in.preferred_vendor_id = vendors.at(p.vendor - 1);
    parts.push_back(create_part(db, in).id);
  }

  const std::string q1 =
      make_quote(db, customers[0], "2026-04-15",
                 "Custom bracket assembly for the downtown tower project, powder coated matte black.",
                 lines_of(parts, {{1, 200, 24.99}, {4, 800, 7.50}, {2, 10, 18.50}}));
  // The second and third quotes are marked sent and go no further, while the first is turned into
  // an order below.
  const std::string q2 = make_quote(db, customers[2], "2026-04-01",
                                    "Control panel upgrade for the turbine monitoring system at the north wind farm.",
                                    lines_of(parts, {{3, 8, 489.00}, {7, 24, 37.50}, {6, 16, 64.50}}));
  set_status(db, kQuoteSent, q2);
  const std::string q3 =
      make_quote(db, customers[3], "2026-02-01", "Safety guard retrofit for the stamping press line.",
                 lines_of(parts, {{9, 12, 165.00}, {1, 48, 24.99}}));
  set_status(db, kQuoteSent, q3);

  const std::string so1 = convert_quote_to_order(db, q1).id;
  update_sales_order_status(db, so1, "open");
  // The id is dropped because nothing later refers to this order: it keeps the status it was
  // created with and gets no invoice.
  make_order(db, customers[1], "Marine-grade mounting hardware for dock crane retrofit.",
             lines_of(parts, {{5, 120, 14.25}, {10, 6, 145.00}, {2, 25, 18.50}}));
  const std::string so3 =
      make_order(db, customers[4], "Ballistic panel mounting system under contract BDC-2026-0417.",
                 lines_of(parts, {{9, 50, 165.00}, {1, 200, 24.99}, {6, 100, 64.50}, {8, 40, 4.50}}));
  update_sales_order_status(db, so3, "open");
  update_sales_order_status(db, so3, "shipped");
  const std::string so4 = make_order(db, customers[3], "Replacement bearings and extrusions for production line B.",
                                     lines_of(parts, {{6, 30, 64.50}, {5, 80, 14.25}}));
  // The order is taken through each status in turn and not set to closed at once, so every change
  // passes through update_sales_order_status.
  for (const char* status : {"open", "shipped", "closed"}) update_sales_order_status(db, so4, status);

  const std::string inv1 = generate_invoice(db, so1, "2026-04-15").id;
  set_status(db, kInvoiceSent, inv1);
  // A part payment: the lines of this order come to 200 x 24.99 + 800 x 7.50 + 10 x 18.50 =
  // 11183.00.
  record_payment(db, inv1, 3000.00);
  const std::string inv2 = generate_invoice(db, so3, "2026-05-01").id;
  set_status(db, kInvoiceSent, inv2);
  // The total is read back from the stored invoice, so the payment settles exactly that amount
  // even if it differs from the sum of the lines.
  SQLite::Statement total(db, "SELECT total FROM invoices WHERE id = ?1");
  total.bind(1, inv2);
  total.executeStep();
  const double inv2_total = total.getColumn(0).getDouble();
  // Ends the SELECT on the invoice before record_payment works on the same invoice.
  total.reset();
  record_payment(db, inv2, inv2_total);
  const std::string inv3 = generate_invoice(db, so4, "2026-02-15").id;
  set_status(db, kInvoiceOverdue, inv3);

  const SampleDataSeeded board = write_board_sample(db, workflow);
  sp.commit();
  LOG_INFO("[CMD] SeedFullSampleData company=1 customers=5 vendors=4 parts=10 quotes=3 sales_orders=4 invoices=3{}",
           timing_suffix(ctx));
  // The first seven counts are literals, repeated in part in the log text above, and must be
  // changed together with the tables and the calls. Only the board counts are taken from the
  // actual run.
  return {5, 4, 10, 10, 3, 4, 3, board.pos_created, board.lines_created};
}

TrendDataSeeded seed_trend_data(SQLite::Database& db) {
  OperationContext ctx = new_operation_context("CMD");
  const auto customers = active_ids(db, "SELECT id FROM customers WHERE is_active = 1 LIMIT 5");
  const auto parts = active_ids(db, "SELECT id FROM parts WHERE is_active = 1 LIMIT 5");
  // Besides giving a clear error, this protects the loop below, where the sizes are divisors in k
  // % customers.size() and k % parts.size().
  if (customers.empty() || parts.empty()) throw Error(kTrendNeedsSampleData);
  // The numbers are fixed, so a second run finds SO-H100 and stops here before anything is
  // written.
  if (trend_numbers_taken(db)) throw Error(kTrendDataExists);

  SavepointGuard sp(db);
  // The month's purchases are orders to vendors, so the trends count them under costs; without a vendor the seed
  // makes the one it needs, as the full sample data makes its records.
  auto vendors = active_ids(db, "SELECT id FROM vendors WHERE is_active = 1 LIMIT 5");
  // Created inside the savepoint, so the vendor belongs to the same unit of work as the orders
  // that use it. It is not included in the returned counts.
  if (vendors.empty()) vendors.push_back(create_vendor(db, {kTrendVendorName, {}, {}, {}, {}, {}}).id);
  TrendDataSeeded out;
  // Read once, so all twelve dates are counted from the same day even if the run passes midnight.
  const std::string today = today_utc();
  // Plain INSERTs let each record carry a past date, a fixed number and its final status. Numbered
  // parameters are reused: ?4 fills both subtotal and total, as the tax is 0, and ?5 both
  // timestamps.
  SQLite::Statement order(db,
                          "INSERT INTO sales_orders (id, order_number, customer_id, status, subtotal, tax, total, "
                          "created_at, updated_at) VALUES (?1, ?2, ?3, 'open', ?4, 0.0, ?4, ?5, ?5)");
  SQLite::Statement line(db,
                         "INSERT INTO sales_order_lines (id, sales_order_id, part_id, description, qty, unit_price, "
                         "line_total, sort_order) VALUES (?1, ?2, ?3, 'Historical line', 1.0, ?4, ?4, 0)");
  SQLite::Statement po(db,
                       "INSERT INTO native_purchase_orders (id, po_number, vendor_id, status, expected_date, subtotal, "
                       "total, created_at, updated_at) VALUES (?1, ?2, ?3, 'received', ?4, ?5, ?5, ?4, ?4)");
  // ?6 is the due date as well as both timestamps, so each invoice falls due on the day it is
  // dated.
  SQLite::Statement invoice(db,
                            "INSERT INTO invoices (id, invoice_number, customer_id, sales_order_id, status, due_date, "
                            "subtotal, tax, total, amount_paid, balance_due, created_at, updated_at) "
                            "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, 0.0, ?7, ?8, ?9, ?6, ?6)");
  SQLite::Statement payment(db,
                            "INSERT INTO invoice_payments (id, invoice_id, amount, received_amount, credit_amount, "
                            "payment_date, created_at) VALUES (?1, ?2, ?3, ?3, 0, ?4, ?4)");
  for (int k = 0; k < 12; ++k) {
    const TrendMonth& m = kTrend[k];
    // Month 0 lies 11 months back and month 11 falls on today, so the history ends with the
    // current month.
    const std::string date = add_months(today, -(11 - k));
    // The remainder spreads the months over however many records were found: with 5 customers
    // month 7 takes index 2, and with a single one every month takes index 0.
    const std::string& customer = customers[k % customers.size()];
    const std::string& part = parts[k % parts.size()];
    const std::string& vendor = vendors[k % vendors.size()];

    // Kept in a variable because the order line and the invoice both refer to it. The order is
    // inserted first so that its row exists before theirs.
    const std::string order_id = new_uuid_v4();
    order.bind(1, order_id);
    order.bind(2, trend_number("SO-H", k));
    order.bind(3, customer);
    order.bind(4, m.sales);
    order.bind(5, date);
    order.exec();
    // SQLite refuses new bindings on a statement that has been stepped and not reset, so each of
    // these prepared statements is reset before the next month.
    order.reset();
    line.bind(1, new_uuid_v4());
    line.bind(2, order_id);
    line.bind(3, part);
    line.bind(4, m.sales);
    line.exec();
    line.reset();
    ++out.sales_orders_created;

    po.bind(1, new_uuid_v4());
    po.bind(2, trend_number("PO-H", k));
    po.bind(3, vendor);
    po.bind(4, date);
    po.bind(5, m.purchases);
    po.exec();
    po.reset();
    ++out.pos_created;

    // Caps the payment at the invoice amount. Month 2 has sales of 9800 and a payment of 11000, so
    // 9800 is paid and the balance is 0; month 0 has 8200 and 6000, which leaves 2200 open. The
    // excess is not carried over to another month.
    const double paid = std::min(m.sales, m.payment);
    const double balance = m.sales - paid;
    const std::string invoice_id = new_uuid_v4();
    invoice.bind(1, invoice_id);
    invoice.bind(2, trend_number("INV-H", k));
    invoice.bind(3, customer);
    invoice.bind(4, order_id);
    // For a capped payment both operands of the subtraction are the same double, so the balance is
    // exactly 0 and the comparison needs no tolerance.
    invoice.bind(5, balance <= 0 ? "paid" : "sent");
    invoice.bind(6, date);
    invoice.bind(7, m.sales);
    invoice.bind(8, paid);
    invoice.bind(9, balance);
    invoice.exec();
    invoice.reset();
    // What the customer paid is a payment of the month, as the trends and the ledger read payments.
    if (paid > 0) {
      payment.bind(1, new_uuid_v4());
      payment.bind(2, invoice_id);
      payment.bind(3, paid);
      payment.bind(4, date);
      payment.exec();
      payment.reset();
    }
    ++out.invoices_created;
  }
  // Reached only when all twelve months are written, so the history is committed as a whole.
  sp.commit();
  LOG_INFO("[CMD] SeedTrendData so={} po={} inv={}{}", out.sales_orders_created, out.pos_created, out.invoices_created,
           timing_suffix(ctx));
  return out;
}

Json to_json(const SampleDataSeeded& r) {
  return Json{{"pos_created", r.pos_created}, {"lines_created", r.lines_created}, {"lines_moved", r.lines_moved}};
}

// The board's lines appear here as po_lines_created, while the board seed alone reports them as
// lines_created. The number of moves is not part of this result.
Json to_json(const FullSampleDataSeeded& r) {
  return Json{{"customers_created", r.customers_created}, {"vendors_created", r.vendors_created},
              {"parts_created", r.parts_created},         {"contacts_created", r.contacts_created},
              {"quotes_created", r.quotes_created},       {"sales_orders_created", r.sales_orders_created},
              {"invoices_created", r.invoices_created},   {"pos_created", r.pos_created},
              {"po_lines_created", r.po_lines_created}};
}

Json to_json(const TrendDataSeeded& r) {
  return Json{{"sales_orders_created", r.sales_orders_created},
              {"pos_created", r.pos_created},
              {"invoices_created", r.invoices_created}};
}

}  // namespace plixa
