/*
 * Checks the shape of the generated UUIDs and the output of the digest and random hex helpers.
 * Uniqueness is tested over one run of ids, and SHA-256 against fixed digests.
 */
#include "core/util/ids.h"

#include <gtest/gtest.h>

#include <set>

namespace plixa {
namespace {

bool hex_digit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); }

TEST(Ids, UuidsAreVersionFourHyphenatedAndDistinct) {
  std::set<std::string> seen;
  // More than one buffer of random bytes, so the refill is crossed.
  for (int n = 0; n < 600; ++n) {
    // Each id takes 16 bytes, so one 4096-byte fill serves 256 ids and 600 ids need three fills.
    const std::string id = new_uuid_v4();
    ASSERT_EQ(id.size(), 36u) << id;
    for (size_t i = 0; i < id.size(); ++i) {
      if (i == 8 || i == 13 || i == 18 || i == 23)
        ASSERT_EQ(id[i], '-') << id;
      else
        ASSERT_TRUE(hex_digit(id[i])) << id;
    }
    EXPECT_EQ(id[14], '4') << id;
    // Byte 8 is masked to the bits 10xxxxxx, which leaves 8, 9, a or b as its first digit.
    EXPECT_NE(std::string("89ab").find(id[19]), std::string::npos) << id;
    EXPECT_TRUE(seen.insert(id).second) << id;
  }
}

TEST(Ids, Sha256AndRandomHex) {
  EXPECT_EQ(sha256_hex(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  EXPECT_EQ(sha256_hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  const std::string a = random_hex(24), b = random_hex(24);
  EXPECT_EQ(a.size(), 48u);
  EXPECT_NE(a, b);
}

}  // namespace
}  // namespace plixa
