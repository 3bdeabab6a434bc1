// foundation/base/atomic_file.cpp: whole-file reading, atomic replacement through a flushed
// temporary, and the ".bad" copies of damaged files.
#include "foundation/base/atomic_file.h"

#include "foundation/base/format.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <system_error>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qs {
namespace {

std::string ErrnoText(int error) {
  return std::generic_category().message(error);
}

// Builds the message from a template with two %s slots, the path first and then the system's text
// for the error, and keeps the error number in the exception.
[[noreturn]] void Fail(const char* format, const std::filesystem::path& path, int error) {
  throw EFileError(Format(format, path.c_str(), ErrnoText(error).c_str()), error);
}

// TFd closes a descriptor when it goes out of scope.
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

private:
  int fFd;
};

// ProcessUmask reads the file-creation mask without changing it (umask() would, for every
// thread at once).
mode_t ProcessUmask() {
  // The mask is read once per process and kept; the "Umask:" line holds it in octal, so it is
  // parsed in base 8 from after the six-character label. 022 is used when no such line is found.
  static const mode_t mask = [] {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
      if (line.starts_with("Umask:"))
        return static_cast<mode_t>(std::strtoul(line.c_str() + 6, nullptr, 8));
    return static_cast<mode_t>(022);
  }();
  return mask;
}

// Set only by TFolderSyncBatch::TScope; while it is non-null, Commit on this thread hands its
// folder to the batch instead of flushing it.
thread_local TFolderSyncBatch* tFolderSyncBatch = nullptr;

} // namespace

TAtomicFileWriter::TAtomicFileWriter(const std::filesystem::path& target,
                                     const TAtomicWriteOptions& options)
    : fTarget(target) {
  std::error_code ignored;
  // Errors are ignored here, because a folder that could not be created makes the temporary's
  // creation fail below with its own message.
  if (options.CreateFolders && target.has_parent_path())
    std::filesystem::create_directories(target.parent_path(), ignored);
  // mkostemp replaces the six X's with unique characters and creates the file exclusively, so
  // "/d/a.xml" gets a temporary such as "/d/.a.xml.k3Pq9Z" that cannot clash with an existing
  // file.
  if (options.TemporaryExtension.empty()) {
    std::filesystem::path pattern = target;
    pattern.replace_filename("." + target.filename().string() + ".XXXXXX");
    std::string name = pattern.string();
    fFd = ::mkostemp(name.data(), O_CLOEXEC);
    fTemporary = name;
  } else {
    // Here "/d/a.xml" with ".qst" gives "/d/a.qst"; O_TRUNC empties a temporary of that name left
    // by an earlier run.
    fTemporary = target;
    fTemporary.replace_extension(options.TemporaryExtension);
    fFd = ::open(fTemporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  }
  if (fFd < 0)
    Fail("Cannot create file \"%s\". %s", fTemporary, errno);
  struct stat existing {};
  // An existing target passes its permission bits (including setuid, setgid and sticky) to the new
  // file. With ForceMode, or when there is no target, Mode is used instead.
  const bool replacing = !options.ForceMode && ::stat(target.c_str(), &existing) == 0;
  mode_t mode = replacing ? existing.st_mode & 07777 : options.Mode;
  // A new file gets Mode less the umask, as open would give it; for example 0644 under umask 027
  // becomes 0640. The fchmod is needed because both ways of creating the temporary leave it at
  // 0600 or less.
  if (!replacing && !options.ForceMode)
    mode &= ~ProcessUmask();
  ::fchmod(fFd, mode);
}

// fFd is still open only when Commit was never reached, so only an uncommitted temporary is
// removed; Commit sets fFd to -1 before renaming.
TAtomicFileWriter::~TAtomicFileWriter() {
  if (fFd >= 0) {
    ::close(fFd);
    ::unlink(fTemporary.c_str());
  }
}

// Writes can be partial, so the loop continues from where the last one stopped. EINTR is retried,
// and a write of 0 bytes is reported as ENOSPC.
void TAtomicFileWriter::Write(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fFd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0)
      Fail("Error writing file \"%s\". %s", fTemporary, n < 0 ? errno : ENOSPC);
    bytes.remove_prefix(static_cast<size_t>(n));
  }
}

