// The page's assets (HTML, style sheet, script bundle and the chunks it loads on first use), compressed with
// brotli at build time.
#pragma once
#include <cstddef>
#include <optional>
#include <string>

namespace plixa {

struct EmbeddedAsset {
  const char* path;  // "/index.html", "/assets/index-{hash}.js", "/assets/index-{hash}.css", ...
  const char* mime;
  const unsigned char* brotli;
  size_t brotli_size;
  const char* sha256;  // "sha256-{base64}" of the uncompressed bytes, for the security policy
};

const EmbeddedAsset* embedded_assets(size_t& count);
const EmbeddedAsset* find_asset(const std::string& path);
// The uncompressed bytes of an asset.
std::string decompress_asset(const EmbeddedAsset& asset);
// The same, decompressed once for the life of the process.
const std::string& decompressed_asset(const EmbeddedAsset& asset);
// Whether an Accept-Encoding value lets the stored brotli bytes go out as they are ("br" without q=0).
bool accepts_brotli(const std::string& accept_encoding);
// The Content-Security-Policy of the page.
std::string content_security_policy();

}  // namespace plixa
