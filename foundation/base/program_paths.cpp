// foundation/base/program_paths.cpp: locating the program and the files installed beside it.
#include "foundation/base/program_paths.h"

#include "foundation/base/exception.h"

#include <cerrno>
#include <cstdlib>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

namespace qs {

std::filesystem::path ExecutablePath() {
  std::error_code error;
  // The path is read from the /proc/self/exe link. On any error the empty path is returned, so
  // ProgramFolder and ProgramDataFolder then start from an empty path too.
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::filesystem::path() : self;
}

std::filesystem::path ProgramFolder() {
  return ExecutablePath().parent_path();
}

std::filesystem::path ProgramDataFolder() {
  // An empty QS_DATA_DIR counts as unset.
  if (const char* overridden = std::getenv("QS_DATA_DIR"); overridden && *overridden)
    return overridden;
  return (ProgramFolder() / ".." / "share" / "quillstream").lexically_normal();
}

std::filesystem::path TemporaryFolder() {
  std::filesystem::path folder;
  // Only an absolute XDG_RUNTIME_DIR is taken. An empty or relative one falls back to the
  // uid-named folder under /tmp.
  if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime == '/') {
    folder = std::filesystem::path(runtime) / "quillstream";
  } else {
    folder = "/tmp/quillstream-" + std::to_string(getuid());
  }
  // EEXIST is accepted because the folder may already be there. The checks below decide whether an
  // existing one is usable.
  if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
    throw Exception("Can't create temporary folder.");
  }
  struct stat status {};
  // lstat does not follow a symlink, so a link at that name fails S_ISDIR. Any group or other
  // permission bit (mode & 077) is refused.
  if (lstat(folder.c_str(), &status) != 0 || !S_ISDIR(status.st_mode) ||
      status.st_uid != getuid() || (status.st_mode & 077) != 0) {
    throw Exception("Can't create temporary folder.");
  }
  return folder;
}

} // namespace qs
