// The documents of one aging bucket, in the list's order, named after their parties.
#include <SQLiteCpp/Statement.h>
#include <sqlite3.h>

#include <algorithm>

#include "core/ledger/aging_buckets.h"
#include "core/ledger/distinct_values.h"
#include "core/platform/database.h"
#include "core/platform/read_snapshot.h"
#include "core/platform/row_reading.h"
#include "core/util/error.h"
#include "core/util/money.h"

namespace plixa {
namespace {

// The number of rows of `table`, its largest rowid taken for it.
int64_t table_rows(SQLite::Database& db, const std::string& table) {
  SQLite::Statement rows(db, "SELECT COALESCE(MAX(rowid), 0) FROM " + table);
  rows.executeStep();
  return rows.getColumn(0).getInt64();
}

// Whether the rows meeting `condition` (on due_date against ?1, and on nothing else the due-date index does not
// hold) are at least a tenth of the table's rows: counted in that index alone, and no further than that tenth.
bool large_share(SQLite::Database& db, const std::string& table, const std::string& condition,
                 const std::string& as_of) {
  const int64_t tenth = table_rows(db, table) / 10;
  SQLite::Statement st(db, "SELECT COUNT(*) FROM (SELECT 1 FROM " + table + " WHERE " + condition + " LIMIT ?2)");
  st.bind(1, as_of);
  st.bind(2, tenth);
  st.executeStep();
  return st.getColumn(0).getInt64() >= tenth;
}

// A stored value's storage class and where its bytes are in the picked documents' text.
struct Stored {
  int type = SQLITE_NULL;
  uint32_t size = 0;
  size_t at = 0;
};

// The documents of the bucket as read, before they are named and take their place in the list: their texts one
// after the other in one string, each document with the places of its own. The due date, number and party key keep
// their stored types, the order and the party going by them. A value the list cannot show is kept as the error it
// raises, raised when the document's turn comes, as if the rows were read in the list's order.
struct PickedDocument {
  Stored id, number, party, due;
  double balance_due = 0.0;
  uint32_t party_number = DistinctValues::kNone;
  uint32_t due_rank = 0;
  int unreadable = -1;  // its error in Picked::errors
};

struct Picked {
  std::string text;
  std::vector<PickedDocument> docs;
  std::vector<std::string> errors;

