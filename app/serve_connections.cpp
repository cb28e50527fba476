/*
 * Takes accepted sockets off the HTTP library's accept loop and passes each between threads by
 * file descriptor, one owner at a time. A socket starts in the watcher's poll loop, moves to a
 * pool worker once its request is complete, and returns to the watcher with any bytes read beyond
 * that request. A request the gate marks as an event stream goes to the stream thread instead and
 * stays there until it closes. Threads hand work over through a locked container and then write to
 * a pipe that the receiving poll loop watches. Shutdown follows the same path, so that nothing is
 * handed to a thread that has ended.
 */
#include "app/serve_connections.h"

#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <mutex>
#include <optional>
#include <thread>
#include <unordered_map>
#include <vector>

#include <fmt/format.h>

#include "core/platform/log.h"
#include "core/util/utf8.h"

namespace plixa {

namespace {

using Clock = std::chrono::steady_clock;

// Covers one whole write call, however many sends it takes.
constexpr auto kWriteTimeout = std::chrono::seconds(30);
constexpr auto kKeepAliveComment = std::chrono::seconds(15);
// Limit for each stream on its own, compared after a send has been tried, so it measures what the
// socket would not take.
constexpr size_t kMaxPendingEventBytes = 1024 * 1024;

// BufferedStream::write sends without MSG_DONTWAIT and relies on this flag: on a blocking socket,
// send itself would wait and the write deadline would not be looked at.
void set_nonblocking(int fd) {
  int flags = ::fcntl(fd, F_GETFL, 0);
  if (flags >= 0) ::fcntl(fd, F_SETFL, flags | O_NONBLOCK);
}

void close_socket(int fd) {
  ::shutdown(fd, SHUT_RDWR);
  ::close(fd);
}

// Lets another thread end a poll() early: the read end sits in the polled set, and a byte written
// to the other end makes it readable. If the pipe cannot be made both ends stay -1, which poll()
// ignores, and the loops then notice changes only when their timeout runs out.
struct Pipe {
  int fds[2] = {-1, -1};
  Pipe() {
    if (::pipe2(fds, O_NONBLOCK | O_CLOEXEC) != 0) fds[0] = fds[1] = -1;
  }
  ~Pipe() {
    for (int fd : fds)
      if (fd >= 0) ::close(fd);
  }
  void wake() const {
    char c = 1;
    // A full pipe loses this byte without harm, since the read end is then readable already.
    [[maybe_unused]] auto n = ::write(fds[1], &c, 1);
  }
  void drain() const {
    char buf[64];
    // Ends when the pipe is empty only because it is non-blocking. The loops drain first and look
    // at the shared state afterwards, so a wake that comes in between causes one extra round and
    // is not lost.
    while (::read(fds[0], buf, sizeof buf) > 0) {
    }
  }
};

const char* reason_of(int status) {
  switch (status) {
    case 400:
      return "Bad Request";
    case 401:
      return "Unauthorized";
    case 403:
      return "Forbidden";
    case 404:
      return "Not Found";
    case 405:
      return "Method Not Allowed";
    case 408:
      return "Request Timeout";
    case 413:
      return "Payload Too Large";
    case 415:
      return "Unsupported Media Type";
    case 431:
      return "Request Header Fields Too Large";
    case 501:
      return "Not Implemented";
    case 503:
      return "Service Unavailable";
    default:
      return "Error";
  }
}

// A short answer written without waiting (it fits the socket's buffer), after which the connection closes.
void answer_and_close(int fd, int status, const std::string& content_type, const std::string& body,
                      const std::vector<std::pair<std::string, std::string>>& headers = {}) {
  std::string out = fmt::format("HTTP/1.1 {} {}\r\n", status, reason_of(status));
  if (!content_type.empty()) out += "Content-Type: " + content_type + "\r\n";
  for (const auto& [name, value] : headers) out += name + ": " + value + "\r\n";
  out += fmt::format("Content-Length: {}\r\nConnection: close\r\n\r\n", body.size()) + body;
  [[maybe_unused]] auto n = ::send(fd, out.data(), out.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
  close_socket(fd);
}

std::string trimmed(const std::string& s) {
  size_t a = s.find_first_not_of(" \t"), b = s.find_last_not_of(" \t");
  return a == std::string::npos ? "" : s.substr(a, b - a + 1);
}

// The request line and header fields; false for anything malformed or ambiguous.
bool parse_head(const std::string& text, RequestHead& head) {
  // Expects text up to and including the blank line, as advance() cuts it. For "GET /a HTTP/1.1"
  // the spaces are at 3 and 6, so the method is the first 3 characters and the target the 2 from
  // position 4.
  size_t line_end = text.find("\r\n");
  std::string line = text.substr(0, line_end);
  size_t sp1 = line.find(' '), sp2 = line.rfind(' ');
  if (sp1 == std::string::npos || sp2 == sp1) return false;
  head.method = line.substr(0, sp1);
  head.target = line.substr(sp1 + 1, sp2 - sp1 - 1);
  if (line.compare(sp2 + 1, 5, "HTTP/") != 0 || head.target.empty()) return false;
  size_t pos = line_end + 2;
  while (pos < text.size()) {
    size_t end = text.find("\r\n", pos);
    if (end == std::string::npos || end == pos) break;
    std::string field = text.substr(pos, end - pos);
    pos = end + 2;
    size_t colon = field.find(':');
    if (colon == std::string::npos || colon == 0) return false;
    std::string name = ascii_lower(field.substr(0, colon));
    // Refuses "Host : x" and also a continuation line that starts with a blank, so a field cannot
    // be read under two different names.
    if (name.find_first_of(" \t") != std::string::npos) return false;
    std::string value = trimmed(field.substr(colon + 1));
    auto [it, fresh] = head.headers.emplace(name, value);
    if (!fresh) {
      // These fields decide where a request belongs and where its body ends, so a second one is
      // refused even when the values agree. Other repeated fields are joined with a comma.
      if (name == "host" || name == "content-length" || name == "origin") return false;
      it->second += ", " + value;
    }
  }
  return true;
}

// Renames the Accept-Encoding field of a request's header (the first `head_len` bytes) to
// kClientAcceptEncoding, so the HTTP server never compresses an answer itself (over the loopback interface
// compressing costs far more time than it saves) while the handlers still see what the client accepts.
void hide_accept_encoding(std::string& bytes, size_t& head_len) {
  static const std::string kName = "accept-encoding:";
  const std::string renamed = std::string(kClientAcceptEncoding) + ":";
  size_t pos = bytes.find("\r\n") + 2;
  // The last two bytes of the header are its blank line, so the loop stops there and never
  // searches the body.
  while (pos < head_len - 2) {
    size_t end = bytes.find("\r\n", pos);
    if (ascii_lower(bytes.substr(pos, kName.size())) == kName) {
      bytes.replace(pos, kName.size(), renamed);
      // The new name is 9 bytes longer (25 against 16, colons included), so the header's length
      // and the end of this line both move by 9. Without that the body would be taken to start 9
      // bytes early.
      head_len += renamed.size() - kName.size();
      end += renamed.size() - kName.size();
    }
    pos = end + 2;
  }
}

// A missing or empty field counts as no body. Only digits pass, so "-1" and "5, 5" give nullopt,
// and the cap of 15 digits keeps stoull from overflowing and the later sum with the header length
// from wrapping.
std::optional<size_t> content_length(const RequestHead& head) {
  std::string v = head.header("content-length");
  if (v.empty()) return size_t{0};
  if (v.size() > 15 || v.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
  return static_cast<size_t>(std::stoull(v));
}

// A request read whole into memory, served to the HTTP server as its stream; answers go to the socket.
class BufferedStream : public httplib::Stream {
 public:
  // Takes over the bytes but not the descriptor: serve_buffered closes it or passes it on.
  BufferedStream(int fd, std::string bytes) : fd_(fd), bytes_(std::move(bytes)) {}

  bool is_readable() const override { return pos_ < bytes_.size(); }
  bool is_writable() const override { return true; }
  ssize_t read(char* ptr, size_t size) override {
    // At the end of the bytes this yields 0, which reads as end of stream; the socket itself is
    // not read from here.
    size_t n = std::min(size, bytes_.size() - pos_);
    std::copy_n(bytes_.data() + pos_, n, ptr);
    pos_ += n;
    return static_cast<ssize_t>(n);
  }
  ssize_t write(const char* ptr, size_t size) override {
    const auto deadline = Clock::now() + kWriteTimeout;
    size_t done = 0;
    while (done < size) {
      ssize_t n = ::send(fd_, ptr + done, size - done, MSG_NOSIGNAL);
      if (n > 0) {
        done += static_cast<size_t>(n);
        continue;
      }
      if (n < 0 && errno == EINTR) continue;
      if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
        // Waits only for what remains of the deadline: if 12 of the 30 seconds are gone, poll()
        // gets 18000 ms. A broken connection also ends the poll, and the next send then reports
        // the error.
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        pollfd p{fd_, POLLOUT, 0};
        if (left > 0 && ::poll(&p, 1, static_cast<int>(left)) > 0) continue;
      }
      return -1;
    }
    return static_cast<ssize_t>(size);
  }
  void get_remote_ip_and_port(std::string& ip, int& port) const override {
    ip = "127.0.0.1";
    port = 0;
  }
  void get_local_ip_and_port(std::string& ip, int& port) const override {
    ip = "127.0.0.1";
    port = 0;
  }
  socket_t socket() const override { return fd_; }

  // What the client sent after the request just served, such as the start of its next one.
  std::string rest() const { return bytes_.substr(pos_); }

 private:
  int fd_;
  std::string bytes_;
  size_t pos_ = 0;
};

// The accept loop hands each connection over at once instead of giving it a worker.
class InlineQueue : public httplib::TaskQueue {
 public:
  // Runs the job on the accept thread itself. This is quick enough because
  // process_and_close_socket only sets options and queues the socket.
  void enqueue(std::function<void()> fn) override { fn(); }
  void shutdown() override {}
};

// Every open event stream; one thread writes to them all.
class EventStreams {
 public:
  explicit EventStreams(size_t max_streams) : max_(max_streams), thread_([this] { run(); }) {}
  ~EventStreams() { stop(); }

  // Takes ownership of the descriptor, also when it refuses. The response header is queued as the
  // stream's first output, so an event published right afterwards still follows it.
  void adopt(int fd) {
    std::lock_guard lock(mutex_);
    if (stopping_ || pending_.size() >= max_) {
      answer_and_close(fd, 503, "text/plain; charset=utf-8", "Too many event streams");
      return;
    }
    pending_[fd] =
        "HTTP/1.1 200 OK\r\nContent-Type: text/event-stream\r\nCache-Control: no-store\r\nConnection: close\r\n\r\n"
        ": connected\n\n";
    wake_.wake();
  }

  // Only appends to each stream's backlog, so the caller never waits for a slow reader. The text
  // must hold no raw line break, because that would end the data field early.
  void publish(const std::string& json) {
    std::lock_guard lock(mutex_);
    for (auto& [fd, out] : pending_) out += "data: " + json + "\n\n";
    wake_.wake();
  }

  // The flag is set under the lock, but the join happens outside it, since run() needs the lock to
  // see the flag. The sockets are closed after the join, when nothing polls them any more. A
  // repeated call returns at once.
  void stop() {
    {
      std::lock_guard lock(mutex_);
      if (stopping_) return;
      stopping_ = true;
    }
    wake_.wake();
    if (thread_.joinable()) thread_.join();
    for (auto& [fd, out] : pending_) close_socket(fd);
    pending_.clear();
  }

 private:
  void run() {
    auto last_write = Clock::now();
    std::vector<pollfd> polled;
    while (true) {
      polled.clear();
      polled.push_back({wake_.fds[0], POLLIN, 0});
      {
        std::lock_guard lock(mutex_);
        if (stopping_) return;
        // One time serves all streams, because publish() writes to all of them together. The
        // comment lines carry no event; they keep a quiet connection in use and bring a dead one
        // to light.
        if (Clock::now() - last_write >= kKeepAliveComment) {
          for (auto& [fd, out] : pending_) out += ": keep-alive\n\n";
          last_write = Clock::now();
        }
        // POLLOUT is asked for only while something is waiting: an idle socket is nearly always
        // writable, and poll() would return at once, over and over. The lock is released before
        // polling so that adopt() and publish() can go on.
        for (auto& [fd, out] : pending_)
          polled.push_back({fd, static_cast<short>(POLLIN | (out.empty() ? 0 : POLLOUT)), 0});
      }
      ::poll(polled.data(), polled.size(), static_cast<int>(std::chrono::milliseconds(kKeepAliveComment).count()));
      wake_.drain();
      std::lock_guard lock(mutex_);
      for (size_t i = 1; i < polled.size(); ++i) {
        int fd = polled[i].fd;
        auto it = pending_.find(fd);
        if (it == pending_.end()) continue;
        bool gone = (polled[i].revents & (POLLERR | POLLHUP | POLLNVAL)) != 0;
        // Input on an event stream is read and thrown away; the read serves to notice that the
        // client has closed (0 bytes). Anything beyond 512 bytes makes the next poll() return
        // again.
        if (!gone && (polled[i].revents & POLLIN)) {
          char sink[512];
          ssize_t n = ::recv(fd, sink, sizeof sink, MSG_DONTWAIT);
          gone = n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR);
        }
        std::string& out = it->second;
        if (!gone && !out.empty()) {
          // Tried even without POLLOUT; a full socket just gives EAGAIN and leaves the text
          // queued. After a partial send only the part taken is removed: of 1000 bytes with 400
          // sent, 600 stay.
          ssize_t n = ::send(fd, out.data(), out.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
          if (n > 0) out.erase(0, static_cast<size_t>(n));
          gone = n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR;
          last_write = Clock::now();
        }
        if (gone || out.size() > kMaxPendingEventBytes) {  // a reader that keeps nothing up is let go
          close_socket(fd);
          pending_.erase(it);
        }
      }
    }
  }

  size_t max_;
  std::mutex mutex_;
  bool stopping_ = false;
  std::unordered_map<int, std::string> pending_;  // what is still to be written to each stream
  Pipe wake_;
  // Declared last so that the lock, the map and the pipe exist before run() starts using them.
  std::thread thread_;
};

}  // namespace

// The name must be given in lower case, as parse_head stores it. A missing field and an empty one
// both give "".
std::string RequestHead::header(const std::string& lower_name) const {
  auto it = headers.find(lower_name);
  return it == headers.end() ? "" : it->second;
}

// Without a '?' find() gives npos and substr() returns the whole target; "/files?id=3" gives
// "/files".
std::string RequestHead::path() const { return target.substr(0, target.find('?')); }

struct GuardedServer::Impl {
  // Lives in the watcher's own map and is touched by that thread alone, so it needs no lock.
  struct Connection {
    std::string bytes;
    // The idle limit until the first byte of a request, then the limit for the whole request.
    Clock::time_point deadline;
    bool reading = false;  // a request is under way
    bool head_done = false;
    size_t needed = 0;  // header and body together, once the header is in
  };

