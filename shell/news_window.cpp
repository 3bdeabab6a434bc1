// shell/news_window.cpp: the news window's browser, status bar, place on the screen and the
// way it opens (see news_window.h).
#include "shell/news_window.h"

#include "forms/news_activation.h"
#include "settings/settings_store.h"
#include "settings/system_environment.h"
#include "shell/frame_news_browser.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QProgressBar>
#include <QScreen>
#include <QStatusBar>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <algorithm>

namespace qs {
namespace {

constexpr char kSection[] = "Browser";
// The size of a news window while none has been stored.
constexpr QSize kDefaultSize(760, 560);

// OtherNewsWindowShown is true while a news window other than `window` is on the screen.
bool OtherNewsWindowShown(const TfrmNewsForm& window) {
  const QWidgetList windows = QApplication::topLevelWidgets();
  return std::ranges::any_of(windows, [&window](const QWidget* widget) {
    return widget != &window && widget->isVisible() && qobject_cast<const TfrmNewsForm*>(widget);
  });
}

// OnAnyScreen is true when some of the bounds lie on a screen (a stored place may name a
// screen that is no longer attached).
bool OnAnyScreen(const QRect& bounds) {
  const QList<QScreen*> screens = QGuiApplication::screens();
  return std::ranges::any_of(
      screens, [&bounds](const QScreen* screen) { return screen->geometry().intersects(bounds); });
}

} // namespace

TfrmNewsForm::TfrmNewsForm(TNewsBrowserSetup& setup, QWidget* owner)
    : QMainWindow(owner, Qt::Window), fBrowser(new TframeNewsBrowser(setup, false)),
      fStatus(new QLabel), fGauge(new QProgressBar) {
  setObjectName(QStringLiteral("frmNewsForm"));
  setAttribute(Qt::WA_DeleteOnClose);
  setCentralWidget(fBrowser);
  statusBar()->addWidget(fStatus, 1);
  fGauge->setMaximumWidth(120);
  fGauge->setRange(0, 100);
  statusBar()->addPermanentWidget(fGauge);
  Alert = [](TfrmNewsForm& window) {
    QApplication::alert(&window);
  };

  fBrowser->OnStatus = [this](TframeNewsBrowser*) {
    FrameStatus();
  };
  // The buttons are enabled while an item is shown; the owner moves its list and shows the
  // news it arrives at here.
  fBrowser->OnStepNews = [this](bool next) {
    if (OnStepNews) {
      OnStepNews(*this, next);
    }
  };
  // A web page that closes its window closes the news window.
  fBrowser->OnCloseRequest = [this](TframeNewsBrowser*) {
    close();
  };
  connect(fBrowser->View()->page(), &QWebEnginePage::loadFinished, this, [this](bool) {
    if (!isActiveWindow() && Alert) {
      Alert(*this);
    }
  });
  RestorePlace();
  FrameStatus();
}

TfrmNewsForm::~TfrmNewsForm() {
  // The browser goes while the window it reports to is whole.
  fBrowser->OnStatus = nullptr;
  delete fBrowser;
}

void TfrmNewsForm::ShowNews(TNewsContainer* container, const TNewsItemPtr& item) {
  fBrowser->ShowNews(container, item);
}

void TfrmNewsForm::ShowSource(TNewsContainer* container, const TNewsItemPtr& item) {
  fBrowser->ShowNews(container, item, true);
  if (item != nullptr && IsDesktopAddress(item->Url)) {
    fBrowser->Navigate(QString::fromStdString(item->Url));
  }
}

void TfrmNewsForm::ApplySettings() {
  fBrowser->ApplyAppearance();
}

void TfrmNewsForm::closeEvent(QCloseEvent* event) {
  fBrowser->StopBrowser();
  if (isVisible() && !OtherNewsWindowShown(*this)) {
    StorePlace();
  }
  QMainWindow::closeEvent(event);
}

// RestorePlace gives every news window the stored size, and the first one also the stored
// place.
void TfrmNewsForm::RestorePlace() {
  const TSettingsStore store(ProgramStoreLocation().File);
  const int width = store.ReadInteger(kSection, "Width", 0);
  const int height = store.ReadInteger(kSection, "Height", 0);
  resize(width > 0 && height > 0 ? QSize(width, height) : kDefaultSize);
  if (OtherNewsWindowShown(*this)) {
    return;
  }
  const int left = store.ReadInteger(kSection, "Left", -1);
  const int top = store.ReadInteger(kSection, "Top", -1);
  if (left >= 0 && top >= 0 && OnAnyScreen(QRect(QPoint(left, top), size()))) {
    setGeometry(QRect(QPoint(left, top), size()));
  }
}

// StorePlace keeps the window's normal bounds. A store that cannot be written is no reason to
// bother the user.
void TfrmNewsForm::StorePlace() const {
  const QRect bounds = isMaximized() || isFullScreen() ? normalGeometry() : geometry();
  try {
    TSettingsStore store(ProgramStoreLocation().File);
    store.WriteInteger(kSection, "Left", bounds.x());
    store.WriteInteger(kSection, "Top", bounds.y());
    store.WriteInteger(kSection, "Width", bounds.width());
    store.WriteInteger(kSection, "Height", bounds.height());
    store.Save();
  } catch (const std::exception&) {
    // Where the window stood is not worth a message.
  }
}

void TfrmNewsForm::FrameStatus() {
  setWindowTitle(QStringLiteral("Quillstream - ") + fBrowser->Title());
  fStatus->setText(fBrowser->StatusText());
  fGauge->setValue(std::clamp(fBrowser->Progress(), 0, 100));
}

TfrmNewsForm* OpenNewsWindow(QWidget* owner, TNewsBrowserSetup& setup, TNewsContainer* container,
                             const TNewsItemPtr& item, bool source) {
  auto* window = new TfrmNewsForm(setup, owner);
  window->show();
  window->raise();
  window->activateWindow();
  if (source) {
    window->ShowSource(container, item);
  } else {
    window->ShowNews(container, item);
  }
  return window;
}

} // namespace qs
