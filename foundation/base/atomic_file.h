// foundation/base/atomic_file.h: reading and writing whole files so that a crash, a full disk or a
// kill never leaves a target half written, and keeping a copy of a file that could not be read.
//
// A file is replaced in four steps: the bytes go to a temporary beside the target, the
// temporary is flushed to disk, renamed over the target, and the folder is flushed so that
// the rename itself survives a power cut. At every moment the target is either the old
// complete file or the new complete file. Every file the program writes goes through here.
#pragma once

#include "foundation/base/exception.h"

#include <filesystem>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

namespace qs {

// EFileError is a failed file operation; Error is the system's error number.
class EFileError : public Exception {
public:
  EFileError(const std::string& message, int error) : Exception(message), Error(error) {}
  int Error;
};

struct TAtomicWriteOptions {
  // TemporaryExtension names the temporary after the target with this extension (the
  // database files use ".qst", and an older temporary of that name is replaced); empty
  // creates a fresh, exclusively opened temporary ".NAME.XXXXXX" instead.
  std::string TemporaryExtension;
  // Mode of a new file; a replaced file keeps its permissions unless ForceMode is set.
  mode_t Mode = 0644;
  bool ForceMode = false;
  // CreateFolders creates missing folders above the target instead of failing.
  bool CreateFolders = false;
};

// kDatabaseWrite is how the database and node files are written: through the ".qst"
// temporary, creating the data folder's subfolders as needed.
inline const TAtomicWriteOptions kDatabaseWrite{".qst", 0644, false, true};

// kExportWrite is how a file the user named is written (an exported folder): through a fresh
// temporary, which no file of the user's can be mistaken for, into a folder that must exist.
inline const TAtomicWriteOptions kExportWrite{"", 0644, false, false};

// TAtomicFileWriter writes a new version of a file piece by piece; Commit puts it in place.
// Destroying an uncommitted writer removes the temporary and leaves the target untouched.
class TAtomicFileWriter {
public:
  explicit TAtomicFileWriter(const std::filesystem::path& target,
                             const TAtomicWriteOptions& options = {});
  ~TAtomicFileWriter();
  TAtomicFileWriter(const TAtomicFileWriter&) = delete;
  TAtomicFileWriter& operator=(const TAtomicFileWriter&) = delete;

  void Write(std::string_view bytes);
  void Commit();
  const std::filesystem::path& TemporaryPath() const { return fTemporary; }

private:
  std::filesystem::path fTarget;
  std::filesystem::path fTemporary;
  int fFd = -1;
};

// TemporaryPathFor is the ".qst" temporary written before a database file is replaced.
std::filesystem::path TemporaryPathFor(const std::filesystem::path& target);

// WriteFileAtomically replaces `target` with `bytes`. Raises
// EFileError (the target untouched, the temporary removed) when any step fails.
void WriteFileAtomically(const std::filesystem::path& target, std::string_view bytes,
                         const TAtomicWriteOptions& options = kDatabaseWrite);

// ReadWholeFile gives a file's bytes; raises EFileError when it cannot be opened or read.
std::string ReadWholeFile(const std::filesystem::path& path);

// CopyAside copies a file to the same name with ".bad" appended (replacing an older copy)
// and returns the copy's path; empty when there is no such file or the copy failed.
std::filesystem::path CopyAside(const std::filesystem::path& path);

// SyncFolder flushes a folder's entries (renames and new files) to disk; errors are
// ignored, as some file systems cannot flush folders.
void SyncFolder(const std::filesystem::path& folder);

// TFolderSyncBatch lets a thread that writes many files in a row flush their folder once
// instead of after every file: while a TScope of the batch is open on a thread, the atomic
// writes of that thread leave their folder to the batch, and Flush flushes each folder
// gathered since the last Flush. Until then a power cut may bring back the older complete
// version of such a file, never a damaged one; the writer must not count the new version as
// safe on disk before Flush returns.
class TFolderSyncBatch {
public:
  class TScope {
  public:
    explicit TScope(TFolderSyncBatch& batch);
    ~TScope();
    TScope(const TScope&) = delete;
    TScope& operator=(const TScope&) = delete;

  private:
    TFolderSyncBatch* fOuter;
  };

  void Flush();
  bool Empty() const { return fFolders.empty(); }

private:
  friend class TAtomicFileWriter;
  void Add(const std::filesystem::path& folder);

  std::vector<std::filesystem::path> fFolders;
};

} // namespace qs
