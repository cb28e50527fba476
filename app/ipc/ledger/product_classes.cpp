// The product-class commands: the classes themselves, putting parts into them, and the mapping coverage.
#include "core/ledger/product_classes.h"
#include "app/ipc/dispatcher.h"
#include "app/ipc/handler_kit.h"

namespace plixa {
namespace {

// Fields that may be unset go through opt_json, while the others are written as they are.
// part_count and mapped_slots travel only outwards: read_input takes neither from the page.
Json to_json(const ProductClass& c) {
  Json out{{"id", c.id}, {"code", c.code}, {"description", c.description}};
  // Slot i is named by kClassAccountFields[i], the same table read_input uses. Reordering the
  // names without the slots would send each moved account under another's name.
  for (size_t i = 0; i < kClassAccountCount; ++i) out[kClassAccountFields[i]] = opt_json(c.accounts[i]);
  out["default_vendor_id"] = opt_json(c.default_vendor_id);
  out["default_vendor_name"] = opt_json(c.default_vendor_name);
  out["leadtime_days"] = c.leadtime_days;
  out["force_resale"] = c.force_resale;
  out["block_autopick"] = c.block_autopick;
  out["non_inventory_default"] = c.non_inventory_default;
  out["inspection_instructions"] = c.inspection_instructions;
  out["shipping_instructions"] = c.shipping_instructions;
  out["is_default"] = c.is_default;
  out["is_active"] = c.is_active;
  out["source_ref"] = opt_json(c.source_ref);
  out["part_count"] = c.part_count;
  out["mapped_slots"] = c.mapped_slots;
  return out;
}

// A field of the input, noting whether it was sent at all; absent or null gives `fallback`.
template <typename T, typename Read>
SentField<T> sent(const RecordReader& r, const char* field, T fallback, Read read) {
  // Whether the field was sent is kept apart from its value: a leadtime_days of null gives sent
  // with 0, one left out gives not sent with 0. The value alone could not tell those two apart.
  SentField<T> out{r.present(field), std::move(fallback)};
  if (auto v = read(field)) out.value = std::move(*v);
  return out;
}

// The `input` record, its fields read in declared order.
ProductClassInput read_input(const Args& a) {
  return a.record("input", "struct ProductClassInput", [](RecordReader& r) {
    auto text = [&r](const char* f) { return r.opt_text(f); };
    // Here T is itself an optional string, so the result is wrapped once more. The outer optional
    // is set each time, and a null therefore arrives as a sent field whose value is empty.
    auto opt_text = [&r](const char* f) -> std::optional<std::optional<std::string>> {
      return std::optional<std::optional<std::string>>(r.opt_text(f));
    };
    auto flag = [&r](const char* f) { return r.opt_yes_no(f); };
    ProductClassInput in;
    in.code = r.text("code");
    // The fallback's type decides T, hence std::string() and not a bare literal, which would
    // deduce a character pointer.
    in.description = sent(r, "description", std::string(), text);
    for (size_t i = 0; i < kClassAccountCount; ++i)
      in.accounts[i] = sent(r, kClassAccountFields[i], std::optional<std::string>(), opt_text);
    in.default_vendor_id = sent(r, "default_vendor_id", std::optional<std::string>(), opt_text);
    // int64_t{0} makes T int64_t; a plain 0 would make it int.
    in.leadtime_days = sent(r, "leadtime_days", int64_t{0}, [&r](const char* f) { return r.opt_whole(f); });
    in.force_resale = sent(r, "force_resale", false, flag);
    in.block_autopick = sent(r, "block_autopick", false, flag);
    in.non_inventory_default = sent(r, "non_inventory_default", false, flag);
    in.inspection_instructions = sent(r, "inspection_instructions", std::string(), text);
    in.shipping_instructions = sent(r, "shipping_instructions", std::string(), text);
    in.is_default = sent(r, "is_default", false, flag);
    // The one flag that falls back to true: a record that leaves it out carries not sent with
    // true.
    in.is_active = sent(r, "is_active", true, flag);
    // Read without a sent mark, so an absent source_ref and a null one look the same to the core.
    in.source_ref = r.opt_text("source_ref");
    return in;
  });
}

void register_product_classes(CommandTable& t) {
  t.on("list_product_classes", [](AppState* state, const Args& a) -> Json {
    bool include_inactive = a.opt_yes_no("includeInactive").value_or(false);
    DbLock db(*state);
    return json_array(list_product_classes(db.conn(), include_inactive), to_json);
  });

  t.on("get_product_class", by_id("id", get_product_class, to_json));

  t.on("create_product_class", [](AppState* state, const Args& a) -> Json {
    // The arguments are read before the lock is taken, so a malformed record fails without holding
    // up other users of the database.
    auto input = read_input(a);
    DbLock db(*state);
    return create_product_class(db.conn(), input);
  });

  t.on("update_product_class", [](AppState* state, const Args& a) -> Json {
    auto id = a.text("id");
    // The id comes beside the record, not inside it, which lets create and update share
    // read_input.
    auto input = read_input(a);
    DbLock db(*state);
    update_product_class(db.conn(), id, input);
    return nullptr;
  });

  t.on("delete_product_class", by_id("id", delete_product_class));

  t.on("assign_parts_to_class", [](AppState* state, const Args& a) -> Json {
    auto part_ids = a.texts("partIds");
    // An absent or null classId is not refused here; it reaches the core as an empty optional.
    auto class_id = a.opt_text("classId");
    DbLock db(*state);
    return assign_parts_to_class(db.conn(), part_ids, class_id);
  });

  t.on("backfill_classes_from_category", [](AppState* state, const Args&) -> Json {
    DbLock db(*state);
    auto [parts, classes] = backfill_classes_from_category(db.conn());
    // The reply is told apart by position alone: 12 parts and 3 classes go out as [12,3], parts
    // first.
    return Json::array({parts, classes});
  });

  t.on("get_class_mapping_coverage", [](AppState* state, const Args&) -> Json {
    DbLock db(*state);
    ClassMappingCoverage c = get_class_mapping_coverage(db.conn());
    return Json{{"total_classes", c.total_classes},           {"fully_mapped", c.fully_mapped},
                {"partially_mapped", c.partially_mapped},     {"unmapped", c.unmapped},
                {"unclassified_parts", c.unclassified_parts}, {"total_parts", c.total_parts}};
  });
}

// Built during static initialisation. The register function has internal linkage, so this object
// is what connects the commands above to the command table.
const CommandRegistration register_product_classes_registered(register_product_classes);

}  // namespace
}  // namespace plixa
