// shell/newspaper_window.cpp: the newspaper window's controls, rendering and saving.
#include "shell/newspaper_window.h"

#include "model/clock.h"
#include "presentation/newspaper.h"
#include "settings/settings_store.h"
#include "settings/system_environment.h"
#include "shell/frame_news_browser.h"

#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QSpinBox>
#include <QStatusBar>
#include <QToolBar>

#include <cmath>
#include <limits>

namespace qs {
namespace {

// Settings section for the days and filter values that the constructor reads and the destructor
// writes.
constexpr char kSection[] = "Newspaper";

// Each call opens a new store on the program's settings file: the constructor reads through one,
// and the destructor writes and saves through another.
TSettingsStore Store() {
  return TSettingsStore(ProgramStoreLocation().File);
}

} // namespace

TfrmNewsPaper::TfrmNewsPaper(TNewsBrowserSetup& setup, int maxNumber, QWidget* parent)
    : QMainWindow(parent, Qt::Window), fBrowser(new TframeNewsBrowser(setup, false)),
      fDays(new QSpinBox), fFilter(new QComboBox), fStatus(new QLabel), fGauge(new QProgressBar),
      fMaxNumber(maxNumber) {
  setObjectName(QStringLiteral("frmNewsPaper"));
  // Closing the window deletes it, and that deletion runs the destructor, which stores the days,
  // the filter and the placement.
  setAttribute(Qt::WA_DeleteOnClose);
  setMinimumSize(370, 250);
  auto* bar = addToolBar(tr("Toolbar"));
  bar->setMovable(false);
  bar->addAction(tr("Save As..."), this, &TfrmNewsPaper::Save)
      ->setObjectName(QStringLiteral("ActionSave"));
  bar->addWidget(new QLabel(tr(" News Age : ")));
  fDays->setObjectName(QStringLiteral("edtDays"));
  fDays->setRange(1, 1000000000);
  fDays->setSuffix(tr(" day(s)"));
  bar->addWidget(fDays);
  fFilter->setObjectName(QStringLiteral("cbxFilter"));
  fFilter->addItems({tr("Show all"), tr("Show unread only")});
  bar->addWidget(fFilter);
  bar->addAction(tr("Refresh"), this, &TfrmNewsPaper::Refresh)
      ->setObjectName(QStringLiteral("ActionRefresh"));
  setCentralWidget(fBrowser);
  statusBar()->addWidget(fStatus, 1);
  fGauge->setMaximumWidth(120);
  fGauge->setRange(0, 100);
  statusBar()->addPermanentWidget(fGauge);

  const TSettingsStore store = Store();
  // std::max keeps a stored value below the spin box's minimum from being used; for example, a
  // stored 0 becomes 1 day.
  fDays->setValue(std::max(1, store.ReadInteger(kSection, "DaysNumber", 1)));
  // Clamping keeps the index within the two filter entries: a stored 5 selects "Show unread only"
  // (1) and a stored -3 selects "Show all" (0).
  fFilter->setCurrentIndex(std::clamp(store.ReadInteger(kSection, "FilterIndex", 0), 0, 1));
  const TWindowPlacement placement = store.RestoreWindow("NewspaperForm", 800, 600, 120, 80);
  setGeometry(placement.Left, placement.Top, placement.Width, placement.Height);

  // Each status change of the browser updates the title, the status text and the gauge.
  fBrowser->OnStatus = [this](TframeNewsBrowser*) {
    FrameStatus();
  };
  // Refreshing the page makes the newspaper again for the days chosen now.
  fBrowser->OnRefreshRequest = [this](TframeNewsBrowser*) {
    Refresh();
    return true;
  };
}

TfrmNewsPaper::~TfrmNewsPaper() {
  // fDays and fFilter are still valid here because the QWidget base destructor, which deletes the
  // child widgets, runs after this body.
  TSettingsStore store = Store();
  store.WriteInteger(kSection, "DaysNumber", fDays->value());
  store.WriteInteger(kSection, "FilterIndex", fFilter->currentIndex());
  store.SaveWindow("NewspaperForm", {geometry().x(), geometry().y(), geometry().width(),
                                     geometry().height(), isMaximized()});
  store.Save();
}

void TfrmNewsPaper::Open(std::vector<TNodeItem*> channels, const INewsFilter* criterion) {
  // The title reads the channel count before the move; after the move, channels no longer holds
  // the list.
  setWindowTitle(tr("Newspaper : %1 feeds").arg(channels.size()));
  fChannels = std::move(channels);
  // Only the pointer is kept, and every later Refresh passes it on, so the criterion must stay
  // valid while this window can refresh.
  fCriterion = criterion;
  show();
  raise();
  activateWindow();
  Refresh();
}

void TfrmNewsPaper::ApplySettings(int maxNumber) {
  fMaxNumber = maxNumber;
  fBrowser->ApplyAppearance();
  // A hidden window is not rendered now; the next Open renders with the new maximum.
  if (isVisible()) {
    Refresh();
  }
}

void TfrmNewsPaper::Refresh() {
  TNewspaperRecord record;
  // floor drops the fraction of ModelNow (10.75 becomes 10), so every refresh within the same
  // whole value uses the same reference.
  record.ReferenceDay = std::floor(ModelNow());
  record.AgeDays = fDays->value();
  // Index 1 is "Show unread only", the second entry that the constructor added.
  record.UnreadOnly = fFilter->currentIndex() == 1;
  record.MaxNumber = fMaxNumber;
  setCursor(Qt::WaitCursor);
  // The build writes into the browser's content, and ShowContent then displays that content.
  BuildGroupNewspaper(fBrowser->Content(), fChannels, record, fCriterion);
  unsetCursor();
  fBrowser->ShowContent(nullptr);
}

void TfrmNewsPaper::Save() {
  const QString file = QFileDialog::getSaveFileName(this, tr("Save As"), QString(),
                                                    tr("HTML files (*.htm *.html);;All files (*)"));
  // An empty name means the dialog was cancelled.
  if (file.isEmpty()) {
    return;
  }
  try {
    // The rendered page file is copied unchanged and replaces any existing target; std::filesystem
    // errors derive from std::exception, so they end in the warning below.
    const std::filesystem::path page = fBrowser->PageFile();
    std::filesystem::copy_file(page, file.toStdString(),
                               std::filesystem::copy_options::overwrite_existing);
  } catch (const std::exception& error) {
    QMessageBox::warning(this, tr("Error"), QString::fromStdString(error.what()));
  }
}

void TfrmNewsPaper::FrameStatus() {
  setWindowTitle(QStringLiteral("Quillstream - ") + fBrowser->Title());
  fStatus->setText(fBrowser->StatusText());
  // The gauge's range is 0 to 100, so a reported progress of 130 is shown as 100.
  fGauge->setValue(std::min(100, fBrowser->Progress()));
}

} // namespace qs
