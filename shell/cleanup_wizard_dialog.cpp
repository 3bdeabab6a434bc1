// shell/cleanup_wizard_dialog.cpp: the widgets of the "Cleanup Wizard" window; every decision
// is the wizard logic's (forms/cleanup_wizard.h), the window shows it.
#include "shell/cleanup_wizard_dialog.h"

#include "forms/cleanup_wizard.h"
#include "model/folder.h"
#include "model/model_roots.h"
#include "model/node_item.h"
#include "session/application_session.h"
#include "settings/configuration.h"
#include "settings/settings_store.h"
#include "settings/system_environment.h"
#include "shell/window_placement.h"
#include "storage/database.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace qs {
namespace {

// Text turns the wizard's std::string values into QStrings for the widgets, reading them as UTF-8.
QString Text(const std::string& text) {
  return QString::fromStdString(text);
}

// Explanation builds the wrapped hint shown under a radio button; the left margin of 24 indents it
// under the button's text, and the bottom margin of 8 separates it from the next option.
QLabel* Explanation(const QString& text) {
  auto* label = new QLabel(text);
  label->setWordWrap(true);
  label->setContentsMargins(24, 0, 0, 8);
  return label;
}

constexpr char kWindowName[] = "CleanupWizard";
// FillResults stores the address of each TCleanupRow on its item under kRowRole (one past
// Qt::UserRole), and RowOf reads it back.
constexpr int kRowRole = Qt::UserRole + 1;

} // namespace

TCleanupWizardDialog::TCleanupWizardDialog(TApplicationSession& session, QWidget* owner)
    : QDialog(owner, Qt::Window), fSession(session), fPoll(new QTimer(this)) {
  setObjectName(QString::fromLatin1(kWindowName));
  setWindowTitle(QString::fromUtf8(TfrmCleanupWizard::kCaption));
  setSizeGripEnabled(true);
  setAttribute(Qt::WA_DeleteOnClose);

  // The wizard works over the channels root and starts from the days value kept in the session
  // settings; its errors go through the dialog's ShowError, so a replacement set by a test also
  // catches them.
  fWizard =
      std::make_unique<TfrmCleanupWizard>(Roots().Channels(), session.Settings().DinosaursDays());
  ShowError = [this](const QString& caption, const QString& text) {
    QMessageBox::warning(this, caption, text);
  };
  fWizard->ShowError = [this](const std::string& caption, const std::string& text) {
    ShowError(Text(caption), Text(text));
  };
  fWizard->RememberDays = [this](int days) {
    RememberDays(days);
  };

  fTitle = new QLabel;
  QFont titleFont = fTitle->font();
  titleFont.setBold(true);
  titleFont.setPointSizeF(titleFont.pointSizeF() * 1.3);
  fTitle->setFont(titleFont);
  // The pages must stay in this order, because Refresh passes the wizard's ActivePage number
  // straight to setCurrentIndex and switches on the same numbers.
  fPages = new QStackedWidget;
  fPages->addWidget(BuildOptions());
  fPages->addWidget(BuildSearchOptions());
  fPages->addWidget(BuildResults());
  fPages->addWidget(BuildFinish());

  fStatus = new QLabel;
  fProgress = new QProgressBar;
  fProgress->setMaximumHeight(16);
  fStop = new QPushButton(tr("Stop"));
  fStatusRow = new QWidget;
  auto* status = new QHBoxLayout(fStatusRow);
  status->setContentsMargins(0, 0, 0, 0);
  status->addWidget(fStatus);
  status->addWidget(fProgress, 1);
  status->addWidget(fStop);
  connect(fStop, &QPushButton::clicked, this, [this] { fWizard->Stop(); });
  // While a search runs, the timer calls Poll every 100 ms; on a false result only the status row
  // is redrawn, and RefreshStatus stops the timer once the search has ended.
  connect(fPoll, &QTimer::timeout, this, [this] {
    if (!fWizard->Poll()) {
      RefreshStatus();
    }
  });

  fPrev = new QPushButton(tr("< Prev"));
  fNext = new QPushButton(tr("Next >"));
  fCancel = new QPushButton(tr("Cancel"));
  fFinish = new QPushButton(tr("Finish"));
  // Prev and Next only tell the wizard; the new page reaches the widgets when the wizard calls
  // OnChanged and Refresh runs.
  connect(fPrev, &QPushButton::clicked, this, [this] { fWizard->Prev(); });
  connect(fNext, &QPushButton::clicked, this, [this] { fWizard->Next(); });
  connect(fCancel, &QPushButton::clicked, this, &TCleanupWizardDialog::close);
  connect(fFinish, &QPushButton::clicked, this, &TCleanupWizardDialog::FinishClicked);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(fPrev);
  buttons->addWidget(fNext);
  buttons->addWidget(fCancel);
  buttons->addWidget(fFinish);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(fTitle);
  layout->addWidget(fPages, 1);
  layout->addWidget(fStatusRow);
  layout->addLayout(buttons);

  // The window gets its saved size and position under kWindowName, or 600 by 440 when none is
  // saved.
  RestorePlacement(*this, kWindowName, QSize(600, 440));

  // OnChanged is set only after every widget exists, because Refresh touches all of them; the
  // first Refresh then shows the wizard's starting page.
  fWizard->OnChanged = [this] {
    Refresh();
  };
  Refresh();
}

