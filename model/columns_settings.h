// model/columns_settings.h: TColumnsSettings, a news-list column layout, and the order text,
// the stored form of a header's sections.
//
// A node keeps its own layout (stored as COLUMNS_SECTIONSORDER and COLUMNS_SORTSECTION in
// its node file); named global layouts live in the settings store under the values "GUID",
// "Name", "SectionsOrder" and "SortSection" (forms/columns_settings_list.h). Applying a
// layout to a list view is the front end's part.
//
// Order text: for each section in display order, "i" and the section index, ":w" and its
// width in pixels, ":v" and "t" (visible) or "f" (hidden), ":s" and its sort mode (0 none,
// 1 ascending, 2 descending), then ",". Example: "i4:w250:vt:s0,i5:w120:vt:s0,".
#pragma once

#include "foundation/base/guid.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qs {

struct TColumnsSettings {
  TGuid Guid = TGuid::NewGuid();
  std::string Name = "no name";
  // SectionsOrder describes the order (and widths) of the news-list columns.
  std::string SectionsOrder;
  // SortSection is the sorted column.
  int32_t SortSection = 0;
};

// THeaderSection is one column of a header: its section index (what it shows), width,
// visibility and sort mode.
struct THeaderSection {
  int Index = 0;
  int Width = 0;
  bool Visible = true;
  int SortMode = 0; // 0 none, 1 ascending, 2 descending

  friend bool operator==(const THeaderSection&, const THeaderSection&) = default;
};

// FormatSectionsOrder writes the order text of sections given in display order.
std::string FormatSectionsOrder(const std::vector<THeaderSection>& sections);

// ApplySectionsOrder applies an order text to sections (in display order): entry by entry,
// the section with the entry's index moves to the entry's position and takes its width,
// visibility and sort mode. Entries that name no section, or that cannot be read, are
// skipped; sections no entry names keep their relative order after the named ones.
void ApplySectionsOrder(std::vector<THeaderSection>& sections, std::string_view text);

} // namespace qs
