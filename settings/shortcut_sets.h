// settings/shortcut_sets.h: shortcut sets, the user's key assignments for the commands of a
// window, and their storage in the settings store. Shortcuts are kept as key texts in Qt's
// portable form ("Ctrl+Shift+N", "F9"; "" for none); this layer only compares and stores them.
//
// A set is stored under its own section, one value per action whose shortcuts differ from
// its defaults:
//
//   | section                     | set                | value name  | value                 |
//   |-----------------------------|--------------------|-------------|-----------------------|
//   | MainForm\Shortcuts          | "Main Form"        | action name | "primary;secondary"   |
//   | Compose\Shortcuts           | "Blog Client"      | (ditto)     | (ditto)               |
//   | DownloadManager\Shortcuts   | "Download Manager" | (ditto)     | (ditto)               |
//
// An empty part means no shortcut. Reading takes two tokens, each skipping the ";" in front of
// it, so ";F9" is F9 as the primary shortcut and no secondary one. A ";" right after the "+"
// of a modifier is the key itself ("Ctrl+;;F9" is Ctrl+; and F9).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace qs {

class TSettingsStore;

// Where a window's set is listed (its display name in the editor) and stored.
struct TShortcutSetPlace {
  std::string_view DisplayName;
  std::string_view Key;
};

inline constexpr TShortcutSetPlace kMainFormShortcuts{"Main Form", "MainForm\\Shortcuts"};
inline constexpr TShortcutSetPlace kComposeShortcuts{"Blog Client", "Compose\\Shortcuts"};
inline constexpr TShortcutSetPlace kDownloadManagerShortcuts{"Download Manager",
                                                             "DownloadManager\\Shortcuts"};

// One changeable action of a set: the action's current shortcuts and those it was created
// with.
struct TShortcutBinding {
  std::string Name;     // the action's name, the value name in the settings store
  std::string Category; // never empty: actions without a category are not in a set
  std::string Caption;  // the action's text, "&" marks included
  std::string Primary;
  std::string Secondary;
  std::string DefaultPrimary;
  std::string DefaultSecondary;

  bool IsDefault() const { return Primary == DefaultPrimary && Secondary == DefaultSecondary; }
  bool operator==(const TShortcutBinding&) const = default;
};

struct TShortcutSet {
  std::string DisplayName;
  std::vector<TShortcutBinding> Bindings;
};

// TShortcutSets is the program's list of sets in registration order.
class TShortcutSets {
public:
  // RegisterShortcutSet finds the set named displayName (ASCII case ignored) or appends a
  // new one, gives it the bindings and records their current shortcuts as their defaults.
  // A window created again thus gets its entry back with defaults from its new actions.
  TShortcutSet& RegisterShortcutSet(std::string_view displayName,
                                    std::vector<TShortcutBinding> bindings);

  const std::vector<TShortcutSet>& Sets() const { return fSets; }
  std::vector<TShortcutSet>& Sets() { return fSets; }

private:
  std::vector<TShortcutSet> fSets;
};

// LoadShortcuts gives every binding its defaults back, then takes the shortcuts stored under
// key for each binding whose name is a value name there (ASCII case ignored). Values naming
// no binding are ignored.
void LoadShortcuts(const TSettingsStore& store, std::string_view key, TShortcutSet& set);
// SaveShortcuts replaces the section key with one value for each binding that differs from
// its defaults.
void SaveShortcuts(TSettingsStore& store, std::string_view key, const TShortcutSet& set);

} // namespace qs
