// Build-time tool: brotli-compresses the page's assets and writes them as a C++ source file.
// usage: embed_assets OUT.cpp NAME=PATH...
#include <brotli/encode.h>
#include <openssl/evp.h>

#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

// Exits the whole tool with status 1 when the file cannot be opened, so callers need no error
// check.
static std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    std::cerr << "embed_assets: cannot read " << path << "\n";
    std::exit(1);
  }
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

static std::string sha256_base64(const std::string& data) {
  unsigned char md[EVP_MAX_MD_SIZE];
  unsigned int len = 0;
  EVP_Digest(data.data(), data.size(), md, &len, EVP_sha256(), nullptr);
  // A SHA-256 digest of 32 bytes encodes to 44 characters plus a terminating zero, which fits in
  // 64.
  unsigned char out[64];
  int n = EVP_EncodeBlock(out, md, static_cast<int>(len));
  return std::string(reinterpret_cast<char*>(out), static_cast<size_t>(n));
}

int main(int argc, char** argv) {
  if (argc < 3) return 1;
  std::ostringstream cpp;
  cpp << "// Generated at build time: the page's assets, brotli-compressed.\n"
         "#include \"app/embedded_assets.h\"\n\nnamespace plixa {\nnamespace {\n";
  struct Item {
    std::string name, mime, hash;
    size_t size;
  };
  std::vector<Item> items;
  for (int i = 2; i < argc; ++i) {
    std::string arg = argv[i];
    // Splits at the first '=', so a path may contain one but a name may not.
    size_t eq = arg.find('=');
    std::string name = arg.substr(0, eq), path = arg.substr(eq + 1);
    std::string raw = read_file(path);
    size_t cap = BrotliEncoderMaxCompressedSize(raw.size());
    // The bound is 0 when it cannot be expressed for the input size; the buffer then still gets 64
    // bytes.
    std::vector<uint8_t> buf(cap ? cap : 64);
    // Passed in as the buffer's capacity and overwritten with the compressed length.
    size_t out_size = buf.size();
    if (!BrotliEncoderCompress(BROTLI_DEFAULT_QUALITY, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_TEXT, raw.size(),
                               reinterpret_cast<const uint8_t*>(raw.data()), &out_size, buf.data())) {
      std::cerr << "embed_assets: brotli failed for " << path << "\n";
      return 1;
    }
    // items.size() is the index this asset takes when pushed below, so asset_0 belongs to the
    // first table row.
    cpp << "const unsigned char asset_" << items.size() << "[] = {";
    for (size_t j = 0; j < out_size; ++j) {
      if (j % 24 == 0) cpp << "\n";
      // The cast prints the byte as a number; an unsigned char would be streamed as a character.
      cpp << static_cast<int>(buf[j]) << ",";
    }
    // The closing 0 follows the last comma and is not counted in the recorded size.
    cpp << "0};\n";
    std::string mime = "application/octet-stream";
    auto ends = [&](const char* s) {
      std::string x = s;
      // The length is checked first because the unsigned subtraction would wrap for a name shorter
      // than the suffix.
      return name.size() >= x.size() && name.compare(name.size() - x.size(), x.size(), x) == 0;
    };
    if (ends(".html"))
      mime = "text/html; charset=utf-8";
    else if (ends(".js"))
      mime = "text/javascript; charset=utf-8";
    else if (ends(".css"))
      mime = "text/css; charset=utf-8";
    else if (ends(".woff2"))
      mime = "font/woff2";
    // The hash covers the uncompressed bytes, while the size is that of the compressed array.
    items.push_back({name, mime, sha256_base64(raw), out_size});
  }
  cpp << "const EmbeddedAsset kAssets[] = {\n";
  for (size_t i = 0; i < items.size(); ++i)
    cpp << "  {\"" << items[i].name << "\", \"" << items[i].mime << "\", asset_" << i << ", " << items[i].size
        << ", \"sha256-" << items[i].hash << "\"},\n";
  cpp << "};\n}  // namespace\n\nconst EmbeddedAsset* embedded_assets(size_t& count) {\n  count = " << items.size()
      << ";\n  return kAssets;\n}\n\n}  // namespace plixa\n";
  // Opened only after every asset has been read and compressed, so an earlier failure leaves an
  // existing output file untouched.
  std::ofstream out(argv[1], std::ios::binary);
  out << cpp.str();
  return out ? 0 : 1;
}
