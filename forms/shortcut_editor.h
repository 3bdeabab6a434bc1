// forms/shortcut_editor.h: TShortcutEditor, the logic of the "Edit Shortcuts" window: the rows
// of its tree (each set, its categories, their actions), the two shortcuts of each action row,
// the conflicts between actions of one set, and "Restore Default". It works on a copy of the
// sets; OK hands the edited copy back to the window, which gives it to the actions.
#pragma once

#include "settings/shortcut_sets.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qs {

enum class TShortcutRowKind { Set, Category, Action };
enum class TShortcutSlot { Primary, Secondary };

// One row of the tree. A set row stands at the top; each category row below the set row
// before it; each action row below the category row before it.
struct TShortcutRow {
  TShortcutRowKind Kind = TShortcutRowKind::Set;
  std::string Text;   // the set's display name, the category, or the action's caption
  size_t Set = 0;     // the row's set in Sets()
  size_t Binding = 0; // action rows: the binding in that set
  std::optional<size_t> ConflictWith; // action rows: the first row sharing a shortcut
};

class TShortcutEditor {
public:
  static constexpr const char* kCaption = "Edit Shortcuts";
  static constexpr const char* kConflict = "Conflict with '%s'";

  explicit TShortcutEditor(std::vector<TShortcutSet> sets);

  const std::vector<TShortcutRow>& Rows() const { return fRows; }
  // Sets holds the shortcuts as edited so far; OK gives them to the actions.
  const std::vector<TShortcutSet>& Sets() const { return fSets; }

  // Only action rows can be edited.
  bool IsEditable(size_t row) const;
  // Shortcut is the row's key text ("" for none, and for rows that are not action rows).
  const std::string& Shortcut(size_t row, TShortcutSlot slot) const;
  // SetShortcut changes an action row's shortcut and marks the conflicts anew.
  void SetShortcut(size_t row, TShortcutSlot slot, std::string text);
  // RestoreDefault gives an action row its default shortcuts back and marks the conflicts anew.
  void RestoreDefault(size_t row);

  bool IsConflicting(size_t row) const { return fRows[row].ConflictWith.has_value(); }
  // ConflictText names the other action ("Conflict with 'Open'"), or is empty.
  std::string ConflictText(size_t row) const;

private:
  TShortcutBinding& BindingOf(size_t row);
  const TShortcutBinding& BindingOf(size_t row) const;
  void MarkConflicts();

  std::vector<TShortcutSet> fSets;
  std::vector<TShortcutRow> fRows;
};

// CaptionWithoutMarks is an action's text as a row shows it: the "&" before a mnemonic
// letter dropped and "&&" shown as "&".
std::string CaptionWithoutMarks(std::string_view text);

} // namespace qs
