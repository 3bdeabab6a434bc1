// session/data_folder_lock.h: TDataFolderLock, the one writer of a data folder.
//
// A session that may write the data folder holds an exclusive lock on the folder itself
// (flock on the directory), so two programs (two command lines, or the command line beside
// the desktop program) can never interleave their writes. The lock needs no file in the
// folder, and the system lets go of it when its process ends, so the lock of a process that
// died is taken over by the next session.
#pragma once

#include <filesystem>

namespace qs {

class TDataFolderLock {
public:
  // Locks folder; raises Exception naming the folder when another process holds it or the
  // folder cannot be opened.
  explicit TDataFolderLock(const std::filesystem::path& folder);
  ~TDataFolderLock();
  TDataFolderLock(const TDataFolderLock&) = delete;
  TDataFolderLock& operator=(const TDataFolderLock&) = delete;

private:
  int fDescriptor = -1;
};

} // namespace qs
