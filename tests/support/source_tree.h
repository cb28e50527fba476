// The source tree the tests were built from, for tests that check the page's files against the back end.
#pragma once
#include <string>

namespace plixa::test {

// The root of the source tree (defined in test_support.cpp, the one file that sees the checkout's paths).
const char* source_dir();

// Whether a file, by its name, is test code: a test ("_test.cpp") or a test fixture ("_fixture.h"). The checks of
// the back end's own sources hold test code to looser rules.
bool is_test_or_fixture(const std::string& file_name);

}  // namespace plixa::test
