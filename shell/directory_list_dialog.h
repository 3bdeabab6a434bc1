// shell/directory_list_dialog.h: TDirectoryListDialog, the "Directories" window opened by
// Manage... on the feed wizard's directory page, presenting forms/directory_list_editor.h:
// the user's directories with Add..., Edit... and Remove; OK writes "ocs.qsw".
//
// LoadDirectoryFile and SaveDirectoryFile read and write that file for this window and the
// wizard alike.
#pragma once

#include "forms/directory_list_editor.h"

#include <QDialog>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class QListWidget;

namespace qs {

class TApplicationSession;
class TFolder;

// LoadDirectoryFile reads the data folder's "ocs.qsw" (an empty list when there is none);
// raises Exception when it cannot be read.
std::unique_ptr<TFolder> LoadDirectoryFile(TApplicationSession& session);
// SaveDirectoryFile writes the list back (not into a read-only or damaged file); raises
// Exception when it cannot be written.
void SaveDirectoryFile(TApplicationSession& session, TFolder& list);
// ForgetDirectoryList drops what the database remembers of a list before it is freed.
void ForgetDirectoryList(TApplicationSession& session, TFolder& list);

class TDirectoryListDialog : public QDialog {
  Q_OBJECT

public:
  TDirectoryListDialog(TApplicationSession& session, QWidget* owner);
  ~TDirectoryListDialog() override;

  TDirectoryListEditor& Editor() { return *fEditor; }
  QListWidget* List() const { return fListBox; }

  // EditEntry asks for an entry's fields (a form by default); false when cancelled.
  std::function<bool(const QString& caption, TDirectoryEntry& entry)> EditEntry;
  // ShowError defaults to a message box; tests replace it.
  std::function<void(const QString& caption, const QString& text)> ShowError;

  void Add();
  void EditCurrent();
  void RemoveCurrent();
  void accept() override;

private:
  void Fill();
  // AskUntilTaken asks for the fields until take accepts them (true) or the user cancels.
  bool AskUntilTaken(const QString& caption, TDirectoryEntry entry,
                     const std::function<std::string(const TDirectoryEntry&)>& take);

  TApplicationSession& fSession;
  std::unique_ptr<TFolder> fList;
  std::unique_ptr<TDirectoryListEditor> fEditor;
  QListWidget* fListBox;
  std::vector<std::string> fRemovedFiles; // node files of removed entries, deleted on OK
};

} // namespace qs
