// session/data_folder_lock.cpp: the exclusive lock on a data folder.
#include "session/data_folder_lock.h"

#include "foundation/base/exception.h"
#include "foundation/base/format.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace qs {

TDataFolderLock::TDataFolderLock(const std::filesystem::path& folder) {
  // The folder itself is opened, and O_DIRECTORY makes this fail when the path is not a directory.
  fDescriptor = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fDescriptor < 0) {
    throw Exception(Format("Can't open the data folder %s: %s", folder.c_str(), strerror(errno)));
  }
  // LOCK_NB makes a second session fail at once instead of waiting for the first to end.
  if (flock(fDescriptor, LOCK_EX | LOCK_NB) != 0) {
    // errno is kept before close, which may change it.
    const int error = errno;
    // A throwing constructor runs no destructor, so the descriptor is closed here.
    close(fDescriptor);
    fDescriptor = -1;
    if (error == EWOULDBLOCK) {
      throw Exception(Format("The data folder %s is in use by another Quillstream program; "
                             "close it first",
                             folder.c_str()));
    }
    throw Exception(Format("Can't lock the data folder %s: %s", folder.c_str(), strerror(error)));
  }
}

TDataFolderLock::~TDataFolderLock() {
  if (fDescriptor >= 0) {
    close(fDescriptor); // lets go of the lock
  }
}

} // namespace qs
