// shell/color_groups_dialog.h: TfrmColorGroups, the "Color groups" window, which presents
// forms/color_groups_editor.h: the list of groups, the selected group's colour and kind, and
// "Add..." and "Remove...".
#pragma once

#include "forms/color_groups_editor.h"

#include <QDialog>

#include <functional>

class QButtonGroup;
class QGroupBox;
class QLabel;
class QListWidget;
class QPushButton;

namespace qs {

class TfrmColorGroups : public QDialog {
  Q_OBJECT

public:
  TfrmColorGroups(const TColorGroups& groups, QWidget* owner);

  TColorGroupsEditor& Editor() { return fEditor; }
  // AskName asks for a new group's name (an input box by default; tests replace it); an
  // empty answer means Cancel.
  std::function<QString(const QString& suggested)> AskName;
  // ChooseColor offers the colour picker (tests replace it); an invalid colour means Cancel.
  std::function<QColor(const QColor& current)> ChooseColor;
  std::function<void(const QString& text)> ShowError;

  void Add();
  void accept() override;
  void done(int result) override;

private:
  void Refresh();
  void ShowColor();

  TColorGroupsEditor fEditor;
  bool fRefreshing = false;
  QListWidget* fList;
  QGroupBox* fProperties;
  QLabel* fNoSelection;
  QLabel* fName;
  QPushButton* fColor;
  QButtonGroup* fKind;
  QPushButton* fRemove;
};

} // namespace qs
