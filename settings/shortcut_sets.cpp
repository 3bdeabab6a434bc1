// settings/shortcut_sets.cpp: the list of shortcut sets and their storage (see
// shortcut_sets.h).
#include "settings/shortcut_sets.h"

#include "foundation/base/format.h"
#include "settings/settings_store.h"

#include <algorithm>

namespace qs {
namespace {

// IsKeySemicolon: the ";" at position is the key of "Ctrl+;" rather than a separator. It is
// when it follows the "+" after a modifier; in "Ctrl++;F9" the "+" is the key and ";" splits.
bool IsKeySemicolon(std::string_view text, size_t position) {
  return position >= 2 && text[position - 1] == '+' && text[position - 2] != '+';
}

// NextToken skips the ";" in front of the rest and takes what comes up to the next ";".
std::string NextToken(std::string_view& rest) {
  while (!rest.empty() && rest.front() == ';') {
    rest.remove_prefix(1);
  }
  size_t end = 0;
  while (end < rest.size() && (rest[end] != ';' || IsKeySemicolon(rest, end))) {
    ++end;
  }
  std::string token(rest.substr(0, end));
  rest.remove_prefix(end);
  return token;
}

} // namespace

TShortcutSet& TShortcutSets::RegisterShortcutSet(std::string_view displayName,
                                                 std::vector<TShortcutBinding> bindings) {
  auto found = std::ranges::find_if(fSets, [&](const TShortcutSet& set) {
    return EqualsNoCaseAscii(set.DisplayName, displayName);
  });
  if (found == fSets.end()) {
    found = fSets.insert(fSets.end(), TShortcutSet{std::string(displayName), {}});
  }
  for (TShortcutBinding& binding : bindings) {
    binding.DefaultPrimary = binding.Primary;
    binding.DefaultSecondary = binding.Secondary;
  }
  found->Bindings = std::move(bindings);
  return *found;
}

void LoadShortcuts(const TSettingsStore& store, std::string_view key, TShortcutSet& set) {
  for (TShortcutBinding& binding : set.Bindings) {
    binding.Primary = binding.DefaultPrimary;
    binding.Secondary = binding.DefaultSecondary;
    // Value names compare without regard to case in the store.
    if (!store.ValueExists(key, binding.Name)) {
      continue;
    }
    const std::string value = store.ReadString(key, binding.Name, "");
    std::string_view rest = value;
    binding.Primary = NextToken(rest);
    binding.Secondary = NextToken(rest);
  }
}

void SaveShortcuts(TSettingsStore& store, std::string_view key, const TShortcutSet& set) {
  store.DeleteSection(key);
  for (const TShortcutBinding& binding : set.Bindings) {
    if (!binding.IsDefault()) {
      store.WriteString(key, binding.Name, binding.Primary + ";" + binding.Secondary);
    }
  }
}

} // namespace qs
