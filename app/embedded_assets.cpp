#include "app/embedded_assets.h"

#include <brotli/decode.h>

#include <cstring>
#include <vector>

namespace plixa {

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
  do {
    size_t avail_out = buf.size();
    uint8_t* next_out = buf.data();
    r = BrotliDecoderDecompressStream(s, &avail_in, &next_in, &avail_out, &next_out, nullptr);
    out.append(reinterpret_cast<char*>(buf.data()), buf.size() - avail_out);
  } while (r == BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT);
  BrotliDecoderDestroyInstance(s);
  return out;
}

}  // namespace plixa

namespace plixa {

std::string content_security_policy() {
  size_t n = 0;
  const EmbeddedAsset* all = embedded_assets(n);
  std::string script_hashes;
  for (size_t i = 0; i < n; ++i) {
    std::string p = all[i].path;
    if (p.size() > 3 && p.compare(p.size() - 3, 3, ".js") == 0) script_hashes += std::string(" '") + all[i].sha256 + "'";
  }
  return "default-src 'self' plixa: http://plixa.localhost; script-src 'self' 'wasm-unsafe-eval'" + script_hashes +
         "; style-src 'self' 'unsafe-inline'; img-src 'self' data: blob:; font-src 'self' data:";
}

}  // namespace plixa
