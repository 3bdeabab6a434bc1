// forms/columns_editor.h: TColumnsEditor, the logic of the "Columns" window: a header's
// sections in display order, each checked when visible, the selected section whose width the
// width box shows, and moving the selected section up and down. OK takes Sections() as the
// header's new layout; Cancel drops the editor.
#pragma once

#include "model/columns_settings.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qs {

class TColumnsEditor {
public:
  static constexpr const char* kCaption = "Columns";
  static constexpr const char* kPrompt =
      "Check the columns that you would like visible in the news list.";
  static constexpr const char* kWidthBefore = "The selected column should be";
  static constexpr const char* kWidthAfter = "pixels wide";

  // sections are the header's sections in display order.
  explicit TColumnsEditor(std::vector<THeaderSection> sections);

  // Sections is the layout so far: display order, visibility and width of every section.
  const std::vector<THeaderSection>& Sections() const { return fSections; }
  std::optional<size_t> Selected() const { return fSelected; }
  // Select makes the section at position the selected one (none when out of range).
  void Select(std::optional<size_t> position);

  // SetVisible checks or clears the section at position; Toggle inverts it (a double-click).
  void SetVisible(size_t position, bool visible);
  void Toggle(size_t position);

  // WidthText is what the width box shows: the selected section's width (empty without a
  // selection). WidthTyped gives the selected section the width typed when the text is an
  // integer; other text changes nothing.
  std::string WidthText() const;
  void WidthTyped(std::string_view text);

  // "Move up" and "Move down" are enabled when the selected section has a neighbour in that
  // direction; moving keeps the moved section selected.
  bool MoveUpEnabled() const;
  bool MoveDownEnabled() const;
  void MoveUp();
  void MoveDown();

private:
  std::vector<THeaderSection> fSections;
  std::optional<size_t> fSelected;
};

} // namespace qs
