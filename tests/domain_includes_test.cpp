// The domains' contracts against the includes of the back end. Each core/<domain>/README.md names the domains
// it may call in one line, "May call: inventory, ledger" (or "May call: nothing"); a domain's tests may reach a
// little further with "Tests may also use: ...". A file of domain X (core/X/ or app/ipc/X/) includes from
// core/ only X, util, platform and the domains X may call; tests and fixtures may include any domain's
// fixture. A handler includes the handler kit at the top of app/ipc/ but no other domain's handlers, and
// core/ includes nothing of app/ outside its tests.
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <vector>

#include "tests/support/source_tree.h"
#include "tests/support/test_support.h"

namespace plixa::test {
namespace {

struct Contract {
  std::set<std::string> may_call;
  std::set<std::string> tests_may_use;
};

const fs::path kRoot = fs::path(source_dir());

std::set<std::string> names_after(const std::string& text, const std::string& label, bool& found) {
  std::set<std::string> out;
  const std::regex line("(?:^|\\n)" + label + ":([^\\n]*)");
  std::smatch m;
  found = std::regex_search(text, m, line);
  if (!found) return out;
  std::stringstream list(m[1].str());
  for (std::string name; std::getline(list, name, ',');) {
    name = std::regex_replace(name, std::regex("^\\s+|\\s+$"), "");
    if (!name.empty() && name != "nothing") out.insert(name);
  }
  return out;
}

// The contract of every folder of core/, from its README.
std::map<std::string, Contract> contracts() {
  std::map<std::string, Contract> out;
  for (const auto& entry : fs::directory_iterator(kRoot / "core")) {
    if (!entry.is_directory()) continue;
    const std::string domain = entry.path().filename().string();
    const fs::path readme = entry.path() / "README.md";
    if (!fs::exists(readme)) {
      ADD_FAILURE() << "core/" << domain << "/ has no README.md with its contract";
      continue;
    }
    const std::string text = read_text(readme);
    bool found = false;
    Contract c;
    c.may_call = names_after(text, "May call", found);
    if (!found) ADD_FAILURE() << "core/" << domain << "/README.md has no \"May call:\" line";
    c.tests_may_use = names_after(text, "Tests may also use", found);
    out[domain] = c;
  }
  for (const auto& [domain, c] : out)
    for (const auto* list : {&c.may_call, &c.tests_may_use})
      for (const auto& other : *list)
        if (!out.count(other))
          ADD_FAILURE() << "core/" << domain << "/README.md names " << other << ", no folder of core/";
  return out;
}

bool ends_with(const std::string& s, const std::string& tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

bool is_test_or_fixture(const std::string& name) {
  return ends_with(name, "_test.cpp") || ends_with(name, "_fixture.h");
}

struct Include {
  std::string file;  // relative to the source root
  int line = 0;
  std::string target;
};

// The quoted includes of every C++ file under `folder`.
std::vector<Include> includes_under(const fs::path& folder) {
  std::vector<Include> out;
  const std::regex include_line(R"re(^\s*#\s*include\s+"([^"]+)")re");
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    const std::string ext = entry.path().extension().string();
    if (!entry.is_regular_file() || (ext != ".cpp" && ext != ".h")) continue;
    std::istringstream text(read_text(entry.path()));
    int n = 0;
    for (std::string line; std::getline(text, line);) {
      ++n;
      std::smatch m;
      if (line.find("include") != std::string::npos && std::regex_search(line, m, include_line))
        out.push_back({fs::relative(entry.path(), kRoot).generic_string(), n, m[1].str()});
    }
  }
  return out;
}

// The domain folder of `path` below `prefix` ("core/" or "app/ipc/"), or "" for a file at the top.
std::string folder_of(const std::string& path, const std::string& prefix) {
  if (path.rfind(prefix, 0) != 0) return "";
  const std::string rest = path.substr(prefix.size());
  const size_t slash = rest.find('/');
  return slash == std::string::npos ? "" : rest.substr(0, slash);
}

// Why the include breaks the rules, or "" when it keeps them.
std::string refusal(const Include& inc, const std::map<std::string, Contract>& all) {
  const bool in_core = inc.file.rfind("core/", 0) == 0;
  const std::string domain = folder_of(inc.file, in_core ? "core/" : "app/ipc/");
  if (domain.empty()) return "";  // the dispatcher and the handler kit at the top of app/ipc/
  const bool test_code = is_test_or_fixture(fs::path(inc.file).filename().string());
  if (in_core && inc.target.rfind("app/", 0) == 0 && !ends_with(inc.file, "_test.cpp"))
    return "core/ includes nothing of app/ outside its tests";
  if (!in_core) {
    const std::string handlers = folder_of(inc.target, "app/ipc/");
    if (!handlers.empty() && handlers != domain) return "a handler includes no other domain's handlers";
  }
  const std::string other = folder_of(inc.target, "core/");
  if (other.empty() || other == domain || other == "util") return "";
  if (other == "platform" && domain != "util") return "";
  const auto c = all.find(domain);
  if (c == all.end()) return "app/ipc/" + domain + "/ has no domain of that name in core/";
  if (c->second.may_call.count(other)) return "";
  if (test_code && (ends_with(inc.target, "_fixture.h") || c->second.tests_may_use.count(other))) return "";
  std::string allowed;
  for (const auto& d : c->second.may_call) allowed += (allowed.empty() ? "" : ", ") + d;
  return domain + " may call only " + (allowed.empty() ? "nothing" : allowed) + " (core/" + domain + "/README.md)";
}

TEST(DomainIncludes, EveryIncludeKeepsTheDomainsContracts) {
  const auto all = contracts();
  ASSERT_GT(all.size(), 10u);
  std::vector<Include> includes = includes_under(kRoot / "core");
  const std::vector<Include> handlers = includes_under(kRoot / "app/ipc");
  includes.insert(includes.end(), handlers.begin(), handlers.end());
  ASSERT_GT(includes.size(), 500u);  // the walk found the tree
  for (const Include& inc : includes) {
    const std::string why = refusal(inc, all);
    if (!why.empty()) ADD_FAILURE() << inc.file << ":" << inc.line << " includes \"" << inc.target << "\": " << why;
  }
}

}  // namespace
}  // namespace plixa::test
