// The page's three assets (HTML, script bundle, style sheet), compressed with brotli at build time.
#pragma once
#include <cstddef>
#include <optional>
#include <string>

namespace plixa {

struct EmbeddedAsset {
  const char* path;  // "/index.html", "/assets/app.js", "/assets/app.css"
  const char* mime;
  const unsigned char* brotli;
  size_t brotli_size;
  const char* sha256;  // "sha256-{base64}" of the uncompressed bytes, for the security policy
};

const EmbeddedAsset* embedded_assets(size_t& count);
const EmbeddedAsset* find_asset(const std::string& path);
// The uncompressed bytes of an asset.
std::string decompress_asset(const EmbeddedAsset& asset);
// The Content-Security-Policy of the page.
std::string content_security_policy();

}  // namespace plixa
