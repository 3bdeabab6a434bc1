// shell/directory_list_dialog.cpp: the "Directories" window and the file of the user's
// directories.
#include "shell/directory_list_dialog.h"

#include "model/feed_list.h"
#include "model/folder.h"
#include "session/application_session.h"
#include "storage/database.h"
#include "storage/database_format.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

#include <filesystem>

namespace qs {
namespace {

QString Text(const std::string& text) {
  return QString::fromStdString(text);
}

// AskEntry is the form of one directory's fields.
bool AskEntry(QWidget* owner, const QString& caption, TDirectoryEntry& entry) {
  // The dialog is modal and lives on the stack. The widgets belong to it through its form layout
  // and are destroyed with it.
  QDialog dialog(owner);
  dialog.setWindowTitle(caption);
  auto* title = new QLineEdit(Text(entry.Title));
  auto* url = new QLineEdit(Text(entry.Url));
  auto* logon = new QCheckBox(QObject::tr("Server requires &logon"));
  auto* user = new QLineEdit(Text(entry.User));
  auto* password = new QLineEdit(Text(entry.Password));
  password->setEchoMode(QLineEdit::Password);
  // User and password are editable only while logon is checked; the toggled connections keep this
  // in step.
  logon->setChecked(entry.Logon);
  user->setEnabled(entry.Logon);
  password->setEnabled(entry.Logon);
  QObject::connect(logon, &QCheckBox::toggled, user, &QWidget::setEnabled);
  QObject::connect(logon, &QCheckBox::toggled, password, &QWidget::setEnabled);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  auto* form = new QFormLayout(&dialog);
  form->addRow(QObject::tr("Title:"), title);
  form->addRow(QObject::tr("Address:"), url);
  form->addRow(QString(), logon);
  form->addRow(QObject::tr("Use&r:"), user);
  form->addRow(QObject::tr("&Password:"), password);
  form->addRow(buttons);
  dialog.resize(420, dialog.sizeHint().height());
  if (dialog.exec() != QDialog::Accepted) {
    return false;
  }
  // The entry is overwritten only on OK, in the order title, address, logon, user, password;
  // Cancel leaves it as it was.
  entry = {title->text().toStdString(), url->text().toStdString(), logon->isChecked(),
           user->text().toStdString(), password->text().toStdString()};
  return true;
}

} // namespace

std::unique_ptr<TFolder> LoadDirectoryFile(TApplicationSession& session) {
  auto list = std::make_unique<TFolder>();
  TDatabase& database = session.Database();
  // Pending saves are waited for before the file is read, so the load sees their result.
  session.WaitForSaves();
  database.LoadDatabase(*list, database.PathOf(kDirectoryFile), true);
  return list;
}

void SaveDirectoryFile(TApplicationSession& session, TFolder& list) {
  TDatabase& database = session.Database();
  // A read-only database or a damaged list makes saving a silent no-op.
  if (database.ReadOnly() || database.IsDamaged(list)) {
    return;
  }
  session.WaitForSaves();
  database.SaveDatabase(list, database.PathOf(kDirectoryFile), false, true);
}

void ForgetDirectoryList(TApplicationSession& session, TFolder& list) {
  session.Database().ForgetRoot(list);
}

TDirectoryListDialog::TDirectoryListDialog(TApplicationSession& session, QWidget* owner)
    : QDialog(owner), fSession(session), fListBox(new QListWidget) {
  setObjectName("DirectoryList");
  setWindowTitle(tr("Directories"));
  ShowError = [this](const QString& caption, const QString& text) {
    QMessageBox::warning(this, caption, text);
  };
  EditEntry = [this](const QString& caption, TDirectoryEntry& entry) {
    return AskEntry(this, caption, entry);
  };
  // A failed load leaves an empty list. The error is queued so its message box appears once the
  // event loop runs, after the constructor has finished.
  try {
    fList = LoadDirectoryFile(session);
  } catch (const std::exception& error) {
    fList = std::make_unique<TFolder>();
    QMetaObject::invokeMethod(
        this, [this, text = QString::fromUtf8(error.what())] { ShowError(tr("Error"), text); },
        Qt::QueuedConnection);
  }
  // The editor works on fList, so it is built only after fList is loaded or replaced.
  fEditor = std::make_unique<TDirectoryListEditor>(*fList);
  auto* add = new QPushButton(tr("Add..."));
  auto* edit = new QPushButton(tr("Edit..."));
  auto* remove = new QPushButton(tr("Remove"));
  auto* side = new QVBoxLayout;
  side->addWidget(add);
  side->addWidget(edit);
  side->addWidget(remove);
  side->addStretch(1);
  auto* row = new QHBoxLayout;
  row->addWidget(fListBox, 1);
  row->addLayout(side);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(row, 1);
  layout->addWidget(buttons);
  connect(add, &QPushButton::clicked, this, &TDirectoryListDialog::Add);
  connect(edit, &QPushButton::clicked, this, &TDirectoryListDialog::EditCurrent);
  connect(fListBox, &QListWidget::itemDoubleClicked, this, &TDirectoryListDialog::EditCurrent);
  connect(remove, &QPushButton::clicked, this, &TDirectoryListDialog::RemoveCurrent);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  // Edit and Remove need a current row; enable runs at start and on every row change.
  auto enable = [this, edit, remove] {
    edit->setEnabled(fListBox->currentRow() >= 0);
    remove->setEnabled(fListBox->currentRow() >= 0);
  };
  connect(fListBox, &QListWidget::currentRowChanged, this, enable);
  Fill();
  enable();
  resize(460, 320);
}

TDirectoryListDialog::~TDirectoryListDialog() {
  // The list is forgotten whether the window ended with OK or Cancel.
  ForgetDirectoryList(fSession, *fList);
}

void TDirectoryListDialog::Fill() {
  const int row = fListBox->currentRow();
  fListBox->clear();
  for (const TFeedList* entry : fEditor->Entries()) {
    fListBox->addItem(Text(entry->Title));
  }
  // The row is kept where possible. After removing the last of 4 entries at row 3, min(3, 2) gives
  // 2; an empty list gives -1, meaning no current row.
  fListBox->setCurrentRow(std::min(row, fListBox->count() - 1));
}

bool TDirectoryListDialog::AskUntilTaken(
    const QString& caption, TDirectoryEntry entry,
    const std::function<std::string(const TDirectoryEntry&)>& take) {
  // The form reopens with the user's last input until take accepts it (an empty refusal) or the
  // user cancels.
  while (EditEntry(caption, entry)) {
    const std::string refused = take(entry);
    if (refused.empty()) {
      Fill();
      return true;
    }
    ShowError(tr("Error"), Text(refused));
  }
  return false;
}

void TDirectoryListDialog::Add() {
  if (AskUntilTaken(tr("Add Directory"), {},
                    [this](const TDirectoryEntry& entry) { return fEditor->Add(entry); })) {
    // After a successful add the last row is selected.
    fListBox->setCurrentRow(fListBox->count() - 1);
  }
}

void TDirectoryListDialog::EditCurrent() {
  const int row = fListBox->currentRow();
  if (row < 0) {
    return;
  }
  const auto index = static_cast<size_t>(row);
  AskUntilTaken(
      tr("Edit Directory"), TDirectoryListEditor::EntryOf(*fEditor->Entries()[index]),
      [this, index](const TDirectoryEntry& entry) { return fEditor->Edit(index, entry); });
}

void TDirectoryListDialog::RemoveCurrent() {
  const int row = fListBox->currentRow();
  if (row < 0) {
    return;
  }
  // Remove hands the node back, and it is destroyed at the end of this call; its path is kept
  // first.
  const std::unique_ptr<TNodeItem> removed = fEditor->Remove(static_cast<size_t>(row));
  // The entry's node file goes with it once the list is written (OK).
  if (!removed->FileName.empty()) {
    fRemovedFiles.push_back(removed->NodeFilePath());
  }
  Fill();
}

void TDirectoryListDialog::accept() {
  // Nothing is written and no files are deleted when the editor reports no change.
  if (fEditor->Changed()) {
    try {
      SaveDirectoryFile(fSession, *fList);
    } catch (const std::exception& error) {
      ShowError(tr("Error"), QString::fromUtf8(error.what()));
      // A failed save shows the error and keeps the window open, without removing any files.
      return;
    }
    // Node files are deleted only after the list is saved. Errors are collected into ignored and
    // dropped, so a missing file does not stop the loop.
    for (const std::string& file : fRemovedFiles) {
      std::error_code ignored;
      std::filesystem::remove(file, ignored);
    }
  }
  QDialog::accept();
}

} // namespace qs
