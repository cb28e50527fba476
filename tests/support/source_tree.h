// The source tree the tests were built from, for tests that check the page's files against the back end.
#pragma once

namespace plixa::test {

// The root of the source tree (defined in test_support.cpp, the one file that sees the checkout's paths).
const char* source_dir();

}  // namespace plixa::test
