// presentation/text/text_file.cpp: whole-file reads and crash-safe whole-file writes.
#include "presentation/text/text_file.h"

#include "model/base/exception.h"
#include "model/base/format.h"
#include "model/base/unicode.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <random>
#include <utility>

namespace qs {
namespace {

// Builds the exception text from the action, the quoted path and the system's message for error;
// it never returns.
[[noreturn]] void Fail(const char* what, const std::filesystem::path& file, int error) {
  throw Exception(Format("Cannot %s \"%s\": %s", what, file.c_str(), std::strerror(error)));
}

// Owns one file descriptor and closes it when destroyed; -1 means it holds none.
class TFd {
public:
  explicit TFd(int fd) : fFd(fd) {}
  ~TFd() {
    if (fFd >= 0)
      ::close(fFd);
  }
  TFd(const TFd&) = delete;
  TFd& operator=(const TFd&) = delete;
  int Get() const { return fFd; }
  // Hands the descriptor to the caller and leaves -1 behind, so the destructor will not close it a
  // second time.
  int Release() { return std::exchange(fFd, -1); }

private:
  int fFd;
};

// CreateTemporary opens a new file beside target, named ".<name>.<random>.tmp".
TFd CreateTemporary(const std::filesystem::path& target, std::filesystem::path& temporary) {
  // One generator per thread, seeded once, so threads never share its state.
  thread_local std::mt19937_64 random{std::random_device{}()};
  for (int attempt = 0; attempt < 100; ++attempt) {
    temporary = target;
    // For target "feeds.txt" this yields something like ".feeds.txt.0000a1b2.tmp": 32 random bits
    // as eight hex digits.
    temporary.replace_filename(
        "." + target.filename().string() +
        Format(".%08llx.tmp", static_cast<unsigned long long>(random() & 0xFFFFFFFFu)));
    // O_EXCL makes open fail rather than reuse a name that already exists; only that clash
    // (EEXIST) leads to another try.
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0)
      return TFd(fd);
    if (errno != EEXIST)
      Fail("create a temporary file for", target, errno);
  }
  // All 100 names were taken, so this reports EEXIST.
  Fail("create a temporary file for", target, EEXIST);
}

void WriteAll(int fd, std::string_view bytes, const std::filesystem::path& file) {
  while (!bytes.empty()) {
    // write may take fewer bytes than asked; the loop drops what was written and sends the rest.
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR)
      continue;
    // A write of zero bytes would loop for ever, so it is reported as ENOSPC.
    if (written <= 0)
      Fail("write", file, written < 0 ? errno : ENOSPC);
    bytes.remove_prefix(static_cast<size_t>(written));
  }
}

// The temporary lies in the target's folder, so the rename replaces the target in one step and a
// crash leaves either the old file or the new one.
void ReplaceFile(const std::filesystem::path& file, std::string_view bytes) {
  std::filesystem::path temporary;
  TFd fd = CreateTemporary(file, temporary);
  try {
    struct stat existing {};
    if (::stat(file.c_str(), &existing) == 0)
      ::fchmod(fd.Get(), existing.st_mode & 07777); // keeps the target's permissions
    WriteAll(fd.Get(), bytes, file);
    // The data reaches the disk before the rename can point the name at it.
    if (::fsync(fd.Get()) != 0)
      Fail("write", file, errno);
    // Release comes first so TFd does not close again; close can report a late write error.
    if (::close(fd.Release()) != 0)
      Fail("write", file, errno);
    if (::rename(temporary.c_str(), file.c_str()) != 0)
      Fail("replace", file, errno);
  } catch (...) {
    ::unlink(temporary.c_str());
    throw;
  }
}

} // namespace

std::string ReadFileText(const std::filesystem::path& file) {
  TFd fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
  if (fd.Get() < 0)
    Fail("read", file, errno);
  std::string bytes;
  // The file is read in 64 KiB pieces until read returns 0 at its end.
  char buffer[65536];
  for (;;) {
    const ssize_t got = ::read(fd.Get(), buffer, sizeof buffer);
    if (got < 0 && errno == EINTR)
      continue;
    if (got < 0)
      Fail("read", file, errno);
    if (got == 0)
      return bytes;
    bytes.append(buffer, static_cast<size_t>(got));
  }
}

void WriteFileText(const std::filesystem::path& file, std::string_view bytes, bool createEmpty) {
  // Empty text without createEmpty leaves an existing file untouched and creates none.
  if (bytes.empty() && !createEmpty)
    return;
  ReplaceFile(file, bytes);
}

void WriteFileUnicode(const std::filesystem::path& file, std::string_view utf8) {
  std::u16string units = Utf8ToUtf16(utf8);
  // Exactly one byte order mark leads the text, whether or not utf8 already began with one.
  if (units.empty() || units.front() != 0xFEFF)
    units.insert(units.begin(), char16_t{0xFEFF});
  std::string bytes;
  bytes.reserve(units.size() * 2);
  for (const char16_t u : units) {
    // Little-endian: U+0041 becomes the bytes 0x41 0x00.
    bytes += static_cast<char>(u & 0xFF);
    bytes += static_cast<char>(u >> 8);
  }
  ReplaceFile(file, bytes);
}

} // namespace qs
