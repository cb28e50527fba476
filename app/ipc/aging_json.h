// The documents of one aging bucket as the aging screens read them, for the receivables and payables alike.
#pragma once
#include <vector>

#include "core/ledger/aging_buckets.h"
#include "core/util/json.h"

namespace plixa {

inline Json aged_documents_json(const std::vector<AgedDocument>& documents) {
  Json out = Json::array();
  for (const AgedDocument& d : documents)
    out.push_back(Json{{"id", d.id},
                       {"number", d.number},
                       {"party_name", d.party_name},
                       {"due_date", opt_json(d.due_date)},
                       {"days_past_due", opt_json(d.days_past_due)},
                       {"balance_due", d.balance_due}});
  return out;
}

}  // namespace plixa
