// model/search_conversion.h: the smart folders that replace the search channels of older
// databases. A search channel's words and its title, description and address switches become
// the conditions of a smart folder over the Channels tree; its other options are not kept.
//
// A search channel is kept whole (TKeptChannel, ident "SearchSite") and stores, among the
// values of any news container:
//
//   SearchString  8-bit text in the fixed code page     the words     (left out: empty)
//                 (a Unicode text is read as well)
//   InTitle       True                                  in the title  (left out: false)
//   InDesc        True                                  in the description (left out: false)
//   InURL         True                                  in the link   (left out: false)
#pragma once

#include "model/smart_folder.h"

#include <memory>
#include <optional>
#include <string>

namespace qs {

class TFolder;
class TNodeItem;

// kSearchChannelIdent is the stored ident of a search channel.
inline constexpr const char* kSearchChannelIdent = "SearchSite";

// TSearchChannelSettings is what an old search channel contributes to its smart folder.
struct TSearchChannelSettings {
  std::string Name;
  std::string SearchString; // UTF-8
  bool InTitle = true;
  bool InDescription = true;
  bool InUrl = false;
};

// BuildSearchConditions turns a search text into conditions, combined with AND when there
// are signed terms: the unsigned terms as "contains" conditions, any of which may match (at
// the top, or in a first block when there are signed terms); a block (OR) of "contains"
// conditions for each "+" term; a block (AND) of "doesn't contain" conditions for each "-"
// term, so that it occurs in none of the fields. Each term gets one condition per enabled
// field, in the order title, description, address. A search that found nothing (no term, or
// optional terms only and no field to look in) becomes one empty block, which matches no
// item: no conditions at all would match every item.
void BuildSearchConditions(TFilterState& state, const TSearchChannelSettings& search);

// ConvertSearchChannel makes the smart folder that replaces an old search channel: its
// name, syndication on, source as the filter's root and only source, the conditions of its
// search text.
std::unique_ptr<TSmartFolder> ConvertSearchChannel(const TSearchChannelSettings& search,
                                                   TFolder& source);

// ReadSearchChannelSettings reads the settings a search channel kept whole holds (see the
// table above); nullopt for any other node. A value that cannot be read counts as left out.
std::optional<TSearchChannelSettings> ReadSearchChannelSettings(const TNodeItem& node);

// ConvertSearchChannel (node) converts a search channel read from an old file; null when
// the node is no search channel.
std::unique_ptr<TSmartFolder> ConvertSearchChannel(const TNodeItem& searchChannel, TFolder& source);

} // namespace qs