TCleanupWizardDialog::~TCleanupWizardDialog() {
  // A search still running stops with the wizard; it never touched the tree.
  fWizard->OnChanged = nullptr;
}

// --- Pages ---------------------------------------------------------------------------------

QWidget* TCleanupWizardDialog::BuildOptions() {
  auto* page = new QWidget;
  auto* layout = new QVBoxLayout(page);
  layout->addWidget(new QLabel(tr("Please select cleanup option:")));
  fDuplicates = new QRadioButton(tr("Remove duplicate channels"));
  fDead = new QRadioButton(tr("Remove \"dead\" channels"));
  auto* group = new QButtonGroup(page);
  group->addButton(fDuplicates);
  group->addButton(fDead);
  layout->addWidget(fDuplicates);
  layout->addWidget(
      Explanation(tr("Select this option to search for duplicate channels and remove them.")));
  layout->addWidget(fDead);
  layout->addWidget(Explanation(
      tr("\"Dead\" channel is the channel which hasn't been updated or viewed for a long time. "
         "Select this option to search for \"dead\" channels and remove them.")));
  layout->addStretch(1);
  // Only fDuplicates is connected: the two buttons are exclusive in one group, so every switch
  // toggles it, on for Duplicates and off for DeadChannels. The fRefreshing test keeps Refresh's
  // own setChecked from being written back to the wizard.
  connect(fDuplicates, &QRadioButton::toggled, this, [this](bool on) {
    if (!fRefreshing) {
      fWizard->SetKind(on ? TCleanupKind::Duplicates : TCleanupKind::DeadChannels);
    }
  });
  return page;
}

QWidget* TCleanupWizardDialog::BuildSearchOptions() {
  auto* page = new QWidget;
  auto* layout = new QVBoxLayout(page);
  layout->addWidget(new QLabel(tr("Search for channels which")));
  fBy = new QComboBox;
  // Index 0 is "updated" and 1 is "viewed"; both the handler below and Refresh map index 1 to
  // LastViewed and every other index to LastUpdated.
  fBy->addItems({tr("updated"), tr("viewed")});
  fDays = new QLineEdit;
  fDays->setObjectName(QStringLiteral("Days"));
  fDays->setMaximumWidth(70);
  auto* row = new QHBoxLayout;
  row->setContentsMargins(24, 0, 0, 0);
  row->addWidget(new QLabel(tr("hasn't been")));
  row->addWidget(fBy);
  row->addWidget(new QLabel(tr("more than")));
  row->addWidget(fDays);
  row->addWidget(new QLabel(tr("days")));
  row->addStretch(1);
  layout->addLayout(row);
  fNeverUpdated = new QCheckBox(tr("Also, search for never updated channels"));
  layout->addSpacing(8);
  layout->addWidget(fNeverUpdated);
  layout->addStretch(1);
  connect(fBy, &QComboBox::currentIndexChanged, this, [this](int index) {
    if (!fRefreshing) {
      fWizard->By = index == 1 ? TDeadChannelDate::LastViewed : TDeadChannelDate::LastUpdated;
    }
  });
  // No fRefreshing test is needed here, since textEdited fires only on typing and never on
  // Refresh's setText. The text is kept unchecked, and the wizard decides whether it accepts it.
  connect(fDays, &QLineEdit::textEdited, this,
          [this](const QString& text) { fWizard->DaysText = text.toStdString(); });
  connect(fNeverUpdated, &QCheckBox::toggled, this, [this](bool on) {
    if (!fRefreshing) {
      fWizard->IncludeNeverUpdated = on;
    }
  });
  return page;
}

