// app/cli/cmd_update.cpp: "update [--due] [--connections N] [--json] [CHANNEL...]", which updates
// channels with the program's own scheduler and update threads: every channel of the
// Channels tree (only those whose schedule is due with --due, as the check timer would), or
// the channels, folders and smart folders named. Each channel's result is printed as it finishes,
// with a live counter on a terminal (with --json: one document at the end); node files are saved
// as the updates ask. The exit status is 0 when every channel was fetched (or held back by its
// schedule) and saved, 1 otherwise.
#include "app/cli/channel_lookup.h"
#include "app/cli/cli_command.h"
#include "app/cli/cli_session.h"
#include "app/cli/update_report.h"

#include "foundation/base/exception.h"
#include "foundation/base/format.h"
#include "model/folder.h"
#include "model/model_roots.h"

#include <nlohmann/json.hpp>

#include <iostream>
#include <ostream>

#include <unistd.h>

namespace {

using namespace qs;
using namespace qs::cli;
using namespace std::chrono_literals;

// NamedNodes finds the channels, folders and smart folders named on the command line.
std::vector<TNodeItem*> NamedNodes(const std::vector<std::string>& names) {
  std::vector<TNodeItem*> nodes;
  for (const std::string& name : names) {
    TNodeItem& node = FindChannel(name);
    if (node.NoUpdate && dynamic_cast<TFolder*>(&node) == nullptr) {
      throw Exception("\"" + node.Name + "\" is not a channel that can be updated");
    }
    nodes.push_back(&node);
  }
  return nodes;
}

// TUpdateRun drives the session's updates on this thread and reports each channel as it
// finishes.
class TUpdateRun {
public:
  TUpdateRun(TCliContext& context, TCliSession& session, bool json)
      : fContext(context), fSession(session), fJson(json),
        fTerminal(!json && &context.Out == &std::cout && isatty(STDOUT_FILENO) != 0) {
    fSession->OnUpdateFinished = [this](TNodeItem& node) {
      Finished(node);
    };
  }
  ~TUpdateRun() { fSession->OnUpdateFinished = nullptr; }

  int Run(const std::vector<TNodeItem*>& nodes) {
    fTotal = fSession->Update(nodes).size();
    if (fTotal == 0) {
      fContext.Out << (fJson ? fReport.Json(0).dump(2) : std::string("Nothing to update"))
                   << std::endl;
      return 0;
    }
    ShowCounter();
    bool stopping = false;
    fSession.Loop().RunUntil([&] {
      if (fStop.Requested() && !stopping) {
        stopping = true;
        fSession->BeginShutdown();
      }
      return fSession->ShutdownDone();
    });
    fSession.Loop().ProcessMessages(0ms);
    const std::vector<std::string> saveErrors = fSession->SaveModified();
    ClearCounter();
    return Summary(saveErrors);
  }

private:
  void Finished(TNodeItem& node) {
    const std::string line = fReport.Finished(node);
    if (fJson) {
      return;
    }
    ClearCounter();
    fContext.Out << line << std::endl;
    ShowCounter();
  }

  void ShowCounter() {
    if (!fTerminal) {
      return;
    }
    fContext.Out << Format("[%zu/%zu] updating, %zu running", fReport.Done(), fTotal,
                           Roots().RunningQueue().Count())
                 << std::flush;
  }

  void ClearCounter() {
    if (fTerminal) {
      fContext.Out << "\r\033[K";
    }
  }

  int Summary(const std::vector<std::string>& saveErrors) {
    fContext.Out << (fJson ? fReport.Json(saveErrors.size()).dump(2)
                           : fReport.Summary(saveErrors.size()))
                 << std::endl;
    for (const std::string& failure : fReport.Failures()) {
      fContext.Err << "quillstream-cli: " << failure << "\n";
    }
    for (const std::string& failure : saveErrors) {
      fContext.Err << "quillstream-cli: not saved: " << failure << "\n";
    }
    const bool complete = fReport.Done() == fTotal && !fStop.Requested();
    if (!complete) {
      fContext.Err << "quillstream-cli: stopped before every channel was updated\n";
    }
    return fReport.Failed() == 0 && saveErrors.empty() && complete ? 0 : 1;
  }

  TCliContext& fContext;
  TCliSession& fSession;
  const bool fJson;
  const bool fTerminal;
  size_t fTotal = 0;
  TUpdateReport fReport;
  TStopSignals fStop;
};

int UpdateCommand(TCliContext& context, std::vector<std::string> args) {
  const bool due = TakeFlag(args, "--due");
  const bool json = TakeFlag(args, "--json");
  const std::string connections = TakeOption(args, "--connections");
  RejectUnknownOptions(args);
  if (due && !args.empty()) {
    throw Exception("--due updates the channels whose schedule is due; name no channel with it");
  }
  TCliSession session(context, TSessionAccess::ReadWrite);
  if (session->Settings().OfflineMode()) {
    throw Exception("Work Offline is on; nothing is fetched");
  }
  LimitConnections(*session, connections);
  std::vector<TNodeItem*> nodes;
  if (due) {
    nodes = session->DueChannels();
  } else if (args.empty()) {
    nodes.push_back(&Roots().Channels());
  } else {
    nodes = NamedNodes(args);
  }
  // Node files are written by several threads at once; a failed write is reported by the
  // run instead of going through the database's prompt.
  const TStoragePrompt prompt = Roots().StoragePrompt();
  Roots().SetStoragePrompt({});
  int status = 1;
  {
    TUpdateRun run(context, session, json);
    status = run.Run(nodes);
  }
  Roots().SetStoragePrompt(prompt);
  return status;
}

const TCliCommandRegistration
    kUpdate({"update", "[--due] [--connections N] [--json] [CHANNEL...]",
             "update every channel (--due: those whose schedule is due, as the check timer "
             "would; or the channels, folders and smart folders named) and print each result; "
             "exit status 1 when any failed or could not be saved",
             UpdateCommand});

} // namespace
