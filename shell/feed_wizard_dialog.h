// shell/feed_wizard_dialog.h: TFeedWizardDialog, the "Add Newsfeed Channel" window, which
// presents the wizard logic of forms/rss_site_wiz.h: one widget per page of the wizard, the
// title, the buttons, and the messages of the wizard's own downloads. RunFeedWizard opens it
// from the main window, a forwarded command line or dropped addresses.
//
// The window frees itself once it is closed and every feed it was verifying has reported
// the end of its update; it never frees a channel an update thread still uses.
#pragma once

#include "foundation/base/notifier.h"

#include <QDialog>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class QAbstractButton;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QTimer;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class QTreeWidget;

namespace qs {

class TApplicationSession;
class TFolder;
class TSite;
class TWindowNotifier;
class TfrmRSSSiteWiz;

class TFeedWizardDialog : public QDialog {
  Q_OBJECT

public:
  // owner is the main window (it gets 1139, 1174 and 1185 through the session's notifier).
  TFeedWizardDialog(TApplicationSession& session, TFolder* target, QWidget* owner);
  ~TFeedWizardDialog() override;

  TfrmRSSSiteWiz& Wizard() { return *fWizard; }

  // The buttons, for tests and the keyboard.
  QPushButton* PrevButton() const { return fPrev; }
  QPushButton* NextButton() const { return fNext; }
  QPushButton* CancelButton() const { return fCancel; }
  QPushButton* FinishButton() const { return fFinish; }
  QWidget* Page(int page) const;

  // ShowError and Ask default to message boxes; tests replace them.
  std::function<void(const QString& caption, const QString& text)> ShowError;
  std::function<bool(const QString& caption, const QString& text)> Ask;
  // ChooseFile asks for a directory file (Browse...); empty when the user cancelled.
  std::function<QString(const QString& filter)> ChooseFile;
  // OpenManage opens the place where the user's directories are edited (Manage...); the
  // list is read again when it returns.
  std::function<void()> OpenManage;
  // OnFinished is told of the channels Finish created.
  std::function<void(const std::vector<TSite*>& channels)> OnFinished;

  // Refresh shows the wizard's state.
  void Refresh();

protected:
  void closeEvent(QCloseEvent* event) override;
  void reject() override;

private:
  QWidget* BuildStart();
  QWidget* BuildSearch();
  QWidget* BuildWeblog();
  QWidget* BuildLocation();
  QWidget* BuildName();
  QWidget* BuildDirectory();
  QWidget* BuildSelect();
  QWidget* BuildVerify();
  QWidget* BuildProperties();
  QWidget* BuildFolder();
  QWidget* BuildFinish();
  QWidget* StatusRow(QLabel*& status, QProgressBar*& progress, QPushButton*& stop);
  void FillFolders();
  void RefreshProperties();
  void RefreshVerify();
  void RefreshDirectory();
  // ShowStatusRow shows the status line, progress bar and Stop of the active page.
  void ShowStatusRow(QLabel* status, QProgressBar* progress, QPushButton* stop, int maximum);
  void RefreshSelect();
  void ShowDetails();
  // LoadDirectoryList reads the user's directories from the data folder; SaveDirectoryList
  // writes them back when they changed.
  void LoadDirectoryList();
  void SaveDirectoryList();
  void ManageDirectories();
  void FinishClicked();
  void CreateFolder();
  void SaveTree();
  void FocusPage();

  TApplicationSession& fSession;
  std::unique_ptr<TWindowNotifier> fNotifier;
  std::unique_ptr<TfrmRSSSiteWiz> fWizard;
  bool fClosing = false;
  bool fRefreshing = false;

  QLabel* fTitle;
  QStackedWidget* fPages;
  QPushButton* fPrev;
  QPushButton* fNext;
  QPushButton* fCancel;
  QPushButton* fFinish;
  QPushButton* fSaveDefault;

  // Start
  QRadioButton* fChoices[4] = {};
  QLabel* fDirectoryNote = nullptr;
  // Search
  QComboBox* fEngine = nullptr;
  QLabel* fEngineDescription = nullptr;
  QPushButton* fEngineLink = nullptr;
  QLineEdit* fKeywords = nullptr;
  QLineEdit* fSearchUrl = nullptr;
  // Weblog
  QComboBox* fProvider = nullptr;
  QLineEdit* fUserName = nullptr;
  QLineEdit* fBlogName = nullptr;
  QComboBox* fFormat = nullptr;
  QLineEdit* fWeblogUrl = nullptr;
  // Location
  QLineEdit* fAddress = nullptr;
  QCheckBox* fLogon = nullptr;
  QLineEdit* fUser = nullptr;
  QLineEdit* fPassword = nullptr;
  QCheckBox* fVerifyAddress = nullptr;
  QLabel* fLocationStatus = nullptr;
  QProgressBar* fLocationProgress = nullptr;
  QPushButton* fLocationStop = nullptr;
  // Name
  QLineEdit* fName = nullptr;
  QLabel* fFixupNote = nullptr;
  // Directory
  QListWidget* fDirectories = nullptr;
  QLineEdit* fDirectoryAddress = nullptr;
  QPushButton* fOpenDirectory = nullptr;
  QPushButton* fManage = nullptr;
  QCheckBox* fUseCached = nullptr;
  QLabel* fDirectoryStatus = nullptr;
  QProgressBar* fDirectoryProgress = nullptr;
  QPushButton* fDirectoryStop = nullptr;
  // Select
  QTreeWidget* fSelectTree = nullptr;
  QPlainTextEdit* fDetails = nullptr;
  QLineEdit* fSearch = nullptr;
  QTimer* fSearchTimer = nullptr;
  std::vector<const void*> fShownRows; // what the tree shows (channel and feed of each row)
  // Verify
  QTreeWidget* fRows = nullptr;
  QCheckBox* fVerifyChannels = nullptr;
  QLabel* fVerifyStatus = nullptr;
  QProgressBar* fVerifyProgress = nullptr;
  QPushButton* fVerifyStop = nullptr;
  // Properties
  QCheckBox* fParentSchedule = nullptr;
  QCheckBox* fCheckEnabled = nullptr;
  QLineEdit* fCheckD = nullptr;
  QLineEdit* fCheckH = nullptr;
  QLineEdit* fCheckM = nullptr;
  QLabel* fPeriodLabel = nullptr;
  QCheckBox* fDeleteNews = nullptr;
  QRadioButton* fByDays = nullptr;
  QRadioButton* fByNumber = nullptr;
  QLineEdit* fStoreDays = nullptr;
  QLineEdit* fStoreNum = nullptr;
  QCheckBox* fShowPopup = nullptr;
  QCheckBox* fShowSummary = nullptr;
  QCheckBox* fShowTicker = nullptr;
  // Folder
  QTreeWidget* fFolders = nullptr;
};

// RunFeedWizard opens the wizard (not modal) for the given addresses (none: at its start
// page; one: at its location page, with names[0] as the name; several: verifying them all)
// with target as the folder that receives the channels.
TFeedWizardDialog* RunFeedWizard(QWidget* owner, TApplicationSession& session, TFolder* target,
                                 const std::vector<std::string>& addresses, bool directory,
                                 const std::vector<std::string>& names);

} // namespace qs
