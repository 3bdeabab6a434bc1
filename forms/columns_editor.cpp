// forms/columns_editor.cpp: the "Columns" window's sections, selection, widths and moves.
#include "forms/columns_editor.h"

#include "forms/number_field.h"

#include <limits>
#include <utility>

namespace qs {

TColumnsEditor::TColumnsEditor(std::vector<THeaderSection> sections)
    : fSections(std::move(sections)) {}

void TColumnsEditor::Select(std::optional<size_t> position) {
  // A position past the end clears the selection rather than keeping the old one, so WidthText
  // becomes empty and both moves are disabled.
  fSelected = position && *position < fSections.size() ? position : std::nullopt;
}

void TColumnsEditor::SetVisible(size_t position, bool visible) {
  if (position < fSections.size()) {
    fSections[position].Visible = visible;
  }
}

void TColumnsEditor::Toggle(size_t position) {
  if (position < fSections.size()) {
    fSections[position].Visible = !fSections[position].Visible;
  }
}

std::string TColumnsEditor::WidthText() const {
  return fSelected ? std::to_string(fSections[*fSelected].Width) : std::string();
}

void TColumnsEditor::WidthTyped(std::string_view text) {
  if (!fSelected) {
    return;
  }
  const TNumberField field = ParseNumberField(text, std::numeric_limits<int32_t>::min());
  // When ParseNumberField yields no Value, the section keeps its width.
  if (field.Value) {
    fSections[*fSelected].Width = *field.Value;
  }
}

bool TColumnsEditor::MoveUpEnabled() const {
  return fSelected && *fSelected > 0;
}

bool TColumnsEditor::MoveDownEnabled() const {
  // Writing fSelected + 1 < size avoids computing size - 1 on an empty list. With 4 sections, only
  // positions 0 to 2 can move down.
  return fSelected && *fSelected + 1 < fSections.size();
}

void TColumnsEditor::MoveUp() {
  if (MoveUpEnabled()) {
    std::swap(fSections[*fSelected], fSections[*fSelected - 1]);
    // The selection follows the section: moving position 3 up swaps it with 2 and selects 2, so
    // repeated presses keep moving the same section.
    --*fSelected;
  }
}

void TColumnsEditor::MoveDown() {
  if (MoveDownEnabled()) {
    std::swap(fSections[*fSelected], fSections[*fSelected + 1]);
    ++*fSelected;
  }
}

} // namespace qs
