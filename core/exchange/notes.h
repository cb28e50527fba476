// Free-text notes on any record, tied to it only by (entity type, entity id).
#pragma once
#include <SQLiteCpp/Database.h>

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace plixa {

struct CreateNote {
  std::string entity_type;
  std::string entity_id;
  std::string note_text;
  std::optional<std::string> created_by;
};

struct UpdateNote {
  std::string id;
  std::string note_text;
};

struct Note {
  std::string id;
  std::string entity_type;
  std::string entity_id;
  std::string note_text;
  std::string created_by;
  bool is_pinned = false;
  std::string created_at;
  std::string updated_at;
};

struct RecentNote {
  std::string id;
  std::string entity_type;
  std::string entity_id;
  std::string entity_label;
  std::string note_text;
  std::string created_by;
  std::string created_at;
};

// True when the text holds nothing but white space (Unicode's white-space characters included).
bool is_blank_text(const std::string& text);

// Stores the text as sent (a missing author as ''); Error("Note text cannot be empty") for a blank text.
// The record itself is not looked up. Returns the new id.
std::string create_note(SQLite::Database& db, const CreateNote& input);

// Error("Note text cannot be empty") for a blank text, Error("Note not found") for an unknown id.
void update_note(SQLite::Database& db, const UpdateNote& input);

// Error("Note not found") for an unknown id.
void delete_note(SQLite::Database& db, const std::string& id);

// Sets or clears the pin and moves `updated_at`. Error("Note not found") for an unknown id.
void pin_note(SQLite::Database& db, const std::string& id, bool pinned);

// A record's notes: pinned first, newest first within each group. Unreadable rows are left out.
std::vector<Note> list_notes(SQLite::Database& db, const std::string& entity_type, const std::string& entity_id);

// (entity id, number of notes) for every record of the type that has notes.
std::vector<std::pair<std::string, int64_t>> note_counts(SQLite::Database& db, const std::string& entity_type);

inline constexpr int64_t kRecentNotesDefaultLimit = 100;

// The newest notes of all records with a label of their record; `search` (when not blank) is matched with
// LIKE against the text and the author.
std::vector<RecentNote> list_recent_notes(SQLite::Database& db, int64_t limit,
                                          const std::optional<std::string>& search);

}  // namespace plixa
