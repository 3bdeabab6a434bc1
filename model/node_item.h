// model/node_item.h: TNodeItem, the base of every node of the channel trees.
//
// A node has a GUID identity, a name, dates, an update schedule, news actions and a column
// layout; it is written to its node file through WriteProperties and read back through
// ReadProperty. Each class carries a stored ident (ClassIdent) by which the node factory
// recreates it. The update state machine (QueueUpdate ... UpdateDone) moves a node between
// idle, waiting, updating and error, keeping the model's waiting and running queues in step.
// Notifications go to the node's notifier (none: nothing is sent), never under a list lock.
//
// Threads: update threads change StatusText, Progress, UpdateState and the stored fields of
// their own node while the main thread reads them; the state, progress and status texts are
// guarded here, stored fields belong to whichever thread the update hands them to.
#pragma once

#include "foundation/base/date_time.h"
#include "foundation/base/guid.h"
#include "foundation/base/notifier.h"
#include "model/columns_settings.h"
#include "model/news_actions.h"
#include "model/news_item.h"
#include "model/update_schedule.h"

#include <atomic>
#include <cstdint>
#include <exception>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace qs {

class INewsFilter;

// TStorageAnswer is the user's answer to a node file that cannot be read or written.
enum class TStorageAnswer { Abort, Retry, Ignore };

// EStorageAbort ends the program after the user chose Abort; nothing in the model catches
// it.
class EStorageAbort : public std::exception {
public:
  const char* what() const noexcept override { return "Aborted"; }
};
class TFolder;
class TNodeItem;
class TNewsList;
class TNodeList;
class TQSReader;
class TQSWriter;

enum class TUpdateState : uint8_t { Idle = 0, Waiting = 1, Updating = 2, Error = 3 };

// INodeUpdateThread is the update of one channel running on its own thread; each fetching
// channel kind supplies its own through CreateUpdateThread.
class INodeUpdateThread {
public:
  virtual ~INodeUpdateThread() = default;
  virtual void Start() = 0;
  // Stop asks the update to end; with wait, returns once it has.
  virtual void Stop(bool wait) = 0;
};

// IImageList is the tree's picture list, to which a site adds its icon once.
class IImageList {
public:
  virtual ~IImageList() = default;
  // AddIcon adds an icon file's bytes and returns its index, or -1 when they are no icon.
  virtual int AddIcon(const std::string& iconData) = 0;
};

// TDropObject is what is offered to CanAccept: a node or a news item.
struct TDropObject {
  const TNodeItem* Node = nullptr;
  const TNewsItem* News = nullptr;
};

// THint is the four lines of a node's tool tip.
struct THint {
  std::string Title, Line2, Line3, Line4;
};

class TNodeItem {
public:
  TNodeItem();
  virtual ~TNodeItem();
  TNodeItem(const TNodeItem&) = delete;
  TNodeItem& operator=(const TNodeItem&) = delete;

  // ClassIdent is the stored ident the factory knows the class by.
  virtual std::string ClassIdent() const { return "def"; }

  // --- Stored properties -----------------------------------------------------------------
  // Reset clears every stored property before reading (absent keys read as these values).
  virtual void Reset();
  // WriteProperties writes the node's named values (full: news too).
  virtual void WriteProperties(TQSWriter& writer, bool full) const;
  // ReadProperty reads the value of one name; false leaves an unknown name to the caller.
  virtual bool ReadProperty(const std::string& name, TQSReader& reader, bool full);
  // WriteNode writes List, then the properties (inline) or FILENAME (after SaveNodeFile),
  // then, for a folder, the ITEMS of its children; then Null.
  virtual void WriteNode(TQSWriter& writer, bool inlineProperties, bool full);
  // ReadNode reads what WriteNode wrote.
  virtual void ReadNode(TQSReader& reader, bool full);
  // SaveNodeFile gives the node a file name (and a GUID) when it has none; when full, writes
  // its properties to the node file through a temporary and clears Modified.
  virtual void SaveNodeFile(bool full);
  // LoadNodeFile reads the node file; a missing or broken file raises an Exception. While a
  // TNodeFileBatch lives on this thread, the node is only added to it.
  virtual void LoadNodeFile(bool full);
  // ReadNodeFileBytes reads the properties of a node file held in memory (List, Reset,
  // named values, Null); a damaged file raises EReadError.
  void ReadNodeFileBytes(std::string_view bytes, bool full);
  // NodeFilePath is the node file inside the model's data folder.
  std::string NodeFilePath() const;
  // WriteStamps writes the bookkeeping that every check changes, as named values of the
  // node file's own keys, each one also at its default so that reading them back through
  // ReadProperty restores them whole: the schedule's LASTCHECKED, LASTUPDATED and the
  // feed's hints SKIPDAYS, SKIPHOURS, TTL (a site adds its validators and the date its icon
  // was last asked for).
  virtual void WriteStamps(TQSWriter& writer) const;

