/*
 * Wraps a correction's body in a handler that runs it at most once per request key. Arguments are
 * collected and the key read before the lock is taken, so malformed input never holds the
 * connection. Lookup, body and payload then all work from one array of values in declared order.
 */
#include "app/ipc/corrections/correction_frame.h"

#include <cstring>

#include "core/platform/mutation_receipts.h"

namespace plixa {

// Keeps a reference to the parameter list, so the list must outlive this object; the handler's
// closure owns it.
CorrectionArgs::CorrectionArgs(const std::vector<CorrectionParam>& params, const Args& args) : params_(params) {
  for (const CorrectionParam& p : params_) {
    if (p.is_number)
      values_.push_back(args.number(p.key));
    else
      values_.push_back(args.text(p.key));
  }
}

const Json& CorrectionArgs::value(const char* key) const {
  for (size_t i = 0; i < params_.size(); ++i)
    if (std::strcmp(params_[i].key, key) == 0) return values_[i];
  throw std::logic_error(std::string("correction argument not declared: ") + key);
}

std::string CorrectionArgs::text(const char* key) const { return value(key).get<std::string>(); }
double CorrectionArgs::number(const char* key) const { return value(key).get<double>(); }
std::string CorrectionArgs::payload() const { return receipt_payload(values_); }

Handler correction(std::vector<CorrectionParam> params, CorrectionBody body) {
  return [params = std::move(params), body = std::move(body)](AppState* state, const Args& a) -> Json {
    CorrectionArgs args(params, a);
    RequestKey request_key = a.request_key();
    DbLock db(*state);
    return with_request_key(db.conn(), request_key, args.payload(), [&]() -> Json { return body(db.conn(), args); });
  };
}

}  // namespace plixa
