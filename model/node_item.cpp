// model/node_item.cpp: the base node: update state machine, schedule tests, matching,
// hints, the stored TNodeItem sequence and node files read in batches.
#include "model/node_item.h"

#include "foundation/base/atomic_file.h"
#include "foundation/base/exception.h"
#include "foundation/base/format.h"
#include "foundation/filer/qs_reader.h"
#include "foundation/filer/qs_writer.h"
#include "model/clock.h"
#include "model/folder.h"
#include "model/model_options.h"
#include "model/model_roots.h"
#include "model/value_stream_helpers.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>
#include <thread>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace qs {
namespace {

// kGuidTextLength is the length of a braced GUID, the stem of a node file name.
constexpr size_t kGuidTextLength = 38;

} // namespace

TNodeItem::TNodeItem() = default;

TNodeItem::~TNodeItem() {
  if (fUpdateThread) {
    fUpdateThread->Stop(true);
  }
  if (DeleteFileOnFree && !FileName.empty()) {
    std::error_code ignored;
    std::filesystem::remove(NodeFilePath(), ignored);
  }
}

// --- Notifications -----------------------------------------------------------------------

TMessageParam TNodeItem::Notify(TMessageId id, TMessageParam lParam) const {
  INotifier* notifier = Notifier();
  if (notifier == nullptr) {
    return 0;
  }
  return notifier->Send(id, ToParam(const_cast<TNodeItem*>(this)), lParam);
}

void TNodeItem::NotifyNewsArrived() {
  if (INewsArrivalActions* actions = Roots().ArrivalActions()) {
    actions->NotifyArrival(*this);
  }
  Notify(msg::kNewsArrived);
}

// --- Update state machine ------------------------------------------------------------------

void TNodeItem::QueueUpdate() {
  if (NoUpdate || Roots().ShuttingDown()) {
    return;
  }
  const TUpdateState state = UpdateState();
  if (state != TUpdateState::Idle && state != TUpdateState::Error) {
    return;
  }
  Roots().WaitingQueue().Add(this);
  SetUpdateState(TUpdateState::Waiting);
  SetStatusText("Waiting");
  NotifyStateChanged();
  NotifyRepaint();
}

void TNodeItem::UnqueueUpdate() {
  if (NoUpdate) {
    return;
  }
  if (IsWaiting()) {
    Roots().WaitingQueue().Remove(this);
    SetUpdateState(TUpdateState::Idle);
    SetStatusText({});
    NotifyStateChanged();
    NotifyRepaint();
  }
  Schedule.LastChecked = ModelNow();
}

void TNodeItem::StartUpdate(INotifier* notifier) {
  if (NoUpdate || Roots().ShuttingDown() || IsUpdating()) {
    return;
  }
  SetNotifier(notifier);
  SetProgress(-1);
  UnqueueUpdate();
  Roots().RunningQueue().Add(this);
  SetUpdateState(TUpdateState::Updating);
  fUpdateThread = CreateUpdateThread();
  SetStatusText("Updating");
  if (fUpdateThread) {
    fUpdateThread->Start();
  }
  NotifyStateChanged();
  NotifyRepaint();
}

void TNodeItem::StopUpdate(bool wait) {
  if (!IsUpdating()) {
    return;
  }
  SetProgress(-1);
  if (fUpdateThread) {
    fUpdateThread->Stop(wait);
  }
  NotifyRepaint();
}

void TNodeItem::UpdateDone() {
  if (NoUpdate) {
    return;
  }
  SetProgress(-1);
  fUpdateThread.reset();
  Roots().RunningQueue().Remove(this);
  TUpdateState updating = TUpdateState::Updating;
  fUpdateState.compare_exchange_strong(updating, TUpdateState::Idle);
  NotifyStateChanged();
  NotifyRepaint();
}

void TNodeItem::SetUpdateError() {
  SetUpdateState(TUpdateState::Error);
  NotifyStateChanged();
}

std::string TNodeItem::StatusText() const {
  std::lock_guard guard(fStatusLock);
  return fStatusText;
}

std::string TNodeItem::StatusTextEx() const {
  std::lock_guard guard(fStatusLock);
  return fStatusTextEx;
}