void TAtomicFileWriter::Commit() {
  // fsync comes before the rename so the renamed file already holds its bytes on disk. Only the
  // first error is kept, and the descriptor is closed even after a failed fsync.
  int error = ::fsync(fFd) == 0 ? 0 : errno;
  if (::close(fFd) != 0 && error == 0)
    error = errno;
  // Marking the descriptor closed before any Fail stops the destructor from closing it a second
  // time.
  fFd = -1;
  if (error == 0 && ::rename(fTemporary.c_str(), fTarget.c_str()) != 0)
    error = errno;
  // On failure the temporary is removed and the target keeps its old contents, because the rename
  // either did not happen or failed.
  if (error != 0) {
    ::unlink(fTemporary.c_str());
    Fail("Cannot replace file \"%s\". %s", fTarget, error);
  }
  // A bare file name lives in the current folder, so "." is flushed.
  const std::filesystem::path folder =
      fTarget.has_parent_path() ? fTarget.parent_path() : std::filesystem::path(".");
  if (tFolderSyncBatch != nullptr)
    tFolderSyncBatch->Add(folder);
  else
    SyncFolder(folder);
}

std::filesystem::path TemporaryPathFor(const std::filesystem::path& target) {
  std::filesystem::path temp = target;
  temp.replace_extension(".qst");
  return temp;
}

void WriteFileAtomically(const std::filesystem::path& target, std::string_view bytes,
                         const TAtomicWriteOptions& options) {
  // If Write throws, the writer's destructor removes the temporary, so the target is never
  // replaced by a partial file.
  TAtomicFileWriter writer(target, options);
  writer.Write(bytes);
  writer.Commit();
}

std::string ReadWholeFile(const std::filesystem::path& path) {
  TFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (fd.Get() < 0)
    Fail("Cannot open file \"%s\". %s", path, errno);
  struct stat info {};
  // Size 0 is used when fstat fails or reports no size, as with empty files and files such as
  // those under /proc, which are then read by growing the buffer.
  const size_t expected =
      ::fstat(fd.Get(), &info) == 0 && info.st_size > 0 ? static_cast<size_t>(info.st_size) : 0;
  // Reads straight into the result; a file that grows meanwhile is read to its end.
  std::string bytes(expected + 1, '\0');
  size_t size = 0;
  for (;;) {
    // A full buffer is doubled and grown by 64 KiB, so a file larger than fstat reported still
    // gets room.
    if (size == bytes.size())
      bytes.resize(bytes.size() * 2 + 65536);
    const ssize_t n = ::read(fd.Get(), bytes.data() + size, bytes.size() - size);
    if (n < 0 && errno == EINTR)
      continue;
    if (n < 0)
      Fail("Error reading file \"%s\". %s", path, errno);
    if (n == 0)
      break;
    size += static_cast<size_t>(n);
  }
  bytes.resize(size);
  return bytes;
}

std::filesystem::path CopyAside(const std::filesystem::path& path) {
  std::error_code error;
  // A path that is missing, unreadable or not a regular file gives an empty result, with no copy
  // made.
  if (!std::filesystem::is_regular_file(path, error))
    return {};
  std::filesystem::path copy = path;
  // The suffix is added to the whole name: "a.xml" becomes "a.xml.bad".
  copy += ".bad";
  std::filesystem::copy_file(path, copy, std::filesystem::copy_options::overwrite_existing, error);
  return error ? std::filesystem::path() : copy;
}

void SyncFolder(const std::filesystem::path& folder) {
  // A folder that cannot be opened is skipped, and the fsync result is not checked.
  TFd fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (fd.Get() >= 0)
    ::fsync(fd.Get());
}

// The previous batch of this thread is kept, so nested scopes restore the outer batch when they
// close, in reverse order.
TFolderSyncBatch::TScope::TScope(TFolderSyncBatch& batch)
    : fOuter(std::exchange(tFolderSyncBatch, &batch)) {}

TFolderSyncBatch::TScope::~TScope() {
  tFolderSyncBatch = fOuter;
}

void TFolderSyncBatch::Add(const std::filesystem::path& folder) {
  // The list is searched in order, and a folder already gathered is not added again, so Flush
  // syncs it once.
  if (std::find(fFolders.begin(), fFolders.end(), folder) == fFolders.end())
    fFolders.push_back(folder);
}

void TFolderSyncBatch::Flush() {
  for (const std::filesystem::path& folder : fFolders)
    SyncFolder(folder);
  // Clearing lets the same batch gather folders again for the next Flush.
  fFolders.clear();
}

} // namespace qs
