// shell/shortcut_editor_dialog.h: TfrmShortcutEditor, the "Edit Shortcuts" window, which
// presents forms/shortcut_editor.h: a tree of the sets, their categories and actions with
// each action's primary and secondary shortcut edited in place, conflicting rows in red with
// the conflict as their tool tip and, for the focused row, below the tree; "Restore Default",
// OK and Cancel.
#pragma once

#include "forms/shortcut_editor.h"
#include "shell/action_shortcuts.h"

#include <QDialog>

#include <vector>

class QLabel;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace qs {

class TSettingsStore;

class TfrmShortcutEditor : public QDialog {
  Q_OBJECT

public:
  // The columns of the tree.
  enum TColumn { ActionColumn = 0, PrimaryColumn = 1, SecondaryColumn = 2 };

  TfrmShortcutEditor(const TShownShortcuts& shown, QWidget* owner);

  TShortcutEditor& Editor() { return fEditor; }
  QTreeWidget* Tree() { return fTree; }
  // ItemOf is the tree item of a row of Editor().Rows().
  QTreeWidgetItem* ItemOf(size_t row) { return fItems[row]; }

  // RestoreDefault gives the focused action row its default shortcuts.
  void RestoreDefault();

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void Commit(size_t row, TShortcutSlot slot, const QKeySequence& keys);
  void Refresh();
  void ShowCurrent();
  std::optional<size_t> CurrentRow() const;

  TShortcutEditor fEditor;
  QTreeWidget* fTree;
  QPushButton* fRestore;
  QLabel* fConflict;                    // the focused row's conflict
  std::vector<QTreeWidgetItem*> fItems; // fItems[i] shows fEditor.Rows()[i]
};

// EditShortcuts opens the editor on every set whose window exists. OK gives the actions their
// new shortcuts, writes each shown set under its key in store and returns true; the caller
// then saves the store. Cancel changes nothing and returns false.
bool EditShortcuts(QWidget* parent, TSettingsStore& store);

} // namespace qs