void TNodeItem::SetStatusText(std::string text, std::string textEx) {
  std::lock_guard guard(fStatusLock);
  fStatusText = std::move(text);
  fStatusTextEx = std::move(textEx);
}

bool TNodeItem::IsUpdateDue(TDateTime now) const {
  const TUpdateSchedule& schedule = EffectiveSchedule();
  if (!schedule.Check || IsUpdating() || IsWaiting()) {
    return false;
  }
  return now - Schedule.LastChecked >= schedule.CheckInterval;
}

bool TNodeItem::IsInBlackout(TDateTime now) {
  if (Schedule.LastUpdated > now) {
    Schedule.LastUpdated = 0;
  }
  return !BlackoutReason(now).empty();
}

std::string TNodeItem::BlackoutReason(TDateTime now) const {
  const TUpdateSchedule& blackout = EffectiveBlackout();
  if (blackout.Blackout) {
    return "blackout";
  }
  // A last update in the future (a clock set back) counts as none.
  const TDateTime lastUpdated = Schedule.LastUpdated > now ? 0 : Schedule.LastUpdated;
  const double minutes = std::round((now - lastUpdated) * 1440.0);
  const auto days = static_cast<uint32_t>(blackout.UserSkipDays | Schedule.SkipDays);
  const auto hours = static_cast<uint32_t>(blackout.UserSkipHours | Schedule.SkipHours);
  const int32_t ttl = std::max(blackout.UserTtl, Schedule.Ttl);
  // The hour and day in UTC are worked out only for a channel that skips some (most skip
  // none, and converting the local time reads the zone file's state each time).
  if (days != 0 || hours != 0) {
    const TDateTime utcNow = LocalToUtc(now);
    // DayOfWeek counts from Sunday = 1; the masks count from Monday = bit 0.
    if ((days & (1u << ((DayOfWeek(utcNow) + 5) % 7))) != 0) {
      return "a day to skip";
    }
    if ((hours & (1u << DecodeDateTime(utcNow).Hour)) != 0) {
      return "an hour to skip";
    }
  }
  if (ttl > 0 && minutes < ttl) {
    return Format("time to live of %d minutes", ttl);
  }
  return {};
}

// --- Content, matching, display ------------------------------------------------------------

void TNodeItem::ClearContent() {
  Schedule.LastUpdated = 0;
  SetModified(true);
  Notify(msg::kNewsRemoved, 0);
  Notify(msg::kContentChanged);
}

void TNodeItem::SetAllRead(const INewsFilter*, const INewsFilter*, bool) {}

int TNodeItem::MatchDegree(const TNodeItem& other) const {
  return MatchDegreeWith(other, Name == other.Name ? 128 : 0, 64);
}

int TNodeItem::MatchDegreeWith(const TNodeItem& other, int ownScore, int loneScore) const {
  if (ClassIdent() != other.ClassIdent()) {
    return 0;
  }
  if (!Guid.IsNull() && Guid == other.Guid) {
    return 255;
  }
  int score = ownScore;
  const TFolder* parent = Parent();
  const TFolder* otherParent = other.Parent();
  if (parent != nullptr && otherParent != nullptr) {
    const int p = parent->MatchDegree(*otherParent) / 3;
    if (p == 0 && score != 0) {
      score = loneScore;
    } else {
      score += p;
    }
  }
  return score;
}

void TNodeItem::AssignFrom(const TNodeItem& source, bool keepLocal) {
  Name = source.Name;
  if (source.RemoveDate > source.AddDate) {
    RemoveDate = source.RemoveDate;
  }
  if (!keepLocal && ModelOptions()->SyncNodesProps) {
    Expanded = source.Expanded;
    InheritSchedule = source.InheritSchedule;
    if (!InheritSchedule) {
      Schedule.Check = source.Schedule.Check;
      Schedule.CheckAtStart = source.Schedule.CheckAtStart;
      Schedule.CheckInterval = source.Schedule.CheckInterval;
    }
    InheritBlackout = source.InheritBlackout;
    if (!InheritBlackout) {
      Schedule.Blackout = source.Schedule.Blackout;
      Schedule.UserSkipDays = source.Schedule.UserSkipDays;
      Schedule.UserSkipHours = source.Schedule.UserSkipHours;
      Schedule.UserTtl = source.Schedule.UserTtl;
    }
    Actions.SetRead = source.Actions.SetRead;
    Actions.SetOfflineHTML = source.Actions.SetOfflineHTML;
    Actions.AttDownload = source.Actions.AttDownload;
    Actions.SetFlag = source.Actions.SetFlag;
    Actions.SetDeleted = source.Actions.SetDeleted;
    Actions.SetWatch = source.Actions.SetWatch;
  }
  SetModified(true);
}

