// forms/columns_settings_list.cpp: the news list's sections, header states and column sets.
#include "forms/columns_settings_list.h"

#include "model/folder.h"
#include "model/node_item.h"
#include "settings/settings_store.h"

#include <algorithm>

namespace qs {
namespace {

// Indexed by TNewsSection's numeric value; this table and kDefaultWidths need kNewsSectionCount
// entries in enum order.
constexpr const char* kCaptions[kNewsSectionCount] = {
    "Flag",    "Watch",    "Content",      "Attachments", "Headline", "Author",      "Received",
    "Created", "Modified", "Last Present", "Category",    "Channel",  "Read Toggler"};

// Picture sections are 22 pixels wide, Headline 300, Category 100 and the other text columns 120.
// DefaultNewsHeader looks widths up by section index.
constexpr int kDefaultWidths[kNewsSectionCount] = {22,  22,  22,  22,  300, 120, 120,
                                                   120, 120, 120, 100, 120, 22};

std::string Numbered(std::string_view key, size_t number) {
  // Joins key and number with a backslash, giving one numbered subkey per named set.
  return std::string(key) + "\\" + std::to_string(number);
}

} // namespace

const char* NewsSectionCaption(TNewsSection section) {
  return kCaptions[static_cast<int>(section)];
}

bool IsPictureSection(TNewsSection section) {
  switch (section) {
  case TNewsSection::Flag:
  case TNewsSection::Watch:
  case TNewsSection::Content:
  case TNewsSection::Attachments:
  case TNewsSection::ReadToggler:
    return true;
  default:
    return false;
  }
}

int THeaderState::SortMode() const {
  const THeaderSection* section = Find(SortSection);
  // When SortSection names no section in the list, the mode is 0, the same as unsorted.
  return section != nullptr ? section->SortMode : 0;
}

const THeaderSection* THeaderState::Find(int index) const {
  const auto found = std::find_if(Sections.begin(), Sections.end(),
                                  [&](const THeaderSection& s) { return s.Index == index; });
  return found != Sections.end() ? &*found : nullptr;
}

THeaderSection* THeaderState::Find(int index) {
  // The non-const overload reuses the const search and casts the constness away again; this is
  // valid because *this is non-const here.
  return const_cast<THeaderSection*>(std::as_const(*this).Find(index));
}

void THeaderState::SortBy(int index, int mode) {
  for (THeaderSection& section : Sections) {
    // Every section's mode is rewritten, so afterwards at most one section has a nonzero mode. If
    // index matches no section, all modes become 0.
    section.SortMode = section.Index == index ? mode : 0;
  }
  SortSection = index;
}

THeaderState DefaultNewsHeader() {
  THeaderState header;
  // The display order puts 12 (Read Toggler) fifth, before 4 (Headline). Widths come from
  // kDefaultWidths by index, and only section 8 starts with sort mode 2.
  for (const int index : {0, 1, 2, 3, 12, 4, 5, 6, 7, 8, 9, 10, 11}) {
    const bool visible = index <= 5 || index == 8 || index == 12;
    header.Sections.push_back({index, kDefaultWidths[index], visible, index == 8 ? 2 : 0});
  }
  header.SortSection = 8;
  return header;
}

bool ReadHeaderState(const TSettingsStore& store, std::string_view key, THeaderState& header) {
  if (!store.SectionExists(key)) {
    return false;
  }
  // The stored order text, empty when absent, is applied over the sections the header already
  // holds.
  ApplySectionsOrder(header.Sections, store.ReadString(key, "SectionsOrder", ""));
  for (THeaderSection& section : header.Sections) {
    section.SortMode =
        std::clamp(store.ReadInteger(key, "Sort " + std::to_string(section.Index), 0), 0, 2);
  }
  const std::vector<std::string> names = store.ReadValueNames(key);
  // Only the presence of SortSection matters; its stored value is not read. The sort section
  // becomes the highest index with a nonzero mode, so modes on sections 4 and 8 give 8.
  if (std::find(names.begin(), names.end(), "SortSection") != names.end()) {
    header.SortSection = 0;
    for (const THeaderSection& section : header.Sections) {
      if (section.SortMode != 0 && section.Index > header.SortSection) {
        header.SortSection = section.Index;
      }
    }
  }
  return true;
}

void WriteHeaderState(TSettingsStore& store, std::string_view key, const THeaderState& header) {
  store.WriteString(key, "SectionsOrder", FormatSectionsOrder(header.Sections));
  for (const THeaderSection& section : header.Sections) {
    store.WriteInteger(key, "Sort " + std::to_string(section.Index), section.SortMode);
  }
  // Writing SortSection makes ReadHeaderState find the name and recompute the sort section from
  // the modes written above.
  store.WriteInteger(key, "SortSection", header.SortSection);
}

void CaptureColumns(const THeaderState& header, TColumnsSettings& settings) {
  settings.SectionsOrder = FormatSectionsOrder(header.Sections);
  settings.SortSection = header.SortSection;
}

THeaderState ApplyColumns(const TColumnsSettings& settings) {
  THeaderState header = DefaultNewsHeader();
  if (settings.SectionsOrder.empty()) {
    return header;
  }
  ApplySectionsOrder(header.Sections, settings.SectionsOrder);
  if (header.Find(settings.SortSection) != nullptr) {
    header.SortSection = settings.SortSection;
  }
  return header;
}

void TColumnsSettingsList::Load(const TSettingsStore& store) {
  THeaderState common = DefaultNewsHeader();
  // The common set changes only when the header key exists; otherwise fCommon keeps what it
  // already held.
  if (ReadHeaderState(store, kNewsHeaderKey, common)) {
    CaptureColumns(common, fCommon);
  }
  fNamed.clear();
  // Named sets are read from number 0 upward until the first missing subkey, so a gap hides every
  // set after it.
  for (size_t number = 0;; ++number) {
    const std::string key = Numbered(kNewsListColumnsKey, number);
    if (!store.SectionExists(key)) {
      break;
    }
    TColumnsSettings settings;
    // An unreadable GUID becomes a default TGuid.
    settings.Guid = TGuid::FromString(store.ReadString(key, "GUID", "")).value_or(TGuid());
    settings.Name = store.ReadString(key, "Name", "no name");
    settings.SectionsOrder = store.ReadString(key, "SectionsOrder", "");
    settings.SortSection = store.ReadInteger(key, "SortSection", 0);
    fNamed.push_back(std::move(settings));
  }
}

void TColumnsSettingsList::Save(TSettingsStore& store) const {
  // The common set is stored as a full header state, laid over the default header, under the key
  // Load reads.
  WriteHeaderState(store, kNewsHeaderKey, ApplyColumns(fCommon));
  // The section is deleted, then the named sets are written again from number 0 in list order.
  store.DeleteSection(kNewsListColumnsKey);
  for (size_t number = 0; number < fNamed.size(); ++number) {
    const std::string key = Numbered(kNewsListColumnsKey, number);
    const TColumnsSettings& settings = fNamed[number];
    store.WriteString(key, "GUID", settings.Guid.ToString());
    store.WriteString(key, "Name", settings.Name);
    store.WriteString(key, "SectionsOrder", settings.SectionsOrder);
    store.WriteInteger(key, "SortSection", settings.SortSection);
  }
}

TColumnsSettings* TColumnsSettingsList::Find(const TGuid& guid) {
  // A null GUID stands for the common set, so it never matches a named set.
  if (guid.IsNull()) {
    return nullptr;
  }
  const auto found = std::find_if(fNamed.begin(), fNamed.end(),
                                  [&](const TColumnsSettings& s) { return s.Guid == guid; });
  return found != fNamed.end() ? &*found : nullptr;
}

TColumnsSettings& TColumnsSettingsList::ActiveFor(TNodeItem* node) {
  if (node == nullptr) {
    return fCommon;
  }
  // A private set wins whatever GlobalColumnsGuid holds; a node naming a deleted or null set falls
  // back to fCommon.
  if (node->UseOwnColumns) {
    return node->Columns;
  }
  TColumnsSettings* named = Find(node->GlobalColumnsGuid);
  return named != nullptr ? *named : fCommon;
}

TColumnsSettings& TColumnsSettingsList::SaveAs(const std::string& name, const THeaderState& header,
                                               TNodeItem* node) {
  TColumnsSettings settings;
  settings.Name = name;
  CaptureColumns(header, settings);
  fNamed.push_back(std::move(settings));
  if (node != nullptr) {
    node->UseOwnColumns = false;
    // The node takes the GUID of the copy stored in fNamed. The returned reference lasts only
    // until fNamed next changes size.
    node->GlobalColumnsGuid = fNamed.back().Guid;
    node->SetModified(true);
  }
  return fNamed.back();
}

bool TColumnsSettingsList::Rename(const TGuid& guid, const std::string& name) {
  TColumnsSettings* named = Find(guid);
  if (named == nullptr) {
    return false;
  }
  named->Name = name;
  return true;
}

void TColumnsSettingsList::UsePrivate(TNodeItem& node, const THeaderState& shown) {
  if (node.UseOwnColumns) {
    return;
  }
  node.UseOwnColumns = true;
  // A node switching back keeps its earlier private set; only with empty order text does it copy
  // the header now shown.
  if (node.Columns.SectionsOrder.empty()) {
    CaptureColumns(shown, node.Columns);
  }
  node.SetModified(true);
}

void TColumnsSettingsList::UseShared(TNodeItem& node, const TGuid& guid) {
  if (!node.UseOwnColumns && node.GlobalColumnsGuid == guid) {
    return;
  }
  node.UseOwnColumns = false;
  node.GlobalColumnsGuid = guid;
  node.SetModified(true);
}

void TColumnsSettingsList::Delete(const TGuid& guid, const std::vector<TFolder*>& roots) {
  // Every set with the GUID is erased, including duplicates. Nodes naming it get the null GUID,
  // which ActiveFor maps to the common set.
  std::erase_if(fNamed, [&](const TColumnsSettings& s) { return s.Guid == guid; });
  for (TFolder* root : roots) {
    root->ForEach(
        [&](TNodeItem& node) {
          if (node.GlobalColumnsGuid == guid) {
            node.GlobalColumnsGuid = TGuid();
            node.SetModified(true);
          }
          return true;
        },
        true);
  }
}

bool ColumnsNeedReload(const TNodeItem* previous, const TNodeItem* next) {
  if (previous == nullptr) {
    return true;
  }
  const bool nextOwn = next != nullptr && next->UseOwnColumns;
  // A private set on the next node always reloads, because private sets have no GUID to compare. A
  // switch between private and shared also reloads.
  if (nextOwn || previous->UseOwnColumns != nextOwn) {
    return true;
  }
  // With no next node the comparison is against the null GUID, so leaving a common-set node for no
  // node needs no reload.
  const TGuid nextGuid = next != nullptr ? next->GlobalColumnsGuid : TGuid();
  return previous->GlobalColumnsGuid != nextGuid;
}

} // namespace qs
