// shell/folder_picker_dialog.h: TFolderPickerDialog, the small window that asks for one folder
// of a tree (the root included) under a prompt, as File > Export Folder... and Import
// Folder... do: the prompt, the folders as a tree, OK and Cancel.
#pragma once

#include <QDialog>

class QTreeWidget;

namespace qs {

class TFolder;

class TFolderPickerDialog : public QDialog {
  Q_OBJECT

public:
  // The folders of root are listed (plain folders only: no smart folders or other kinds),
  // with current (or, when it is not below root, root itself) selected.
  TFolderPickerDialog(const QString& prompt, TFolder& root, TFolder* current, QWidget* parent);

  // Folder is the selected folder (null when none is selected).
  TFolder* Folder() const;
  QTreeWidget* Folders() const { return fFolders; }

  // PickFolder shows the window and returns the folder chosen with OK; null when cancelled.
  static TFolder* PickFolder(QWidget* parent, const QString& prompt, TFolder& root,
                             TFolder* current);

private:
  QTreeWidget* fFolders;
};

} // namespace qs
