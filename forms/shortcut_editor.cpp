// forms/shortcut_editor.cpp: the "Edit Shortcuts" window's logic (see shortcut_editor.h).
#include "forms/shortcut_editor.h"

#include "foundation/base/format.h"

#include <algorithm>
#include <cassert>

namespace qs {
namespace {

// Shares: one of a's shortcuts is also one of b's.
bool Shares(const TShortcutBinding& a, const TShortcutBinding& b) {
  // An empty key never matches, so two actions without shortcuts do not conflict.
  const auto either = [&](const std::string& key) {
    return !key.empty() && (key == b.Primary || key == b.Secondary);
  };
  return either(a.Primary) || either(a.Secondary);
}

} // namespace

// A lone "&" is dropped and "&&" becomes one "&". So "Save &As" shows as "Save As", "A&&B" as
// "A&B", and a trailing single "&" disappears.
std::string CaptionWithoutMarks(std::string_view text) {
  std::string caption;
  caption.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '&') {
      caption += text[i];
    } else if (i + 1 < text.size() && text[i + 1] == '&') {
      caption += '&';
      ++i;
    }
  }
  return caption;
}

// Each set yields its set row, then one row per distinct category in order of first appearance,
// each followed by its actions in binding order. For bindings in File, Edit, File the rows are:
// set, File, both File actions, Edit, its action.
TShortcutEditor::TShortcutEditor(std::vector<TShortcutSet> sets) : fSets(std::move(sets)) {
  for (size_t set = 0; set < fSets.size(); ++set) {
    fRows.push_back({TShortcutRowKind::Set, fSets[set].DisplayName, set, 0, std::nullopt});
    const std::vector<TShortcutBinding>& bindings = fSets[set].Bindings;
    std::vector<std::string> categories;
    for (const TShortcutBinding& binding : bindings) {
      if (std::ranges::find(categories, binding.Category) == categories.end()) {
        categories.push_back(binding.Category);
      }
    }
    for (const std::string& category : categories) {
      fRows.push_back({TShortcutRowKind::Category, category, set, 0, std::nullopt});
      for (size_t binding = 0; binding < bindings.size(); ++binding) {
        if (bindings[binding].Category == category) {
          fRows.push_back({TShortcutRowKind::Action, CaptionWithoutMarks(bindings[binding].Caption),
                           set, binding, std::nullopt});
        }
      }
    }
  }
  MarkConflicts();
}

bool TShortcutEditor::IsEditable(size_t row) const {
  return fRows[row].Kind == TShortcutRowKind::Action;
}

TShortcutBinding& TShortcutEditor::BindingOf(size_t row) {
  // Only action rows carry a meaningful Set and Binding pair; set and category rows keep Binding
  // at 0.
  assert(IsEditable(row));
  return fSets[fRows[row].Set].Bindings[fRows[row].Binding];
}

const TShortcutBinding& TShortcutEditor::BindingOf(size_t row) const {
  assert(IsEditable(row));
  return fSets[fRows[row].Set].Bindings[fRows[row].Binding];
}

const std::string& TShortcutEditor::Shortcut(size_t row, TShortcutSlot slot) const {
  static const std::string kNone;
  // A static empty string keeps the returned reference valid for rows without a binding.
  if (!IsEditable(row)) {
    return kNone;
  }
  const TShortcutBinding& binding = BindingOf(row);
  return slot == TShortcutSlot::Primary ? binding.Primary : binding.Secondary;
}

void TShortcutEditor::SetShortcut(size_t row, TShortcutSlot slot, std::string text) {
  if (!IsEditable(row)) {
    return;
  }
  // Any change, even to the same text, reruns MarkConflicts over every row.
  TShortcutBinding& binding = BindingOf(row);
  (slot == TShortcutSlot::Primary ? binding.Primary : binding.Secondary) = std::move(text);
  MarkConflicts();
}

void TShortcutEditor::RestoreDefault(size_t row) {
  if (!IsEditable(row)) {
    return;
  }
  TShortcutBinding& binding = BindingOf(row);
  binding.Primary = binding.DefaultPrimary;
  binding.Secondary = binding.DefaultSecondary;
  MarkConflicts();
}

std::string TShortcutEditor::ConflictText(size_t row) const {
  const std::optional<size_t> other = fRows[row].ConflictWith;
  return other ? Format(kConflict, fRows[*other].Text.c_str()) : std::string();
}

void TShortcutEditor::MarkConflicts() {
  // Clearing first lets a resolved conflict lose its mark.
  for (TShortcutRow& row : fRows) {
    row.ConflictWith.reset();
  }
  // Walking the pairs in row order names the first row each conflicting row shares a key with.
  for (size_t first = 0; first < fRows.size(); ++first) {
    if (!IsEditable(first)) {
      continue;
    }
    for (size_t second = first + 1; second < fRows.size(); ++second) {
      // Only action rows of the same set are compared; one key used in two sets is no conflict.
      if (!IsEditable(second) || fRows[second].Set != fRows[first].Set ||
          !Shares(BindingOf(first), BindingOf(second))) {
        continue;
      }
      // Only the first pair found sets a row's mark. If rows 3, 5 and 8 share a key, row 3 points
      // to 5, and rows 5 and 8 both point to 3.
      if (!fRows[first].ConflictWith) {
        fRows[first].ConflictWith = second;
      }
      if (!fRows[second].ConflictWith) {
        fRows[second].ConflictWith = first;
      }
    }
  }
}

} // namespace qs
