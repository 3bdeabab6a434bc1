// tests/support/temp_dir.h: a private temporary folder that a test owns and removes.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace qs::test {

class TempDir {
public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& Path() const { return fPath; }

  // Write creates (or replaces) a file below the folder and returns its path.
  std::filesystem::path Write(std::string_view relative, std::string_view contents) const;

  // Read returns a file's whole contents.
  static std::string Read(const std::filesystem::path& file);

private:
  std::filesystem::path fPath;
};

} // namespace qs::test
