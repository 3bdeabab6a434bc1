// app/cli/cmd_update.cpp: "update [--due] [--connections N] [CHANNEL...]", which updates
// channels with the program's own scheduler and update threads: every channel of the
// Channels tree (only those whose schedule is due with --due, as the check timer would), or
// the channels and folders named. Each channel's result is printed as it finishes, with a
// live counter on a terminal; node files are saved as the updates ask. The exit status is 0
// when every channel updated or was not modified, 1 otherwise.
#include "app/cli/channel_lookup.h"
#include "app/cli/cli_command.h"

#include "feeds/feed_jobs.h"
#include "feeds/news_feed_site.h"
#include "foundation/base/exception.h"
#include "foundation/base/format.h"
#include "foundation/base/program_paths.h"
#include "model/clock.h"
#include "model/message_loop.h"
#include "model/model_options.h"
#include "model/model_roots.h"
#include "model/update_scheduler.h"
#include "settings/current_settings.h"
#include "storage/data_folder_session.h"
#include "transfer/content_job_manager.h"

#include <atomic>
#include <charconv>
#include <condition_variable>
#include <csignal>
#include <deque>
#include <iostream>
#include <mutex>
#include <ostream>
#include <set>
#include <thread>

#include <unistd.h>

namespace {

using namespace qs;
using namespace qs::cli;
using namespace std::chrono_literals;

std::atomic<bool> gInterrupted{false};

extern "C" void OnInterrupt(int) {
  gInterrupted = true;
}

// LoadCliSettings reads the user's settings and makes them the ones in force for the core.
TConfiguration LoadCliSettings() {
  const TSystemProbe probe = SystemProbe();
  const TStoreLocation location = ResolveStoreLocation(ExecutablePath(), probe);
  const TSettingsStore store(location.File);
  TConfiguration settings = LoadSettings(store, probe);
  PublishSettings(settings);
  TModelOptions options;
  options.NewsCompareTitle = settings.NewsCompareTitle();
  options.NewsCompareURL = settings.NewsCompareURL();
  options.NewsCompareAuthor = settings.NewsCompareAuthor();
  options.NewsCompareDesc = settings.NewsCompareDesc();
  options.DeletedNewsStoreDays = settings.DeletedNewsStoreDays();
  options.OfflineMode = settings.OfflineMode();
  options.DisableAutomaticChecking = settings.DisableAutomaticChecking();
  options.DoNotDownloadFavicon = settings.DoNotDownloadFavicon();
  options.SyncNodesProps = settings.SyncNodesProps();
  options.SyncNews = settings.SyncNews();
  options.AttachmentExtMask = settings.AttachmentExtMask();
  options.PodcastExtMask = settings.PodcastExtMask();
  SetModelOptions(options);
  return settings;
}

int ParseCount(const std::string& text, const char* option) {
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || value < 1) {
    throw Exception(Format("%s takes a number of at least 1", option));
  }
  return value;
}

// CollectChannels gathers the nodes to update: those named (a folder stands for every
// channel below it), or every channel of the Channels tree; with due only those whose
// schedule asks for a check now.
std::vector<TNodeItem*> CollectChannels(const std::vector<std::string>& names, bool due) {
  std::vector<TNodeItem*> nodes;
  std::set<TNodeItem*> seen;
  const TDateTime now = ModelNow();
  const auto take = [&](TNodeItem& node) {
    if (node.NoUpdate || dynamic_cast<TFolder*>(&node) != nullptr) {
      return true;
    }
    if ((!due || node.IsUpdateDue(now)) && seen.insert(&node).second) {
      nodes.push_back(&node);
    }
    return true;
  };
  if (names.empty()) {
    Roots().Channels().ForEach(take, true);
    return nodes;
  }
  for (const std::string& name : names) {
    TNodeItem& node = FindChannel(name);
    if (auto* folder = dynamic_cast<TFolder*>(&node)) {
      folder->ForEach(take, true);
    } else if (node.NoUpdate) {
      throw Exception("\"" + node.Name + "\" is not a channel that can be updated");
    } else {
      take(node);
    }
  }
  return nodes;
}

std::string DisplayName(const TNodeItem& node) {
  return node.Name.empty() ? node.Guid.ToString() : node.Name;
}

// TNodeSaver writes node files on worker threads while the updates go on, so that flushing
// files to disk never holds up the next update. A node always goes to the same worker, so
// two saves of one node never overlap. A save that fails is recorded, never retried.
class TNodeSaver {
public:
  explicit TNodeSaver(size_t workers) : fWorkers(workers) {
    for (TWorker& worker : fWorkers) {
      worker.Thread = std::thread([this, &worker] { Work(worker); });
    }
  }
  ~TNodeSaver() { Finish(); }
  TNodeSaver(const TNodeSaver&) = delete;
  TNodeSaver& operator=(const TNodeSaver&) = delete;

