// foundation/base/program_paths.cpp: locating the program and the files installed beside it.
#include "foundation/base/program_paths.h"

#include <cstdlib>

namespace qs {

std::filesystem::path ExecutablePath() {
  std::error_code error;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::filesystem::path() : self;
}

std::filesystem::path ProgramFolder() {
  return ExecutablePath().parent_path();
}

std::filesystem::path ProgramDataFolder() {
  if (const char* overridden = std::getenv("QS_DATA_DIR"); overridden && *overridden)
    return overridden;
  return (ProgramFolder() / ".." / "share" / "quillstream").lexically_normal();
}

} // namespace qs
