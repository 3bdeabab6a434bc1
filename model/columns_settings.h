// model/columns_settings.h: TColumnsSettings, a news-list column layout.
//
// A node keeps its own layout (stored as COLUMNS_SECTIONSORDER and COLUMNS_SORTSECTION in
// its node file); named global layouts live in the settings store under the values "GUID",
// "Name", "SectionsOrder" and "SortSection". Applying a layout to a list view is the
// front end's part.
#pragma once

#include "foundation/base/guid.h"

#include <cstdint>
#include <string>

namespace qs {

struct TColumnsSettings {
  TGuid Guid = TGuid::NewGuid();
  std::string Name = "no name";
  // SectionsOrder describes the order (and widths) of the news-list columns.
  std::string SectionsOrder;
  // SortSection is the sorted column.
  int32_t SortSection = 0;
};

} // namespace qs