  std::string_view bytes(const Stored& v) const { return std::string_view(text).substr(v.at, v.size); }
  // Column `index` of the statement's row, its bytes added to the text.
  Stored keep(SQLite::Statement& st, int index) {
    const SQLite::Column c = st.getColumn(index);
    Stored v{c.getType(), 0, text.size()};
    if (v.type == SQLITE_NULL) return v;
    const char* data = static_cast<const char*>(c.getBlob());
    v.size = static_cast<uint32_t>(c.getBytes());
    text.append(data, v.size);
    return v;
  }
};

// The error that column `index` of the statement's row raises as required text.
std::string unreadable_text(SQLite::Statement& st, int index) {
  try {
    throw_unreadable_column(st, index);
  } catch (const Error& e) {
    return e.what();
  }
}

// A row of "id, number, party key, due_date, balance_due".
void read_picked(SQLite::Statement& st, Picked& picked) {
  PickedDocument p;
  p.id = picked.keep(st, 0);
  p.number = picked.keep(st, 1);
  for (int i = 0; i < 2 && p.unreadable < 0; ++i)
    if ((i == 0 ? p.id : p.number).type != SQLITE_TEXT) {
      p.unreadable = static_cast<int>(picked.errors.size());
      picked.errors.push_back(unreadable_text(st, i));
    }
  p.party = picked.keep(st, 2);
  p.due = picked.keep(st, 3);
  p.balance_due = round_cents(st.getColumn(4).getDouble());
  picked.docs.push_back(p);
}

// What a party key finds: the party's name, or the error its unreadable name raises.
struct PartyName {
  std::string name;  // empty when the party's row is gone
  std::optional<std::string> unreadable;
};

// The names of the documents' parties, by each document's party_number: the row of the party table whose id
// equals its party key, as LEFT JOIN ... ON p.id = d.<party key> finds it. When the documents' parties are a tenth
// of that table or more, its rows are read in one pass; fewer are looked up one by one.
std::vector<PartyName> name_parties(SQLite::Database& db, const AgedSource& source, Picked& picked) {
  DistinctValues keys;
  for (PickedDocument& p : picked.docs)
    if (p.party.type != SQLITE_NULL) p.party_number = keys.add(p.party.type == SQLITE_BLOB, picked.bytes(p.party));
  std::vector<PartyName> parties(keys.size());

  // The name is the third column, where the list has always read it, so an unreadable one is reported as before.
  const std::string read = std::string("SELECT p.id, NULL, COALESCE(p.name, '') FROM ") + source.party_table + " p";
  const auto take = [&](SQLite::Statement& st, uint32_t number) {
    const SQLite::Column name = st.getColumn(2);
    if (name.getType() == SQLITE_TEXT)
      parties[number].name = name.getString();
    else
      parties[number].unreadable = unreadable_text(st, 2);
  };
  if (static_cast<int64_t>(keys.size()) * 10 >= table_rows(db, source.party_table)) {
    SQLite::Statement st(db, read);
    while (st.executeStep()) {
      const SQLite::Column id = st.getColumn(0);
      const int type = id.getType();
      if (type != SQLITE_TEXT && type != SQLITE_BLOB) continue;
      const char* data = static_cast<const char*>(id.getBlob());
      const uint32_t number = keys.find(type == SQLITE_BLOB, std::string_view(data, id.getBytes()));
      if (number != DistinctValues::kNone) take(st, number);
    }
  } else {
    SQLite::Statement st(db, read + " WHERE p.id = ?1");
    std::vector<bool> looked_up(keys.size());
    for (const PickedDocument& p : picked.docs) {
      if (p.party_number == DistinctValues::kNone || looked_up[p.party_number]) continue;
      looked_up[p.party_number] = true;
      st.reset();
      const std::string_view key = picked.bytes(p.party);
      if (p.party.type == SQLITE_BLOB)
        st.bindNoCopy(1, static_cast<const void*>(key.data()), static_cast<int>(key.size()));
      else
        st.bind(1, std::string(key));
      if (st.executeStep()) take(st, p.party_number);
    }
  }

  for (PickedDocument& p : picked.docs) {
    if (p.party_number == DistinctValues::kNone || p.unreadable >= 0 || !parties[p.party_number].unreadable) continue;
    p.unreadable = static_cast<int>(picked.errors.size());
    picked.errors.push_back(*parties[p.party_number].unreadable);
  }
  return parties;
}

// The rank of a storage class in SQLite's order of values: NULL, numbers, TEXT, BLOB. The due date and number are
// text-affinity columns, so they hold no numbers.
int class_rank(int type) { return type == SQLITE_NULL ? 0 : type == SQLITE_TEXT ? 2 : type == SQLITE_BLOB ? 3 : 1; }

// Gives each document the place of its due date among the distinct ones in SQLite's order (by storage class, then
// byte by byte, the shorter first on a tie), the undated ones after them all; answers that last place. Documents
// share a few due dates each, so it is the due dates that are put in order.
uint32_t rank_due_dates(Picked& picked) {
  DistinctValues dates;
  std::vector<Stored> first;  // each due date as its first document holds it
  for (PickedDocument& p : picked.docs) {
    if (p.due.type == SQLITE_NULL) continue;
    p.due_rank = dates.add(p.due.type == SQLITE_BLOB, picked.bytes(p.due));
    if (p.due_rank == first.size()) first.push_back(p.due);
  }
  std::vector<uint32_t> by_date(first.size());
  for (uint32_t i = 0; i < by_date.size(); ++i) by_date[i] = i;
  std::sort(by_date.begin(), by_date.end(), [&](uint32_t a, uint32_t b) {
    const int ra = class_rank(first[a].type), rb = class_rank(first[b].type);
    return ra != rb ? ra < rb : picked.bytes(first[a]) < picked.bytes(first[b]);
  });
  std::vector<uint32_t> rank(first.size());
  for (uint32_t r = 0; r < by_date.size(); ++r) rank[by_date[r]] = r;
  const auto undated = static_cast<uint32_t>(first.size());
  for (PickedDocument& p : picked.docs) p.due_rank = p.due.type == SQLITE_NULL ? undated : rank[p.due_rank];
  return undated;
}

// Bytes [from, from + 8) of `s` as a number that orders as the bytes do, zeros past its end.
uint64_t bytes_from(std::string_view s, size_t from) {
  uint64_t v = 0;
  for (size_t i = from; i < from + 8; ++i) v = (v << 8) | (i < s.size() ? static_cast<unsigned char>(s[i]) : 0u);
  return v;
}

// A document's place in the list, held compactly: its due date's rank, then its number (storage class, first 16
// bytes); the whole numbers are compared only when those tie.
struct ListPlace {
  uint32_t due_rank;
  int number_class;
  uint64_t number_head;
  uint64_t number_rest;
  std::string_view number;
  const PickedDocument* doc;
};

bool before(const ListPlace& a, const ListPlace& b) {
  if (a.due_rank != b.due_rank) return a.due_rank < b.due_rank;
  if (a.number_class != b.number_class) return a.number_class < b.number_class;
  if (a.number_head != b.number_head) return a.number_head < b.number_head;
  if (a.number_rest != b.number_rest) return a.number_rest < b.number_rest;
  return a.number < b.number;
}

// Hands the documents to `each` in the list's order, ORDER BY due_date IS NULL, due_date, number: the ones due
// first first, undated ones last (numbers are unique, so no two tie). Each goes with its party's name and its days
// past due as of `as_of`, whole days from the due date and none before it is due, counted once for each due date.
void hand_in_order(SQLite::Database& db, const std::string& as_of, Picked& picked,
                   const std::vector<PartyName>& parties, const std::function<void(const AgedDocument&)>& each) {
  const uint32_t undated = rank_due_dates(picked);
  std::vector<ListPlace> order;
  order.reserve(picked.docs.size());
  for (const PickedDocument& p : picked.docs) {
    const std::string_view number = picked.bytes(p.number);
    order.push_back(
        ListPlace{p.due_rank, class_rank(p.number.type), bytes_from(number, 0), bytes_from(number, 8), number, &p});
  }
  std::sort(order.begin(), order.end(), before);

  SQLite::Statement days(db, "SELECT MAX(0, CAST(julianday(?1) - julianday(?2) AS INTEGER))");
  days.bind(1, as_of);
  uint32_t counted = undated;  // the due date whose days are counted
  AgedDocument doc;            // one for all, its texts' room kept from one document to the next
  for (const ListPlace& place : order) {
    const PickedDocument& p = *place.doc;
    if (p.unreadable >= 0) throw Error(picked.errors[p.unreadable]);
    doc.id.assign(picked.bytes(p.id));
    doc.number.assign(place.number);
    if (p.party_number == DistinctValues::kNone)
      doc.party_name.clear();
    else
      doc.party_name.assign(parties[p.party_number].name);
    doc.balance_due = p.balance_due;
    if (place.due_rank == undated) {
      doc.due_date.reset();
      doc.days_past_due.reset();
    } else if (place.due_rank != counted) {
      counted = place.due_rank;
      const std::string_view due = picked.bytes(p.due);
      doc.due_date.emplace(due);
      days.reset();
      if (p.due.type == SQLITE_BLOB)
        days.bindNoCopy(2, static_cast<const void*>(due.data()), static_cast<int>(due.size()));
      else
        days.bindNoCopy(2, *doc.due_date);
      days.executeStep();
      const SQLite::Column c = days.getColumn(0);
      doc.days_past_due = c.isNull() ? std::nullopt : std::optional<int64_t>(c.getInt64());
    }
    each(doc);
  }
}

}  // namespace

void aged_documents(SQLite::Database& db, const AgedSource& source, const std::string& as_of, const std::string& bucket,
                    const std::function<void(const AgedDocument&)>& each) {
  size_t index = 0;
  while (index < kAgingBuckets.size() && bucket != kAgingBuckets[index].label) ++index;
  if (index == kAgingBuckets.size()) throw Error("Unknown aging bucket: " + bucket);

  // The rows are picked by the very conditions the buckets count. A bucket that holds a large share of the table
  // (most often the oldest one) is picked in one pass over the table, where the due-date index would add a lookup
  // of each row; a small one through that index. They are named and put in order here rather than joined and
  // sorted by SQLite, which would look up each document's party and write each whole row into a sorted record.
  // The documents, their parties' names and their days past due come from one snapshot of the file, as from one
  // statement, each of the statements without a read transaction of its own.
  ReadSnapshot snapshot(db);
  const std::string table = source.table;
  const std::string condition = aging_condition(index, source);
  const std::string rows = "(" + std::string(source.open_rows) + ") AND " + condition;
  // The share is judged by the bucket's dates alone: what the bucket owes besides would have the count look up
  // each row it passes in the table. The dates of "Current" come with conditions on other columns.
  const bool through = large_share(db, table, index > 0 ? kAgingBuckets[index].condition : condition, as_of);
  const std::string from = through ? "(SELECT * FROM " + table + " NOT INDEXED WHERE " + rows + ") d" : table + " d";
  const std::string where = through ? "" : " WHERE d.rowid IN (SELECT rowid FROM " + table + " WHERE " + rows + ")";
  const std::string sql = std::string("SELECT d.id, d.") + source.number_column + ", d." + source.party_key +
                          ", d.due_date, d.balance_due FROM " + from + where;
  MappedRead mapped(db);
  SQLite::Statement st(db, sql);
  st.bind(1, as_of);
  Picked picked;
  while (st.executeStep()) read_picked(st, picked);
  const std::vector<PartyName> parties = name_parties(db, source, picked);
  hand_in_order(db, as_of, picked, parties, each);
}

}  // namespace plixa
