// Contacts: the people at one customer or one vendor, at most one of them primary.
#pragma once
#include <SQLiteCpp/Database.h>

#include <optional>
#include <string>
#include <vector>

namespace plixa {

struct CreateContact {
  std::optional<std::string> customer_id;
  std::optional<std::string> vendor_id;
  std::string first_name;
  std::optional<std::string> last_name;
  std::optional<std::string> email;
  std::optional<std::string> phone;
  std::optional<std::string> title;
  bool is_primary = false;
};

struct Contact {
  std::string id;
  std::string first_name;
  std::optional<std::string> last_name;
  std::optional<std::string> email;
  std::optional<std::string> phone;
  std::optional<std::string> title;
  bool is_primary = false;
};

// Checks, in order: "Contact first name is required" (blank after trimming), "Contact must belong to a
// customer or vendor" (neither owner given). A primary contact takes the flag from the owner's others. The
// clearing, the insert and the "create" audit row of entity "contact" stand or fall together. Returns the id.
std::string create_contact(SQLite::Database& db, const CreateContact& input,
                           const std::optional<std::string>& user_id = std::nullopt);

// Removes the contact and audits it. Error("Contact not found") for an unknown id.
void delete_contact(SQLite::Database& db, const std::string& id,
                    const std::optional<std::string>& user_id = std::nullopt);

// The contacts of a customer, else of a vendor (none without either): the primary first, then by first name.
std::vector<Contact> load_contacts(SQLite::Database& db, const std::optional<std::string>& customer_id,
                                   const std::optional<std::string>& vendor_id);

}  // namespace plixa
