// shell/single_instance.h: TSingleInstance, the check that only one copy of the program runs
// per user, and the channel through which a second start hands its command line over.
//
// The first copy holds a lock file in the per-user temporary folder and listens on a local
// socket beside it. A second copy sends frames of three numbers (message, wParam, lParam),
// each answered before the next is sent, as a synchronous window message would be: 1194
// ("show yourself"), then its arguments one byte at a time as 1204, each argument followed by
// 13 and 10, and a final 1204 with 0 that runs the collected command line. Arguments are
// sent whole (UTF-8), never cut short.
#pragma once

#include "foundation/base/notifier.h"

#include <QLocalServer>
#include <QLockFile>
#include <QObject>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace qs {

class TSingleInstance : public QObject {
  Q_OBJECT

public:
  using THandler = std::function<TMessageParam(TMessageId, TMessageParam, TMessageParam)>;

  // folder holds the lock file and the socket (TemporaryFolder()).
  explicit TSingleInstance(const std::filesystem::path& folder);
  ~TSingleInstance() override;

  // Acquire makes this process the running copy; false when another copy holds the lock. A
  // lock left by a copy that was killed is taken over.
  bool Acquire();
  // Listen starts taking second starts' frames (once OnMessage can handle them: until then a
  // second start keeps trying to connect).
  void Listen();

  // OnMessage handles each frame a second start sends (on the main thread).
  THandler OnMessage;

  // Forward hands the arguments to the running copy; false when none answered within
  // `patience` (the first copy may still be starting, so connecting is retried meanwhile).
  bool Forward(const std::vector<std::string>& arguments,
               std::chrono::milliseconds patience = std::chrono::seconds(30)) const;

  const std::filesystem::path& SocketPath() const { return fSocketPath; }

private:
  void Accept();

  std::filesystem::path fSocketPath;
  QLockFile fLock;
  std::unique_ptr<QLocalServer> fServer;
};

} // namespace qs