  void Save(TNodeItem& node) {
    // Nodes lie at aligned addresses: the address is mixed before it picks a worker.
    const uint64_t mixed = (reinterpret_cast<uintptr_t>(&node) >> 4) * 0x9E3779B97F4A7C15ull;
    TWorker& worker = fWorkers[(mixed >> 32) % fWorkers.size()];
    {
      std::lock_guard guard(worker.Lock);
      worker.Queue.push_back(&node);
    }
    worker.Arrived.notify_one();
  }

  // Finish waits until everything queued is written.
  void Finish() {
    for (TWorker& worker : fWorkers) {
      {
        std::lock_guard guard(worker.Lock);
        worker.Closing = true;
      }
      worker.Arrived.notify_one();
    }
    for (TWorker& worker : fWorkers) {
      if (worker.Thread.joinable()) {
        worker.Thread.join();
      }
    }
  }

  std::vector<std::string> Errors() {
    std::lock_guard guard(fErrorLock);
    return fErrors;
  }

private:
  struct TWorker {
    std::mutex Lock;
    std::condition_variable Arrived;
    std::deque<TNodeItem*> Queue;
    bool Closing = false;
    std::thread Thread;
  };

  void Work(TWorker& worker) {
    for (;;) {
      TNodeItem* node = nullptr;
      {
        std::unique_lock guard(worker.Lock);
        worker.Arrived.wait(guard, [&] { return worker.Closing || !worker.Queue.empty(); });
        if (worker.Queue.empty()) {
          return;
        }
        node = worker.Queue.front();
        worker.Queue.pop_front();
      }
      try {
        node->SaveNodeFile(true);
      } catch (const std::exception& error) {
        std::lock_guard guard(fErrorLock);
        fErrors.push_back(DisplayName(*node) + ": " + error.what());
      }
    }
  }

  std::vector<TWorker> fWorkers;
  std::mutex fErrorLock;
  std::vector<std::string> fErrors;
};

// TUpdateRun drives the updates on this thread and reports each channel as it finishes.
class TUpdateRun {
public:
  TUpdateRun(TCliContext& context, int connections, size_t total)
      : fContext(context), fTotal(total),
        fTerminal(&context.Out == &std::cout && isatty(STDOUT_FILENO) != 0) {
    TSchedulerOptions options;
    options.ConnectionsNumber = connections;
    fScheduler.SetOptions(options);
  }

  int Run(const std::vector<TNodeItem*>& nodes) {
    for (TNodeItem* node : nodes) {
      node->QueueUpdate();
    }
    fScheduler.StartWaiting();
    ShowCounter();
    bool stopping = false;
    fLoop.RunUntil([&] {
      if (gInterrupted && !stopping) {
        stopping = true;
        Roots().SetShuttingDown(true);
        for (TNodeItem* node : Roots().WaitingQueue().Nodes()) {
          node->UnqueueUpdate();
        }
        TUpdateScheduler::StopAll();
        if (TContentJobManager* jobs = FeedJobManager()) {
          jobs->Shutdown();
        }
      }
      const TContentJobManager* jobs = FeedJobManager();
      return TUpdateScheduler::Idle() && (jobs == nullptr || jobs->RunningCount() == 0);
    });
    fLoop.ProcessMessages(0ms);
    fSaver.Finish();
    ClearCounter();
    return Summary();
  }

private:
  TMessageParam Handle(TMessageId id, TMessageParam wParam, TMessageParam lParam) {
    switch (id) {
    case msg::kContentChanged:
      // A node whose update still runs is saved once the update has ended; its thread may
      // still change it until then.
      if (TNodeItem* node = FromParam<TNodeItem>(wParam); node != nullptr && node->Modified()) {
        if (node->IsUpdating()) {
          fSaveAtEnd.insert(node);
        } else {
          fSaver.Save(*node);
        }
      }
      return 0;
    case msg::kUpdateFinished: {
      TNodeItem* node = FromParam<TNodeItem>(wParam);
      const bool running = node != nullptr && Roots().RunningQueue().Contains(node);
      fScheduler.HandleMessage(id, wParam, lParam);
      if (running) {
        NameAfterFeed(*node);
        if (fSaveAtEnd.erase(node) > 0 || node->Modified()) {
          fSaver.Save(*node);
        }
        Finished(*node);
      }
      return 0;
    }
    default:
      // Repaints, state changes and news announcements need nothing here (they may come
      // from update threads).
      fScheduler.HandleMessage(id, wParam, lParam);
      return 0;
    }
  }

