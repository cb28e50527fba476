#include "core/util/ids.h"

#include <pthread.h>
#include <sodium.h>
#include <sys/random.h>

#include <cerrno>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace plixa {

namespace {
// The kernel's generator, asked again for the rest when a signal cuts a long read short.
void fill_random(unsigned char* out, size_t n) {
  while (n > 0) {
    const ssize_t got = ::getrandom(out, n, 0);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) std::abort();  // no random source: nothing is safe
    out += got;
    n -= static_cast<size_t>(got);
  }
}

// The random bytes of ids come from a buffer of the generator's bytes, filled in one call for many ids (an
// import makes two per row): each byte is handed out once and wiped. A forked child starts with its buffer
// emptied, so it never repeats ids its parent hands out. The bytes are the generator's own, so an id used as a
// secret (a session id) is as strong as before; random_hex takes its bytes straight from the generator.
constexpr size_t kIdBytesBuffer = 4096;
thread_local unsigned char g_id_bytes[kIdBytesBuffer];
thread_local size_t g_id_bytes_left = 0;

void empty_id_bytes_in_child() { g_id_bytes_left = 0; }

void fill_id_random(unsigned char* out, size_t n) {
  static const bool registered = pthread_atfork(nullptr, nullptr, empty_id_bytes_in_child) == 0;
  if (!registered) return fill_random(out, n);
  if (g_id_bytes_left < n) {
    fill_random(g_id_bytes, kIdBytesBuffer);
    g_id_bytes_left = kIdBytesBuffer;
  }
  unsigned char* from = g_id_bytes + (kIdBytesBuffer - g_id_bytes_left);
  std::memcpy(out, from, n);
  std::memset(from, 0, n);
  g_id_bytes_left -= n;
}

constexpr char kHexDigits[] = "0123456789abcdef";

std::string to_hex(const unsigned char* p, size_t n) {
  std::string s;
  s.reserve(n * 2);
  for (size_t i = 0; i < n; ++i) {
    s.push_back(kHexDigits[p[i] >> 4]);
    s.push_back(kHexDigits[p[i] & 15]);
  }
  return s;
}
}  // namespace

std::string new_uuid_v4() {
  unsigned char b[16];
  fill_id_random(b, sizeof b);
  b[6] = static_cast<unsigned char>((b[6] & 0x0F) | 0x40);
  b[8] = static_cast<unsigned char>((b[8] & 0x3F) | 0x80);
  // 8-4-4-4-12 hex digits, written in place.
  std::string id(36, '-');
  size_t at = 0;
  for (size_t i = 0; i < sizeof b; ++i) {
    if (i == 4 || i == 6 || i == 8 || i == 10) ++at;
    id[at++] = kHexDigits[b[i] >> 4];
    id[at++] = kHexDigits[b[i] & 15];
  }
  return id;
}

std::string random_hex(size_t bytes) {
  std::vector<unsigned char> b(bytes);
  fill_random(b.data(), bytes);
  return to_hex(b.data(), bytes);
}

std::string sha256_hex(const std::string& text) {
  unsigned char md[crypto_hash_sha256_BYTES];
  crypto_hash_sha256(md, reinterpret_cast<const unsigned char*>(text.data()), text.size());
  return to_hex(md, sizeof md);
}

}  // namespace plixa
