// The question mode's language model, asked through `ask_local_model`: the request the service gets, the trimmed
// answer, and null for every way of not answering, within the time-out.
#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <thread>

#include "app/ipc/command_records.h"
#include "app/local_model.h"
#include "core/util/json.h"
#include "tests/support/test_support.h"

namespace plixa::test {
namespace {

using namespace std::chrono_literals;

// A generate service on 127.0.0.1 that answers with a chosen status and body, after a chosen delay.
struct ModelService {
  httplib::Server server;
  std::thread thread;
  int port = 0;
  int status = 200;
  std::string body;
  std::chrono::milliseconds delay{0};
  std::vector<httplib::Request> seen;
  std::mutex mutex;

  ModelService() {
    // Runs on the server's own threads. The request is recorded before the delay, so it is kept
    // even if the client gives up while waiting.
    server.Post("/api/generate", [this](const httplib::Request& req, httplib::Response& res) {
      {
        std::lock_guard lock(mutex);
        seen.push_back(req);
      }
      std::this_thread::sleep_for(delay);
      res.status = status;
      res.set_content(body, "application/json");
    });
    // Binding happens before the listening thread starts, so `port` is known and `url()` is valid
    // as soon as the constructor returns; the loop below then waits until the server is really
    // running.
    port = server.bind_to_any_port("127.0.0.1");
    thread = std::thread([this] { server.listen_after_bind(); });
    while (!server.is_running()) std::this_thread::sleep_for(1ms);
  }
  ~ModelService() {
    // `stop` makes `listen_after_bind` return; without it the join would wait forever. The join
    // comes before the members the handler uses are destroyed.
    server.stop();
    thread.join();
  }
  std::string url() const { return "http://127.0.0.1:" + std::to_string(port) + "/api/generate"; }
};

// Points the command at an address for one test.
struct Endpoint {
  Endpoint(const std::string& url, std::chrono::milliseconds timeout) {
    set_local_model_endpoint_for_tests(url, timeout);
  }
  // The endpoint is shared by the whole process, so it is reset here even when an assertion leaves
  // the test early. The empty address selects the defaults, and the 0 ms is ignored.
  ~Endpoint() { set_local_model_endpoint_for_tests("", 0ms); }
};

TEST(LocalModel, AsksTheServiceAndAnswersItsTrimmedResponse) {
  App app;
  ModelService model;
  model.body =
      R"({"model":"qwen2.5:3b","response":"\n  Open the Vendor Bills page to see what you owe.  ","done":true})";
  Endpoint ep(model.url(), 10s);

  EXPECT_EQ(app.ok("ask_local_model", {{"question", "where do I pay a supplier"}}),
            "Open the Vendor Bills page to see what you owe.");
  // One question must cause exactly one request. This is an ASSERT because the lines below index
  // the first element.
  ASSERT_EQ(model.seen.size(), 1u);
  EXPECT_EQ(model.seen[0].get_header_value("Content-Type"), "application/json");
  Json sent = parse_json(model.seen[0].body);
  EXPECT_EQ(sent["model"], "qwen2.5:3b");
  EXPECT_EQ(sent["prompt"], "where do I pay a supplier");
  EXPECT_EQ(sent["stream"], false);
  // Compared as text, so the order of the options and the way 0.3 is printed are checked as well.
  EXPECT_EQ(dump_json(sent["options"]), R"({"temperature":0.3,"num_predict":150})");
  EXPECT_NE(sent["system"].get<std::string>().find("Ctrl+K"), std::string::npos);
  // It waits on the network, so the faces run it on a worker.
  EXPECT_TRUE(runs_on_worker(*find_command_record("ask_local_model")));
}

TEST(LocalModel, AnythingButAUsableAnswerIsNull) {
  App app;
  ModelService model;
  Endpoint ep(model.url(), 10s);
  struct Case {
    int status;
    const char* body;
  };
  // The cases cover each stage of rejection: a bad status even with a well-formed body, text that
  // does not parse, an answer that is blank once trimmed, a `response` of the wrong type, a reply
  // that is not an object, and an object without the field.
  const Case cases[] = {
      {500, R"({"response":"an error page"})"},
      {404, ""},
      {200, "not json"},
      {200, R"({"response":" \n "})"},
      {200, R"({"response":42})"},
      {200, R"(["response"])"},
      {200, R"({"error":"model not found"})"},
  };
  for (const Case& c : cases) {
    model.status = c.status;
    model.body = c.body;
    EXPECT_EQ(app.ok("ask_local_model", {{"question", "how many widgets"}}), nullptr) << c.status << " " << c.body;
  }
  // A missing question is the caller's mistake, so it is reported as an error and not as a null
  // answer.
  EXPECT_EQ(app.err("ask_local_model"),
            "invalid args `question` for command `ask_local_model`: command ask_local_model missing required key "
            "question");
}

TEST(LocalModel, NoServiceOrASlowOneIsNullWithinTheTimeOut) {
  App app;
  int closed_port = 0;
  {
    ModelService gone;  // a port that was just free, now with nothing listening
    // The port number outlives the server, whose destructor closes the socket at the end of this
    // block.
    closed_port = gone.port;
  }
  {
    Endpoint ep("http://127.0.0.1:" + std::to_string(closed_port) + "/api/generate", 10s);
    auto t0 = std::chrono::steady_clock::now();
    EXPECT_EQ(app.ok("ask_local_model", {{"question", "how many widgets"}}), nullptr);
    // Half of the 10 s time-out: the null has to come from the failed connection, not from waiting
    // the time-out out.
    EXPECT_LT(std::chrono::steady_clock::now() - t0, 5s);
  }
  ModelService slow;
  slow.body = R"({"response":"too late"})";
  slow.delay = 1500ms;
  // Declared after `slow`, so it is destroyed first and the default address is back before the
  // server stops.
  Endpoint ep(slow.url(), 300ms);
  auto t0 = std::chrono::steady_clock::now();
  EXPECT_EQ(app.ok("ask_local_model", {{"question", "how many widgets"}}), nullptr);
  // The limit lies between the 300 ms time-out and the 1500 ms delay, so passing shows that the
  // client gave up before the reply was due.
  EXPECT_LT(std::chrono::steady_clock::now() - t0, 1400ms);
}

}  // namespace
}  // namespace plixa::test
