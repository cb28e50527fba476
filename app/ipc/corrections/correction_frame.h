// The frame every correction command shares: production reports, rework dispositions, purchase receipt
// corrections, customer payment and credit reversals, credit refunds and return credits.
//
// Register a correction with its arguments in the order the command reads them, `requestKey` left out:
//
//   t.on("resolve_rework",
//        correction({text_arg("reportId"), number_arg("goodQty"), number_arg("scrapQty"), text_arg("reason")},
//                   [](SQLite::Database& db, const CorrectionArgs& a) -> Json {
//                     post_rework_disposition(db, a.text("reportId"), a.number("goodQty"),
//                                             a.number("scrapQty"), a.text("reason"));
//                     return nullptr;
//                   }));
//
// The handler then:
//  1. reads each argument by its key, then the optional `requestKey` (absent or null: no receipt); the first one
//     missing or of the wrong type fails with the "invalid args" text before anything is locked;
//  2. locks the connection ("poisoned lock: another task failed inside");
//  3. builds the canonical payload from the values as they arrived, before the body trims, rounds or checks
//     them: the compact JSON array of the arguments in order, numbers as doubles (5 and 5.0 are one request,
//     written 5.0; a number that is not finite as null);
//  4. runs the body under the mutation receipt with the command's name as its scope
//  (core/platform/mutation_receipts.h):
//     one savepoint around the receipt lookup, the body and the receipt insert; a replay answers the stored
//     reply without running the body; "Empty request key", "Request key was already used for different data".
// The reply is the body's JSON value: null for the corrections that return nothing. Bodies follow
// core/platform/reasons.h. The frame takes no session id of its own, writes no log line and fires no webhook.
#pragma once
#include <SQLiteCpp/Database.h>

#include <functional>
#include <string>
#include <vector>

#include "app/ipc/dispatcher.h"

namespace plixa {

struct CorrectionParam {
  const char* key;
  bool is_number;
};
inline CorrectionParam text_arg(const char* key) { return {key, false}; }
inline CorrectionParam number_arg(const char* key) { return {key, true}; }

// The arguments of one correction as they arrived, by key.
class CorrectionArgs {
 public:
  CorrectionArgs(const std::vector<CorrectionParam>& params, const Args& args);

  std::string text(const char* key) const;
  double number(const char* key) const;
  // The canonical payload of the receipt.
  std::string payload() const;

 private:
  const Json& value(const char* key) const;
  const std::vector<CorrectionParam>& params_;
  Json values_ = Json::array();
};

using CorrectionBody = std::function<Json(SQLite::Database& db, const CorrectionArgs& args)>;

Handler correction(std::vector<CorrectionParam> params, CorrectionBody body);

}  // namespace plixa
