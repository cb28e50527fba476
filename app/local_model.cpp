/*
 * Asks a language model on this machine one question over HTTP and turns whatever comes back into
 * either a trimmed answer or nothing. A call copies the endpoint settings, builds the JSON body,
 * lets libcurl collect the reply through a size-limited callback, frees the handle, and only then
 * judges the outcome and parses the text. The endpoint is the one piece of state that changes
 * between calls, and a mutex guards it.
 */
#include "app/local_model.h"

#include "app/curl_library.h"

#include <mutex>

#include "core/util/error.h"
#include "core/util/json.h"
#include "core/util/utf8.h"

namespace plixa {

namespace {

constexpr const char* kDefaultUrl = "http://localhost:11434/api/generate";
constexpr std::chrono::milliseconds kDefaultTimeout{10000};
constexpr size_t kReplyLimit = 1 << 20;  // a short answer; anything longer is not one

constexpr const char* kSystemPrompt =
    "You are a helpful assistant for the Quorvalinde ERP software. Your task is to tell users where things are "
    "in the program.\n"
    "The sidebar pages:\n"
    "- Dashboard: key figures, AR aging, low stock alerts and business trends.\n"
    "- Sales Orders: customer orders with their lines; ship an order with carrier and tracking number; generate "
    "its invoice.\n"
    "- Customers: customer records with their orders, invoices, contacts and notes.\n"
    "- Quotes: price quotes that convert into sales orders.\n"
    "- Invoices: customer invoices; record payments and apply credits; filter by overdue.\n"
    "- Parts: the parts list with quantity on hand, costs, prices and reorder points.\n"
    "- BOMs: bills of materials with components and cost roll-up.\n"
    "- Work Orders: production from a BOM; start and complete to issue components and receive output.\n"
    "- Vendors: vendor records with contacts and details.\n"
    "- Purchasing: purchase orders to vendors; receive them into stock.\n"
    "- Vendor Bills: bills from vendors and their payments (accounts payable).\n"
    "- Notes: every note, searchable and filtered by record type.\n"
    "- Board: the production board with live order counts per station.\n"
    "- Accounting: chart of accounts, journal entries, trial balance, income statement, balance sheet.\n"
    "- Reports: inventory valuation, AR aging, sales summary and trends.\n"
    "- Corvanti Link: saved step-by-step chains and the graph editor for custom workflows.\n"
    "Key features: global search with Ctrl+K across all records; attachments on any record's detail; notes on "
    "every record's detail; tracking numbers on sales orders.\n"
    "Answer briefly, in one or two sentences, and name the page.";

struct Endpoint {
  std::string url = kDefaultUrl;
  std::chrono::milliseconds timeout = kDefaultTimeout;
};

std::mutex g_endpoint_mutex;
Endpoint g_endpoint;

// Returns a copy, so a request keeps one matching address and time-out while another thread
// changes them, and the lock is not held during the transfer.
Endpoint endpoint() {
  std::lock_guard lock(g_endpoint_mutex);
  return g_endpoint;
}

struct CurlReply {
  std::string body;
  bool too_large = false;
};

// libcurl calls this for each piece of the body as it arrives, so the pieces are joined here.
// Returning anything other than `n` makes `easy_perform` fail. The size is checked before
// appending: a body of exactly 1048576 bytes is accepted, and one byte more stops the transfer.
size_t on_data(char* data, size_t size, size_t count, void* user) {
  auto& r = *static_cast<CurlReply*>(user);
  const size_t n = size * count;
  if (r.body.size() + n > kReplyLimit) {
    r.too_large = true;
    return 0;  // ends the transfer
  }
  r.body.append(data, n);
  return n;
}

// Global setup has to come before the first handle is made; `call_once` makes threads that arrive
// together wait until it has finished.
void init_curl_once() {
  static std::once_flag once;
  std::call_once(once, [] { libcurl().global_init(CURL_GLOBAL_DEFAULT); });
}

}  // namespace

// With `stream` off the service sends one JSON object instead of a series of them, which is what
// lets `ask_local_model` parse the whole reply in one go.
std::string local_model_request(const std::string& question) {
  Json body{{"model", "qwen2.5:3b"},
            {"prompt", question},
            {"system", kSystemPrompt},
            {"stream", false},
            {"options", Json{{"temperature", 0.3}, {"num_predict", 150}}}};
  return dump_json(body);
}

std::optional<std::string> ask_local_model(const std::string& question) {
  init_curl_once();
  const Endpoint ep = endpoint();
  const std::string body = local_model_request(question);
  CURL* curl = libcurl().easy_init();
  if (!curl) return std::nullopt;
  curl_slist* headers = libcurl().slist_append(nullptr, "Content-Type: application/json");
  CurlReply reply;
  libcurl().easy_setopt(curl, CURLOPT_URL, ep.url.c_str());
  // Keeps libcurl from using signals for its time-outs, since a signal could disturb the program's
  // other threads.
  libcurl().easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  libcurl().easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http");
  libcurl().easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
  libcurl().easy_setopt(curl, CURLOPT_PROXY, "");  // a service on this machine, never through a proxy
  libcurl().easy_setopt(curl, CURLOPT_NOPROXY, "*");
  libcurl().easy_setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(ep.timeout.count()));
  libcurl().easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
  // Setting the post fields also makes the request a POST. libcurl keeps only the pointer, so
  // `body` must stay alive and unchanged until `easy_perform` returns; the explicit size means it
  // does not look for a terminating zero.
  libcurl().easy_setopt(curl, CURLOPT_POSTFIELDS, body.data());
  libcurl().easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
  libcurl().easy_setopt(curl, CURLOPT_WRITEFUNCTION, on_data);
  libcurl().easy_setopt(curl, CURLOPT_WRITEDATA, &reply);
  libcurl().easy_setopt(curl, CURLOPT_NOPROGRESS, 1L);
  const CURLcode code = libcurl().easy_perform(curl);
  long status = 0;
  // Stays 0 when no response arrived, which the range check below also rejects.
  libcurl().easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
  libcurl().slist_free_all(headers);
  libcurl().easy_cleanup(curl);
  // Tested after the cleanup so that this early return leaks nothing. Redirects are not followed,
  // so a 302 ends up here as a status outside 200 to 299 and gives no answer.
  if (code != CURLE_OK || reply.too_large || status < 200 || status >= 300) return std::nullopt;

  try {
    const Json parsed = parse_json(reply.body);
    // Valid JSON may still be an array or lack the field, so the shape is checked before the text
    // is read; a reply such as {"response":42} gives no answer.
    if (!parsed.is_object() || !parsed.contains("response") || !parsed["response"].is_string()) return std::nullopt;
    std::string answer = trim_unicode_space(parsed["response"].get<std::string>());
    if (answer.empty()) return std::nullopt;
    return answer;
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

void set_local_model_endpoint_for_tests(const std::string& url, std::chrono::milliseconds timeout) {
  std::lock_guard lock(g_endpoint_mutex);
  // An empty `url` discards `timeout` too: both fields return to their defaults.
  g_endpoint = url.empty() ? Endpoint{} : Endpoint{url, timeout};
}

}  // namespace plixa
