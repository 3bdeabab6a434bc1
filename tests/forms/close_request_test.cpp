// Tests of the close protocol: which step the main window takes, and that a close while
// updates run only ends once the work has stopped.
#include "forms/close_request.h"

#include <gtest/gtest.h>

namespace qs {
namespace {

// Three running updates and two tasks, read both by DecideClose as busy work and by BusyQuestion
// for its counts.
TCloseContext Busy() {
  TCloseContext context;
  context.RunningUpdates = 3;
  context.ActiveTasks = 2;
  return context;
}

TEST(CloseRequestTest, StepsInOrder) {
  struct TCase {
    const char* Name;
    TCloseContext Context;
    TCloseStep Step;
  };
  // Each context sets only the flags its case needs; all other fields keep their defaults.
  TCloseContext tray;
  tray.CloseToTray = true;
  TCloseContext trayExplicit = tray;
  trayExplicit.Explicit = true;
  TCloseContext ask;
  ask.ConfirmQuit = true;
  TCloseContext askedIdle = ask;
  askedIdle.QuitConfirmed = true;
  TCloseContext silentBusy = Busy();
  silentBusy.Silent = true;
  silentBusy.ConfirmQuit = true;
  TCloseContext busyAnswered = Busy();
  busyAnswered.BusyConfirmed = true;
  TCloseContext stopping = Busy();
  stopping.Terminating = true;
  stopping.CloseToTray = true;
  TCloseContext stopped;
  stopped.Terminating = true;
  // A terminating context gives Wait or Close even with CloseToTray set, CloseToTray minimizes
  // only when the close is not Explicit, Silent skips both questions, and a Yes to either question
  // leads on to StopWork.
  const TCase cases[] = {
      {"idle, nothing to ask", {}, TCloseStep::StopWork},
      {"close button with CloseToTray", tray, TCloseStep::MinimizeToTray},
      {"exit command with CloseToTray", trayExplicit, TCloseStep::StopWork},
      {"QuitProgram asks", ask, TCloseStep::AskQuit},
      {"after Yes to the exit question", askedIdle, TCloseStep::StopWork},
      {"updates running", Busy(), TCloseStep::AskBusy},
      {"silent close asks nothing", silentBusy, TCloseStep::StopWork},
      {"after Yes to the busy question", busyAnswered, TCloseStep::StopWork},
      {"terminating while work runs", stopping, TCloseStep::Wait},
      {"terminating and all stopped", stopped, TCloseStep::Close},
  };
  for (const TCase& c : cases) {
    EXPECT_EQ(DecideClose(c.Context), c.Step) << c.Name;
  }
}

// Drives the protocol as the window does, answering Yes, with work that stops after the
// window asked it to and two more looks.
TEST(CloseRequestTest, BusyCloseEndsOnlyAfterTheWorkStopped) {
  TCloseContext context = Busy();
  context.ConfirmQuit = true;
  std::vector<TCloseStep> steps;
  // The work stops on the second Wait, so two Wait steps come before Close.
  int looksUntilStopped = 2;
  // Ten rounds bound the loop, so a protocol that never reaches Close fails on the step list
  // instead of hanging.
  for (int round = 0; round < 10; ++round) {
    const TCloseStep step = DecideClose(context);
    steps.push_back(step);
    if (step == TCloseStep::Close) {
      break;
    }
    switch (step) {
    case TCloseStep::AskQuit:
      context.QuitConfirmed = true;
      break;
    case TCloseStep::AskBusy:
      context.BusyConfirmed = true;
      break;
    case TCloseStep::StopWork:
      context.Terminating = true;
      break;
    case TCloseStep::Wait:
      if (--looksUntilStopped == 0) {
        context.RunningUpdates = context.ActiveTasks = 0;
      }
      break;
    default:
      FAIL() << "unexpected step";
    }
  }
  EXPECT_EQ(steps,
            (std::vector<TCloseStep>{TCloseStep::AskQuit, TCloseStep::AskBusy, TCloseStep::StopWork,
                                     TCloseStep::Wait, TCloseStep::Wait, TCloseStep::Close}));
}

TEST(CloseRequestTest, BusyQuestionNamesTheCounts) {
  // The counts come from Busy(); active downloads are 0 because that context never sets them, and
  // "\r\r" separates the note.
  EXPECT_EQ(BusyQuestion(Busy()),
            "Quillstream is busy now (3 updating channels with 2 tasks and 0 active downloads). "
            "Do you want to stop downloads and then shut down the program?\r\r(NOTE! This may "
            "take some time before shutting down the program.)");
}

} // namespace
} // namespace qs
