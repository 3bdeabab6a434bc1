// app/cli/cli_session.h: TCliSession, the application session of one command, with the
// message loop of the command line as its main thread and the answers of a front end that
// cannot ask (a damaged file is reported and kept aside, an upgrade backs the folder up).
#pragma once

#include "app/cli/cli_command.h"
#include "model/message_loop.h"
#include "session/application_session.h"

#include <filesystem>
#include <memory>
#include <string>

namespace qs::cli {

enum class TSessionAccess { ReadOnly, ReadWrite };

// DataFolderInUse names the data folder the commands work on and how it was chosen: the
// --data option, the configured General\Database setting, file mode (quillstream.ini beside
// the program) or the per-user folder.
struct TDataFolderChoice {
  std::filesystem::path Folder;
  std::string How;
};
TDataFolderChoice DataFolderInUse(const TCliOptions& options);

class TCliSession {
public:
  TCliSession(TCliContext& context, TSessionAccess access);

  TApplicationSession& operator*() { return *fSession; }
  TApplicationSession* operator->() { return fSession.get(); }
  TMessageLoop& Loop() { return fLoop; }

private:
  TMessageLoop fLoop;
  std::unique_ptr<TApplicationSession> fSession;
};

// LimitConnections puts a command's "--connections N" in force over the settings' number
// (nothing when count is empty).
void LimitConnections(TApplicationSession& session, const std::string& count);

// TStopSignals catches SIGINT and SIGTERM while it lives, so that a command stops its updates,
// waits for them and saves instead of dying; the default handling comes back at its end.
class TStopSignals {
public:
  TStopSignals();
  ~TStopSignals();
  TStopSignals(const TStopSignals&) = delete;
  TStopSignals& operator=(const TStopSignals&) = delete;

  bool Requested() const;
};

} // namespace qs::cli
