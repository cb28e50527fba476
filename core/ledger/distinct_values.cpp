/*
 * Gives distinct values dense numbers through a hash table whose slots hold only a hash and an
 * index into values_. Adding and finding share one linear probe, slot_of, which ends at the value
 * or at an empty slot, so it depends on add growing the table before it fills.
 */
#include "core/ledger/distinct_values.h"

#include <functional>

namespace plixa {

uint32_t DistinctValues::hash_of(bool blob, std::string_view bytes) {
  return static_cast<uint32_t>(std::hash<std::string_view>{}(bytes)) ^ (blob ? 0x9e3779b9u : 0u);
}

size_t DistinctValues::slot_of(uint32_t hash, bool blob, std::string_view bytes) const {
  const size_t mask = slots_.size() - 1;
  for (size_t i = hash & mask;; i = (i + 1) & mask) {
    const Slot& s = slots_[i];
    if (s.number == kNone) return i;
    if (s.hash == hash && values_[s.number].blob == blob && values_[s.number].bytes == bytes) return i;
  }
}

void DistinctValues::grow() {
  std::vector<Slot> old = std::move(slots_);
  slots_.assign(old.empty() ? 64 : old.size() * 2, Slot{});
  // Entries are known to differ, so they move by their stored hash without comparing bytes.
  // Positions change, numbers do not.
  for (const Slot& s : old)
    if (s.number != kNone) {
      size_t i = s.hash & (slots_.size() - 1);
      while (slots_[i].number != kNone) i = (i + 1) & (slots_.size() - 1);
      slots_[i] = s;
    }
}

uint32_t DistinctValues::add(bool blob, std::string_view bytes) {
  // Growing comes before the lookup because it replaces slots_, which would leave the reference s
  // dangling. With 64 slots, 32 values fit; the next call to add finds 33 * 2 = 66 > 64 and
  // doubles the table.
  if ((values_.size() + 1) * 2 > slots_.size()) grow();
  const uint32_t hash = hash_of(blob, bytes);
  Slot& s = slots_[slot_of(hash, blob, bytes)];
  if (s.number == kNone) {
    s = Slot{hash, static_cast<uint32_t>(values_.size())};
    values_.push_back(Value{blob, bytes});
  }
  return s.number;
}

uint32_t DistinctValues::find(bool blob, std::string_view bytes) const {
  // Before the first add there is no slot to probe, and the mask 0 - 1 would wrap around.
  if (slots_.empty()) return kNone;
  const uint32_t hash = hash_of(blob, bytes);
  return slots_[slot_of(hash, blob, bytes)].number;
}

}  // namespace plixa
