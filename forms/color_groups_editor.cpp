// forms/color_groups_editor.cpp: the "Color groups" window's logic (see color_groups_editor.h).
#include "forms/color_groups_editor.h"

#include <algorithm>

namespace qs {

TColorGroupsEditor::TColorGroupsEditor(TColorGroups groups) : fGroups(std::move(groups)) {
  // An empty list starts with no selection; otherwise position 0 is selected and its colour and
  // kind are copied into the shown fields.
  Select(fGroups.empty() ? std::nullopt : std::optional<size_t>(0));
}

std::string TColorGroupsEditor::SelectedName() const {
  return fSelected ? fGroups[*fSelected].Name : std::string();
}

void TColorGroupsEditor::Keep() {
  if (fSelected) {
    fGroups[*fSelected].Color = ShownColor;
    fGroups[*fSelected].Kind = ShownKind;
  }
}

void TColorGroupsEditor::Select(std::optional<size_t> position) {
  Keep();
  // Keep above runs while fSelected is still the old group. An out-of-range position, such as 5 in
  // a three-group list, clears the selection.
  fSelected = position && *position < fGroups.size() ? position : std::nullopt;
  if (fSelected) {
    ShownColor = fGroups[*fSelected].Color;
    ShownKind = fGroups[*fSelected].Kind;
  }
}

std::optional<std::string> TColorGroupsEditor::Add(const std::string& name) {
  if (FindColorGroup(fGroups, name) != nullptr) {
    return "Color group \"" + name + "\" already exists";
  }
  Keep();
  fGroups.push_back({name, 0, TColorGroupKind::Foreground});
  // The shown values are already kept, so clearing fSelected turns Select's own Keep into a no-op
  // before the new group's colour 0 and foreground kind are shown.
  fSelected.reset();
  Select(fGroups.size() - 1);
  return std::nullopt;
}

void TColorGroupsEditor::Remove() {
  if (!fSelected) {
    return;
  }
  const size_t position = *fSelected;
  fGroups.erase(fGroups.begin() + static_cast<std::ptrdiff_t>(position));
  // The erased group's shown values must not be kept, so the selection is cleared before Select.
  // Removing position 2 of three selects the new last group, position 1.
  fSelected.reset();
  if (!fGroups.empty()) {
    Select(std::min(position, fGroups.size() - 1));
  }
}

const TColorGroups& TColorGroupsEditor::Accept() {
  Keep();
  return fGroups;
}

} // namespace qs
