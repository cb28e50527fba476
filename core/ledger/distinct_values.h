// Dense numbers for the distinct values of a text-affinity column: the TEXT and BLOB values (NULL aside), a text
// and a blob of the same bytes being two values, as SQLite compares them. For the rows of a long list that share a
// few values, or meet the rows of another table on them, without a node and a copy of each value.
#pragma once
#include <cstdint>
#include <string_view>
#include <vector>

namespace plixa {

class DistinctValues {
 public:
  static constexpr uint32_t kNone = UINT32_MAX;

  // The value's number, 0, 1, 2... in the order values are first added. The bytes are not copied: they stay alive
  // and unchanged while the numbers are in use.
  uint32_t add(bool blob, std::string_view bytes);
  // The number `add` gave the value, or kNone.
  uint32_t find(bool blob, std::string_view bytes) const;
  size_t size() const { return values_.size(); }

 private:
  struct Value {
    bool blob;
    std::string_view bytes;
  };
  struct Slot {
    uint32_t hash = 0;
    uint32_t number = kNone;
  };
  static uint32_t hash_of(bool blob, std::string_view bytes);
  size_t slot_of(uint32_t hash, bool blob, std::string_view bytes) const;  // its slot, or the empty one it would take
  void grow();

  std::vector<Value> values_;
  std::vector<Slot> slots_;  // open addressing, a power of two of them, at most half full
};

}  // namespace plixa