QWidget* TCleanupWizardDialog::BuildResults() {
  auto* page = new QWidget;
  auto* layout = new QVBoxLayout(page);
  fResultsText = new QLabel;
  fResults = new QTreeWidget;
  fResults->setObjectName(QStringLiteral("Results"));
  fResults->setColumnCount(3);
  fResults->setUniformRowHeights(true);
  fResults->header()->setStretchLastSection(false);
  // The name and folder columns share the spare width, and the date column is sized to its
  // contents.
  fResults->header()->setSectionResizeMode(0, QHeaderView::Stretch);
  fResults->header()->setSectionResizeMode(1, QHeaderView::Stretch);
  fResults->header()->setSectionResizeMode(2, QHeaderView::ResizeToContents);
  // With CustomContextMenu, a right click emits customContextMenuRequested, which opens the Follow
  // menu below.
  fResults->setContextMenuPolicy(Qt::CustomContextMenu);
  auto* all = new QPushButton(tr("All"));
  auto* none = new QPushButton(tr("None"));
  auto* invert = new QPushButton(tr("Invert"));
  fCheckButtons = new QWidget;
  auto* checks = new QHBoxLayout(fCheckButtons);
  checks->setContentsMargins(0, 0, 0, 0);
  checks->addWidget(all);
  checks->addWidget(none);
  checks->addWidget(invert);
  checks->addStretch(1);
  layout->addWidget(fResultsText);
  layout->addWidget(fResults, 1);
  layout->addWidget(fCheckButtons);
  // These buttons change only the wizard's rows; the tree's check boxes follow when Refresh runs
  // again on the same page.
  connect(all, &QPushButton::clicked, this, [this] { fWizard->CheckAll(true); });
  connect(none, &QPushButton::clicked, this, [this] { fWizard->CheckAll(false); });
  connect(invert, &QPushButton::clicked, this, [this] { fWizard->InvertChecks(); });
  // A check box clicked, or the space bar on the focused row.
  connect(fResults, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item, int column) {
    // itemChanged also fires for text changes and for the setCheckState calls in FillResults and
    // Refresh; the fRefreshing and column tests skip those, so only a user's check reaches
    // SetChecked.
    if (fRefreshing || column != 0) {
      return;
    }
    if (const TCleanupRow* row = RowOf(item)) {
      fWizard->SetChecked(*row, item->checkState(0) == Qt::Checked);
    }
  });
  // The menu acts on the current item, not on the item under the cursor. Follow is disabled when
  // no row is current or the session has no main window.
  connect(fResults, &QTreeWidget::customContextMenuRequested, this, [this](const QPoint& at) {
    const TCleanupRow* row = RowOf(fResults->currentItem());
    QMenu menu(this);
    QAction* follow = menu.addAction(tr("Follow"));
    follow->setEnabled(row != nullptr && fSession.Window() != nullptr);
    if (menu.exec(fResults->viewport()->mapToGlobal(at)) == follow && row != nullptr) {
      TfrmCleanupWizard::Follow(*fSession.Window(), *row);
    }
  });
  return page;
}

QWidget* TCleanupWizardDialog::BuildFinish() {
  auto* page = new QWidget;
  auto* layout = new QVBoxLayout(page);
  // Any carriage returns in kFinishText are removed, so only the newline characters break the
  // label's lines.
  auto* label =
      new QLabel(QString::fromUtf8(TfrmCleanupWizard::kFinishText).remove(QLatin1Char('\r')));
  label->setWordWrap(true);
  layout->addWidget(label);
  layout->addStretch(1);
  return page;
}

// --- Showing the wizard's state --------------------------------------------------------------

