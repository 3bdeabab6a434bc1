// forms/color_groups_editor.h: TColorGroupsEditor, the logic of the "Color groups" window:
// a copy of the program's colour groups, the selected group whose colour and kind the
// properties box shows, and adding and removing groups. OK hands the copy back to the main
// window; Cancel drops it.
#pragma once

#include "settings/color_groups.h"

#include <optional>
#include <string>

namespace qs {

class TColorGroupsEditor {
public:
  static constexpr const char* kCaption = "Color groups";
  static constexpr const char* kNoSelection = "No color group selected";
  static constexpr const char* kNewTitle = "New color group";
  static constexpr const char* kNewPrompt = "Name";
  static constexpr const char* kDefaultName = "(noname)";

  explicit TColorGroupsEditor(TColorGroups groups);

  const TColorGroups& Groups() const { return fGroups; }
  std::optional<size_t> Selected() const { return fSelected; }
  // The properties box shows the selected group's name, colour and kind; with no
  // selection it is hidden and kNoSelection shows, and "Remove..." is disabled.
  bool PropertiesVisible() const { return fSelected.has_value(); }
  bool RemoveEnabled() const { return fSelected.has_value(); }
  std::string SelectedName() const;

  // The colour and kind the properties box shows; they go into the selected group when
  // another is selected and on OK.
  int32_t ShownColor = 0;
  TColorGroupKind ShownKind = TColorGroupKind::Foreground;

  // Select first keeps what the box shows for the group selected so far, then shows the
  // group at position (none when out of range).
  void Select(std::optional<size_t> position);
  // Add appends and selects a group named name with colour 0 and foreground kind; a name
  // already taken (exact comparison) is refused with the message returned.
  std::optional<std::string> Add(const std::string& name);
  // Remove drops the selected group and selects the one now at its position, or the
  // previous one when the last was removed.
  void Remove();
  // Accept keeps what the box shows and returns the edited list.
  const TColorGroups& Accept();

private:
  void Keep();
  TColorGroups fGroups;
  std::optional<size_t> fSelected;
};

} // namespace qs
