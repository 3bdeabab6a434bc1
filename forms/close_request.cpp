// forms/close_request.cpp: the order of the close protocol.
#include "forms/close_request.h"

#include "foundation/base/format.h"

namespace qs {

// Order matters: once terminating, only Wait or Close remain. Minimising to the tray comes before
// either question, and a silent request skips both questions and goes straight to StopWork.
TCloseStep DecideClose(const TCloseContext& context) {
  if (context.Terminating) {
    // Terminating means StopWork was returned earlier; the window asks again when work ends, and
    // the close happens only once updates, tasks and downloads add up to zero.
    return context.Busy() ? TCloseStep::Wait : TCloseStep::Close;
  }
  if (context.CloseToTray && !context.Explicit && !context.Silent) {
    return TCloseStep::MinimizeToTray;
  }
  if (context.ConfirmQuit && !context.Silent && !context.QuitConfirmed) {
    return TCloseStep::AskQuit;
  }
  if (context.Busy() && !context.Silent && !context.BusyConfirmed) {
    return TCloseStep::AskBusy;
  }
  return TCloseStep::StopWork;
}

std::string QuitQuestion() {
  return "Do you really want to exit Quillstream?";
}

std::string BusyQuestion(const TCloseContext& context) {
  return Format("Quillstream is busy now (%zu updating channels with %zu tasks and %zu active "
                "downloads). Do you want to stop downloads and then shut down the "
                "program?\r\r(NOTE! This may take some time before shutting down the program.)",
                context.RunningUpdates, context.ActiveTasks, context.ActiveDownloads);
}

} // namespace qs