  // --- Notifications ---------------------------------------------------------------------
  INotifier* Notifier() const { return fNotifier.load(); }
  virtual void SetNotifier(INotifier* notifier) { fNotifier.store(notifier); }
  // Notify sends a message about this node (wParam: the node) and returns the answer.
  TMessageParam Notify(TMessageId id, TMessageParam lParam = 0) const;
  void NotifyRepaint() const { Notify(msg::kNodeRepaint); }
  void NotifyStateChanged() const { Notify(msg::kNodeStateChanged); }
  virtual void NotifyNewsArrived();

  // --- Update state machine --------------------------------------------------------------
  virtual void QueueUpdate();
  virtual void UnqueueUpdate();
  virtual void StartUpdate(INotifier* notifier);
  virtual void StopUpdate(bool wait);
  virtual void UpdateDone();
  // IsUpdateDue: the effective schedule checks automatically, the node is neither waiting
  // nor updating, and its check interval has passed since it was last checked.
  virtual bool IsUpdateDue(TDateTime now) const;
  // IsInBlackout: the effective blackout switch, skip days, skip hours or time to live
  // forbid an update now.
  virtual bool IsInBlackout(TDateTime now);
  // BlackoutReason says which of them forbids an update now ("blackout", "a day to skip",
  // "an hour to skip", "time to live of N minutes"); empty when none does.
  std::string BlackoutReason(TDateTime now) const;
  // CreateUpdateThread makes the update thread of a fetching channel kind (none: null).
  virtual std::unique_ptr<INodeUpdateThread> CreateUpdateThread() { return nullptr; }

  TUpdateState UpdateState() const { return fUpdateState.load(); }
  void SetUpdateState(TUpdateState state) { fUpdateState.store(state); }
  bool IsWaiting() const { return UpdateState() == TUpdateState::Waiting; }
  bool IsUpdating() const { return UpdateState() == TUpdateState::Updating; }
  // SetUpdateError puts the node in the error state and announces it.
  void SetUpdateError();
  std::string StatusText() const;
  std::string StatusTextEx() const;
  void SetStatusText(std::string text, std::string textEx = {});
  int Progress() const { return fProgress.load(); }
  void SetProgress(int progress) { fProgress.store(progress); }

  // --- Content and counts ----------------------------------------------------------------
  virtual void ClearContent();
  // SetAllRead marks read (or unread) every item the quick and view filters accept.
  virtual void SetAllRead(const INewsFilter* quickFilter, const INewsFilter* viewFilter, bool read);
  // MatchDegree scores 0-255 how likely another node is this one (pairing two trees).
  virtual int MatchDegree(const TNodeItem& other) const;
  // AssignFrom takes over the properties of a node of another tree.
  virtual void AssignFrom(const TNodeItem& source, bool keepLocal);
  // MarkVisited stamps LastReadDate and counts the visit.
  void MarkVisited();
  virtual bool CanAccept(const TDropObject& object) const;
  virtual bool CanDrag() const { return true; }
  virtual int GetImageIndex(IImageList* images, int frame);
  virtual THint GetHint() const;
  virtual std::string GetStatusText() const { return StatusText(); }
  virtual std::string GetStateText() const;
  // SetCurrentNews remembers the item shown last and stamps it seen.
  virtual void SetCurrentNews(int index, TNewsItem& item);
  // CollectNews appends the news the filter accepts (all without a filter) to list.
  virtual void CollectNews(TNewsList& list, const INewsFilter* filter);
  virtual bool HasFlagged() { return false; }
  virtual int GetTotalCount() { return 0; }
  virtual int GetUnreadCount() { return 0; }
  virtual int GetFilteredTotal(const INewsFilter* /*filter*/) { return 0; }
  virtual int GetFilteredUnread(const INewsFilter* /*filter*/) { return 0; }
  // ContentTitle is the node's title in the content document and the browser caption.
  virtual std::string ContentTitle() const { return Name; }

  // SetCurrentImage stores the icon index last reported and repaints on a change.
  void SetCurrentImage(int index);

  // --- Place in the tree -----------------------------------------------------------------
  TNodeList* Owner() const { return fOwner; }
  // Parent is the folder owning the node's list (null for a root).
  TFolder* Parent() const;
  int Depth() const;
  // TopFolder is the outermost folder above the node (the node itself for a root).
  const TNodeItem* TopFolder() const;
  // Path is "\Root\...\Parent" of the ancestors' names; empty for a root.
  std::string Path() const;
  // EffectiveSchedule and EffectiveBlackout follow InheritSchedule and InheritBlackout up.
  const TUpdateSchedule& EffectiveSchedule() const;
  const TUpdateSchedule& EffectiveBlackout() const;

