// forms/directory_list_editor.cpp: adding, editing and removing the user's directories.
#include "forms/directory_list_editor.h"

#include "foundation/base/guid.h"
#include "foundation/text/text_util.h"
#include "model/feed_list.h"
#include "model/folder.h"
#include "transfer/url_tools.h"

namespace qs {

std::string ValidateDirectoryEntry(const TDirectoryEntry& entry) {
  if (Trim(entry.Title).empty()) {
    return TDirectoryListEditor::kNoTitle;
  }
  const std::string_view url = Trim(entry.Url);
  const bool file = url.starts_with("file://") && url.size() > 7;
  if (!file && (UrlSchemeOf(url) != TUrlScheme::Http || !IsValidUrl(url))) {
    return TDirectoryListEditor::kBadAddress;
  }
  return {};
}

// Only TFeedList children are listed, in child order, and other node kinds are skipped. The index
// that Edit and Remove take therefore counts TFeedList entries, not all of fList's children.
std::vector<TFeedList*> TDirectoryListEditor::Entries() const {
  std::vector<TFeedList*> entries;
  for (const auto& node : fList.Children()) {
    if (auto* entry = dynamic_cast<TFeedList*>(node.get())) {
      entries.push_back(entry);
    }
  }
  return entries;
}

TDirectoryEntry TDirectoryListEditor::EntryOf(const TFeedList& entry) {
  return {entry.Title, entry.Url, entry.Logon, entry.User, entry.Password};
}

void TDirectoryListEditor::Assign(TFeedList& target, const TDirectoryEntry& entry) {
  const std::string url(Trim(entry.Url));
  // The comparison uses the trimmed address, so retyping the same address with blanks around it
  // keeps the cached copy, ETag and last-modified value.
  if (url != target.Url) {
    target.Cache.clear();
    target.LastModified.clear();
    target.ETag.clear();
  }
  target.Title = std::string(Trim(entry.Title));
  target.Url = url;
  target.Logon = entry.Logon;
  // With Logon off, user and password are stored empty whatever the entry holds.
  target.User = entry.Logon ? entry.User : std::string();
  target.Password = entry.Logon ? entry.Password : std::string();
  target.SetModified(true);
}

std::string TDirectoryListEditor::Add(const TDirectoryEntry& entry) {
  std::string refused = ValidateDirectoryEntry(entry);
  if (refused.empty()) {
    auto added = std::make_unique<TFeedList>();
    added->Guid = TGuid::NewGuid();
    Assign(*added, entry);
    fList.Children().Add(std::move(added));
    fChanged = true;
  }
  return refused;
}

std::string TDirectoryListEditor::Edit(size_t index, const TDirectoryEntry& entry) {
  std::string refused = ValidateDirectoryEntry(entry);
  if (refused.empty()) {
    // at throws std::out_of_range for an index past the listed entries; fChanged is then left as
    // it was.
    Assign(*Entries().at(index), entry);
    fChanged = true;
  }
  return refused;
}

std::unique_ptr<TNodeItem> TDirectoryListEditor::Remove(size_t index) {
  fChanged = true;
  return fList.Children().Extract(Entries().at(index));
}

} // namespace qs