void TNodeItem::MarkVisited() {
  LastReadDate = ModelNow();
  ++ReadCounter;
}

bool TNodeItem::CanAccept(const TDropObject&) const {
  return false;
}

int TNodeItem::GetImageIndex(IImageList*, int frame) {
  int index = BaseImage;
  switch (UpdateState()) {
  case TUpdateState::Updating:
    if (ImageFrames > 0 && frame > 0) {
      index = BaseImage + frame % ImageFrames;
    }
    break;
  case TUpdateState::Waiting:
    index = 6;
    break;
  case TUpdateState::Error:
    index = 5;
    break;
  case TUpdateState::Idle:
    break;
  }
  SetCurrentImage(index);
  return index;
}

void TNodeItem::SetCurrentImage(int index) {
  if (index != CurrentImage) {
    CurrentImage = index;
    NotifyRepaint();
  }
}

THint TNodeItem::GetHint() const {
  return {Name, {}, {}, {}};
}

std::string TNodeItem::GetStateText() const {
  switch (UpdateState()) {
  case TUpdateState::Waiting:
    return "Waiting";
  case TUpdateState::Updating:
    return "Updating";
  default:
    return {};
  }
}

void TNodeItem::SetCurrentNews(int, TNewsItem& item) {
  item.LastSeen = ModelNow();
  if (NewsGuid != item.Guid) {
    SetModified(true);
  }
  NewsGuid = item.Guid;
}

void TNodeItem::CollectNews(TNewsList&, const INewsFilter*) {}

// --- Place in the tree ---------------------------------------------------------------------

TFolder* TNodeItem::Parent() const {
  return fOwner != nullptr ? fOwner->Folder() : nullptr;
}

int TNodeItem::Depth() const {
  int depth = 0;
  for (const TFolder* p = Parent(); p != nullptr; p = p->Parent()) {
    ++depth;
  }
  return depth;
}

const TNodeItem* TNodeItem::TopFolder() const {
  const TNodeItem* top = this;
  while (top->Parent() != nullptr) {
    top = top->Parent();
  }
  return top;
}

std::string TNodeItem::Path() const {
  std::string path;
  for (const TFolder* p = Parent(); p != nullptr; p = p->Parent()) {
    path.insert(0, "\\" + p->Name);
  }
  return path;
}

const TUpdateSchedule& TNodeItem::EffectiveSchedule() const {
  const TNodeItem* node = this;
  while (node->InheritSchedule && node->Parent() != nullptr) {
    node = node->Parent();
  }
  return node->Schedule;
}

const TUpdateSchedule& TNodeItem::EffectiveBlackout() const {
  const TNodeItem* node = this;
  while (node->InheritBlackout && node->Parent() != nullptr) {
    node = node->Parent();
  }
  return node->Schedule;
}

// --- Stored properties ---------------------------------------------------------------------

void TNodeItem::Reset() {
  NewsGuid = TGuid();
  Expanded = false;
  NoSync = false;
  Name.clear();
  NameRtl = false;
  Style.clear();
  AddDate = RemoveDate = LastReadDate = 0;
  ReadCounter = 0;
  Schedule.Reset();
  InheritSchedule = false;
  InheritBlackout = false;
  Actions.Reset();
  Columns.SectionsOrder.clear();
  Columns.SortSection = 0;
  UseOwnColumns = false;
  GlobalColumnsGuid = TGuid();
}

void TNodeItem::WriteProperties(TQSWriter& writer, bool) const {
  WriteNodeProperties(writer);
}