void TCleanupWizardDialog::Refresh() {
  // The guard stops re-entry: setting widget states fires their signals, and a handler that
  // changes the wizard could call OnChanged and so Refresh again.
  if (fRefreshing || fWizard == nullptr) {
    return;
  }
  fRefreshing = true;
  TfrmCleanupWizard& w = *fWizard;
  const int page = w.ActivePage();
  // pageChanged must be taken before setCurrentIndex. A negative ActivePage leaves the stack on
  // whatever page it shows.
  const bool pageChanged = page >= 0 && fPages->currentIndex() != page;
  if (page >= 0) {
    fPages->setCurrentIndex(page);
  }
  fTitle->setText(Text(w.Title()));
  const TWizardButtons buttons = w.Buttons();
  fPrev->setEnabled(buttons.PrevEnabled);
  fNext->setEnabled(buttons.NextEnabled);
  fCancel->setVisible(buttons.CancelVisible);
  fCancel->setEnabled(buttons.CancelEnabled);
  fFinish->setVisible(buttons.FinishVisible);
  // Enter triggers Finish when it is shown and Next otherwise.
  fNext->setDefault(!buttons.FinishVisible);
  fFinish->setDefault(buttons.FinishVisible);

  // While a search runs, its page cannot be changed.
  fPages->currentWidget()->setEnabled(!w.Searching());
  switch (page) {
  case TfrmCleanupWizard::kOptions:
    (w.Kind() == TCleanupKind::Duplicates ? fDuplicates : fDead)->setChecked(true);
    break;
  case TfrmCleanupWizard::kSearchOptions:
    fBy->setCurrentIndex(w.By == TDeadChannelDate::LastViewed ? 1 : 0);
    if (fDays->text() != Text(w.DaysText)) {
      fDays->setText(Text(w.DaysText));
    }
    fNeverUpdated->setChecked(w.IncludeNeverUpdated);
    break;
  case TfrmCleanupWizard::kResults:
    // The list is rebuilt only when the results page is entered; while it stays, each item just
    // copies its row's Checked flag, so the row addresses stored on the items are not disturbed.
    if (pageChanged) {
      FillResults();
    } else {
      // All, None and Invert change every row's check.
      for (QTreeWidgetItemIterator it(fResults); *it != nullptr; ++it) {
        if (const TCleanupRow* row = RowOf(*it)) {
          (*it)->setCheckState(0, row->Checked ? Qt::Checked : Qt::Unchecked);
        }
      }
    }
    break;
  default:
    break;
  }
  RefreshStatus();
  fRefreshing = false;
  // The poll timer starts only after fRefreshing is cleared, at a 100 ms period.
  if (w.Searching() && !fPoll->isActive()) {
    fPoll->start(100);
  }
  // Focus moves only on a page change, so a Refresh caused by typing leaves focus where it is.
  // When the wizard refused the days text, the field takes focus with its text selected for
  // retyping.
  if (pageChanged) {
    FocusPage();
  } else if (w.DaysRefused() && page == TfrmCleanupWizard::kSearchOptions) {
    fDays->setFocus();
    fDays->selectAll();
  }
}

void TCleanupWizardDialog::RefreshStatus() {
  const TfrmCleanupWizard& w = *fWizard;
  fStatusRow->setVisible(!w.StatusText().empty());
  fStatus->setText(Text(w.StatusText()));
  fProgress->setVisible(w.Searching());
  // A maximum of at least 1 keeps the bar from showing a busy indicator: ProgressMaximum 0 would
  // give a range of 0 to 0, so it becomes 0 to 1.
  fProgress->setRange(0, std::max(w.ProgressMaximum(), 1));
  fProgress->setValue(w.ProgressPosition());
  fStop->setVisible(w.Searching());
  if (!w.Searching()) {
    fPoll->stop();
  }
}

