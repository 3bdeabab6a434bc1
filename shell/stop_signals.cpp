// shell/stop_signals.cpp: the signal handler writes one byte to a socket pair; the main
// thread's event loop reads it.
#include "shell/stop_signals.h"

#include <QSocketNotifier>

#include <csignal>

#include <sys/socket.h>
#include <unistd.h>

namespace qs {
namespace {

// Shared between the signal handler and the watcher, since a handler gets no object: the handler
// writes to end 0, the notifier reads end 1, and -1 marks an end that is not open.
int gSignalSockets[2] = {-1, -1};

extern "C" void OnStopSignal(int) {
  const char byte = 1;
  // The handler makes only one write call, which may be called from a signal handler; its result
  // is ignored because nothing could be done about it there.
  [[maybe_unused]] const ssize_t written = ::write(gSignalSockets[0], &byte, 1);
}

} // namespace

TStopSignalWatcher::TStopSignalWatcher(std::function<void()> onStop) : fOnStop(std::move(onStop)) {
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, gSignalSockets) != 0) {
    return;
  }
  fNotifier = new QSocketNotifier(gSignalSockets[1], QSocketNotifier::Read, this);
  // Each byte wakes the notifier on the watcher's thread, which reads one byte and then calls
  // fOnStop there, outside the handler.
  connect(fNotifier, &QSocketNotifier::activated, this, [this] {
    char byte = 0;
    [[maybe_unused]] const ssize_t read = ::read(gSignalSockets[1], &byte, 1);
    if (fOnStop) {
      fOnStop();
    }
  });
  struct sigaction action {};
  action.sa_handler = OnStopSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(SIGTERM, &action, nullptr);
  sigaction(SIGINT, &action, nullptr);
}

TStopSignalWatcher::~TStopSignalWatcher() {
  // Default handling is restored before the sockets are closed, so a later signal no longer
  // reaches the handler.
  std::signal(SIGTERM, SIG_DFL);
  std::signal(SIGINT, SIG_DFL);
  delete fNotifier;
  for (int& socket : gSignalSockets) {
    if (socket >= 0) {
      ::close(socket);
      socket = -1;
    }
  }
}

} // namespace qs
