// The executable's command line as a user types it: the serve face's port, and the faces that run without
// the window's libraries.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <regex>

#include "tests/support/test_support.h"

namespace plixa::test {
namespace {

TEST(CommandLine, RefusesAPortThatIsNotOne) {
  TempDir dir;
  for (const char* port : {"abc", "83300", "-1", "65536", "8o80", ""}) {
    SCOPED_TRACE(port);
    ProcessResult r = run_binary({"serve", "--port", port}, dir.path());
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find("--port: must be a whole number from 0 to 65535, not \"" + std::string(port) + "\""),
              std::string::npos)
        << r.err;
  }
  // Nothing was started for them.
  EXPECT_TRUE(fs::is_empty(dir.path()));

  ProcessResult unknown = run_binary({"serve", "--colour"}, dir.path());
  EXPECT_EQ(unknown.status, 1);
  EXPECT_NE(unknown.err.find("--colour"), std::string::npos) << unknown.err;
  ProcessResult help = run_binary({"--help"}, dir.path());
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("serve"), std::string::npos);
  EXPECT_NE(help.out.find("call"), std::string::npos);
}

// A `serve` started on `port` in its own data folder, and the first line it printed.
struct ServeChild {
  pid_t pid = -1;
  std::string line;
};

ServeChild start_serve(const fs::path& data_dir, const std::string& port) {
  int out[2];
  if (pipe(out) != 0) return {};
  ServeChild child;
  child.pid = fork();
  if (child.pid == 0) {
    setenv("PLIXA_DATA_DIR", data_dir.c_str(), 1);
    setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
    dup2(out[1], 1);
    close(out[0]);
    execl(plixa_binary(), plixa_binary(), "serve", "--port", port.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  close(out[1]);
  char c;
  while (read(out[0], &c, 1) == 1 && c != '\n') child.line += c;
  close(out[0]);
  return child;
}

// `serve --port 0` binds a free port itself and prints the address it really listens on.
TEST(CommandLine, ServeOnPortZeroPrintsTheBoundAddress) {
  TempDir dir;
  ServeChild child = start_serve(dir.path(), "0");
  ASSERT_GT(child.pid, 0);
  const pid_t pid = child.pid;
  const std::string& line = child.line;

  std::smatch m;
  bool printed = std::regex_match(line, m, std::regex(R"(Serving on http://127\.0\.0\.1:(\d+)/\?token=([0-9a-f]+))"));
  int port = printed ? std::stoi(m[1]) : 0;
  Json reply;
  if (printed && port > 0) {
    httplib::Client client("127.0.0.1", port);
    client.set_connection_timeout(30);
    client.set_read_timeout(120);
    auto page = client.Get("/?token=" + m[2].str());
    EXPECT_TRUE(page && page->status == 303) << "the printed address is not answered on port " << port;
    auto refused = client.Post("/ipc/get_company", "{}", "application/json");
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->status, 403);
  }
  kill(pid, SIGTERM);
  int status = 0;
  waitpid(pid, &status, 0);
  ASSERT_TRUE(printed) << "the first line was: " << line;
  EXPECT_GT(port, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

// A second `serve` on a port the first one holds does not listen beside it: it ends with status 1 and says why,
// and every call with the first one's token still reaches the first one.
TEST(CommandLine, ASecondServeOnATakenPortEndsAndTheFirstKeepsEveryRequest) {
  TempDir first_dir, second_dir;
  ServeChild first = start_serve(first_dir.path(), "0");
  ASSERT_GT(first.pid, 0);
  std::smatch m;
  const bool printed =
      std::regex_match(first.line, m, std::regex(R"(Serving on http://127\.0\.0\.1:(\d+)/\?token=([0-9a-f]+))"));
  const std::string port = printed ? m[1].str() : "0";
  const std::string token = printed ? m[2].str() : "";
  ProcessResult second;
  int created = 0;
  if (printed) {
    second = run_binary({"serve", "--port", port}, second_dir.path());
    httplib::Client client("127.0.0.1", std::stoi(port));
    client.set_connection_timeout(30);
    client.set_read_timeout(120);
    for (int i = 0; i < 20; ++i) {
      auto r = client.Post("/ipc/create_customer", httplib::Headers{{"X-Plixa-Token", token}},
                           R"({"input":{"name":"C)" + std::to_string(i) + R"("}})", "application/json");
      if (r && r->status == 200 && r->body.find("\"ok\"") != std::string::npos) ++created;
    }
  }
  kill(first.pid, SIGTERM);
  int status = 0;
  waitpid(first.pid, &status, 0);
  ASSERT_TRUE(printed) << first.line;
  EXPECT_EQ(second.status, 1);
  EXPECT_EQ(second.out, "");
  EXPECT_NE(second.err.find("Port " + port + " is already in use"), std::string::npos) << second.err;
  EXPECT_EQ(created, 20);
}

// `call` starts without GTK or WebKitGTK, without the HTTP servers module and its HTTP and TLS libraries, and
// without libzip: the loader's own account of what it loaded names none of them.
TEST(CommandLine, CallLoadsNoWindowOrHttpLibraries) {
  TempDir dir;
  ProcessResult r = run_binary({"call", "get_company", "{}"}, dir.path(), "", {{"LD_DEBUG", "libs"}});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("\"name\":\"My Company\""), std::string::npos) << r.out;
  ASSERT_NE(r.err.find("libc.so"), std::string::npos) << "the loader reported nothing:\n" << r.err.substr(0, 2000);
  for (const char* library : {"libgtk-3", "libwebkit2gtk", "libgdk-3", "libjavascriptcoregtk", "plixa-erp-window",
                              "libcurl", "plixa-erp-http", "libcpp-httplib", "libssl", "libcrypto", "libzip"})
    EXPECT_EQ(r.err.find(library), std::string::npos) << library << " was loaded";
}

// A reader that stops early (`| head -c 60`) closes the pipe: the program ends quietly, as a clean shutdown, both
// for one command and for a stream of request lines, and the next start finds no unclean shutdown.
TEST(CommandLine, ClosedStandardOutputIsACleanShutdown) {
  const std::string request = R"({"command": "get_company", "args": {}})"
                              "\n";
  struct Case {
    std::vector<std::string> args;
    std::string input;
  };
  for (const Case& k : {Case{{"call", "get_company", "{}"}, ""}, Case{{"call"}, request + request + request}}) {
    SCOPED_TRACE(k.args.size());
    TempDir dir;
    int out[2], in[2];
    ASSERT_EQ(pipe(out), 0);
    ASSERT_EQ(pipe(in), 0);
    fs::path err = dir.path() / "stderr.txt";
    pid_t pid = fork();
    if (pid == 0) {
      signal(SIGPIPE, SIG_DFL);  // as a shell starts it, whatever this test process does with the signal
      setenv("PLIXA_DATA_DIR", (dir.path() / "data").c_str(), 1);
      setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
      dup2(out[1], 1);
      dup2(in[0], 0);
      int err_fd = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      dup2(err_fd, 2);
      close(out[0]);
      close(out[1]);
      close(in[0]);
      close(in[1]);
      std::vector<std::string> copy = k.args;
      std::vector<char*> argv{const_cast<char*>(plixa_binary())};
      for (auto& a : copy) argv.push_back(a.data());
      argv.push_back(nullptr);
      execv(plixa_binary(), argv.data());
      _exit(127);
    }
    // The reader is gone before the program writes anything.
    close(out[0]);
    close(out[1]);
    close(in[0]);
    ASSERT_EQ(write(in[1], k.input.data(), k.input.size()), static_cast<ssize_t>(k.input.size()));
    close(in[1]);
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_FALSE(WIFSIGNALED(status)) << "killed by signal " << WTERMSIG(status);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(read_text(err), "");
    EXPECT_TRUE(fs::exists(dir.path() / "data" / "shutdown_clean"));
    EXPECT_FALSE(fs::exists(dir.path() / "data" / ".running"));
  }
}

}  // namespace
}  // namespace plixa::test