void TNodeItem::WriteNodeProperties(TQSWriter& writer) const {
  writer.WriteTextProp("NAME", Name);
  writer.WriteBoolProp("NAMERTL", NameRtl);
  writer.WriteTextProp("STYLE", Style);
  writer.WriteBoolProp("EXPANDED", Expanded);
  writer.WriteBoolProp("NOSYNC", NoSync);
  writer.WriteIdent("ACTIONS");
  Actions.Write(writer);
  writer.WriteBoolProp("PSCHEDULE", InheritSchedule);
  writer.WriteBoolProp("PBLACKOUT", InheritBlackout);
  writer.WriteFloatProp("ADDDATE", AddDate);
  writer.WriteFloatProp("REMDATE", RemoveDate);
  writer.WriteFloatProp("LRDDATE", LastReadDate);
  writer.WriteIntProp("RDCOUNTER", ReadCounter);
  writer.WriteBoolProp("USEOWNCOLUMNS", UseOwnColumns);
  writer.WriteTextProp("GLOBALCCOLUMNSGUID", GlobalColumnsGuid.ToString());
  writer.WriteGuidProp("NEWSGUID", NewsGuid);
  Schedule.WriteProperties(writer);
  writer.WriteTextProp("COLUMNS_SECTIONSORDER", Columns.SectionsOrder);
  writer.WriteIntProp("COLUMNS_SORTSECTION", Columns.SortSection);
}

void TNodeItem::WriteStamps(TQSWriter& writer) const {
  const auto writeFloat = [&](std::string_view name, double value) {
    writer.WriteIdent(name);
    writer.WriteFloat(value);
  };
  const auto writeInteger = [&](std::string_view name, int32_t value) {
    writer.WriteIdent(name);
    writer.WriteInteger(value);
  };
  writeFloat("LASTCHECKED", Schedule.LastChecked);
  writeFloat("LASTUPDATED", Schedule.LastUpdated);
  writeInteger("SKIPDAYS", Schedule.SkipDays);
  writeInteger("SKIPHOURS", Schedule.SkipHours);
  writeInteger("TTL", Schedule.Ttl);
}

const std::set<std::string, std::less<>>& StampNamesOf(const TNodeItem& node) {
  // Every node of a class writes the same names: they are listed once per class and thread
  // (each check of a channel asks twice).
  thread_local std::unordered_map<std::type_index, std::set<std::string, std::less<>>> known;
  auto [entry, added] = known.try_emplace(typeid(node));
  if (added) {
    TQSWriter stamps;
    node.WriteStamps(stamps);
    TQSReader reader(stamps.Data());
    while (!reader.AtEnd()) {
      entry->second.insert(reader.ReadIdent());
      reader.SkipValue();
    }
  }
  return entry->second;
}

std::string PropertiesWithoutStamps(const TNodeItem& node) {
  const std::set<std::string, std::less<>>& stampNames = StampNamesOf(node);
  TQSWriter properties;
  node.WriteProperties(properties, false);
  TQSReader reader(properties.Data());
  std::string kept;
  kept.reserve(properties.Data().size());
  while (!reader.AtEnd()) {
    const size_t begin = reader.Position();
    const bool stamp = stampNames.contains(reader.ReadIdent());
    reader.SkipValue();
    if (!stamp) {
      kept.append(reader.Slice(begin, reader.Position()));
    }
  }
  return kept;
}

