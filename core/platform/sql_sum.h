// A sum made in the program to the last bit of SQLite's COALESCE(SUM(value), 0) over the same rows in the same
// order: each value read as a double and added from 0.0, NULL left out; a sum that comes to NaN (infinities of both
// signs) is NULL to SQLite, which COALESCE turns into 0.
#pragma once
#include <SQLiteCpp/Column.h>

#include <cmath>

namespace plixa {

inline void add_as_sql_sum(double& sum, const SQLite::Column& value) {
  if (!value.isNull()) sum += value.getDouble();
}

inline double coalesced_sql_sum(double sum) { return std::isnan(sum) ? 0.0 : sum; }

}  // namespace plixa
