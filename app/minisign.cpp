/*
 * Checks a download against a minisign signature and public key, using libsodium. Both texts take
 * the same path: unwrap the optional outer base64, split into lines, decode the payload line and
 * check its length and algorithm letters. Verification then compares key ids, checks the signature
 * over the data, and last checks the second signature, which covers the trusted comment. The
 * comment is returned only after both signatures match, so a caller can go on to ask whether it
 * names the expected version.
 */
#include "app/minisign.h"

#include <sodium.h>

#include <array>
#include <cstring>
#include <optional>
#include <vector>

#include "core/util/error.h"

namespace plixa {

namespace {

constexpr size_t kKeyIdBytes = 8;

std::optional<std::vector<unsigned char>> from_base64(std::string_view text) {
  // Room for three bytes per four characters, plus three for a partial last group: 56 characters
  // get 45 bytes, of which a public key fills 42. `length` then cuts the buffer to what was
  // decoded.
  std::vector<unsigned char> out(text.size() / 4 * 3 + 3);
  size_t length = 0;
  const char* end = nullptr;
  if (sodium_base642bin(out.data(), out.size(), text.data(), text.size(), " \t\r\n", &length, &end,
                        sodium_base64_VARIANT_ORIGINAL) != 0)
    return std::nullopt;
  // Because `end` is passed, libsodium reports where it stopped instead of failing on leftover
  // characters, so text with a foreign tail has to be refused here.
  if (end != text.data() + text.size()) return std::nullopt;
  out.resize(length);
  return out;
}

// Accepts both line endings and drops empty lines at the end, so "a\r\nb\n" gives two lines. The
// callers rely on this when they demand an exact line count; empty lines in the middle are kept.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
    if (end == text.size()) break;
    start = end + 1;
  }
  while (!lines.empty() && lines.back().empty()) lines.pop_back();
  return lines;
}

// The file's text: given as is (it starts with its comment line) or as base64 of the text.
std::optional<std::string> file_text(const std::string& given) {
  if (given.rfind("untrusted comment:", 0) == 0) return given;
  auto decoded = from_base64(given);
  if (!decoded) return std::nullopt;
  return std::string(decoded->begin(), decoded->end());
}

std::string hex(const unsigned char* bytes, size_t n) {
  static const char* digits = "0123456789ABCDEF";
  std::string out;
  for (size_t i = n; i-- > 0;) {  // minisign prints key ids little-endian
    out += digits[bytes[i] >> 4];
    out += digits[bytes[i] & 15];
  }
  return out;
}

struct PublicKey {
  std::array<unsigned char, kKeyIdBytes> key_id{};
  std::array<unsigned char, crypto_sign_PUBLICKEYBYTES> key{};
};

PublicKey read_public_key(const std::string& given) {
  auto fail = [](const std::string& why) { return Error("Invalid updater pubkey: " + why); };
  if (given.empty()) throw fail("no public key is configured in this build");
  auto text = file_text(given);
  if (!text) throw fail("not base64 text");
  auto lines = lines_of(*text);
  if (lines.size() != 2 || lines[0].rfind("untrusted comment:", 0) != 0) throw fail("not a minisign public key");
  auto bytes = from_base64(lines[1]);
  // The decoded line is 42 bytes: the two letters "Ed", 8 bytes of key id and 32 bytes of Ed25519
  // key. The length is tested before the letters are read and before the copies below.
  if (!bytes || bytes->size() != 2 + kKeyIdBytes + crypto_sign_PUBLICKEYBYTES || (*bytes)[0] != 'E' ||
      (*bytes)[1] != 'd')
    throw fail("not an Ed25519 minisign public key");
  PublicKey key;
  std::memcpy(key.key_id.data(), bytes->data() + 2, kKeyIdBytes);
  std::memcpy(key.key.data(), bytes->data() + 2 + kKeyIdBytes, crypto_sign_PUBLICKEYBYTES);
  return key;
}

}  // namespace

// Reading throws on a malformed key, so the discarded result is enough to check a configured key
// without any download.
void check_minisign_public_key(const std::string& public_key) { read_public_key(public_key); }