bool TNodeItem::ReadProperty(const std::string& name, TQSReader& reader, bool) {
  if (name == "NAME") {
    Name = reader.ReadUtf8();
  } else if (name == "NAMERTL") {
    NameRtl = reader.ReadBoolean();
  } else if (name == "STYLE") {
    Style = reader.ReadUtf8();
  } else if (name == "EXPANDED") {
    Expanded = reader.ReadBoolean();
  } else if (name == "NOSYNC") {
    NoSync = reader.ReadBoolean();
  } else if (name == "PSCHEDULE") {
    InheritSchedule = reader.ReadBoolean();
  } else if (name == "PBLACKOUT") {
    InheritBlackout = reader.ReadBoolean();
  } else if (name == "ADDDATE") {
    AddDate = reader.ReadFloat();
  } else if (name == "REMDATE") {
    RemoveDate = reader.ReadFloat();
  } else if (name == "LRDDATE") {
    LastReadDate = reader.ReadFloat();
  } else if (name == "RDCOUNTER") {
    ReadCounter = reader.ReadInteger();
  } else if (name == "USEOWNCOLUMNS") {
    UseOwnColumns = reader.ReadBoolean();
  } else if (name == "GLOBALCCOLUMNSGUID") {
    GlobalColumnsGuid = TGuid::FromString(reader.ReadUtf8()).value_or(TGuid());
  } else if (name == "NEWSGUID") {
    reader.ReadGuid(NewsGuid);
  } else if (name == "COLUMNS_SECTIONSORDER") {
    Columns.SectionsOrder = reader.ReadUtf8();
  } else if (name == "COLUMNS_SORTSECTION") {
    Columns.SortSection = reader.ReadInteger();
  } else {
    return Actions.ReadProperty(name, reader) || Schedule.ReadProperty(name, reader);
  }
  return true;
}

void TNodeItem::WriteNode(TQSWriter& writer, bool inlineProperties, bool full) {
  writer.WriteListBegin();
  if (inlineProperties) {
    WriteProperties(writer, full);
  } else {
    SaveNodeFile(full);
    writer.WriteIdent("FILENAME");
    writer.WriteUtf8(FileName);
  }
  WriteChildren(writer, inlineProperties, full);
  writer.WriteListEnd();
}

void TNodeItem::WriteChildren(TQSWriter&, bool, bool) {}

void TNodeItem::ReadNode(TQSReader& reader, bool full) {
  // Properties held inline (an exported channel file) start from the defaults, as those of a
  // node file do: a value left out reads as its default, not as what the node held before.
  bool reset = false;
  ReadNamedList(reader, [&](const std::string& name) {
    if (name == "FILENAME") {
      std::string fileName = reader.ReadUtf8();
      // Any other name (a path, say) is dropped: the node gets a fresh node file when saved.
      if (IsNodeFileName(fileName)) {
        FileName = std::move(fileName);
        Guid = *TGuid::FromString(std::string_view(FileName).substr(0, kGuidTextLength));
        LoadNodeFile(full);
      }
      return true;
    }
    if (ReadChild(name, reader, full)) {
      return true;
    }
    if (!std::exchange(reset, true)) {
      Reset();
    }
    return ReadProperty(name, reader, full);
  });
}

bool TNodeItem::ReadChild(const std::string&, TQSReader&, bool) {
  return false;
}

std::string TNodeItem::NodeFilePath() const {
  return (std::filesystem::path(Roots().DataFolder()) / "Feeds" / FileName).string();
}

namespace {

// WithStoragePrompt runs a file operation; when it fails, the model's storage prompt (when
// installed) decides: Retry runs it again, Ignore gives up on the file, Abort ends the
// program. Without a prompt the error goes on to the caller.
void WithStoragePrompt(const std::string& path, const std::function<void()>& operation) {
  for (;;) {
    try {
      operation();
      return;
    } catch (const Exception& error) {
      const TStoragePrompt& prompt = Roots().StoragePrompt();
      if (!prompt) {
        throw;
      }
      switch (prompt(error.Message(), path)) {
      case TStorageAnswer::Retry:
        continue;
      case TStorageAnswer::Ignore:
        return;
      case TStorageAnswer::Abort:
        throw EStorageAbort();
      }
    }
  }
}

// ReadNodeFileAt reads the node file at path into node; raises when it cannot.
void ReadNodeFileAt(TNodeItem& node, const std::string& path, bool full) {
  node.ReadNodeFileBytes(ReadWholeFile(path), full);
}

} // namespace

