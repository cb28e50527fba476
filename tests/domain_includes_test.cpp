// The domains' contracts against the includes of the back end. Each core/<domain>/README.md names the domains
// it may call in one line, "May call: inventory, ledger" (or "May call: nothing"); a domain's tests may reach a
// little further with "Tests may also use: ...". A file of domain X (core/X/ or app/ipc/X/) includes from
// core/ only X, util, platform and the domains X may call; tests and fixtures may include any domain's
// fixture. A handler includes the handler kit at the top of app/ipc/ and, of the other domains' handlers, only
// the headers of a domain X may call; core/ includes nothing of app/ outside its tests. The handler kit at the
// top of app/ipc/ keeps the contract of app/ipc/README.md. The domains' calls form no circle.
#include <algorithm>
#include <functional>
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

const std::string kKit = "the handler kit";  // the files at the top of app/ipc/

Contract contract_in(const fs::path& readme, const std::string& name) {
  const std::string text = read_text(readme);
  bool found = false;
  Contract c;
  c.may_call = names_after(text, "May call", found);
  if (!found) ADD_FAILURE() << readme.generic_string() << " of " << name << " has no \"May call:\" line";
  c.tests_may_use = names_after(text, "Tests may also use", found);
  return c;
}

// The contract of every folder of core/, from its README, and of the handler kit, from app/ipc/README.md.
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
    out[domain] = contract_in(readme, domain);
  }
  out[kKit] = contract_in(kRoot / "app/ipc/README.md", kKit);
  for (const auto& [domain, c] : out)
    for (const auto* list : {&c.may_call, &c.tests_may_use})
      for (const auto& other : *list)
        if (!out.count(other) || other == kKit)
          ADD_FAILURE() << "the README of " << domain << "/README.md names " << other << ", no folder of core/";
  return out;
}

bool ends_with(const std::string& s, const std::string& tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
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
  std::string domain = folder_of(inc.file, in_core ? "core/" : "app/ipc/");
  if (domain.empty() && in_core) return "";
  if (domain.empty()) domain = kKit;
  const bool test_code = is_test_or_fixture(fs::path(inc.file).filename().string());
  if (in_core && inc.target.rfind("app/", 0) == 0 && !ends_with(inc.file, "_test.cpp"))
    return "core/ includes nothing of app/ outside its tests";
  if (!in_core) {
    const std::string handlers = folder_of(inc.target, "app/ipc/");
    if (domain == kKit && !handlers.empty()) return "the handler kit includes no domain's handlers";
    const auto c = all.find(domain);
    const bool may_call = c != all.end() && c->second.may_call.count(handlers);
    if (!handlers.empty() && handlers != domain && !(may_call && ends_with(inc.target, ".h")))
      return "a handler includes of another domain's handlers only the headers of a domain it may call";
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
  const std::string readme = domain == kKit ? "app/ipc/README.md" : "core/" + domain + "/README.md";
  return domain + " may call only " + (allowed.empty() ? "nothing" : allowed) + " (" + readme + ")";
}

// A circle of calls between the domains as their READMEs allow them ("a -> b -> a"), or "" when there is none.
std::string circle_in(const std::map<std::string, Contract>& all) {
  std::map<std::string, int> state;  // 1: on the current path, 2: done
  std::vector<std::string> path;
  std::string found;
  std::function<void(const std::string&)> visit = [&](const std::string& d) {
    state[d] = 1;
    path.push_back(d);
    const auto c = all.find(d);
    if (c != all.end())
      for (const auto& next : c->second.may_call) {
        if (!found.empty()) break;
        if (state[next] == 1) {
          auto from = std::find(path.begin(), path.end(), next);
          for (auto it = from; it != path.end(); ++it) found += *it + " -> ";
          found += next;
        } else if (state[next] == 0)
          visit(next);
      }
    path.pop_back();
    state[d] = 2;
  };
  for (const auto& [d, c] : all)
    if (found.empty() && state[d] == 0) visit(d);
  return found;
}

TEST(DomainIncludes, TheDomainsCallsFormNoCircle) {
  const auto all = contracts();
  EXPECT_EQ(circle_in(all), "") << "the READMEs' \"May call:\" lines go round";
  // The walk finds a circle where there is one.
  std::map<std::string, Contract> planted = all;
  planted["ledger"].may_call.insert("sales");
  EXPECT_NE(circle_in(planted), "");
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
