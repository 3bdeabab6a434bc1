// forms/columns_settings_list.h: the news list's sections and the column sets that remember
// their order, widths, visibility and sort: the header state kept under a settings key, the
// common set and the named sets, and which set a node uses.
//
// Settings layout:
//
//   | key                                   | values                                          |
//   |---------------------------------------|-------------------------------------------------|
//   | MainForm\NewsHeader (a header state)  | "SectionsOrder" (order text), "Sort N" for each |
//   |                                       | section N (its sort mode), "SortSection"        |
//   | MainForm\NewsListColumns\0, \1, ...   | "GUID", "Name", "SectionsOrder", "SortSection"  |
//   | MainForm\SiteHeader1 (a header state) | the channel tree's columns                      |
//
// Named sets are numbered consecutively; reading stops at the first missing number.
#pragma once

#include "model/columns_settings.h"

#include <string>
#include <string_view>
#include <vector>

namespace qs {

class TFolder;
class TNodeItem;
class TSettingsStore;

// The news list's sections by index.
enum class TNewsSection {
  Flag,
  Watch,
  Content,
  Attachments,
  Headline,
  Author,
  Received,
  Created,
  Modified,
  LastPresent,
  Category,
  Channel,
  ReadToggler,
};
inline constexpr int kNewsSectionCount = 13;

// NewsSectionCaption is the header caption of a section ("Flag", ..., "Read Toggler").
const char* NewsSectionCaption(TNewsSection section);
// IsPictureSection: the cell shows a picture (Flag, Watch, Content, Attachments, Read Toggler).
bool IsPictureSection(TNewsSection section);

// THeaderState is a header's sections in display order and its sort section.
struct THeaderState {
  std::vector<THeaderSection> Sections;
  int SortSection = 0;

  // SortMode is the sort mode of the sort section (0 when it has none).
  int SortMode() const;
  const THeaderSection* Find(int index) const;
  THeaderSection* Find(int index);
  // SortBy makes index the sort section with the mode, clearing the other sections' modes.
  void SortBy(int index, int mode);
  friend bool operator==(const THeaderState&, const THeaderState&) = default;
};

// DefaultNewsHeader: all thirteen sections, "Read Toggler" shown before "Headline"; visible
// are 0-5, 8 and 12; sorted by section 8 ("Modified") descending.
THeaderState DefaultNewsHeader();

// ReadHeaderState applies the header state stored under key; nothing happens (false) when the
// key does not exist. Every section takes its stored sort mode (0 when absent) and, when
// "SortSection" is stored, the sort section becomes the highest-numbered section with a
// sort mode (section 0 when none has one).
bool ReadHeaderState(const TSettingsStore& store, std::string_view key, THeaderState& header);
void WriteHeaderState(TSettingsStore& store, std::string_view key, const THeaderState& header);

// CaptureColumns writes the header into a column set; ApplyColumns lays a column set over the
// default header (an empty set leaves the default).
void CaptureColumns(const THeaderState& header, TColumnsSettings& settings);
THeaderState ApplyColumns(const TColumnsSettings& settings);

inline constexpr const char* kNewsHeaderKey = "MainForm\\NewsHeader";
inline constexpr const char* kNewsListColumnsKey = "MainForm\\NewsListColumns";
// The channel tree's header state.
inline constexpr const char* kSiteHeaderKey = "MainForm\\SiteHeader1";

// TColumnsSettingsList is the common set and the named sets.
class TColumnsSettingsList {
public:
  // Load reads the common set from "MainForm\NewsHeader" and the named sets.
  void Load(const TSettingsStore& store);
  // Save writes the common set as header state and replaces the named sets.
  void Save(TSettingsStore& store) const;

  TColumnsSettings& Common() { return fCommon; }
  const std::vector<TColumnsSettings>& Named() const { return fNamed; }
  // Find is the named set with the GUID, or null.
  TColumnsSettings* Find(const TGuid& guid);

  // ActiveFor is the set a node uses: its private set when it keeps private settings, else
  // the named set it names when that exists, else the common set (also for no node).
  TColumnsSettings& ActiveFor(TNodeItem* node);

  // SaveAs creates a named set from the header and makes node (if any) use it.
  TColumnsSettings& SaveAs(const std::string& name, const THeaderState& header, TNodeItem* node);
  // Rename gives the named set with the GUID a new name; false when there is no such set.
  bool Rename(const TGuid& guid, const std::string& name);
  // Delete removes a named set; every node below the roots that names it goes back to the
  // common set.
  void Delete(const TGuid& guid, const std::vector<TFolder*>& roots);

  // UsePrivate makes the node keep its own columns: the private set it kept, or the shown
  // header when it kept none. UseShared makes it use the named set with the GUID (the null
  // GUID: the common set). Either marks the node modified when its choice changes.
  void UsePrivate(TNodeItem& node, const THeaderState& shown);
  void UseShared(TNodeItem& node, const TGuid& guid);

private:
  TColumnsSettings fCommon{TGuid(), "no name", {}, 0};
  std::vector<TColumnsSettings> fNamed;
};

// ColumnsNeedReload: moving from previous to next node must reload the list header: no
// previous node, next keeps private settings, exactly one keeps them, or their named sets
// differ.
bool ColumnsNeedReload(const TNodeItem* previous, const TNodeItem* next);

} // namespace qs