std::string verify_minisign(std::string_view data, const std::string& signature, const std::string& public_key) {
  // `sodium_init` returns 1 when the library is already running, so only a negative result is a
  // failure and repeated calls are fine.
  if (sodium_init() < 0) throw Error("signature verification failed: the crypto library did not start");
  PublicKey key = read_public_key(public_key);
  auto fail = [](const std::string& why) { return Error("signature verification failed: " + why); };

  auto text = file_text(signature);
  if (!text) throw fail("the signature is not base64 text");
  auto lines = lines_of(*text);
  const std::string trusted_prefix = "trusted comment: ";
  if (lines.size() != 4 || lines[0].rfind("untrusted comment:", 0) != 0 || lines[2].rfind(trusted_prefix, 0) != 0)
    throw fail("not a minisign signature");
  auto sig = from_base64(lines[1]);
  // Here the layout is 2 + 8 + 64 bytes. A small "d" means the data were signed directly, a
  // capital "D" that their hash was signed.
  if (!sig || sig->size() != 2 + kKeyIdBytes + crypto_sign_BYTES || (*sig)[0] != 'E' ||
      ((*sig)[1] != 'd' && (*sig)[1] != 'D'))
    throw fail("not an Ed25519 minisign signature");
  auto global = from_base64(lines[3]);
  if (!global || global->size() != crypto_sign_BYTES) throw fail("the trusted comment's signature is unreadable");

  const unsigned char* key_id = sig->data() + 2;
  // The id only tells which key was used and proves nothing itself; comparing it first gives a
  // wrong key its own message instead of a plain mismatch.
  if (std::memcmp(key_id, key.key_id.data(), kKeyIdBytes) != 0)
    throw fail("signed with key " + hex(key_id, kKeyIdBytes) + ", expected key " + hex(key.key_id.data(), kKeyIdBytes));
  const unsigned char* sig_bytes = sig->data() + 2 + kKeyIdBytes;

  bool prehashed = (*sig)[1] == 'D';
  int checked;
  if (prehashed) {
    // The prehashed form signs the 64-byte BLAKE2b digest, so the digest takes the place of the
    // data in the check.
    std::array<unsigned char, crypto_generichash_BYTES_MAX> digest{};
    crypto_generichash(digest.data(), digest.size(), reinterpret_cast<const unsigned char*>(data.data()), data.size(),
                       nullptr, 0);
    checked = crypto_sign_verify_detached(sig_bytes, digest.data(), digest.size(), key.key.data());
  } else {
    checked = crypto_sign_verify_detached(sig_bytes, reinterpret_cast<const unsigned char*>(data.data()), data.size(),
                                          key.key.data());
  }
  if (checked != 0) throw fail("the signature does not match the download");

  std::string comment = lines[2].substr(trusted_prefix.size());
  // The second signature covers the 64 raw signature bytes followed by the comment's text without
  // its prefix. This ties the comment to this one signature, so a comment taken from another
  // signed file fails.
  std::vector<unsigned char> signed_comment(sig_bytes, sig_bytes + crypto_sign_BYTES);
  signed_comment.insert(signed_comment.end(), comment.begin(), comment.end());
  if (crypto_sign_verify_detached(global->data(), signed_comment.data(), signed_comment.size(), key.key.data()) != 0)
    throw fail("the trusted comment does not match its signature");
  return comment;
}

// Looks through the comment's tab-separated fields and accepts either a `version:` field equal to
// the version or a `file:` field containing it between a dash and a dot. For 1.2.0 the second form
// searches for "-1.2.0.", so "file:app-1.2.0.tar.gz" matches and "file:app-11.2.0.tar.gz" does
// not.
bool trusted_comment_names_version(std::string_view comment, std::string_view version) {
  // An empty version would otherwise match a bare "version:" field.
  if (version.empty()) return false;
  const std::string in_file = "-" + std::string(version) + ".";
  size_t start = 0;
  while (start <= comment.size()) {
    size_t tab = comment.find('\t', start);
    std::string_view field =
        comment.substr(start, tab == std::string_view::npos ? std::string_view::npos : tab - start);
    if (field.substr(0, 8) == "version:" && field.substr(8) == version) return true;
    if (field.substr(0, 5) == "file:" && field.substr(5).find(in_file) != std::string_view::npos) return true;
    if (tab == std::string_view::npos) break;
    start = tab + 1;
  }
  return false;
}

}  // namespace plixa