  ConnectionLimits limits;
  Gate gate;
  GuardedServer* owner;
  Pipe wake;
  std::mutex mutex;
  std::vector<std::pair<int, std::string>> arriving;  // connections handed to the watcher, with bytes read ahead
  // Atomic because the accept thread and the workers read it without taking the mutex.
  std::atomic<bool> stopping{false};
  httplib::ThreadPool workers;
  EventStreams streams;
  std::thread watcher;

  Impl(ConnectionLimits l, Gate g, GuardedServer* o)
      : limits(l), gate(std::move(g)), owner(o), workers(l.workers), streams(l.max_event_streams) {
    watcher = std::thread([this] { watch(); });
  }

  // Called by the accept thread with no bytes and by workers with what rest() left over. A socket
  // queued just as stopping begins is closed by close_connections().
  void adopt(int fd, std::string ahead) {
    if (stopping) {
      close_socket(fd);
      return;
    }
    {
      std::lock_guard lock(mutex);
      arriving.emplace_back(fd, std::move(ahead));
    }
    wake.wake();
  }

  void begin_request(Connection& c) {
    c.reading = true;
    // Set once, at the first byte, and not moved by later ones, so a client sending a byte at a
    // time gains no time.
    c.deadline = Clock::now() + limits.request_deadline;
  }

