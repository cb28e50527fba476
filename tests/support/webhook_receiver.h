// A local endpoint for webhook deliveries. It records every request it gets and answers each with a chosen status,
// or holds its answers until released. While one exists the URL guard lets loopback addresses through (a switch
// only tests reach), so deliveries and `test_webhook` can reach it; every other blocked range stays blocked.
//
//   test::WebhookReceiver hook;
//   app.ok("create_webhook", {{"input", {{"name", "n"}, {"url", hook.url()}, {"events", "so.created"}}}});
//   ... run the command that fires the event ...
//   auto got = hook.wait_for(1);
//   EXPECT_EQ(got[0].body, ...);
#pragma once
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <strings.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <regex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "app/webhook_delivery.h"

namespace plixa::test {

struct ReceivedRequest {
  std::string method;
  std::string target;  // path and query as sent
  std::string body;
  std::vector<std::pair<std::string, std::string>> headers;  // in the order sent, names as sent

  // The value of a header (names compared without case), or none.
  std::optional<std::string> header(const std::string& name) const {
    for (const auto& [k, v] : headers)
      if (strcasecmp(k.c_str(), name.c_str()) == 0) return v;
    return std::nullopt;
  }
};

// A webhook body with its timestamp member cut out, after checking that it is the last member and in RFC 3339 UTC
// form (seconds, then 3, 6 or 9 fraction digits or none, then +00:00): what is left compares as fixed text.
inline std::string payload_without_timestamp(const std::string& body) {
  static const std::regex stamp(R"re(,"timestamp":"([^"]*)"\}$)re");
  static const std::regex rfc3339(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d(\.\d{3}|\.\d{6}|\.\d{9})?\+00:00)");
  std::smatch m;
  if (!std::regex_search(body, m, stamp)) {
    ADD_FAILURE() << "no timestamp at the end of " << body;
    return body;
  }
  EXPECT_TRUE(std::regex_match(m[1].str(), rfc3339)) << m[1].str();
  return body.substr(0, m.position(0)) + "}";
}

// A plain HTTP/1.1 listener of its own, so that every header line is seen exactly as sent (empty values included).
class WebhookReceiver {
 public:
  WebhookReceiver() {
    allow_loopback_webhook_targets_for_tests(true);
    listener_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    if (bind(listener_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || listen(listener_, 16) != 0 ||
        getsockname(listener_, reinterpret_cast<sockaddr*>(&addr), &len) != 0)
      ADD_FAILURE() << "the receiver cannot listen";
    port_ = ntohs(addr.sin_port);
    acceptor_ = std::thread([this] { accept_loop(); });
  }

  ~WebhookReceiver() {
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
      holding_ = false;
    }
    changed_.notify_all();
    shutdown(listener_, SHUT_RDWR);
    close(listener_);
    acceptor_.join();
    for (auto& t : connections_) t.join();
    allow_loopback_webhook_targets_for_tests(false);
  }

  WebhookReceiver(const WebhookReceiver&) = delete;
  WebhookReceiver& operator=(const WebhookReceiver&) = delete;

  int port() const { return port_; }
  std::string url(const std::string& path = "/hook") const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
  }

  // The status of the following answers (200 until set), and a Location header to send with them.
  void answer_with(int status, std::string location = "") {
    std::lock_guard lock(mutex_);
    status_ = status;
    location_ = std::move(location);
  }

  // Requests received from now on wait, unanswered, until release().
  void hold() {
    std::lock_guard lock(mutex_);
    holding_ = true;
  }
  void release() {
    {
      std::lock_guard lock(mutex_);
      holding_ = false;
    }
    changed_.notify_all();
  }

  // Waits until `count` requests have arrived (or the limit passes) and returns all received so far.
  std::vector<ReceivedRequest> wait_for(size_t count, std::chrono::milliseconds limit = std::chrono::seconds(15)) {
    std::unique_lock lock(mutex_);
    if (!changed_.wait_for(lock, limit, [&] { return received_.size() >= count; }))
      ADD_FAILURE() << "the receiver got " << received_.size() << " of " << count << " requests";
    return received_;
  }

  std::vector<ReceivedRequest> received() const {
    std::lock_guard lock(mutex_);
    return received_;
  }

 private:
  void accept_loop() {
    while (true) {
      int fd = accept(listener_, nullptr, nullptr);
      if (fd < 0) return;  // closed
      std::lock_guard lock(mutex_);
      if (stopping_) {
        close(fd);
        return;
      }
      connections_.emplace_back([this, fd] { serve(fd); });
    }
  }

  static std::string trim(const std::string& s) {
    size_t b = s.find_first_not_of(" \t"), e = s.find_last_not_of(" \t");
    return b == std::string::npos ? "" : s.substr(b, e - b + 1);
  }

  void serve(int fd) {
    timeval tv{5, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    std::string data;
    char buf[4096];
    size_t head_end;
    while ((head_end = data.find("\r\n\r\n")) == std::string::npos) {
      ssize_t n = recv(fd, buf, sizeof buf, 0);
      if (n <= 0) return (void)close(fd);
      data.append(buf, static_cast<size_t>(n));
    }
    ReceivedRequest r;
    std::string head = data.substr(0, head_end);
    size_t line_end = head.find("\r\n");
    std::string start = head.substr(0, line_end);
    size_t sp1 = start.find(' '), sp2 = start.rfind(' ');
    r.method = start.substr(0, sp1);
    r.target = start.substr(sp1 + 1, sp2 - sp1 - 1);
    size_t length = 0;
    for (size_t at = line_end; at != std::string::npos && at < head.size();) {
      size_t next = head.find("\r\n", at + 2);
      std::string line = head.substr(at + 2, next == std::string::npos ? std::string::npos : next - at - 2);
      size_t colon = line.find(':');
      if (colon != std::string::npos) {
        r.headers.emplace_back(line.substr(0, colon), trim(line.substr(colon + 1)));
        if (strcasecmp(r.headers.back().first.c_str(), "Content-Length") == 0)
          length = std::stoul(r.headers.back().second);
      }
      at = next;
    }
    r.body = data.substr(head_end + 4);
    while (r.body.size() < length) {
      ssize_t n = recv(fd, buf, sizeof buf, 0);
      if (n <= 0) break;
      r.body.append(buf, static_cast<size_t>(n));
    }
    std::string reply;
    {
      std::unique_lock lock(mutex_);
      received_.push_back(std::move(r));
      changed_.notify_all();
      changed_.wait(lock, [&] { return !holding_ || stopping_; });
      reply = "HTTP/1.1 " + std::to_string(status_) + " Answer\r\nContent-Length: 0\r\nConnection: close\r\n";
      if (!location_.empty()) reply += "Location: " + location_ + "\r\n";
      reply += "\r\n";
    }
    send(fd, reply.data(), reply.size(), MSG_NOSIGNAL);
    close(fd);
  }

  int listener_ = -1;
  int port_ = 0;
  std::thread acceptor_;
  std::vector<std::thread> connections_;
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<ReceivedRequest> received_;
  int status_ = 200;
  std::string location_;
  bool holding_ = false;
  bool stopping_ = false;
};

}  // namespace plixa::test
