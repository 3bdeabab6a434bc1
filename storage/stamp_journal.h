// storage/stamp_journal.h: TStampJournal, the data folder's journal of node stamps: what a
// check changes when it finds nothing new (last checked and updated, validators, the
// feed's schedule hints), kept in one small file so that a round of "not modified" answers
// writes that file instead of every node file.
//
// Layout of stamps.qsj (filer value stream, written through a temporary like every file):
//
//   value                          meaning
//   Ident "Quillstream Journal 1"  header
//   List                           the entries, one per node
//     List                         an entry
//       Ident "GUID", Binary       the node's GUID (16 bytes)
//       Ident, value ...           the node's stamps (TNodeItem::WriteStamps), every one
//     Null                         written, also at its default
//   Null
//
// An entry holds the stamps of a node whose node file holds everything else: the session
// records a node only when no save of it is pending, and a node file written drops its
// node's entry (the file holds the stamps now). So a crash loses at most the stamps of the
// entries not yet written (an early check, or validators that fetch a feed in full), and
// never news. At load an entry newer than its node file (a later LASTCHECKED) is merged
// into the node; an older one, or one of a node that is gone, is dropped.
#pragma once

#include "foundation/base/guid.h"

#include <cstddef>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>

namespace qs {

class TFolder;
class TNodeItem;

// kJournalFile is the journal's name in the data folder.
inline constexpr const char* kJournalFile = "stamps.qsj";

class TStampJournal {
public:
  explicit TStampJournal(std::filesystem::path file);

  const std::filesystem::path& File() const { return fFile; }

  // Load reads the file (a missing one is an empty journal). A file that cannot be read
  // raises EReadError and leaves the journal empty.
  void Load();
  // MergeInto gives each node below the roots whose entry is newer than its node file the
  // stamps of that entry and marks its stamps modified; every other entry is dropped.
  // Returns the number of nodes merged.
  size_t MergeInto(TFolder* const* roots, size_t count);

  // Record takes the node's current stamps as its entry (replacing an older one).
  void Record(const TNodeItem& node);
  // Forget drops the node's entry; its node file holds the stamps now.
  void Forget(const TGuid& guid);
  // Clear drops every entry (every node file was written).
  void Clear();

  size_t Count() const;
  // Changed: the entries differ from the file's.
  bool Changed() const;
  // Write replaces the file with the entries when they changed; raises EFileError (the old
  // file stays) when it cannot be written.
  void Write();

private:
  std::filesystem::path fFile;
  mutable std::mutex fLock; // guards the entries and the changed flag (saves run on threads)
  std::map<TGuid, std::string> fEntries; // GUID -> the stamps as named values
  bool fChanged = false;
};

} // namespace qs
