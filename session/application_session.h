// session/application_session.h: TApplicationSession, the one running aggregator that a
// front end (the command line or the desktop program) creates.
//
// Creating a session reads the settings and puts them in force (the model's options, the
// scheduler's), locks the data folder (unless it only reads), registers every stored node
// kind, loads the code pages, opens the data folder with every tree and its news, runs the
// retention passes, and hands arriving news to the filters and
// actions of the channel, its folders and the smart folders. It owns the feed job manager,
// the update scheduler and the node saver. The front end delivers the session's messages
// on its main thread (Handle), calls Tick every 20 seconds, and ends with the shutdown
// order:
//
//   TMessageLoop loop([&](TMessageId id, TMessageParam w, TMessageParam l) {
//     return session->Handle(id, w, l);
//   });
//   auto session = std::make_unique<TApplicationSession>(options, &loop);
//   session->StartChecking();
//   every 20 s:     session->Tick();
//   to stop:        session->BeginShutdown();
//                   loop.RunUntil([&] { return session->ShutdownDone(); });
//                   session->SaveModified();
//
// Everything here runs on the main thread; update threads reach the session only through
// the messages the front end delivers.
#pragma once

#include "foundation/base/notifier.h"
#include "model/arrival_actions.h"
#include "model/smart_folder.h"
#include "model/update_scheduler.h"
#include "session/data_folder_lock.h"
#include "session/node_saver.h"
#include "settings/configuration.h"
#include "storage/database.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace qs {

class TContentJobManager;
class TFolder;
class TNodeItem;

struct TApplicationSessionOptions {
  // DataFolder to open (none: the one the settings name).
  std::optional<std::filesystem::path> DataFolder;
  // ReadOnly sessions read the data folder and never write it: no lock, no new folder,
  // no retention pass, no save.
  bool ReadOnly = false;
  // FromDefaults: a new data folder starts with the program's Defaults (the desktop program's
  // first start); otherwise it starts empty.
  bool FromDefaults = false;
  // Hooks answer the database's questions (a damaged file, an upgrade).
  TDatabaseHooks Hooks;
  // Settings replace those of the settings store (tests).
  std::optional<TConfiguration> Settings;
  // OnStatus is told what the session is doing while it loads ("Loading configuration...",
  // "Initializing...", "Loading channels and folders...", "Preparing data..."), for a splash
  // window.
  std::function<void(const std::string& status)> OnStatus;
};

// TSessionActivity is what runs now: for the status bar, the tray and the close question.
struct TSessionActivity {
  size_t RunningUpdates = 0;
  size_t WaitingUpdates = 0;
  size_t ActiveJobs = 0; // transfers of the feed job manager (pages, comments, favicons)
  bool Busy() const { return RunningUpdates + WaitingUpdates + ActiveJobs > 0; }
};

class TApplicationSession {
public:
  // window is the notifier of the front end's main thread: update threads report there, and
  // the front end hands each message on to Handle.
  TApplicationSession(TApplicationSessionOptions options, INotifier* window);
  ~TApplicationSession();
  TApplicationSession(const TApplicationSession&) = delete;
  TApplicationSession& operator=(const TApplicationSession&) = delete;

  const std::filesystem::path& DataFolder() const { return fDataFolder; }
  TDatabase& Database() { return *fDatabase; }
  // Window is the notifier of the front end's main thread (new channels report there).
  INotifier* Window() const { return fWindow; }
  const TConfiguration& Settings() const { return fSettings; }
  TUpdateScheduler& Scheduler() { return fScheduler; }

  // ApplySettings puts changed settings in force: the model's options, the scheduler's
  // and those the update threads read.
  void ApplySettings(TConfiguration settings);

  // StartChecking is called once when the front end starts its check timer: with
  // DontCheckAtStartup the channels due now are spread over the next minutes.
  void StartChecking();
  // Tick is one beat of the 20-second check timer: smart folders that depend on the day are
  // refreshed when the day changed, and every due channel is queued and started.
  void Tick();

  // Update queues the nodes for an update now (a folder or a smart folder stands for the
  // channels it covers) and starts as many as may run; returns the channels queued.
  std::vector<TNodeItem*> Update(const std::vector<TNodeItem*>& nodes);
  // DueChannels are the channels the next tick would queue (the first tick's
  // check-at-start channels among them).
  std::vector<TNodeItem*> DueChannels();

  // Suspend is the computer going to sleep: every waiting and running update stops, and the
  // check timer's ticks queue nothing until Resume.
  void Suspend();
  // Resume is the computer awake again: the ticks check again, and the channels that came
  // due meanwhile are spread over the next minutes instead of all starting at once.
  void Resume();
  bool Suspended() const { return fSuspended; }

  // OnUpdateFinished is told of every channel whose update ended (after its node file was
  // queued for saving).
  std::function<void(TNodeItem& node)> OnUpdateFinished;

  // Handle is the session's part of a message of the main thread's loop.
  TMessageParam Handle(TMessageId id, TMessageParam wParam, TMessageParam lParam);

  // BeginShutdown stops every waiting and running update and the feed jobs; ShutdownDone
  // is true once none is left (their end messages must still be delivered to Handle).
  void BeginShutdown();
  bool ShutdownDone() const;
  TSessionActivity Activity() const;
  // WaitForSaves waits until the node files queued for saving are written. A save reads the
  // node's properties on a worker thread: call it before changing a node's properties on
  // this thread (a properties window, a command).
  void WaitForSaves() { fSaver.Wait(); }
  // SaveModified waits for the node files being written and writes every modified node of
  // the trees (also those whose save failed during the run); returns the saves that failed,
  // as "name: message".
  std::vector<std::string> SaveModified();

  // PurgeNews applies every channel's retention rules now (old news and news over the
  // channel's limit go to the recycle bin or away); the changed channels are saved with the
  // next save.
  void PurgeNews();

  // DeleteNodes deletes nodes of the trees (roots and the recycle bin are skipped, a node
  // inside another given folder goes with that folder): the updates below them stop, they
  // leave their trees for the deleted nodes, and the tree files of their roots are saved at
  // once; their node files are removed when the program ends. Returns the nodes deleted. A
  // tree file that cannot be saved throws, and its nodes keep their files.
  std::vector<TNodeItem*> DeleteNodes(const std::vector<TNodeItem*>& nodes);

private:
  void Status(const char* text);
  void Load();
  void NameAfterFeed(TNodeItem& node);
  // StopUpdates takes the waiting channels off their queue and stops the running ones.
  void StopUpdates();

  TApplicationSessionOptions fOptions;
  INotifier* fWindow;
  std::filesystem::path fDataFolder;
  TConfiguration fSettings;
  std::unique_ptr<TDataFolderLock> fLock;
  std::unique_ptr<TDatabase> fDatabase;
  std::unique_ptr<TContentJobManager> fFeedJobs;
  TArrivalActions fArrivalActions;
  TUpdateScheduler fScheduler;
  TDayChangeWatch fDayChange;
  TNodeSaver fSaver{8};
  std::set<TNodeItem*> fSaveAtEnd;
  bool fSaved = false;
  bool fSuspended = false;
};

} // namespace qs
