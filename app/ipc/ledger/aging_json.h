// The documents of one aging bucket as the aging screens read them, for the receivables and payables alike.
#pragma once
#include <string>

#include "core/ledger/aging_buckets.h"
#include "core/util/json_writer.h"

namespace plixa {

// One document as dump_json writes its object, appended to a reply's text as the document is read.
inline void append_aged_document(std::string& out, const AgedDocument& d) {
  JsonRow(out)
      .text("id", d.id)
      .text("number", d.number)
      .text("party_name", d.party_name)
      .opt_text("due_date", d.due_date)
      .opt_whole("days_past_due", d.days_past_due)
      .number("balance_due", d.balance_due)
      .end();
}

}  // namespace plixa