  // NameAfterFeed names a channel added without a name after its feed's title.
  static void NameAfterFeed(TNodeItem& node) {
    auto* site = dynamic_cast<TNewsFeedSite*>(&node);
    if (site == nullptr || site->Name != site->Url)
      return;
    if (std::string name = site->TitleAsName(); !name.empty()) {
      site->Name = std::move(name);
      site->SetModified(true);
    }
  }

  void Finished(TNodeItem& node) {
    ++fDone;
    const std::string status = node.StatusText();
    std::string line = DisplayName(node) + ": ";
    if (node.UpdateState() == TUpdateState::Error) {
      ++fFailed;
      fFailures.push_back(DisplayName(node) + ": " + (status.empty() ? "Failed" : status));
      line += "FAILED: " + status;
    } else if (status == "Not modified") {
      ++fNotModified;
      line += status;
    } else if (status.empty() || status == "OK") {
      fNewItems += node.NewCount;
      line += Format("OK, %d new", node.NewCount);
    } else {
      // Held back ("Skipped" in a blackout or the feed's skip hours) or ended ("Stopped").
      line += status;
    }
    ClearCounter();
    fContext.Out << line << "\n";
    ShowCounter();
  }

  void ShowCounter() {
    if (!fTerminal) {
      return;
    }
    fContext.Out << Format("[%zu/%zu] updating, %zu running", fDone, fTotal,
                           Roots().RunningQueue().Count())
                 << std::flush;
  }

  void ClearCounter() {
    if (fTerminal) {
      fContext.Out << "\r\033[K";
    }
  }

  int Summary() {
    fContext.Out << Format("%zu channels: %d new items, %zu not modified, %zu failed\n", fDone,
                           fNewItems, fNotModified, fFailed);
    for (const std::string& failure : fFailures) {
      fContext.Err << "quillstream-cli: " << failure << "\n";
    }
    const std::vector<std::string> saveErrors = fSaver.Errors();
    for (const std::string& failure : saveErrors) {
      fContext.Err << "quillstream-cli: not saved: " << failure << "\n";
    }
    const bool complete = fDone == fTotal && !gInterrupted;
    if (!complete) {
      fContext.Err << "quillstream-cli: stopped before every channel was updated\n";
    }
    return fFailed == 0 && saveErrors.empty() && complete ? 0 : 1;
  }

  TCliContext& fContext;
  const size_t fTotal;
  const bool fTerminal;
  size_t fDone = 0;
  size_t fFailed = 0;
  size_t fNotModified = 0;
  int fNewItems = 0;
  std::vector<std::string> fFailures;
  std::set<TNodeItem*> fSaveAtEnd;
  TNodeSaver fSaver{16};
  TMessageLoop fLoop{[this](TMessageId id, TMessageParam w, TMessageParam l) {
    return Handle(id, w, l);
  }};
  TUpdateScheduler fScheduler{&fLoop};
};

int UpdateCommand(TCliContext& context, std::vector<std::string> args) {
  const bool due = TakeFlag(args, "--due");
  const std::string connections = TakeOption(args, "--connections");
  RejectUnknownOptions(args);
  const TConfiguration settings = LoadCliSettings();
  if (settings.OfflineMode()) {
    throw Exception("Work Offline is on; nothing is fetched");
  }
  const int limit = connections.empty() ? std::max(1, settings.ConnectionsNumber())
                                        : ParseCount(connections, "--connections");
  RegisterFeedNodeClasses();
  auto database = OpenUnattended(context.Options.DataFolder, [&](const std::string& line) {
    context.Err << "quillstream-cli: " << line << "\n";
  });
  const std::vector<TNodeItem*> nodes = CollectChannels(args, due);
  if (nodes.empty()) {
    context.Out << "Nothing to update\n";
    return 0;
  }
  TContentJobManager jobs(10);
  SetFeedJobManager(&jobs);
  gInterrupted = false;
  std::signal(SIGINT, OnInterrupt);
  std::signal(SIGTERM, OnInterrupt);
  // Node files are written by several threads at once; a failed write is reported by the
  // run instead of going through the database's prompt.
  const TStoragePrompt prompt = Roots().StoragePrompt();
  Roots().SetStoragePrompt({});
  int status = 1;
  try {
    TUpdateRun run(context, limit, nodes.size());
    status = run.Run(nodes);
  } catch (...) {
    Roots().SetStoragePrompt(prompt);
    SetFeedJobManager(nullptr);
    throw;
  }
  Roots().SetStoragePrompt(prompt);
  std::signal(SIGINT, SIG_DFL);
  std::signal(SIGTERM, SIG_DFL);
  jobs.Shutdown();
  SetFeedJobManager(nullptr);
  return status;
}

const TCliCommandRegistration
    kUpdate({"update", "[--due] [--connections N] [CHANNEL...]",
             "update every channel (--due: those whose schedule is due; or the channels and "
             "folders named) and print each result; exit status 1 when any failed",
             UpdateCommand});

} // namespace
