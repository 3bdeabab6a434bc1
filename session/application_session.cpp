// session/application_session.cpp: loading, the check timer, saving and the shutdown order
// of the running aggregator.
#include "session/application_session.h"

#include "feeds/encoders.h"
#include "feeds/external_entities.h"
#include "feeds/feed_jobs.h"
#include "feeds/news_feed_site.h"
#include "foundation/base/program_paths.h"
#include "model/clock.h"
#include "model/folder.h"
#include "model/kept_channel.h"
#include "model/model_options.h"
#include "model/model_roots.h"
#include "model/retention.h"
#include "model/site.h"
#include "settings/current_settings.h"
#include "settings/settings_store.h"
#include "settings/system_environment.h"
#include "storage/data_folder.h"
#include "storage/data_folder_session.h"
#include "transfer/content_job_manager.h"

#include <algorithm>
#include <set>

namespace qs {
namespace {

// The roots whose news the retention passes look after (views hold no news of their own).
constexpr unsigned kRetentionRoots =
    root_set::kChannels | root_set::kMyBlogs | root_set::kFavourites | root_set::kOutgoing;

// kFeedJobThreads is how many page and comment jobs of feed channels run at once.
constexpr int kFeedJobThreads = 10;

// WriteJournal writes the stamps journal when it changed; returns why it could not be.
std::string WriteJournal(TStampJournal& journal) {
  try {
    journal.Write();
  } catch (const Exception& error) {
    return error.Message();
  }
  return {};
}

// CollectUpdatable adds node, or the channels a folder or smart folder covers, to nodes.
void CollectUpdatable(TNodeItem& node, std::vector<TNodeItem*>& nodes, std::set<TNodeItem*>& seen) {
  const auto take = [&](TNodeItem& each) {
    if (!each.NoUpdate && dynamic_cast<TFolder*>(&each) == nullptr && seen.insert(&each).second) {
      nodes.push_back(&each);
    }
    return true;
  };
  if (const auto* view = dynamic_cast<TSmartFolder*>(&node)) {
    std::vector<TSite*> sites;
    view->CollectScopeSites(sites);
    for (TSite* site : sites) {
      take(*site);
    }
  } else if (auto* folder = dynamic_cast<TFolder*>(&node)) {
    folder->ForEach(take, true);
  } else {
    take(node);
  }
}

// ModelOptionsFrom is what the model takes from the settings.
TModelOptions ModelOptionsFrom(const TConfiguration& settings) {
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
  return options;
}

// SchedulerOptionsFrom is what the update scheduler takes from the settings.
TSchedulerOptions SchedulerOptionsFrom(const TConfiguration& settings) {
  TSchedulerOptions options;
  options.ConnectionsNumber = std::max(1, settings.ConnectionsNumber());
  options.DisableAutomaticChecking = settings.DisableAutomaticChecking();
  options.DontCheckAtStartup = settings.DontCheckAtStartup();
  options.OfflineMode = settings.OfflineMode();
  // There is no dial-up networking to connect or hang up.
  return options;
}

// LoadUserSettings reads the settings store of the running program.
TConfiguration LoadUserSettings() {
  const TSettingsStore store(ProgramStoreLocation().File);
  return LoadSettings(store);
}

} // namespace

TApplicationSession::TApplicationSession(TApplicationSessionOptions options, INotifier* window)
    : fOptions(std::move(options)), fWindow(window), fScheduler(window) {
  Status("Loading configuration...");
  ApplySettings(fOptions.Settings ? *fOptions.Settings : LoadUserSettings());
  Status("Initializing...");
  fDataFolder = fOptions.DataFolder ? *fOptions.DataFolder : DefaultDataFolder();
  if (!fOptions.ReadOnly) {
    // Nothing is read or written before the folder is ours.
    std::error_code ignored;
    std::filesystem::create_directories(fDataFolder, ignored);
    fLock = std::make_unique<TDataFolderLock>(fDataFolder);
  }
  Load();
}

TApplicationSession::~TApplicationSession() {
  if (!ShutdownDone()) {
    BeginShutdown();
  }
  fSaver.Finish();
  if (fFeedJobs != nullptr) {
    fFeedJobs->Shutdown();
    if (FeedJobManager() == fFeedJobs.get()) {
      SetFeedJobManager(nullptr);
    }
  }
  if (Roots().ArrivalActions() == &fArrivalActions) {
    Roots().SetArrivalActions(nullptr);
  }
}

void TApplicationSession::ApplySettings(TConfiguration settings) {
  fSettings = std::move(settings);
  PublishSettings(fSettings);
  SetModelOptions(ModelOptionsFrom(fSettings));
  fScheduler.SetOptions(SchedulerOptionsFrom(fSettings));
}

void TApplicationSession::Status(const char* text) {
  if (fOptions.OnStatus) {
    fOptions.OnStatus(text);
  }
}

void TApplicationSession::Load() {
  Status("Loading channels and folders...");
  RegisterFeedNodeClasses();
  RegisterKeptChannelClasses();
  LoadEncoders(ProgramDataFolder() / "Codepages");
  SetExternalEntityFiles(LoadExternalEntityCatalog(ProgramDataFolder() / "Entities"));
  fDatabase = fOptions.ReadOnly
                  ? OpenDataFolderReadOnly(fDataFolder, fOptions.Hooks)
                  : OpenDataFolder(fDataFolder, fOptions.Hooks, fOptions.FromDefaults);
  Roots().SetArrivalActions(&fArrivalActions);
  fFeedJobs = std::make_unique<TContentJobManager>(kFeedJobThreads);
  SetFeedJobManager(fFeedJobs.get());
  if (fOptions.ReadOnly) {
    return;
  }
  Status("Preparing data...");
  // News that aged while the program was not running goes now, not at the next update.
  if (!fDatabase->ConversionPending()) {
    PurgeNews();
  }
  fDayChange.Changed(ModelNow());
}

void TApplicationSession::PurgeNews() {
  WaitForSaves();
  Roots().ForEachRoot(kRetentionRoots, [](TFolder& root) {
    ApplyRetentionBelow(root, {});
    return true;
  });
}

void TApplicationSession::StartChecking() {
  if (fScheduler.Options().DontCheckAtStartup && !fOptions.ReadOnly) {
    fScheduler.SpreadStartupChecks();
  }
}

void TApplicationSession::Tick() {
  if (fDayChange.Changed(ModelNow())) {
    RefreshDayViewsBelow(Roots().Views());
  }
  if (!fSuspended) {
    fScheduler.CheckTick();
  }
}

void TApplicationSession::StopUpdates() {
  for (TNodeItem* node : Roots().WaitingQueue().Nodes()) {
    node->UnqueueUpdate();
  }
  TUpdateScheduler::StopAll();
}

void TApplicationSession::Suspend() {
  fSuspended = true;
  StopUpdates();
}

void TApplicationSession::Resume() {
  if (!fSuspended) {
    return;
  }
  fSuspended = false;
  if (!fOptions.ReadOnly) {
    fScheduler.SpreadStartupChecks();
  }
}

std::vector<TNodeItem*> TApplicationSession::Update(const std::vector<TNodeItem*>& nodes) {
  std::vector<TNodeItem*> channels;
  std::set<TNodeItem*> seen;
  for (TNodeItem* node : nodes) {
    CollectUpdatable(*node, channels, seen);
  }
  for (TNodeItem* channel : channels) {
    channel->QueueUpdate();
  }
  fScheduler.StartWaiting();
  return channels;
}

std::vector<TNodeItem*> TApplicationSession::DueChannels() {
  std::vector<TNodeItem*> due;
  if (fScheduler.Options().DisableAutomaticChecking || fScheduler.Options().OfflineMode) {
    return due;
  }
  const TDateTime now = ModelNow();
  const bool firstTick = !fScheduler.FirstTickDone();
  Roots().Channels().ForEach(
      [&](TNodeItem& node) {
        if (node.NoUpdate || dynamic_cast<TFolder*>(&node) != nullptr) {
          return true;
        }
        if (node.IsUpdateDue(now) || (firstTick && node.EffectiveSchedule().CheckAtStart)) {
          due.push_back(&node);
        }
        return true;
      },
      true);
  return due;
}

TMessageParam TApplicationSession::Handle(TMessageId id, TMessageParam wParam,
                                          TMessageParam lParam) {
  switch (id) {
  case msg::kContentChanged:
    // A node whose update still runs is saved once the update has ended; its thread may
    // still change it until then.
    if (TNodeItem* node = FromParam<TNodeItem>(wParam);
        node != nullptr && node->Modified() && !fOptions.ReadOnly) {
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
      if ((fSaveAtEnd.erase(node) > 0 || node->Modified()) && !fOptions.ReadOnly) {
        fSaver.Save(*node);
      } else if (node->StampsModified() && !fOptions.ReadOnly) {
        fSaver.SaveStamps(*node, fDatabase->Journal());
      }
      if (OnUpdateFinished) {
        OnUpdateFinished(*node);
      }
    }
    // The journal is written once a round of updates is over; one that cannot be written
    // now is tried again after the next round and at the end.
    if (!fOptions.ReadOnly && Roots().RunningQueue().Count() == 0 &&
        Roots().WaitingQueue().Count() == 0) {
      WriteJournal(fDatabase->Journal());
    }
    return 0;
  }
  default:
    fScheduler.HandleMessage(id, wParam, lParam);
    return 0;
  }
}

