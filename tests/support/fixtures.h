// tests/support/fixtures.h: access to the small files under tests/fixtures/.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace qs::test {

// FixturePath is tests/fixtures/<relative> (the folder comes from QS_FIXTURES, set by CTest).
std::filesystem::path FixturePath(std::string_view relative);

// ReadFixture returns a fixture file's bytes.
std::string ReadFixture(std::string_view relative);

} // namespace qs::test
