// tests/support/fixtures.cpp: access to the small files under tests/fixtures/.
#include "tests/support/fixtures.h"

#include "tests/support/temp_dir.h"

#include <cstdlib>

namespace qs::test {

std::filesystem::path FixturePath(std::string_view relative) {
  const char* root = std::getenv("QS_FIXTURES");
  return std::filesystem::path(root ? root : QS_FIXTURES_DEFAULT) / relative;
}

std::string ReadFixture(std::string_view relative) {
  return TempDir::Read(FixturePath(relative));
}

} // namespace qs::test
