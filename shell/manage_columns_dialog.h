// shell/manage_columns_dialog.h: TfrmManageColumns, the "Manage Columns Settings" window: the
// named column sets, "Rename" (asking the new name) and "Delete" (nodes that named the set go
// back to the common set). Each change takes effect at once; "Close" ends the window.
#pragma once

#include <QDialog>

#include <functional>
#include <optional>
#include <vector>

class QListWidget;
class QPushButton;

namespace qs {

class TColumnsSettingsList;
class TFolder;

// AskNameBox asks for a name in an input box; nothing when cancelled or left blank.
std::optional<QString> AskNameBox(QWidget* parent, const QString& title, const QString& text);

class TfrmManageColumns : public QDialog {
  Q_OBJECT

public:
  // roots are the trees whose nodes may name a set.
  TfrmManageColumns(TColumnsSettingsList& sets, std::vector<TFolder*> roots, QWidget* owner);

  // AskName asks for the selected set's new name, given its name (an input box captioned
  // "New Name" by default; tests replace it).
  std::function<std::optional<QString>(const QString& name)> AskName;

  void Rename();
  void Delete();

private:
  void FillList();

  TColumnsSettingsList& fSets;
  std::vector<TFolder*> fRoots;
  QListWidget* fList;
  QPushButton* fRename;
  QPushButton* fDelete;
};

} // namespace qs
