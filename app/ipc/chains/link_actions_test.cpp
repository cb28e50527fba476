// Chain steps through `execute_link_action` on a real database: the allow-list and its argument readers, one run
// per request key, a failed step rolled back whole, and the caller's session held to the step's own command.
#include "app/ipc/command_records.h"
#include "core/inventory/bom_fixture.h"
#include "core/master_data/master_data_fixture.h"
#include "tests/support/query_rows.h"

namespace plixa::test {
namespace {

// Runs chain steps through the real command and compares both the replies and the rows they leave
// behind. The helpers step, ok and err wrap a step's arguments into a call with a fresh request
// key, so repeated steps really run again; tests about keys build the call themselves and reuse
// one. Because receipts are written together with the step's own rows, many tests count them to
// show that a refused step left nothing.
class LinkActions : public BomTest {
 public:
  // Raised before each use, so a test's first key is "run-1:n1". GoogleTest builds a new fixture
  // object for each test, so the count starts over.
  int serial = 0;

  // One step under a fresh request key.
  Reply step(const std::string& command, Json args = Json::object(), Json extra = Json::object()) {
    Json call{{"command", command}, {"args", std::move(args)}, {"requestKey", "run-1:n" + std::to_string(++serial)}};
    // Merged at the top level of the call, beside command and args. This is how a test adds a
    // sessionId without the step seeing it among its own arguments.
    call.update(extra);
    return app.call("execute_link_action", call);
  }
  // Expects success and returns the reply. EXPECT is needed because ASSERT works only in functions
  // returning void; after a failure the test goes on with whatever value came back.
  Json ok(const std::string& command, Json args = Json::object()) {
    Reply r = step(command, std::move(args));
    EXPECT_TRUE(r.ok) << command << ": " << r.error;
    return r.value;
  }
  // The counterpart of ok: expects a refusal and returns its text, printing the reply if the step
  // succeeded after all.
  std::string err(const std::string& command, Json args = Json::object()) {
    Reply r = step(command, std::move(args));
    EXPECT_FALSE(r.ok) << command << " succeeded: " << dump_json(r.value);
    return r.error;
  }
  // Each field is followed by a bar and each row by a newline, with SQL null written as <null>; a
  // count of one therefore reads "1|\n".
  std::string rows(const std::string& sql) { return query_rows(app.db(), sql); }
};

TEST_F(LinkActions, ARequestKeyRunsTheStepOnceAndReplaysItsFirstReply) {
  // The blanks around the key are deliberate: the receipt read below must hold them unchanged, so
  // keys are not trimmed.
  Json call{{"command", "create_customer"},
            {"args", {{"input", {{"name", "Acme"}, {"email", "a@x.test"}}}}},
            {"requestKey", " run-7:n-2 "}};
  Json first = app.ok("execute_link_action", call);
  // The id differs from run to run and is taken from the reply; the rest, member order included,
  // is compared exactly.
  EXPECT_EQ(dump_json(first), R"({"id":")" + first["id"].get<std::string>() + R"(","customer_number":"C-1001"})");

  // The same members in another order are the same call: the first reply comes back, nothing is created.
  Json reordered{{"requestKey", " run-7:n-2 "},
                 {"args", {{"input", {{"email", "a@x.test"}, {"name", "Acme"}}}}},
                 {"command", "create_customer"}};
  EXPECT_EQ(app.ok("execute_link_action", reordered), first);
  EXPECT_EQ(rows("SELECT COUNT(*) FROM customers"), "1|\n");
  // The payload holds only the step's arguments, with email sorted before name although the first
  // call sent name first. The command is kept in the scope, behind its prefix.
  EXPECT_EQ(rows("SELECT request_key, scope, payload FROM mutation_receipts"),
            R"( run-7:n-2 |corvanti:create_customer|{"input":{"email":"a@x.test","name":"Acme"}}|)"
            "\n");

  // Any change of the arguments, or of the command, under that key runs nothing.
  call["args"]["input"]["name"] = "Acme Ltd";
  EXPECT_EQ(app.err("execute_link_action", call), "Request key was already used for different data");
  // The name is put back so that the command is the only difference left: the payload matches the
  // receipt again and only the scope does not.
  call["args"]["input"]["name"] = "Acme";
  call["command"] = "create_vendor";
  EXPECT_EQ(app.err("execute_link_action", call), "Request key was already used for different data");
  EXPECT_EQ(rows("SELECT COUNT(*) FROM customers"), "1|\n");
  EXPECT_EQ(rows("SELECT COUNT(*) FROM vendors"), "0|\n");
}

TEST_F(LinkActions, TheRequestKeyIsRequiredNotBlankAndNotAnotherCommands) {
  // A null args counts as present, so reading gets past it and fails on the key. The call below
  // without args fails on args instead, even though its key is there.
  EXPECT_EQ(app.err("execute_link_action", {{"command", "sync_gl"}, {"args", nullptr}}),
            "invalid args `requestKey` for command `execute_link_action`: command execute_link_action missing "
            "required key requestKey");
  // An explicit null is a type error, unlike an absent key.
  EXPECT_EQ(app.err("execute_link_action", {{"command", "sync_gl"}, {"args", nullptr}, {"requestKey", nullptr}}),
            "invalid args `requestKey` for command `execute_link_action`: invalid type: null, expected a string");
  EXPECT_EQ(app.err("execute_link_action", {{"command", "sync_gl"}, {"requestKey", "k"}}),
            "invalid args `args` for command `execute_link_action`: command execute_link_action missing required "
            "key args");
  // A blank key is a valid string and passes the argument reader; it is refused later, so the text
  // has no "invalid args" prefix.
  EXPECT_EQ(app.err("execute_link_action", {{"command", "sync_gl"}, {"args", nullptr}, {"requestKey", "   "}}),
            "Empty request key");

  // The stored payload '{}' equals that of the sync_gl call below, so only the scope can cause the
  // refusal: 'create_part' against 'corvanti:sync_gl'.
  app.db().exec("INSERT INTO mutation_receipts VALUES ('taken', 'create_part', '{}', 'null')");
  EXPECT_EQ(app.err("execute_link_action", {{"command", "sync_gl"}, {"args", Json::object()}, {"requestKey", "taken"}}),
            "Request key was already used for different data");
  // The one row is the receipt inserted above; none of the refused calls added another.
  EXPECT_EQ(rows("SELECT COUNT(*) FROM mutation_receipts"), "1|\n");
}

TEST_F(LinkActions, OnlyTheListedStepsRunAndARefusedOneLeavesItsKeyFree) {
  // Names that must match nothing: wrong case, a plural, an empty name, the running command
  // itself, and a deletion that is not offered as a step.
  for (const char* name : {"Create_part", "create_parts", "", "execute_link_action", "delete_part"}) {
    // All the names share the key k1. Had one refusal stored a receipt, the next name would fail
    // as a reused key instead of as unsupported.
    Json call{{"command", name}, {"args", Json::object()}, {"requestKey", "k1"}};
    EXPECT_EQ(app.err("execute_link_action", call), std::string("Unsupported Corvanti Link command: ") + name);
  }
  EXPECT_EQ(rows("SELECT COUNT(*) FROM mutation_receipts"), "0|\n");
  // The same key is still free for a step that runs.
  Json call{{"command", "create_part"}, {"args", {{"input", Json::object()}}}, {"requestKey", "k1"}};
  EXPECT_EQ(app.ok("execute_link_action", call)["part_number"], "P-1001");
}

TEST_F(LinkActions, EachStepReadsItsArgumentsInOrderWithTheDecodersTexts) {
  // One refused step: the command, the arguments it is sent, and the exact error text expected.
  struct Case {
    const char* command;
    Json args;
    const char* error;
  };
  // Arguments that are an array or a bare string count as having no keys, so ["po-1"] gives
  // "Missing argument: poId". With several keys the first missing one is named: record_payment
  // without both would stop at invoiceId, and with only invoiceId it names amount. Values are not
  // converted, so the text "50" is no amount. The cases with unknown ids get through the readers
  // and are refused by the step itself.
  const Case cases[] = {
      {"send_native_po", {{"id", "po-1"}}, "Missing argument: poId"},
      {"receive_native_po", Json::array({"po-1"}), "Missing argument: poId"},
      {"update_sales_order_status", Json::object(), "Missing argument: id"},
      {"update_sales_order_status", {{"id", "so-1"}}, "Missing argument: status"},
      {"delete_customer", {{"id", nullptr}}, "invalid type: null, expected a string"},
      {"start_work_order", {{"id", 7}}, "invalid type: integer `7`, expected a string"},
      {"record_payment", {{"invoiceId", "inv-1"}, {"amount", "50"}}, "invalid type: string \"50\", expected f64"},
      {"record_payment", {{"amount", 50}}, "Missing argument: invoiceId"},
      {"record_payment", {{"invoiceId", "inv-1"}}, "Missing argument: amount"},
      {"generate_invoice", {{"dueDate", "2030-01-01"}}, "Missing argument: salesOrderId"},
      {"convert_quote_to_order", "q-1", "Missing argument: quoteId"},
      {"create_customer", Json::object(), "Missing argument: input"},
      {"create_customer", {{"input", {{"email", "x@y.test"}}}}, "missing field `name`"},
      {"create_vendor",
       {{"input", {{"name", "V"}, {"lead_time_days", 1.5}}}},
       "invalid type: floating point `1.5`, expected i32"},
      {"create_work_order", {{"input", "bom-1"}}, "invalid type: string \"bom-1\", expected struct CreateWorkOrder"},
      {"create_quote", {{"input", {{"customer_id", "c-1"}}}}, "missing field `lines`"},
      {"create_sales_order",
       {{"input", {{"customer_id", "c-1"}, {"lines", {{{"qty", 1}}}}}}},
       "missing field `unit_price`"},
      {"create_native_po",
       {{"input", {{"vendor_id", "v-1"}, {"lines", "none"}}}},
       "invalid type: string \"none\", expected a sequence"},
      {"send_native_po", {{"poId", "no-such-po"}}, "PO not found or not in draft status"},
      {"start_work_order", {{"id", "no-such-wo"}}, "Work order not found or not in draft status"},
      {"import_parts_csv", {{"input", "description\nBolt\n"}}, "Missing argument: csvData"},
      {"import_customers_csv", {{"csvData", 5}}, "invalid type: integer `5`, expected a string"},
  };
  // The command and arguments are printed on failure, since all the cases share this one line.
  for (const Case& c : cases) EXPECT_EQ(err(c.command, c.args), c.error) << c.command << " " << dump_json(c.args);
  EXPECT_EQ(rows("SELECT COUNT(*) FROM mutation_receipts"), "0|\n");
}

// The argument keys a command record declares for its chain step are the ones the step asks for, in that order:
// sent without them, it names the first one missing; sent them all, it asks for none.
TEST_F(LinkActions, EachStepAsksForTheArgumentKeysItsRecordDeclares) {
  // Walks the full command table, so a step added there is covered without a change here.
  for (const CommandRecord& r : command_records()) {
    if (!r.chain.allowed) continue;
    const std::string command(r.name);
    Json args = Json::object();
    for (std::string_view key : r.chain.args) {
      // Empty entries are skipped, and so are keys ending in '?', which a step may go without and
      // would not report as missing.
      if (key.empty() || key.ends_with('?')) continue;
      EXPECT_EQ(err(command, args), "Missing argument: " + std::string(key)) << command;
      // The key just reported is filled in so the next round must name the one after it. For keys
      // invoiceId and amount, {} must name invoiceId and {"invoiceId": "x"} must name amount.
      args[std::string(key)] = "x";
    }
    // Uses step and not ok or err, because "x" may be refused for reasons of its own; only a
    // further missing argument counts as a failure.
    Reply last = step(command, args);
    EXPECT_TRUE(last.ok || !last.error.starts_with("Missing argument")) << command << ": " << last.error;
  }
}

TEST_F(LinkActions, AFailedStepUndoesEverythingItWroteAndItsDocumentNumber) {
  // The fixed order lets the counters before and after be compared as plain text.
  const std::string counters = "SELECT entity_type, next_number FROM number_sequences ORDER BY entity_type";
  const std::string before = rows(counters);
  // The order number is drawn before the database refuses the unknown customer.
  EXPECT_NE(err("create_sales_order", {{"input", {{"customer_id", "nobody"}, {"lines", Json::array()}}}}), "");
  EXPECT_EQ(rows(counters), before);
  EXPECT_EQ(rows("SELECT COUNT(*) FROM sales_orders"), "0|\n");

  std::string customer = ok("create_customer", {{"input", {{"name", "Acme"}}}})["id"];
  Json order = ok("create_sales_order", {{"input", {{"customer_id", customer}, {"lines", Json::array()}}}});
  // The first number in the series: the failed attempt above did not use it up.
  EXPECT_EQ(order["order_number"], "SO-1001");
  // The reply holds the id and the order number and nothing more.
  EXPECT_EQ(order.size(), 2u);
}

TEST_F(LinkActions, ASaleRunsFromOrderToPaymentAndStockAndLedgerFollow) {
  // The Net 30 terms are what the invoice's due date is derived from further down.
  std::string customer = ok("create_customer", {{"input", {{"name", "Acme"}, {"terms", "Net 30"}}}})["id"];
  Json part = ok("create_part", {{"input", {{"description", "Widget"}, {"avg_cost", 2.5}, {"qoh", 4}}}});
  // Two at 50 make an order of 100, the amount the payments below are counted against.
  Json lines = Json::array({Json{{"part_id", part["id"]}, {"qty", 2}, {"unit_price", 50}}});
  Json order = ok("create_sales_order", {{"input", {{"customer_id", customer}, {"lines", lines}}}});
  EXPECT_EQ(ok("update_sales_order_status", {{"id", order["id"]}, {"status", "open"}}), nullptr);
  // A due date that is not a string counts as none: the customer's terms decide.
  Json invoice = ok("generate_invoice", {{"salesOrderId", order["id"]}, {"dueDate", 20300101}});
  EXPECT_EQ(invoice["invoice_number"], "INV-1001");
  // SQLite makes the comparison, so the result is 1 for equal dates and no date has to be written
  // into the test.
  EXPECT_EQ(rows("SELECT due_date = date('now', '+30 days') FROM invoices"), "1|\n");
  // The same order again gives the invoice it already has.
  EXPECT_EQ(ok("generate_invoice", {{"salesOrderId", order["id"]}, {"dueDate", "2031-05-05"}}), invoice);

  // A payment replies with the balance still open: 100 - 40 = 60, then 60 - 60 = 0, after which
  // even a payment of 1 is refused.
  EXPECT_EQ(ok("record_payment", {{"invoiceId", invoice["id"]}, {"amount", 40}}), 60.0);
  EXPECT_EQ(ok("record_payment", {{"invoiceId", invoice["id"]}, {"amount", 60.0}}), 0.0);
  EXPECT_EQ(err("record_payment", {{"invoiceId", invoice["id"]}, {"amount", 1}}), "Invoice is void or already settled");

  // The reply is the new stock: 4 at the start plus 6 gives 10, so the open order and its invoice
  // have not taken the two units sold out of stock.
  EXPECT_EQ(ok("create_adjustment",
               {{"input", {{"part_id", part["id"]}, {"adj_type", "receipt"}, {"qty_delta", 6}, {"reason", "found"}}}}),
            10.0);
  // A count sets stock to a figure, so a change of 6 alone is not enough for it.
  EXPECT_EQ(err("create_adjustment", {{"input", {{"part_id", part["id"]}, {"adj_type", "count"}, {"qty_delta", 6}}}}),
            "Physical count requires an absolute quantity and expected stock");
  // sync_gl takes no arguments of its own, so null, an array and an empty object must all run.
  for (Json args : {Json(nullptr), Json::array({1}), Json::object()}) {
    Json synced = ok("sync_gl", args);
    // Also shows that replies keep their members in the order they were written: sorted by name,
    // "fallback_by_slot" would come before "invoices_posted".
    EXPECT_EQ(synced.begin().key(), "invoices_posted");
    EXPECT_TRUE(synced.contains("fallback_by_slot"));
  }
  // Three syncs ran but the invoice was posted once, so a repeated sync does not post it again.
  EXPECT_EQ(rows("SELECT COUNT(*) FROM journal_entries WHERE source_type = 'invoice'"), "1|\n");
  // One receipt for each step that succeeded: customer, part, order, status, two invoice calls,
  // two payments, one adjustment and three syncs make 12. The two refused steps have none.
  EXPECT_EQ(rows("SELECT COUNT(*) FROM mutation_receipts WHERE scope LIKE 'corvanti:%'"), "12|\n");
}

TEST_F(LinkActions, QuotesVendorsPurchaseOrdersAndWorkOrdersRunAsSteps) {
  std::string customer = ok("create_customer", {{"input", {{"name", "Acme"}}}})["id"];
  // The line has a description and no part, which a quote accepts.
  Json quote_lines = Json::array({Json{{"description", "Setup"}, {"qty", 1}, {"unit_price", 5}}});
  Json quote = ok("create_quote", {{"input", {{"customer_id", customer}, {"lines", quote_lines}}}});
  EXPECT_EQ(quote["quote_number"], "Q-1001");
  Json converted = ok("convert_quote_to_order", {{"quoteId", quote["id"]}});
  EXPECT_EQ(converted["order_number"], "SO-1001");
  // Sent under a fresh key, so this is a real second run refused by the quote's state, not a
  // replay.
  EXPECT_EQ(err("convert_quote_to_order", {{"quoteId", quote["id"]}}), "Quote has already been converted");

  Json vendor = ok("create_vendor", {{"input", {{"name", "Steel Co"}, {"lead_time_days", 5}}}});
  EXPECT_EQ(vendor["vendor_code"], "V-1001");
  std::string rod = part("ROD-1", 2.0, 0.0);
  // Ten rods are ordered and received, more than the work order below calls for.
  Json po_lines = Json::array({Json{{"part_id", rod}, {"qty_ordered", 10}, {"unit_cost", 3}}});
  Json po = ok("create_native_po", {{"input", {{"vendor_id", vendor["id"]}, {"lines", po_lines}}}});
  EXPECT_EQ(po["po_number"], "PO-1001");
  // Sending comes first because a purchase order is received only after it has left draft.
  EXPECT_EQ(ok("send_native_po", {{"poId", po["id"]}}), nullptr);
  EXPECT_EQ(ok("receive_native_po", {{"poId", po["id"]}}), nullptr);
  EXPECT_EQ(rows("SELECT status FROM native_purchase_orders"), "received|\n");

  std::string output = part("ACT-1", 0.0, 0.0, "Actuator");
  // Two rods for each of three actuators make 6, covered by the 10 received.
  Json wo = ok("create_work_order", {{"input", {{"bom_id", bom(output, {{rod, 2}})}, {"qty_to_produce", 3}}}});
  EXPECT_EQ(wo.size(), 2u);
  EXPECT_EQ(ok("start_work_order", {{"id", wo["id"]}}), nullptr);
  EXPECT_EQ(ok("complete_work_order", {{"id", wo["id"]}}), nullptr);
  // Completing the order raises the output part's stock from 0 to the 3 produced.
  EXPECT_EQ(rows("SELECT w.status, p.qoh FROM work_orders w JOIN parts p ON p.id = w.output_part_id"),
            "complete|3.0|\n");
  // Checks only that a second completion is refused with some text; the wording is left open.
  EXPECT_EQ(err("complete_work_order", {{"id", wo["id"]}}).empty(), false);

  EXPECT_EQ(ok("delete_vendor", {{"id", vendor["id"]}}), nullptr);
  EXPECT_EQ(err("delete_customer", {{"id", "nobody"}}), "Customer not found");
  // A step that replies null stores the text null and replays it.
  Json call{{"command", "delete_customer"}, {"args", {{"id", customer}}}, {"requestKey", "del-1"}};
  EXPECT_EQ(app.ok("execute_link_action", call), nullptr);
  EXPECT_EQ(rows("SELECT result FROM mutation_receipts WHERE request_key = 'del-1'"), "null|\n");
  // The null now comes from the stored receipt; the deletion does not run again.
  EXPECT_EQ(app.ok("execute_link_action", call), nullptr);
}

TEST_F(LinkActions, ASessionIsHeldToTheStepsOwnCommand) {
  std::string readonly = session_with_role(app, "readonly");
  std::string user = session_with_role(app, "user");
  Json as_readonly{{"sessionId", readonly}};
  // The refusal of the page's own command is kept as the expected text, so the steps below are
  // held to exactly the same rule and wording.
  const std::string refused = app.err("create_customer", {{"input", {{"name", "Acme"}}}, {"sessionId", readonly}});
  EXPECT_EQ(refused, "Insufficient permissions: user required, you have readonly");
  EXPECT_EQ(step("create_customer", {{"input", {{"name", "Acme"}}}}, as_readonly).error, refused);
  // The arguments are null, which sync_gl accepts, so the role alone causes the refusal.
  EXPECT_EQ(step("sync_gl", nullptr, as_readonly).error, refused);
  // An unknown session is refused outright and does not fall back to the local user.
  EXPECT_EQ(step("create_customer", {{"input", {{"name", "Acme"}}}}, {{"sessionId", "no-such-session"}}).error,
            "Session expired or invalid");
  EXPECT_EQ(rows("SELECT COUNT(*) FROM customers"), "0|\n");

  // A user may; the audit row names that user.
  Reply made = step("create_customer", {{"input", {{"name", "Acme"}}}}, {{"sessionId", user}});
  // ASSERT stops the test here, since without the customer the audit query below would only add a
  // second, misleading failure.
  ASSERT_TRUE(made.ok) << made.error;
  EXPECT_EQ(
      rows("SELECT u.username FROM audit_log a JOIN users u ON u.id = a.user_id WHERE a.entity_type = 'customer'"),
      "user_user|\n");
}

TEST_F(LinkActions, ACsvImportStepCreatesEveryRowOrNone) {
  // Ten customers, the fifth without a name: the step creates none of them and names the row.
  std::string csv = "name,email\n";
  // The fifth customer starts with a comma, so its name is empty while its email is filled in.
  for (int i = 1; i <= 10; ++i)
    csv += (i == 5 ? std::string(",nobody@x.test") : "Customer " + std::to_string(i)) + "\n";
  const std::string counters = "SELECT entity_type, next_number FROM number_sequences ORDER BY entity_type";
  const std::string before = rows(counters);
  // Row numbers count the header as row 1, so the fifth customer is row 6.
  EXPECT_EQ(err("import_customers_csv", {{"csvData", csv}}), "Import rolled back: Row 6: name is required");
  EXPECT_EQ(rows("SELECT COUNT(*) FROM customers"), "0|\n");
  EXPECT_EQ(rows("SELECT COUNT(*) FROM audit_log"), "0|\n");
  // The numbers drawn for the good rows are given back along with the rows.
  EXPECT_EQ(rows(counters), before);
  EXPECT_EQ(rows("SELECT COUNT(*) FROM mutation_receipts"), "0|\n");
  // The same file through the page's command keeps the nine good rows.
  EXPECT_EQ(dump_json(app.ok("import_customers_csv", {{"csvData", csv}})),
            R"({"imported":9,"skipped":1,"errors":["Row 6: name is required"]})");

  // Parts with opening stock: every message joined, and the stock's ledger entries go with the rows.
  const std::string parts =
      "description,category,uom,avg_cost,list_price,qoh,reorder_point\n"
      "Bracket,,EA,2.5,,4\n"
      "Bolt,,EA,abc\n"
      "Nut,,EA,1,,10\n"
      "Washer,,EA,1,-1\n";
  // Bolt on row 3 has "abc" as its cost and Washer on row 5 a price of -1. Both are reported, so
  // the import reads on after the first bad row. Bracket and Nut are valid, yet they are undone
  // too.
  EXPECT_EQ(err("import_parts_csv", {{"csvData", parts}}),
            "Import rolled back: Row 3: avg_cost must be a finite nonnegative number; "
            "Row 5: list_price must be a finite nonnegative number");
  EXPECT_EQ(rows("SELECT COUNT(*) FROM parts"), "0|\n");
  EXPECT_EQ(rows("SELECT COUNT(*) FROM journal_entries"), "0|\n");

  // A clean file replies with its counts; the rows stay, numbered from the first number.
  Json made = ok("import_vendors_csv",
                 {{"csvData", "name,email,phone,address,terms,lead_time_days\nSteel Co,,,,,5\n\nBolt Co\n"}});
  // The blank line between the vendors counts neither as imported nor as skipped.
  EXPECT_EQ(dump_json(made), R"({"imported":2,"skipped":0,"errors":[]})");
  // Bolt Co's row ends after its name, so the missing lead time is stored as null and not as 0.
  EXPECT_EQ(rows("SELECT vendor_code, name, lead_time_days FROM vendors ORDER BY vendor_code"),
            "V-1001|Steel Co|5|\nV-1002|Bolt Co|<null>|\n");
  // A header with no rows is a valid file that imports nothing.
  EXPECT_EQ(dump_json(ok("import_parts_csv", {{"csvData", "description"}})),
            R"({"imported":0,"skipped":0,"errors":[]})");
  // Cutting the text at "Bolt" leaves the header and the Bracket row, the one valid part that
  // comes before the first error.
  EXPECT_EQ(ok("import_parts_csv", {{"csvData", parts.substr(0, parts.find("Bolt"))}})["imported"], 1);
  // P-1001 shows that the import rolled back above used up no part numbers.
  EXPECT_EQ(rows("SELECT part_number, qoh FROM parts"), "P-1001|4.0|\n");
  // Bracket's opening stock of 4 is posted as a single journal entry.
  EXPECT_EQ(rows("SELECT COUNT(*) FROM journal_entries WHERE source_type = 'opening_inventory'"), "1|\n");
}

}  // namespace
}  // namespace plixa::test
