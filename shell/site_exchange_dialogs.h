// shell/site_exchange_dialogs.h: File > "Export Folder..." and "Import Folder...": the
// questions they ask (a folder of the Channels tree, a file and its format) and the messages
// they show, around the import and export of session/site_exchange.h.
//
// Export asks for the folder ("Select the folder for exporting:"), then for the file in a
// save dialog titled "Export whole tree" (the Channels root) or "Export Folder "<name>"",
// whose filter entry chooses the format. Import asks for the file ("Import Site Tree"), its
// filter entry again choosing the format, then for the folder that receives a new subfolder.
// Failures are shown in a box captioned "Error"; an import ends with a box saying what it
// added and which channels were already subscribed.
#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

namespace qs {

class TApplicationSession;
class TFolder;

// TFileChoice is a file dialog's answer: the file (empty when cancelled) and the index of the
// filter entry chosen.
struct TFileChoice {
  QString File;
  int Filter = -1;
};

// TSiteExchangeChoosers are the questions and messages of the two commands; DialogChoosers
// gives the program's dialogs, tests give their own answers.
struct TSiteExchangeChoosers {
  // ChooseFolder asks for a folder of root (root included), starting at current; null when
  // cancelled.
  std::function<TFolder*(QWidget* parent, const QString& prompt, TFolder& root, TFolder* current)>
      ChooseFolder;
  // ChooseSaveFile asks for a file to write, offering the filter entries ("OPML files
  // (*.opml)", ...) and the suggested name; a name typed without an extension gets the
  // chosen entry's (defaultSuffix before any is chosen).
  std::function<TFileChoice(QWidget* parent, const QString& caption, const QStringList& filters,
                            const QString& suggestedName, const QString& defaultSuffix)>
      ChooseSaveFile;
  // ChooseOpenFile asks for an existing file to read.
  std::function<TFileChoice(QWidget* parent, const QString& caption, const QStringList& filters)>
      ChooseOpenFile;
  // Tell shows a message box: an error, or what was done.
  std::function<void(QWidget* parent, bool error, const QString& caption, const QString& text)>
      Tell;
};

// DialogChoosers are QFileDialog, TFolderPickerDialog and QMessageBox.
TSiteExchangeChoosers DialogChoosers();

// ExportFilters and ImportFilters are the file dialogs' filter entries, in order. The
// synchronisation file and Unix mailboxes are not offered: those subsystems are not built.
QStringList ExportFilters();
QStringList ImportFilters();

// ExportFolderWithDialogs runs File > Export Folder...; current (the tree's selected folder,
// may be null) is where the folder question starts. True when a file was written.
bool ExportFolderWithDialogs(QWidget* parent, TApplicationSession& session, TFolder* current,
                             const TSiteExchangeChoosers& choosers = DialogChoosers());

// ImportFolderWithDialogs runs File > Import Folder...; current as for export. When a folder
// was added (the tree file is saved by then), msg::kRebuildTree is sent to the session's
// window, on which the main window rebuilds its channel tree, and the new folder is returned
// for the caller to select. Null when cancelled, failed (nothing added) or nothing was new.
TFolder* ImportFolderWithDialogs(QWidget* parent, TApplicationSession& session, TFolder* current,
                                 const TSiteExchangeChoosers& choosers = DialogChoosers());

} // namespace qs
