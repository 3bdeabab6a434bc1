// forms/close_request.h: what the main window does with a request to close: minimise to the
// tray, ask whether to exit, ask whether to stop the work that runs, stop it and wait, or
// close. The window asks DecideClose again after each answer and whenever the work it waits
// for has stopped.
#pragma once

#include <cstddef>
#include <string>

namespace qs {

struct TCloseContext {
  // How the close was asked for: the close command (explicit), another window or process
  // (silent: no question), or the window's close button and the system (neither).
  bool Explicit = false;
  bool Silent = false;
  // Settings: CloseToTray, and QuitProgram of the confirmations.
  bool CloseToTray = false;
  bool ConfirmQuit = false;
  // What runs now.
  size_t RunningUpdates = 0;
  size_t ActiveTasks = 0;
  size_t ActiveDownloads = 0;
  // The window's progress through the protocol.
  bool Terminating = false;
  bool QuitConfirmed = false;
  bool BusyConfirmed = false;

  bool Busy() const { return RunningUpdates + ActiveTasks + ActiveDownloads > 0; }
};

enum class TCloseStep {
  MinimizeToTray, // refuse the close and minimise
  AskQuit,        // ask QuitQuestion(); No refuses, Yes sets QuitConfirmed
  AskBusy,        // ask BusyQuestion(); No refuses, Yes sets BusyConfirmed
  StopWork,       // mark terminating, stop every update, job and download; then ask again
  Wait,           // refuse for now: ask again when the work has stopped
  Close,          // close: save and end
};

TCloseStep DecideClose(const TCloseContext& context);

// The texts of the two questions.
std::string QuitQuestion();
std::string BusyQuestion(const TCloseContext& context);

} // namespace qs
