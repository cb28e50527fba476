#include "core/util/ids.h"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <pthread.h>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace plixa {

namespace {
void fill_random(unsigned char* out, size_t n) {
  if (RAND_bytes(out, static_cast<int>(n)) != 1) std::abort();  // no random source: nothing is safe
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

std::string to_hex(const unsigned char* p, size_t n) {
  static const char* digits = "0123456789abcdef";
  std::string s;
  s.reserve(n * 2);
  for (size_t i = 0; i < n; ++i) {
    s.push_back(digits[p[i] >> 4]);
    s.push_back(digits[p[i] & 15]);
  }
  return s;
}
}  // namespace

std::string new_uuid_v4() {
  unsigned char b[16];
  fill_id_random(b, sizeof b);
  b[6] = static_cast<unsigned char>((b[6] & 0x0F) | 0x40);
  b[8] = static_cast<unsigned char>((b[8] & 0x3F) | 0x80);
  std::string h = to_hex(b, 16);
  return h.substr(0, 8) + "-" + h.substr(8, 4) + "-" + h.substr(12, 4) + "-" + h.substr(16, 4) + "-" + h.substr(20);
}

std::string random_hex(size_t bytes) {
  std::vector<unsigned char> b(bytes);
  fill_random(b.data(), bytes);
  return to_hex(b.data(), bytes);
}

std::string sha256_hex(const std::string& text) {
  unsigned char md[EVP_MAX_MD_SIZE];
  unsigned int len = 0;
  EVP_Digest(text.data(), text.size(), md, &len, EVP_sha256(), nullptr);
  return to_hex(md, len);
}

}  // namespace plixa
