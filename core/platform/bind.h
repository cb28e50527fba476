// Binding and reading optional values: NULL stands for "absent".
#pragma once
#include <SQLiteCpp/Column.h>
#include <SQLiteCpp/Statement.h>

#include <optional>
#include <string>

namespace plixa {

template <typename T>
void bind_opt(SQLite::Statement& st, int index, const std::optional<T>& v) {
  if (v)
    st.bind(index, *v);
  else
    st.bind(index);
}

// A flag is stored as 1 or 0.
inline void bind_opt(SQLite::Statement& st, int index, const std::optional<bool>& v) {
  if (v)
    st.bind(index, *v ? 1 : 0);
  else
    st.bind(index);
}

// Bound in place, without SQLite's copy: for a text that stays alive and unchanged until the statement has run
// (a value of the caller's, bound right before the statement runs, on the rows of an import).
inline void bind_opt_in_place(SQLite::Statement& st, int index, const std::optional<std::string>& v) {
  if (v)
    st.bindNoCopy(index, *v);
  else
    st.bind(index);
}

inline std::optional<std::string> opt_column(const SQLite::Column& c) {
  if (c.isNull()) return std::nullopt;
  return c.getString();
}

}  // namespace plixa