void TCleanupWizardDialog::FillResults() {
  const TfrmCleanupWizard& w = *fWizard;
  // The first and third captions come from the wizard. With no rows, the list and the All, None
  // and Invert buttons are hidden, and only ResultsText shows.
  fResults->clear();
  fResults->setHeaderLabels({Text(w.NameColumn()), tr("Folder"), Text(w.DateColumn())});
  const bool any = !w.Rows().empty();
  fResultsText->setText(Text(w.ResultsText()));
  fResults->setVisible(any);
  fCheckButtons->setVisible(any);
  bool nested = false;
  // add is a std::function so that it can call itself for each row's children. Each item gets a
  // check box and the address of its TCleanupRow, and nested records whether any row has children.
  std::function<void(const TCleanupRow&, QTreeWidgetItem*)> add = [&](const TCleanupRow& row,
                                                                      QTreeWidgetItem* parent) {
    auto* item = parent == nullptr ? new QTreeWidgetItem(fResults) : new QTreeWidgetItem(parent);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(0, row.Checked ? Qt::Checked : Qt::Unchecked);
    item->setText(0, Text(row.Name));
    item->setText(1, Text(row.FolderPath));
    item->setText(2, Text(CleanupDateText(row.Date)));
    item->setData(0, kRowRole, QVariant::fromValue(reinterpret_cast<quintptr>(&row)));
    for (const TCleanupRow& child : row.Children) {
      nested = true;
      add(child, item);
    }
  };
  for (const TCleanupRow& row : w.Rows()) {
    add(row, nullptr);
  }
  // Expand arrows are drawn only when some row has children. The first row becomes current, so the
  // keyboard and the Follow menu have a row to work on.
  fResults->setRootIsDecorated(nested);
  fResults->expandAll();
  if (fResults->topLevelItemCount() > 0) {
    fResults->setCurrentItem(fResults->topLevelItem(0));
  }
}

const TCleanupRow* TCleanupWizardDialog::RowOf(const QTreeWidgetItem* item) const {
  if (item == nullptr) {
    return nullptr;
  }
  // Rows stay where they are until the next search, which refills the list.
  return reinterpret_cast<const TCleanupRow*>(item->data(0, kRowRole).value<quintptr>());
}

// On the results page with no rows, the hidden list cannot take focus, so focus falls through to
// Finish or Next, whichever is shown.
void TCleanupWizardDialog::FocusPage() {
  switch (fWizard->ActivePage()) {
  case TfrmCleanupWizard::kOptions:
    (fWizard->Kind() == TCleanupKind::Duplicates ? fDuplicates : fDead)->setFocus();
    break;
  case TfrmCleanupWizard::kSearchOptions:
    fBy->setFocus();
    break;
  case TfrmCleanupWizard::kResults:
    if (fResults->isVisible()) {
      fResults->setFocus();
      break;
    }
    [[fallthrough]];
  default:
    (fFinish->isVisible() ? fFinish : fNext)->setFocus();
    break;
  }
}

// --- Actions -------------------------------------------------------------------------------

void TCleanupWizardDialog::RememberDays(int days) {
  // RememberDays changes a copy of the session settings, writes the whole configuration to the
  // program's store file, and then applies the copy to the session. A failed write shows the
  // error, but the session still takes the new value for this run.
  TConfiguration settings = fSession.Settings();
  settings.SetDinosaursDays(days);
  try {
    TSettingsStore store(ProgramStoreLocation().File);
    SaveSettings(store, settings);
    store.Save();
  } catch (const std::exception& error) {
    ShowError(tr("Error"), QString::fromUtf8(error.what()));
  }
  fSession.ApplySettings(std::move(settings));
}

// The steps run in order: pending saves finish before Finish removes nodes, and the channels
// root's file is rewritten without those nodes before anyone is told of them.
void TCleanupWizardDialog::FinishClicked() {
  // Node files being written read their nodes on a worker thread.
  fSession.WaitForSaves();
  const std::vector<TNodeItem*> removed = fWizard->Finish();
  if (!removed.empty()) {
    // The tree file no longer names them; their node files go when the program ends.
    try {
      TFolder& root = Roots().Channels();
      fSession.Database().SaveDatabase(root, fSession.Database().DatabaseFileOf(root), false,
                                       false);
    } catch (const std::exception& error) {
      // The tree file still names them: their node files stay, so nothing is lost.
      for (TNodeItem* node : removed) {
        node->DeleteFileOnFree = false;
      }
      ShowError(tr("Error"), QString::fromUtf8(error.what()));
    }
  }
  // OnFinished is called even when nothing was removed, and before close, so the caller acts while
  // the dialog still exists.
  if (OnFinished) {
    OnFinished(removed);
  }
  close();
}

// QDialog::reject would only hide the window. close runs closeEvent, which stops a running search
// and saves the placement, and WA_DeleteOnClose then deletes the dialog.
void TCleanupWizardDialog::reject() {
  close();
}

// Every way of closing passes through here (Cancel, Escape, Finish and the window frame), so a
// running search is always stopped before the window goes.
void TCleanupWizardDialog::closeEvent(QCloseEvent* event) {
  fWizard->Stop();
  SavePlacement(*this, kWindowName);
  event->accept();
}

} // namespace qs