  // Modified: the node must be written to its node file.
  bool Modified() const { return fModified.load(); }
  void SetModified(bool modified) { fModified.store(modified); }
  // StampsModified: a check changed only the node's stamps (WriteStamps), which the data
  // folder's journal keeps until the node file is written for another reason.
  bool StampsModified() const { return fStampsModified.load(); }
  void SetStampsModified(bool modified) { fStampsModified.store(modified); }

  // --- Stored fields ---------------------------------------------------------------------
  TGuid Guid;
  TGuid NewsGuid;
  bool Expanded = false;
  bool NoSync = false;
  std::string Name;
  bool NameRtl = false;
  std::string Style;
  TDateTime AddDate = 0;
  TDateTime RemoveDate = 0;
  TDateTime LastReadDate = 0;
  int32_t ReadCounter = 0;
  TUpdateSchedule Schedule;
  bool InheritSchedule = true;
  bool InheritBlackout = true;
  TNewsActions Actions;
  TColumnsSettings Columns;
  bool UseOwnColumns = false;
  TGuid GlobalColumnsGuid;
  std::string FileName;

  // --- Run-time fields -------------------------------------------------------------------
  // NoUpdate: the node fetches nothing by itself (ignores the update state machine).
  bool NoUpdate = true;
  int NewCount = 0;
  int BaseImage = 0;
  int ImageFrames = 5;
  int CurrentImage = -1;
  bool DeleteFileOnFree = false;
  bool FullyLoaded = true;

protected:
  // WriteNodeProperties writes the TNodeItem sequence that ends every class's properties.
  void WriteNodeProperties(TQSWriter& writer) const;
  // WriteChildren and ReadChild carry a folder's ITEMS inside WriteNode and ReadNode.
  virtual void WriteChildren(TQSWriter& writer, bool inlineProperties, bool full);
  virtual bool ReadChild(const std::string& name, TQSReader& reader, bool full);
  // MatchDegreeWith scores against another node: ownScore for this class's own comparison,
  // loneScore when the parents do not match at all.
  int MatchDegreeWith(const TNodeItem& other, int ownScore, int loneScore) const;

private:
  friend class TNodeList;

  std::atomic<INotifier*> fNotifier{nullptr};
  std::atomic<TUpdateState> fUpdateState{TUpdateState::Idle};
  std::atomic<int> fProgress{-1};
  std::atomic<bool> fModified{false};
  std::atomic<bool> fStampsModified{false};
  mutable std::mutex fStatusLock;
  std::string fStatusText;
  std::string fStatusTextEx;
  std::unique_ptr<INodeUpdateThread> fUpdateThread;
  TNodeList* fOwner = nullptr;
};

// TNodeFileBatch gathers the node files that LoadNodeFile meets on this thread while the
// batch lives, so that reading a tree file only names them; Load then reads them on a few
// threads at once. Each node file fills only its own node (ReadProperty of every class
// touches nothing but its node and reads what is already in the trees), so the files are
// independent. Failures go to the storage prompt afterwards on the calling thread, one file
// at a time and in tree order, exactly as reading them one by one would: Retry reads the
// file again, Ignore keeps what was read, Abort raises EStorageAbort.
class TNodeFileBatch {
public:
  TNodeFileBatch();
  // A batch that goes without Load leaves its nodes unread.
  ~TNodeFileBatch();
  TNodeFileBatch(const TNodeFileBatch&) = delete;
  TNodeFileBatch& operator=(const TNodeFileBatch&) = delete;

  // Current is the batch living on this thread, or null.
  static TNodeFileBatch* Current();
  void Add(TNodeItem& node, bool full);
  // Load reads every node file added so far and empties the batch.
  void Load();

private:
  struct TEntry {
    TNodeItem* Node;
    bool Full;
    std::string Path;
    std::exception_ptr Failure;
  };

  void ReadEntries(std::vector<TEntry>& entries);

  std::vector<TEntry> fEntries;
  TNodeFileBatch* fOuter;
};

// StampNamesOf is the names of the values the node's WriteStamps writes (WriteStamps writes
// the same names for every node of a class).
const std::set<std::string, std::less<>>& StampNamesOf(const TNodeItem& node);

// PropertiesWithoutStamps is the node's stored form without its news and without the
// values WriteStamps writes: two calls give the same bytes unless something other than the
// stamps changed in between.
std::string PropertiesWithoutStamps(const TNodeItem& node);

// IsNodeFileName is true only for "{GUID}.qsn" (the GUID in any letter case): the one form
// a node file name read from a file may take, so that no name leads outside Feeds/.
bool IsNodeFileName(std::string_view name);

} // namespace qs
