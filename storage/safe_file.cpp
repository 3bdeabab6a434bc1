// storage/safe_file.cpp: whole-file reading, atomic replacement through a flushed temporary,
// and the ".bad" copies of damaged files.
#include "storage/safe_file.h"

#include "model/base/exception.h"
#include "model/base/format.h"

#include <cerrno>
#include <cstring>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qs {
namespace {

// Message text for an errno value, used in every exception raised here.
std::string ErrnoText(int error) {
  return std::generic_category().message(error);
}

// TFd closes a descriptor when it goes out of scope.
class TFd {
public:
  // Takes ownership. A negative value from a failed open is held but never closed.
  explicit TFd(int fd) : fFd(fd) {}
  ~TFd() {
    if (fFd >= 0) {
      ::close(fFd);
    }
  }
  TFd(const TFd&) = delete;
  TFd& operator=(const TFd&) = delete;
  int Get() const { return fFd; }
  // Close closes now and returns the error (0 when none).
  int Close() {
    // Setting -1 keeps the destructor from closing the descriptor a second time. errno is read
    // right after close.
    const int result = ::close(fFd);
    fFd = -1;
    return result == 0 ? 0 : errno;
  }

private:
  int fFd;
};

// WriteAll writes every byte; returns 0 or the error.
int WriteAll(int fd, std::string_view bytes) {
  // write may take fewer bytes than asked, so the loop goes on from the offset reached. EINTR
  // retries; any other error returns errno and leaves a partial temporary.
  size_t written = 0;
  while (written < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
    if (n < 0) {
      if (errno == EINTR) {
        continue;
      }
      return errno;
    }
    written += static_cast<size_t>(n);
  }
  return 0;
}

} // namespace

// Swaps the extension, so "news.qsw" gives "news.qst", and a name without an extension gets ".qst"
// appended.
std::filesystem::path TemporaryPathFor(const std::filesystem::path& target) {
  std::filesystem::path temp = target;
  temp.replace_extension(".qst");
  return temp;
}

void WriteFileAtomically(const std::filesystem::path& target, std::string_view bytes) {
  const std::filesystem::path temp = TemporaryPathFor(target);
  std::error_code ignored;
  // Errors are ignored here; a real problem surfaces when the open fails.
  if (target.has_parent_path()) {
    std::filesystem::create_directories(target.parent_path(), ignored);
  }
  int error = 0;
  {
    // O_TRUNC empties a leftover temporary.
    TFd fd(::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
    if (fd.Get() < 0) {
      throw Exception(
          Format("Cannot create file \"%s\". %s", temp.c_str(), ErrnoText(errno).c_str()));
    }
    error = WriteAll(fd.Get(), bytes);
    // Flushed only after a full write. The first error wins, and close's error counts only when
    // none came before it.
    if (error == 0 && ::fsync(fd.Get()) != 0) {
      error = errno;
    }
    const int closeError = fd.Close();
    if (error == 0) {
      error = closeError;
    }
  }
  if (error != 0) {
    std::filesystem::remove(temp, ignored);
    throw Exception(
        Format("Error writing file \"%s\". %s", temp.c_str(), ErrnoText(error).c_str()));
  }
  // The temporary sits beside the target, so the rename stays in one folder.
  if (::rename(temp.c_str(), target.c_str()) != 0) {
    error = errno;
    std::filesystem::remove(temp, ignored);
    throw Exception(
        Format("Cannot replace file \"%s\". %s", target.c_str(), ErrnoText(error).c_str()));
  }
  // A bare file name flushes the current folder.
  SyncFolder(target.has_parent_path() ? target.parent_path() : std::filesystem::path("."));
}

std::string ReadWholeFile(const std::filesystem::path& path) {
  TFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (fd.Get() < 0) {
    throw Exception(Format("Cannot open file \"%s\". %s", path.c_str(), ErrnoText(errno).c_str()));
  }
  struct stat info {};
  std::string bytes;
  // The size only reserves space; the loop reads until read returns 0, so a file that grows is
  // read whole.
  if (::fstat(fd.Get(), &info) == 0 && info.st_size > 0) {
    bytes.reserve(static_cast<size_t>(info.st_size));
  }
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(fd.Get(), buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) {
        continue;
      }
      throw Exception(
          Format("Error reading file \"%s\". %s", path.c_str(), ErrnoText(errno).c_str()));
    }
    if (n == 0) {
      break;
    }
    bytes.append(buffer, static_cast<size_t>(n));
  }
  return bytes;
}

std::filesystem::path CopyAside(const std::filesystem::path& path) {
  std::error_code error;
  // With an error code, a missing or unreadable path gives false and an empty result instead of an
  // exception.
  if (!std::filesystem::is_regular_file(path, error)) {
    return {};
  }
  std::filesystem::path copy = path;
  copy += ".bad";
  std::filesystem::copy_file(path, copy, std::filesystem::copy_options::overwrite_existing, error);
  return error ? std::filesystem::path() : copy;
}

void SyncFolder(const std::filesystem::path& folder) {
  TFd fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (fd.Get() >= 0) {
    ::fsync(fd.Get());
  }
}

} // namespace qs