void TNodeItem::SaveNodeFile(bool full) {
  if (FileName.empty()) {
    if (Guid.IsNull()) {
      Guid = TGuid::NewGuid();
    }
    FileName = Guid.ToString() + ".qsn";
  }
  if (!full) {
    return;
  }
  // A node whose file was not read completely never overwrites that file with less.
  std::error_code missing;
  if (!FullyLoaded && std::filesystem::exists(NodeFilePath(), missing)) {
    return;
  }
  // The flag is cleared before the properties are taken, so that a change made on another
  // thread while the file is written leaves the node modified for the next save. The file
  // takes the stamps in too.
  SetModified(false);
  SetStampsModified(false);
  bool written = false;
  try {
    WithStoragePrompt(NodeFilePath(), [&] {
      TQSWriter writer;
      writer.WriteListBegin();
      WriteProperties(writer, true);
      writer.WriteListEnd();
      WriteFileAtomically(NodeFilePath(), writer.Data());
      written = true;
    });
  } catch (...) {
    SetModified(true);
    throw;
  }
  if (!written) {
    SetModified(true); // the user gave up on the file: it is still to be saved
  } else if (const TNodeFileWritten& told = Roots().NodeFileWritten()) {
    told(*this);
  }
}

void TNodeItem::LoadNodeFile(bool full) {
  if (TNodeFileBatch* batch = TNodeFileBatch::Current()) {
    batch->Add(*this, full);
    return;
  }
  const std::string path = NodeFilePath();
  WithStoragePrompt(path, [&] { ReadNodeFileAt(*this, path, full); });
}

void TNodeItem::ReadNodeFileBytes(std::string_view bytes, bool full) {
  TQSReader reader(bytes);
  FullyLoaded = full;
  Reset();
  ReadNamedList(reader, [&](const std::string& name) { return ReadProperty(name, reader, full); });
}

// --- Node file batches and names ------------------------------------------------------------

namespace {

thread_local TNodeFileBatch* tCurrentBatch = nullptr;

// kBatchThreads is the number of threads that read node files, also on a machine with fewer
// cores: while one waits for the disk another parses (a cold start on two cores loads in
// four fifths of the time this way); beyond it, reading is bound by memory and allocation.
constexpr unsigned kBatchThreads = 4;

} // namespace

TNodeFileBatch::TNodeFileBatch() : fOuter(tCurrentBatch) {
  tCurrentBatch = this;
}

TNodeFileBatch::~TNodeFileBatch() {
  tCurrentBatch = fOuter;
}

TNodeFileBatch* TNodeFileBatch::Current() {
  return tCurrentBatch;
}

void TNodeFileBatch::Add(TNodeItem& node, bool full) {
  fEntries.push_back({&node, full, node.NodeFilePath(), nullptr});
}

void TNodeFileBatch::ReadEntries(std::vector<TEntry>& entries) {
  std::atomic<size_t> next{0};
  const auto work = [&] {
    for (size_t i = next++; i < entries.size(); i = next++) {
      TEntry& entry = entries[i];
      try {
        ReadNodeFileAt(*entry.Node, entry.Path, entry.Full);
      } catch (...) {
        entry.Failure = std::current_exception();
      }
    }
  };
  const unsigned threads = std::min<size_t>(kBatchThreads, entries.size());
  {
    std::vector<std::jthread> helpers;
    for (unsigned i = 1; i < threads; ++i) {
      try {
        helpers.emplace_back(work);
      } catch (const std::system_error&) {
        break; // no more threads to be had: the ones running read the rest
      }
    }
    work();
  }
}

void TNodeFileBatch::Load() {
  std::vector<TEntry> entries;
  entries.swap(fEntries);
  ReadEntries(entries);
  for (TEntry& entry : entries) {
    if (!entry.Failure) {
      continue;
    }
    // The first failure is the one the parallel read met; a Retry reads the file again here.
    bool first = true;
    WithStoragePrompt(entry.Path, [&] {
      if (std::exchange(first, false)) {
        std::rethrow_exception(entry.Failure);
      }
      ReadNodeFileAt(*entry.Node, entry.Path, entry.Full);
    });
  }
}

bool IsNodeFileName(std::string_view name) {
  constexpr std::string_view kExtension = ".qsn";
  if (name.size() != kGuidTextLength + kExtension.size() || !name.ends_with(kExtension)) {
    return false;
  }
  return TGuid::FromString(name.substr(0, kGuidTextLength)).has_value();
}

} // namespace qs
