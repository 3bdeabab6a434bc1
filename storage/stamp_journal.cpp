// storage/stamp_journal.cpp: the journal of node stamps: reading, merging at load,
// recording, and writing it whole through a temporary.
#include "storage/stamp_journal.h"

#include "foundation/base/atomic_file.h"
#include "foundation/filer/qs_reader.h"
#include "foundation/filer/qs_stream.h"
#include "foundation/filer/qs_writer.h"
#include "model/folder.h"
#include "model/node_item.h"
#include "model/value_stream_helpers.h"

#include <system_error>
#include <utility>

namespace qs {
namespace {

// Load accepts only this exact header.
constexpr const char* kJournalHeader = "Quillstream Journal 1";

// EntryLastChecked is the LASTCHECKED an entry holds (0 when none).
double EntryLastChecked(std::string_view entry) {
  // An entry is Ident and value pairs. Values are skipped until the first LASTCHECKED, and 0 is
  // returned when there is none.
  TQSReader reader(entry);
  while (!reader.AtEnd()) {
    if (reader.ReadIdent() == "LASTCHECKED") {
      return reader.ReadFloat();
    }
    reader.SkipValue();
  }
  return 0;
}

// ApplyEntry reads the stamps of an entry into the node; names the node does not write as
// stamps are passed over, so a journal can never change anything else.
void ApplyEntry(TNodeItem& node, std::string_view entry) {
  const auto& stampNames = StampNamesOf(node);
  TQSReader reader(entry);
  while (!reader.AtEnd()) {
    const std::string name = reader.ReadIdent();
    // A name outside the stamps, or one ReadProperty refuses, has its value skipped so that the
    // reader stays aligned.
    if (!stampNames.contains(name) || !node.ReadProperty(name, reader, true)) {
      reader.SkipValue();
    }
  }
}

} // namespace

TStampJournal::TStampJournal(std::filesystem::path file) : fFile(std::move(file)) {}

// The entries are cleared first and parsed into a local map that is assigned only at the end, so a
// throw leaves the journal empty.
void TStampJournal::Load() {
  std::lock_guard guard(fLock);
  fEntries.clear();
  fChanged = false;
  std::error_code missing;
  if (!std::filesystem::exists(fFile, missing)) {
    return;
  }
  const std::string bytes = ReadWholeFile(fFile);
  std::map<TGuid, std::string> entries;
  TQSReader reader(bytes);
  if (const std::string header = reader.ReadIdent(); header != kJournalHeader) {
    throw EReadError("Unknown journal header \"" + header + "\"");
  }
  ReadListElements(reader, [&] {
    TGuid guid;
    TQSWriter stamps;
    ReadNamedList(reader, [&](const std::string& name) {
      if (name == "GUID") {
        reader.ReadGuid(guid);
        return true;
      }
      // Each value other than GUID is copied as its raw bytes after its name, so Write later emits
      // the same pairs. An entry without a GUID is dropped, and a repeated GUID keeps the later
      // entry.
      const size_t begin = reader.Position();
      reader.SkipValue();
      stamps.WriteIdent(name);
      stamps.WriteEncoded(reader.Slice(begin, reader.Position()));
      return true;
    });
    if (!guid.IsNull()) {
      entries[guid] = stamps.Data();
    }
  });
  fEntries = std::move(entries);
}

// Only merged entries move into `kept`. Example: 3 entries with 1 merged leaves 2 behind, which
// sets fChanged, and the journal keeps 1. Entries of nodes not fully loaded are dropped too.
size_t TStampJournal::MergeInto(TFolder* const* roots, size_t count) {
  std::lock_guard guard(fLock);
  std::map<TGuid, std::string> kept;
  size_t merged = 0;
  for (size_t i = 0; i < count; ++i) {
    roots[i]->ForEach(
        [&](TNodeItem& node) {
          const auto entry = fEntries.find(node.Guid);
          if (entry == fEntries.end() || node.Guid.IsNull() || !node.FullyLoaded) {
            return true;
          }
          // Strictly newer: an equal LASTCHECKED means the node file already holds the stamps, so
          // that entry is dropped.
          if (EntryLastChecked(entry->second) > node.Schedule.LastChecked) {
            ApplyEntry(node, entry->second);
            node.SetStampsModified(true);
            kept.insert(fEntries.extract(entry));
            ++merged;
          }
          return true;
        },
        true);
  }
  // What is left behind is dropped: entries older than their node files, or of nodes gone.
  fChanged = fChanged || !fEntries.empty();
  fEntries = std::move(kept);
  return merged;
}

void TStampJournal::Record(const TNodeItem& node) {
  // The stamps are written outside the lock; only the map is guarded.
  TQSWriter stamps;
  node.WriteStamps(stamps);
  std::lock_guard guard(fLock);
  std::string& entry = fEntries[node.Guid];
  // The changed flag is set only when the bytes differ, so recording unchanged stamps does not
  // rewrite the file.
  if (entry != stamps.Data()) {
    entry = stamps.Data();
    fChanged = true;
  }
}

void TStampJournal::Forget(const TGuid& guid) {
  std::lock_guard guard(fLock);
  // Marks the journal changed only when an entry was actually removed.
  fChanged = fEntries.erase(guid) > 0 || fChanged;
}

void TStampJournal::Clear() {
  std::lock_guard guard(fLock);
  fChanged = !fEntries.empty() || fChanged;
  fEntries.clear();
}

size_t TStampJournal::Count() const {
  std::lock_guard guard(fLock);
  return fEntries.size();
}

bool TStampJournal::Changed() const {
  std::lock_guard guard(fLock);
  return fChanged;
}

// The lock is held through the file write, so Record waits for it.
void TStampJournal::Write() {
  std::lock_guard guard(fLock);
  if (!fChanged) {
    return;
  }
  TQSWriter writer;
  writer.WriteIdent(kJournalHeader);
  writer.WriteListBegin();
  for (const auto& [guid, stamps] : fEntries) {
    writer.WriteListBegin();
    writer.WriteGuidProp("GUID", guid);
    writer.WriteEncoded(stamps);
    writer.WriteListEnd();
  }
  writer.WriteListEnd();
  WriteFileAtomically(fFile, writer.Data());
  // Cleared only after the write returns, so a failed write leaves it set for the next Write.
  fChanged = false;
}

} // namespace qs
