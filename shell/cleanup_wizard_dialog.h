// shell/cleanup_wizard_dialog.h: TCleanupWizardDialog, the "Cleanup Wizard" window (Tools >
// Cleanup...), which presents forms/cleanup_wizard.h: one widget per page, the title, the
// buttons, and the status line, progress bar and Stop of a running search. Finish removes
// the checked channels and saves the channel tree's file.
#pragma once

#include <QDialog>

#include <functional>
#include <memory>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class QTimer;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;

namespace qs {

class TApplicationSession;
class TNodeItem;
class TfrmCleanupWizard;
struct TCleanupRow;

class TCleanupWizardDialog : public QDialog {
  Q_OBJECT

public:
  // owner is the main window (Follow sends it 1164 through the session's notifier).
  TCleanupWizardDialog(TApplicationSession& session, QWidget* owner);
  ~TCleanupWizardDialog() override;

  TfrmCleanupWizard& Wizard() { return *fWizard; }

  // The buttons and the results list, for tests and the keyboard.
  QPushButton* PrevButton() const { return fPrev; }
  QPushButton* NextButton() const { return fNext; }
  QPushButton* CancelButton() const { return fCancel; }
  QPushButton* FinishButton() const { return fFinish; }
  QPushButton* StopButton() const { return fStop; }
  QTreeWidget* Results() const { return fResults; }

  // ShowError defaults to a message box; tests replace it.
  std::function<void(const QString& caption, const QString& text)> ShowError;
  // OnFinished is told of the channels Finish removed.
  std::function<void(const std::vector<TNodeItem*>& removed)> OnFinished;

  // Refresh shows the wizard's state.
  void Refresh();

protected:
  void closeEvent(QCloseEvent* event) override;
  // Escape closes the window as Cancel does.
  void reject() override;

private:
  QWidget* BuildOptions();
  QWidget* BuildSearchOptions();
  QWidget* BuildResults();
  QWidget* BuildFinish();
  void FillResults();
  void RefreshStatus();
  void RememberDays(int days);
  void FinishClicked();
  const TCleanupRow* RowOf(const QTreeWidgetItem* item) const;
  void FocusPage();

  TApplicationSession& fSession;
  std::unique_ptr<TfrmCleanupWizard> fWizard;
  bool fRefreshing = false;
  QTimer* fPoll;

  QLabel* fTitle;
  QStackedWidget* fPages;
  QPushButton* fPrev;
  QPushButton* fNext;
  QPushButton* fCancel;
  QPushButton* fFinish;
  // The status line of a running search.
  QWidget* fStatusRow;
  QLabel* fStatus;
  QProgressBar* fProgress;
  QPushButton* fStop;
  // Cleanup Options
  QRadioButton* fDuplicates = nullptr;
  QRadioButton* fDead = nullptr;
  // Search Options
  QComboBox* fBy = nullptr;
  QLineEdit* fDays = nullptr;
  QCheckBox* fNeverUpdated = nullptr;
  // Search Results
  QLabel* fResultsText = nullptr;
  QTreeWidget* fResults = nullptr;
  QWidget* fCheckButtons = nullptr;
};

} // namespace qs
