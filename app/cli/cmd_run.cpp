// app/cli/cmd_run.cpp: "run [--connections N]", headless aggregation: the session's check
// timer keeps every channel on its schedule until SIGINT or SIGTERM, with one line per
// finished update (local time, channel, result). On the signal the updates are stopped and
// waited for, every modified node is saved, and the totals are printed; the exit status is 1
// when anything could not be saved.
#include "app/cli/cli_command.h"
#include "app/cli/cli_session.h"
#include "app/cli/update_report.h"

#include "foundation/base/date_time.h"
#include "foundation/base/exception.h"
#include "foundation/base/format.h"
#include "model/clock.h"
#include "model/update_scheduler.h"

#include <chrono>
#include <ostream>

namespace {

using namespace qs;
using namespace qs::cli;
using namespace std::chrono_literals;

std::string TimeText(TDateTime when) {
  const TDateParts parts = DecodeDateTime(when);
  return Format("%04d-%02d-%02d %02d:%02d:%02d", parts.Year, parts.Month, parts.Day, parts.Hour,
                parts.Minute, parts.Second);
}

int RunCommand(TCliContext& context, std::vector<std::string> args) {
  const std::string connections = TakeOption(args, "--connections");
  RejectUnknownOptions(args);
  if (!args.empty()) {
    throw Exception("run takes no channels: it keeps every channel on its schedule");
  }
  TCliSession session(context, TSessionAccess::ReadWrite);
  if (session->Settings().OfflineMode()) {
    throw Exception("Work Offline is on; nothing is fetched");
  }
  LimitConnections(*session, connections);
  if (session->Settings().DisableAutomaticChecking()) {
    context.Err << "quillstream-cli: automatic checking is off in the settings; nothing will "
                   "be updated until it is on\n";
  }

  TUpdateReport report;
  session->OnUpdateFinished = [&](TNodeItem& node) {
    context.Out << TimeText(ModelNow()) << " " << report.Finished(node) << std::endl;
  };
  const TStopSignals stop;
  context.Out << "Aggregating " << session->DataFolder().string() << "; stop with Ctrl+C or SIGTERM"
              << std::endl;

  session->StartChecking();
  auto nextTick = std::chrono::steady_clock::now();
  while (!stop.Requested()) {
    if (std::chrono::steady_clock::now() >= nextTick) {
      session->Tick();
      nextTick += TUpdateScheduler::kCheckInterval;
    }
    session.Loop().ProcessMessages(250ms);
  }

  context.Out << TimeText(ModelNow()) << " Stopping" << std::endl;
  session->BeginShutdown();
  session.Loop().RunUntil([&] { return session->ShutdownDone(); });
  session.Loop().ProcessMessages(0ms);
  const std::vector<std::string> saveErrors = session->SaveModified();
  session->OnUpdateFinished = nullptr;
  context.Out << report.Summary(saveErrors.size()) << std::endl;
  for (const std::string& failure : saveErrors) {
    context.Err << "quillstream-cli: not saved: " << failure << "\n";
  }
  return saveErrors.empty() ? 0 : 1;
}

const TCliCommandRegistration
    kRun({"run", "[--connections N]",
          "keep every channel updated on its schedule until SIGINT or SIGTERM, printing each "
          "result; then stop the updates, save and print the totals",
          RunCommand});

} // namespace
