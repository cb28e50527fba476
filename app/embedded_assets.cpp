/*
 * Finds the page's assets by path, unpacks their brotli bytes and builds the security policy that
 * admits their scripts. Lookups return pointers into the table from embedded_assets, and the cache
 * of unpacked copies uses those addresses as its keys. That cache is the one shared state here and
 * has its own lock.
 */
#include "app/embedded_assets.h"

#include <brotli/decode.h>

#include <cctype>
#include <cstring>
#include <map>
#include <mutex>
#include <vector>

namespace plixa {

// Compares whole paths, case included, and returns null when none matches, so callers choose the
// fallback.
const EmbeddedAsset* find_asset(const std::string& path) {
  size_t n = 0;
  const EmbeddedAsset* all = embedded_assets(n);
  std::string p = path.empty() || path == "/" ? "/index.html" : path;
  for (size_t i = 0; i < n; ++i)
    if (p == all[i].path) return &all[i];
  return nullptr;
}

std::string decompress_asset(const EmbeddedAsset& asset) {
  std::string out;
  BrotliDecoderState* s = BrotliDecoderCreateInstance(nullptr, nullptr, nullptr);
  size_t avail_in = asset.brotli_size;
  const uint8_t* next_in = asset.brotli;
  std::vector<uint8_t> buf(1 << 16);
  BrotliDecoderResult r;
  // Each round offers an empty 64 KiB buffer, while the decoder moves next_in and avail_in on by
  // itself. An asset of 150,000 bytes arrives as 65,536, 65,536 and 18,928.
  do {
    size_t avail_out = buf.size();
    uint8_t* next_out = buf.data();
    r = BrotliDecoderDecompressStream(s, &avail_in, &next_in, &avail_out, &next_out, nullptr);
    out.append(reinterpret_cast<char*>(buf.data()), buf.size() - avail_out);
  } while (r == BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT);
  BrotliDecoderDestroyInstance(s);
  return out;
}

const std::string& decompressed_asset(const EmbeddedAsset& asset) {
  static std::mutex mutex;
  static std::map<const EmbeddedAsset*, std::string> copies;  // node-based: references stay valid
  // Held while unpacking too, so two threads asking for the same asset can't both do the work.
  std::lock_guard lock(mutex);
  auto it = copies.find(&asset);
  if (it == copies.end()) it = copies.emplace(&asset, decompress_asset(asset)).first;
  return it->second;
}

// Goes through the comma-separated items and decides at the first "br". "gzip, BR;q=0.5" is
// accepted, since the weight has a digit other than 0; "br;q=0.000" is refused.
bool accepts_brotli(const std::string& accept_encoding) {
  size_t pos = 0;
  while (pos <= accept_encoding.size()) {
    size_t end = accept_encoding.find(',', pos);
    if (end == std::string::npos) end = accept_encoding.size();
    std::string item = accept_encoding.substr(pos, end - pos);
    pos = end + 1;
    for (char& c : item) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    std::string coding = item.substr(0, item.find(';'));
    coding.erase(0, coding.find_first_not_of(" \t"));
    // For a blank item the search gives npos, and adding 1 wraps to 0, which leaves the text
    // empty.
    coding.erase(coding.find_last_not_of(" \t") + 1);
    if (coding != "br") continue;
    // "br;q=0" (any spelling of zero) refuses it.
    size_t q = item.find("q=");
    if (q == std::string::npos) return true;
    std::string weight = item.substr(q + 2);
    weight.erase(weight.find_last_not_of(" \t") + 1);
    return weight.find_first_not_of("0.") != std::string::npos;
  }
  return false;
}

}  // namespace plixa

namespace plixa {

std::string content_security_policy() {
  size_t n = 0;
  const EmbeddedAsset* all = embedded_assets(n);
  std::string script_hashes;
  for (size_t i = 0; i < n; ++i) {
    std::string p = all[i].path;
    // Only paths ending in ".js" add a hash, each as a quoted source with a leading space, ready
    // to follow the fixed script sources.
    if (p.size() > 3 && p.compare(p.size() - 3, 3, ".js") == 0)
      script_hashes += std::string(" '") + all[i].sha256 + "'";
  }
  return "default-src 'self' plixa: http://plixa.localhost; script-src 'self' 'wasm-unsafe-eval'" + script_hashes +
         "; style-src 'self' 'unsafe-inline'; img-src 'self' data: blob:; font-src 'self' data:";
}

}  // namespace plixa