  // What is read so far decides: wait for more (true), or the connection has been answered or handed on.
  bool advance(int fd, Connection& c) {
    // The header is judged once; later calls for the same request only compare sizes. After a
    // false result the caller must forget the connection without closing it, because the
    // descriptor belongs to someone else or is closed.
    if (!c.head_done) {
      size_t end = c.bytes.find("\r\n\r\n");
      if (end == std::string::npos) {
        if (c.bytes.size() <= limits.max_header_bytes) return true;
        answer_and_close(fd, 431, "text/plain; charset=utf-8", "Request header too large");
        return false;
      }
      RequestHead head;
      if (end + 4 > limits.max_header_bytes || !parse_head(c.bytes.substr(0, end + 4), head)) {
        answer_and_close(fd, 400, "text/plain; charset=utf-8", "Bad request");
        return false;
      }
      auto length = content_length(head);
      if (!head.header("transfer-encoding").empty()) {
        answer_and_close(fd, 501, "text/plain; charset=utf-8", "Send the body with a Content-Length");
        return false;
      }
      if (!length) {
        answer_and_close(fd, 400, "text/plain; charset=utf-8", "Bad request");
        return false;
      }
      // Runs on the watcher thread, so a slow gate would hold up every waiting connection.
      GateDecision d = gate(head);
      if (d.kind == GateDecision::Refuse) {
        answer_and_close(fd, d.status, d.content_type, d.body, d.headers);
        return false;
      }
      if (d.kind == GateDecision::EventStream) {
        streams.adopt(fd);
        return false;
      }
      // Comes after the gate, so a refused request gets the gate's answer whatever body length it
      // declares.
      if (*length > limits.max_body_bytes) {
        answer_and_close(fd, 413, "text/plain; charset=utf-8", "Request body too large");
        return false;
      }
      size_t head_len = end + 4;
      hide_accept_encoding(c.bytes, head_len);
      c.head_done = true;
      // Uses the length after renaming: a header of 300 bytes that grew to 309, with a body of 50,
      // needs 359.
      c.needed = head_len + *length;
      // Such a client holds its body back until told to go on; if the body is already here the
      // interim answer is left out.
      if (c.bytes.size() < c.needed && ascii_lower(head.header("expect")) == "100-continue") {
        static const std::string go_on = "HTTP/1.1 100 Continue\r\n\r\n";
        [[maybe_unused]] auto n = ::send(fd, go_on.data(), go_on.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
      }
    }
    if (c.bytes.size() < c.needed) return true;
    // Everything read goes along, including bytes past this request, which come back through
    // rest(). From here on the worker owns the descriptor.
    workers.enqueue([this, fd, bytes = std::move(c.bytes)]() mutable { owner->serve_buffered(fd, std::move(bytes)); });
    return false;
  }

  void watch() {
    std::unordered_map<int, Connection> open;
    std::vector<pollfd> polled;
    char buf[64 * 1024];
    while (!stopping) {
      std::vector<std::pair<int, std::string>> fresh;
      {
        std::lock_guard lock(mutex);
        fresh.swap(arriving);
      }
      for (auto& [fd, ahead] : fresh) {
        // Counts only connections waiting here, not those with a worker or in an event stream.
        if (open.size() >= limits.max_connections) {
          answer_and_close(fd, 503, "text/plain; charset=utf-8", "Too many connections");
          continue;
        }
        Connection c;
        c.deadline = Clock::now() + limits.idle_timeout;
        c.bytes = std::move(ahead);
        // Bytes read ahead may already hold a complete request. The socket might never become
        // readable again, so they must be judged now and not after a poll().
        if (!c.bytes.empty()) {
          begin_request(c);
          if (!advance(fd, c)) continue;
        }
        open.emplace(fd, std::move(c));
      }

      auto now = Clock::now();
      auto next = now + std::chrono::seconds(1);
      polled.clear();
      polled.push_back({wake.fds[0], POLLIN, 0});
      for (auto& [fd, c] : open) {
        polled.push_back({fd, POLLIN, 0});
        next = std::min(next, c.deadline);
      }
      // The cast cuts off fractions, so the call below adds 1 ms: with 250.7 ms left it waits 251
      // and wakes after the deadline, where 0.4 ms would otherwise become 0 and make the loop
      // spin.
      auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(next - now).count();
      ::poll(polled.data(), polled.size(), static_cast<int>(std::max<long long>(wait, 0) + 1));
      wake.drain();

      for (size_t i = 1; i < polled.size(); ++i) {
        if (!polled[i].revents) continue;
        int fd = polled[i].fd;
        auto it = open.find(fd);
        Connection& c = it->second;
        bool keep = true;
        while (keep) {
          // Before the header is complete one byte more than the limit may be read, so that
          // advance() can see the excess and answer 431. Afterwards a header's worth beyond the
          // request is allowed. The subtraction is unsigned, so an overshoot wraps round and is
          // caught by the signed test below.
          size_t room =
              (c.head_done ? c.needed + limits.max_header_bytes : limits.max_header_bytes + 1) - c.bytes.size();
          if (room == 0 || static_cast<ssize_t>(room) < 0) break;
          ssize_t n = ::recv(fd, buf, std::min(room, sizeof buf), MSG_DONTWAIT);
          if (n > 0) {
            if (!c.reading) begin_request(c);
            c.bytes.append(buf, static_cast<size_t>(n));
            keep = advance(fd, c);
            // This leaves c and it invalid; keep is false by now, so the loop ends without using
            // them again.
            if (!keep) open.erase(it);
            continue;
          }
          if (n < 0 && errno == EINTR) continue;
          if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
          close_socket(fd);  // the client went away
          open.erase(it);
          keep = false;
        }
      }

      // Read afresh, since receiving may have taken time. A request cut short is told so with 408,
      // while an idle connection is closed without a word, as no request awaits an answer.
      now = Clock::now();
      for (auto it = open.begin(); it != open.end();) {
        if (it->second.deadline > now) {
          ++it;
          continue;
        }
        if (it->second.reading) {
          LOG_DEBUG("[APP] A request did not arrive whole in time; its connection is closed");
          answer_and_close(it->first, 408, "text/plain; charset=utf-8", "Request took too long");
        } else {
          close_socket(it->first);
        }
        it = open.erase(it);
      }
    }
    for (auto& [fd, c] : open) close_socket(fd);
  }
};

GuardedServer::GuardedServer(ConnectionLimits limits, Gate gate)
    : impl_(std::make_unique<Impl>(limits, std::move(gate), this)) {
  new_task_queue = [] { return new InlineQueue(); };
  // The port is this program's alone: address reuse lets a restart bind past connections still closing, but
  // no port sharing (the library's default sets SO_REUSEPORT, which would let a second program listen on the
  // same port and the kernel split the requests between two servers with different tokens).
  set_socket_options([](socket_t sock) {
    int yes = 1;
    ::setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  });
}

// Ends the threads while the base class still exists, because workers run its handlers.
GuardedServer::~GuardedServer() { close_connections(); }

void GuardedServer::publish_event(const std::string& json) { impl_->streams.publish(json); }

void GuardedServer::close_connections() {
  // Only the first call does the work, so the destructor may follow an explicit call.
  if (impl_->stopping.exchange(true)) return;
  impl_->wake.wake();
  // The order matters: the watcher feeds both workers and streams, so it ends first. Workers can
  // still leave sockets in the arriving list, so that list is emptied last.
  if (impl_->watcher.joinable()) impl_->watcher.join();
  impl_->workers.shutdown();
  impl_->streams.stop();
  std::lock_guard lock(impl_->mutex);
  for (auto& [fd, ahead] : impl_->arriving) close_socket(fd);
  impl_->arriving.clear();
}

// Despite its name it neither serves nor closes the socket, but passes it to the watcher and
// returns, leaving the accept loop free.
bool GuardedServer::process_and_close_socket(socket_t sock) {
  set_nonblocking(sock);
  // An answer goes out as its header and then its body, in two writes: without this the body would wait for
  // the client to acknowledge the header, which it delays (some 40 ms) on a connection it keeps for the next
  // request.
  int on = 1;
  ::setsockopt(sock, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
  impl_->adopt(sock, "");
  return true;
}

void GuardedServer::serve_buffered(int fd, std::string bytes) {
  BufferedStream stream(fd, std::move(bytes));
  bool closed = false;
  // Serves exactly one request; the library sets closed when the connection is not to be kept.
  bool ok = process_request(stream, false, closed, nullptr);
  if (!ok || closed || impl_->stopping) {
    close_socket(fd);
    return;
  }
  // Further requests go back through the watcher, so they pass the gate too and one client does
  // not keep a worker to itself.
  impl_->adopt(fd, stream.rest());
}

}  // namespace plixa
