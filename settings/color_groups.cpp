// settings/color_groups.cpp: colour groups and their storage (see color_groups.h).
#include "settings/color_groups.h"

#include "settings/settings_store.h"

#include <algorithm>

namespace qs {

namespace {

// Subkey joins key and position with a backslash: position 2 under "Color Groups" becomes "Color
// Groups\2".
std::string Subkey(std::string_view key, size_t position) {
  return std::string(key) + "\\" + std::to_string(position);
}

} // namespace

TColorGroups DefaultColorGroups() {
  using enum TColorGroupKind;
  return {{"Interesting", 0x800000, Foreground},
          {"Important", 0xFF00FF, Foreground},
          {"Hot news", 0x0000FF, Foreground},
          {"Read later", 0xFF0000, Foreground},
          {"Fun & Leisure", 0x008000, Foreground}};
}

TColorGroups LoadColorGroups(const TSettingsStore& store, std::string_view key) {
  TColorGroups groups;
  // Positions are read in order until the first missing subkey, so a gap ("0", "1", "3") ends the
  // list after "1" and later groups are lost.
  for (size_t position = 0;; ++position) {
    const std::string subkey = Subkey(key, position);
    if (!store.SectionExists(subkey)) {
      return groups;
    }
    // Only a stored 1 gives Background; any other value, or a missing one (default 0), reads as
    // Foreground.
    const int32_t kind = store.ReadInteger(subkey, "Kind", 0);
    groups.push_back({store.ReadString(subkey, "Name", ""), store.ReadInteger(subkey, "Color", 0),
                      kind == 1 ? TColorGroupKind::Background : TColorGroupKind::Foreground});
  }
}

void SaveColorGroups(TSettingsStore& store, const TColorGroups& groups, std::string_view key) {
  // The old section goes first so that no subkeys remain past the new count: saving 3 groups over
  // 5 removes "3" and "4", which LoadColorGroups would otherwise read back.
  store.DeleteSection(key);
  for (size_t position = 0; position < groups.size(); ++position) {
    const std::string subkey = Subkey(key, position);
    store.WriteString(subkey, "Name", groups[position].Name);
    store.WriteInteger(subkey, "Color", groups[position].Color);
    store.WriteInteger(subkey, "Kind", static_cast<int32_t>(groups[position].Kind));
  }
}

TColorGroups StartColorGroups(TSettingsStore& store) {
  // Only the parent key is tested, so a key with no "0" subkey loads as an empty list and the
  // defaults are not used.
  if (store.SectionExists(kColorGroupsKey)) {
    return LoadColorGroups(store);
  }
  TColorGroups groups = DefaultColorGroups();
  SaveColorGroups(store, groups);
  return groups;
}

const TColorGroup* FindColorGroup(const TColorGroups& groups, std::string_view name) {
  // The match is on Name by exact comparison and the first hit wins, so a later group with the
  // same name is never found.
  const auto found = std::ranges::find(groups, name, &TColorGroup::Name);
  return found == groups.end() ? nullptr : &*found;
}

} // namespace qs