void TApplicationSession::NameAfterFeed(TNodeItem& node) {
  // A channel added without a name goes by its address until its feed gives a title.
  auto* site = dynamic_cast<TNewsFeedSite*>(&node);
  if (site == nullptr || site->Name != site->Url) {
    return;
  }
  if (std::string name = site->TitleAsName(); !name.empty()) {
    site->Name = std::move(name);
    site->SetModified(true);
  }
}

void TApplicationSession::BeginShutdown() {
  Roots().SetShuttingDown(true);
  StopUpdates();
  if (fFeedJobs != nullptr) {
    fFeedJobs->Shutdown();
  }
}

bool TApplicationSession::ShutdownDone() const {
  return TUpdateScheduler::Idle() && (fFeedJobs == nullptr || fFeedJobs->RunningCount() == 0);
}

TSessionActivity TApplicationSession::Activity() const {
  TSessionActivity activity;
  activity.RunningUpdates = Roots().RunningQueue().Count();
  activity.WaitingUpdates = Roots().WaitingQueue().Count();
  activity.ActiveJobs = fFeedJobs == nullptr ? 0 : static_cast<size_t>(fFeedJobs->RunningCount());
  return activity;
}

std::vector<TNodeItem*> TApplicationSession::DeleteNodes(const std::vector<TNodeItem*>& nodes) {
  // Node files being written read their nodes on a worker thread.
  fSaver.Wait();
  std::vector<TNodeItem*> deleted;
  std::set<TFolder*> roots;
  for (TNodeItem* node : nodes) {
    const bool inside = std::ranges::any_of(nodes, [node](TNodeItem* other) {
      auto* folder = dynamic_cast<TFolder*>(other);
      return folder != nullptr && other != node && folder->IsAncestorOf(node, true);
    });
    if (inside || Roots().IsRoot(node) || node->Parent() == nullptr ||
        node == &Roots().Recycler() || std::ranges::find(deleted, node) != deleted.end()) {
      continue;
    }
    const auto stop = [](TNodeItem& each) {
      each.StopUpdate(false);
      each.UnqueueUpdate();
      return true;
    };
    stop(*node);
    if (auto* folder = dynamic_cast<TFolder*>(node)) {
      folder->ForEach(stop, true);
    }
    TFolder* root = node->Parent();
    while (root->Parent() != nullptr) {
      root = root->Parent();
    }
    roots.insert(root);
    Roots().MoveToDeleted(*node);
    deleted.push_back(node);
  }
  for (TFolder* root : roots) {
    try {
      fDatabase->SaveTree(*root);
    } catch (const std::exception&) {
      // The tree file still names them: their node files stay, so nothing is lost.
      for (TNodeItem* node : deleted) {
        node->DeleteFileOnFree = false;
      }
      throw;
    }
  }
  return deleted;
}

std::vector<std::string> TApplicationSession::SaveModified() {
  fSaver.Finish();
  std::vector<std::string> errors;
  if (fOptions.ReadOnly || fSaved) {
    return errors;
  }
  fSaved = true;
  Roots().ForEachRoot(root_set::kAll, [&](TFolder& root) {
    root.ForEach(
        [&](TNodeItem& node) {
          if (node.Modified()) {
            try {
              node.SaveNodeFile(true);
            } catch (const std::exception& error) {
              errors.push_back((node.Name.empty() ? node.Guid.ToString() : node.Name) + ": " +
                               error.what());
            }
          }
          return true;
        },
        true);
    return true;
  });
  if (std::string error = WriteJournal(fDatabase->Journal()); !error.empty()) {
    errors.push_back(fDatabase->Journal().File().string() + ": " + error);
  }
  return errors;
}

} // namespace qs
