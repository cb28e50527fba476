// Reading a row list the lenient way of the read-only lists: a row that cannot be turned into its record is left
// out without notice, and a failure while stepping ends the list with the rows read so far.
#pragma once
#include <SQLiteCpp/Statement.h>

#include <vector>

namespace plixa {

// `read(row)` fills a record from the statement's current row and says whether it could; each record read is
// handed to `each` at once, so a long list can be written out without being held.
// For a `read` that sets every field of a row it accepts, each_row_refilled fills one record again for each row,
// so its texts keep the room they had and a long list allocates nothing per row.
template <typename Row, typename Read, typename Each>
void each_row_refilled(SQLite::Statement& st, Read read, Each each) {
  Row r;
  try {
    while (st.executeStep())
      if (read(r)) each(r);
  } catch (const SQLite::Exception&) {
  }
}

template <typename Row, typename Read, typename Each>
void each_row(SQLite::Statement& st, Read read, Each each) {
  each_row_refilled<Row>(
      st,
      [&read](Row& r) {
        r = Row{};
        return read(r);
      },
      each);
}

template <typename Row, typename Read>
void append_rows(SQLite::Statement& st, std::vector<Row>& out, Read read) {
  each_row<Row>(st, read, [&out](Row& r) { out.push_back(std::move(r)); });
}

template <typename Row, typename Read>
std::vector<Row> read_rows(SQLite::Statement& st, Read read) {
  std::vector<Row> out;
  append_rows(st, out, read);
  return out;
}

}  // namespace plixa
