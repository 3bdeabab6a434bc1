// tests/support/temp_dir.cpp: a private temporary folder that a test owns and removes.
#include "tests/support/temp_dir.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace qs::test {

TempDir::TempDir() {
  // mkdtemp replaces the trailing XXXXXX in place, hence the writable string buffer, and creates
  // the folder for its owner only.
  std::string pattern = (std::filesystem::temp_directory_path() / "qs-test-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr)
    throw std::runtime_error("cannot create a temporary folder");
  fPath = pattern;
}

TempDir::~TempDir() {
  std::error_code ignored;
  // Errors are ignored so that the destructor never throws.
  std::filesystem::remove_all(fPath, ignored);
}

std::filesystem::path TempDir::Write(std::string_view relative, std::string_view contents) const {
  const std::filesystem::path file = fPath / relative;
  // Creates folders such as "pub" for "pub/show.mp3"; this throws if it fails.
  std::filesystem::create_directories(file.parent_path());
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(contents.data(), static_cast<std::streamsize>(contents.size()));
  // The stream is checked after the write, so both a failed open and a failed write throw.
  if (!out)
    throw std::runtime_error("cannot write " + file.string());
  return file;
}

// Static, so it reads any path, not just files inside a folder.
std::string TempDir::Read(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in)
    throw std::runtime_error("cannot read " + file.string());
  std::ostringstream contents;
  contents << in.rdbuf();
  return contents.str();
}

} // namespace qs::test
