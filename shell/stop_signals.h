// shell/stop_signals.h: TStopSignalWatcher turns SIGTERM and SIGINT (log-out, system
// shutdown, Ctrl+C in a terminal) into a call on the main thread, so the program closes in
// the same order as with its close command instead of dying with unsaved news.
#pragma once

#include <QObject>

#include <functional>

class QSocketNotifier;

namespace qs {

class TStopSignalWatcher : public QObject {
  Q_OBJECT

public:
  // Only one watcher may exist at a time.
  explicit TStopSignalWatcher(std::function<void()> onStop);
  ~TStopSignalWatcher() override;

private:
  std::function<void()> fOnStop;
  QSocketNotifier* fNotifier = nullptr;
};

} // namespace qs
