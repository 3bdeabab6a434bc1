// settings/color_groups.h: the colour groups, the named labels that news items can carry
// (an item names its group), and their storage under "Color Groups" in the settings store:
// one subkey per group named by its position ("0", "1", ...) with the values "Name",
// "Color" and "Kind".
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qs {

class TSettingsStore;

// How a group's colour is drawn.
enum class TColorGroupKind : int32_t { Foreground = 0, Background = 1 };

struct TColorGroup {
  std::string Name;  // unique in its list by exact comparison
  int32_t Color = 0; // blue-green-red, as stored
  TColorGroupKind Kind = TColorGroupKind::Foreground;
  bool operator==(const TColorGroup&) const = default;
};

using TColorGroups = std::vector<TColorGroup>;

inline constexpr const char* kColorGroupsKey = "Color Groups";

// DefaultColorGroups are the five groups a new installation starts with.
TColorGroups DefaultColorGroups();

// LoadColorGroups reads subkey "0", "1", ... of key until the first missing one.
TColorGroups LoadColorGroups(const TSettingsStore& store, std::string_view key = kColorGroupsKey);
// SaveColorGroups replaces the key and all its subkeys with the groups.
void SaveColorGroups(TSettingsStore& store, const TColorGroups& groups,
                     std::string_view key = kColorGroupsKey);
// StartColorGroups is what the main window loads at start: the stored groups, or the
// default ones, saved, when the store holds none yet.
TColorGroups StartColorGroups(TSettingsStore& store);

// FindColorGroup is the first group named exactly name.
const TColorGroup* FindColorGroup(const TColorGroups& groups, std::string_view name);

} // namespace qs
