// forms/directory_list_editor.h: TDirectoryListEditor, the logic of the "Directories" window
// (Manage... on the feed wizard's directory page): the user's OPML and OCS directories, kept
// as TFeedList entries in the data folder's "ocs.qsw", added, edited and removed.
//
//   TDirectoryListEditor editor(list);
//   if (std::string refused = editor.Add({"Blogroll", "http://example.org/roll.opml"});
//       !refused.empty())
//     ShowError(refused);
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace qs {

class TFeedList;
class TFolder;
class TNodeItem;

// TDirectoryEntry is what the user edits of one directory.
struct TDirectoryEntry {
  std::string Title;
  std::string Url;
  bool Logon = false;
  std::string User;
  std::string Password;
};

// ValidateDirectoryEntry is empty for an entry that may be stored, else the message that
// refuses it.
std::string ValidateDirectoryEntry(const TDirectoryEntry& entry);

class TDirectoryListEditor {
public:
  static constexpr const char* kNoTitle = "Enter the directory's title.";
  static constexpr const char* kBadAddress =
      "Enter the directory's address (http, https or a file:// path).";

  explicit TDirectoryListEditor(TFolder& list) : fList(list) {}

  std::vector<TFeedList*> Entries() const;
  static TDirectoryEntry EntryOf(const TFeedList& entry);

  // Add and Edit return the refusal (empty when the entry was taken). An entry whose
  // address changes forgets its cached copy and validators, which were another document's.
  std::string Add(const TDirectoryEntry& entry);
  std::string Edit(size_t index, const TDirectoryEntry& entry);
  // Remove takes the entry out of the list and hands it over (the window deletes its file).
  std::unique_ptr<TNodeItem> Remove(size_t index);

  bool Changed() const { return fChanged; }

private:
  static void Assign(TFeedList& target, const TDirectoryEntry& entry);

  TFolder& fList;
  bool fChanged = false;
};

} // namespace qs
