// shell/frame_news_browser.cpp: the news browser's web view, toolbar, rendering and the
// checks before each navigation.
#include "shell/frame_news_browser.h"

#include "forms/news_activation.h"
#include "foundation/base/exception.h"
#include "foundation/text/text_file.h"
#include "model/model_roots.h"
#include "model/news_container.h"
#include "presentation/command_link.h"
#include "presentation/node_content.h"
#include "presentation/page_file.h"
#include "presentation/page_highlight.h"
#include "settings/configuration.h"
#include "shell/page_scheme.h"

#include <QActionGroup>
#include <QApplication>
#include <QComboBox>
#include <QDesktopServices>
#include <QEventLoop>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWebEngineHistory>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestInterceptor>
#include <QWebEngineView>

#include <chrono>

namespace qs {
namespace {

// A sentinel item appended to the address box after the history; choosing it clears the history,
// and GoToTyped ignores it when it is typed.
constexpr char kClearHistory[] = "(clear browser history)";

// The default for Clock: seconds on the monotonic clock, used as the time stamps passed to
// fPopups, so changes to the wall clock cannot shift them.
double SteadySeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Program pages and about: addresses belong to the browser itself; they never appear in the
// address box or LocationUrl, and ApplyAppearance renders them again.
bool IsOwnAddress(const QUrl& url) {
  return IsProgramPage(url) || url.scheme() == QLatin1String("about");
}

// IsOpenable: an address the user may open in the browser (the web, FTP, the program's pages).
bool IsOpenable(const QUrl& url) {
  // The scheme is compared in lower case, and an invalid URL fails whatever its scheme. So
  // mailto:, file: and javascript: addresses are all refused here.
  const QString scheme = url.scheme().toLower();
  return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https") ||
                           scheme == QLatin1String("ftp") || IsProgramPage(url));
}

} // namespace

// TInterceptor blocks, while the program is offline, every request that would leave it.
class TframeNewsBrowser::TInterceptor : public QWebEngineUrlRequestInterceptor {
public:
  // The flag is shared with the setup, and SetOffline stores into it, so each request reads the
  // current state without the interceptor being reinstalled.
  TInterceptor(std::shared_ptr<std::atomic<bool>> offline, QObject* parent)
      : QWebEngineUrlRequestInterceptor(parent), fOffline(std::move(offline)) {}
  void interceptRequest(QWebEngineUrlRequestInfo& info) override {
    const QString scheme = info.requestUrl().scheme();
    // The program's own scheme, data: and about: still pass, so rendered pages keep working
    // offline; every other scheme, file: included, is blocked.
    if (fOffline->load() && scheme != QLatin1String(kPageScheme) &&
        scheme != QLatin1String("data") && scheme != QLatin1String("about")) {
      info.block(true);
    }
  }

private:
  std::shared_ptr<std::atomic<bool>> fOffline;
};

// TPage hands the engine's navigation and new-window requests to the frame.
class TframeNewsBrowser::TPage : public QWebEnginePage {
public:
  TPage(TframeNewsBrowser& frame, QWebEngineProfile* profile)
      : QWebEnginePage(profile, &frame), fFrame(frame) {}

protected:
  // fromProgramPage describes the page the navigation starts from, not the target;
  // AcceptNavigation needs this to accept command links only from the program's pages.
  bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override {
    return fFrame.AcceptNavigation(url, type == NavigationTypeLinkClicked, isMainFrame,
                                   IsProgramPage(this->url()));
  }
  // Returns the page that will receive the new window: another frame's page, a catcher page, or
  // null when a pop-up is refused.
  QWebEnginePage* createWindow(WebWindowType type) override {
    return static_cast<QWebEnginePage*>(fFrame.NewWindow(type == WebBrowserBackgroundTab));
  }

private:
  TframeNewsBrowser& fFrame;
};

// Clock and Tell get their defaults first, because anything that follows may report through them.
TframeNewsBrowser::TframeNewsBrowser(TNewsBrowserSetup& setup, bool isPreview, QWidget* parent)
    : QWidget(parent), fSetup(setup), fIsPreview(isPreview),
      fContent(std::make_unique<TContent>(setup.Environment)),
      fPageFile(std::make_unique<TPageFile>(setup.PageFolder)), fView(new QWebEngineView(this)) {
  Clock = SteadySeconds;
  Tell = [this](const QString& caption, const QString& text) {
    QMessageBox::warning(this, caption, text);
  };
  QWebEngineProfile* profile = QWebEngineProfile::defaultProfile();
  // The page scheme handler goes on the shared default profile, so program pages resolve in every
  // frame that uses it.
  TPageSchemeHandler::InstallOn(profile, setup.PageFolder);
  fPage = new TPage(*this, profile);
  // The interceptor is a child of the frame, which keeps it alive until after the destructor has
  // deleted the page.
  fInterceptor = new TInterceptor(setup.Offline, this);
  fPage->setUrlRequestInterceptor(fInterceptor);
  fView->setPage(fPage);
  QWebEngineSettings* web = fPage->settings();
  // Pages start without scripts; each navigation decides (program pages never get them).
  web->setAttribute(QWebEngineSettings::JavascriptEnabled, false);
  web->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
  web->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
  web->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
  web->setAttribute(QWebEngineSettings::PluginsEnabled, false);
  if (setup.Settings != nullptr) {
    web->setAttribute(QWebEngineSettings::AutoLoadImages, setup.Settings->EnableImages());
  }
  // The view is watched so that its child widgets can be watched too; their clicks and keys feed
  // the pop-up blocker.
  fView->installEventFilter(this);

  BuildToolBar();
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  // BuildToolBar must run before this line, because the toolbar is found by the object name it
  // sets there.
  layout->addWidget(findChild<QToolBar*>(QStringLiteral("NavigationToolbar")));
  layout->addWidget(fView, 1);

  connect(fPage, &QWebEnginePage::titleChanged, this, [this](const QString& title) {
    // Program pages and pages without a title show the content's title.
    fTitle = title.isEmpty() || IsProgramPage(fPage->url())
                 ? QString::fromStdString(fContent->Title)
                 : title;
    Report();
  });
  // Hovering over a program link clears the status line instead of showing the internal address.
  connect(fPage, &QWebEnginePage::linkHovered, this, [this](const QString& link) {
    fStatus = IsProgramPage(QUrl(link)) ? QString() : link;
    Report();
  });
  connect(fPage, &QWebEnginePage::loadProgress, this, [this](int progress) {
    fProgress = progress;
    Report();
  });
  // A finished load clears progress and status and shows the final address, which may differ from
  // the requested one after redirects.
  connect(fPage, &QWebEnginePage::loadFinished, this, [this](bool) {
    fProgress = 0;
    fStatus.clear();
    UpdateAddress(fPage->url());
    Report();
  });
  connect(fPage, &QWebEnginePage::urlChanged, this, &TframeNewsBrowser::UpdateAddress);
  connect(fPage, &QWebEnginePage::windowCloseRequested, this, [this] {
    if (OnCloseRequest) {
      OnCloseRequest(this);
    }
  });
}

TframeNewsBrowser::~TframeNewsBrowser() {
  // The page goes before the interceptor and the page file it uses.
  fView->setPage(nullptr);
  delete fPage;
}

std::filesystem::path TframeNewsBrowser::PageFile() const {
  return fPageFile->Path();
}

// add makes one icon action whose object name is the name given, so findChild and the keyboard can
// reach it, and wires its triggered signal to handler.
void TframeNewsBrowser::BuildToolBar() {
  auto* bar = new QToolBar(QStringLiteral("Navigation Toolbar"), this);
  bar->setObjectName(QStringLiteral("NavigationToolbar"));
  bar->setIconSize(QSize(16, 16));
  bar->setToolButtonStyle(Qt::ToolButtonIconOnly);
  const auto add = [this, bar](const char* name, const QString& text, QStyle::StandardPixmap icon,
                               auto handler) {
    QAction* action = bar->addAction(style()->standardIcon(icon), text);
    action->setObjectName(QString::fromLatin1(name));
    connect(action, &QAction::triggered, this, handler);
    return action;
  };
  // A new foreground tab opens on the start page; nothing happens when no OnNewWindow is set or it
  // returns no frame.
  add("actNewTab", tr("New Tab"), QStyle::SP_FileDialogNewFolder, [this] {
    if (OnNewWindow) {
      if (TframeNewsBrowser* frame = OnNewWindow(TNewWindowPlace::ForegroundTab)) {
        frame->ShowStartPage();
      }
    }
  });
  add("actBrowserBack", tr("&Back"), QStyle::SP_ArrowBack, [this] { fView->back(); });
  add("actBrowserForward", tr("&Forward"), QStyle::SP_ArrowForward, [this] { fView->forward(); });
  add("actBrowserRefresh", tr("&Refresh"), QStyle::SP_BrowserReload, [this] { Refresh(); });
  add("actBrowserStop", tr("&Stop"), QStyle::SP_BrowserStop, [this] { StopBrowser(); });
  bar->addSeparator();
  add("actBrowserPrint", tr("Print Page..."), QStyle::SP_FileDialogDetailedView,
      [this] { Print(); });
  bar->addSeparator();
  // The news step buttons stay disabled until ShowNews enables them, and they act only while a
  // news item is shown.
  fPrevious = add("actPreviousNews", tr("&Previous News"), QStyle::SP_ArrowUp, [this] {
    if (fItem != nullptr && OnStepNews) {
      OnStepNews(false);
    }
  });
  fNext = add("actNextNews", tr("&Next News"), QStyle::SP_ArrowDown, [this] {
    if (fItem != nullptr && OnStepNews) {
      OnStepNews(true);
    }
  });
  fPrevious->setEnabled(false);
  fNext->setEnabled(false);
  bar->addSeparator();

  fAddress = new QComboBox(bar);
  fAddress->setObjectName(QStringLiteral("AddressBox"));
  fAddress->setEditable(true);
  // Entered addresses are not added to the box by the combo itself; the list comes only from
  // fSetup.History through FillHistory.
  fAddress->setInsertPolicy(QComboBox::NoInsert);
  fAddress->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  fAddress->setMinimumContentsLength(20);
  fAddress->lineEdit()->setPlaceholderText(tr("Address"));
  connect(fAddress->lineEdit(), &QLineEdit::returnPressed, this, &TframeNewsBrowser::GoToTyped);
  connect(fAddress, &QComboBox::activated, this, [this](int index) {
    if (fAddress->itemText(index) == QLatin1String(kClearHistory)) {
      fSetup.History.Clear();
      if (fSetup.HistoryChanged) {
        fSetup.HistoryChanged();
      }
      fAddress->clear();
      fAddress->setEditText(QString());
      return;
    }
    OpenLocation(fAddress->itemText(index));
  });
  bar->addWidget(fAddress);
  FillHistory();
  QAction* go = add("actBrowserGo", tr("Go"), QStyle::SP_DialogOkButton, [this] { GoToTyped(); });
  // The address is read from the box, not from the page, so a typed but unvisited address can be
  // handed to the system browser.
  QAction* external =
      add("actOpenInDefaultBrowser", tr("Open in System Browser"), QStyle::SP_DesktopIcon, [this] {
        // Only web and FTP addresses go to the desktop (never a file or a script).
        const QUrl url = QUrl::fromUserInput(fAddress->currentText().trimmed());
        if (IsDesktopAddress(url.toString(QUrl::FullyEncoded).toStdString())) {
          QDesktopServices::openUrl(url);
        }
      });
  // Go and the external action are usable only while the box holds non-blank text; both start
  // disabled because the box starts empty.
  connect(fAddress, &QComboBox::editTextChanged, this, [go, external](const QString& text) {
    go->setEnabled(!text.trimmed().isEmpty());
    external->setEnabled(!text.trimmed().isEmpty());
  });
  go->setEnabled(false);
  external->setEnabled(false);

  fStyles = new QToolButton(bar);
  fStyles->setObjectName(QStringLiteral("btnStyles"));
  fStyles->setPopupMode(QToolButton::InstantPopup);
  fStyleMenu = new QMenu(fStyles);
  fStyleMenu->setObjectName(QStringLiteral("popStyles"));
  fStyles->setMenu(fStyleMenu);
  bar->addWidget(fStyles);
  RebuildStyleMenu();

  auto* menuButton = new QToolButton(bar);
  menuButton->setObjectName(QStringLiteral("btnBrowserMenu"));
  menuButton->setText(tr("Menu"));
  menuButton->setToolTip(tr("Browser Menu"));
  menuButton->setToolButtonStyle(Qt::ToolButtonTextOnly);
  menuButton->setPopupMode(QToolButton::InstantPopup);
  auto* menu = new QMenu(menuButton);
  QAction* open = menu->addAction(tr("Open Location..."), this, [this] {
    bool ok = false;
    const QString current = LocationUrl();
    // The dialog starts with the current web address, or with a bare scheme prefix when a program
    // page or nothing is shown.
    const QString address =
        QInputDialog::getText(this, tr("Open location"), tr("&URL:"), QLineEdit::Normal,
                              current.isEmpty() ? QStringLiteral("http://") : current, &ok);
    if (ok && !address.trimmed().isEmpty()) {
      OpenLocation(address.trimmed());
    }
  });
  open->setObjectName(QStringLiteral("actBrowserOpen"));
  QAction* preferences = menu->addAction(tr("View Preferences"), this, [this] {
    if (fSetup.ShowPreferences) {
      fSetup.ShowPreferences();
    }
  });
  preferences->setObjectName(QStringLiteral("actViewPreferences"));
  // The preferences entry is hidden when the setup gives no handler for it.
  preferences->setVisible(static_cast<bool>(fSetup.ShowPreferences));
  menu->addAction(tr("Send Web &Page by E-Mail"), this, [this] { SendPageByEMail(false); });
  menu->addAction(tr("Send Web Page by E-Mail as &Attachment"), this,
                  [this] { SendPageByEMail(true); });
  fOffline = menu->addAction(tr("Offline"));
  fOffline->setObjectName(QStringLiteral("actOffline"));
  fOffline->setCheckable(true);
  // The check mark starts from the shared offline flag; toggling it goes through SetOffline, which
  // stores it.
  fOffline->setChecked(fSetup.Offline->load());
  connect(fOffline, &QAction::toggled, this, [this](bool on) { SetOffline(on); });
  menuButton->setMenu(menu);
  bar->addWidget(menuButton);
}

// The button shows the stem of the configured style: a setting of Dark.css reads "Style: Dark".
// Entries are checked by a case-insensitive comparison of the full style string with the setting.
void TframeNewsBrowser::RebuildStyleMenu() {
  fStyleMenu->clear();
  const std::string current =
      fSetup.Settings != nullptr ? fSetup.Settings->QuickViewStyle() : std::string();
  fStyles->setText(
      tr("Style: %1").arg(QString::fromStdString(std::filesystem::path(current).stem().string())));
  // The action group makes the style entries exclusive, so only one is checked. Choosing one only
  // calls StyleChosen; the menu is rebuilt by ApplyAppearance.
  auto* group = new QActionGroup(fStyleMenu);
  for (const std::string& style : ViewStyles(fSetup.StylesFolder)) {
    QAction* action =
        fStyleMenu->addAction(QString::fromStdString(std::filesystem::path(style).stem().string()));
    action->setCheckable(true);
    action->setChecked(QString::fromStdString(style).compare(QString::fromStdString(current),
                                                             Qt::CaseInsensitive) == 0);
    group->addAction(action);
    connect(action, &QAction::triggered, this, [this, style] {
      if (fSetup.StyleChosen) {
        fSetup.StyleChosen(style);
      }
    });
  }
}

// The box is refilled from history while keeping the text being typed. Blocked signals keep clear
// and addItem from firing the activated and editTextChanged handlers.
void TframeNewsBrowser::FillHistory() {
  const QString text = fAddress->currentText();
  fAddress->blockSignals(true);
  fAddress->clear();
  for (const std::string& address : fSetup.History.Addresses()) {
    fAddress->addItem(QString::fromStdString(address));
  }
  // The clear entry is added only when there is history to clear.
  if (!fSetup.History.Addresses().empty()) {
    fAddress->addItem(QString::fromLatin1(kClearHistory));
  }
  fAddress->setEditText(text);
  fAddress->blockSignals(false);
}

// --- Rendering ----------------------------------------------------------------------------

void TframeNewsBrowser::ShowContent(TNodeItem* node) {
  // The environment is refreshed on each render, so setting changes reach the next page.
  fContent->SetEnvironment(fSetup.Environment);
  try {
    const std::string global =
        fSetup.Settings != nullptr ? fSetup.Settings->QuickViewStyle() : std::string();
    // A node's own style, when it has one, is chosen over the global quick-view style.
    const std::filesystem::path sheet = ChooseStyleSheet(
        fSetup.StylesFolder, node != nullptr ? node->Style : std::string(), global);
    // WriteContentPage decides where the content goes: to the start page, to a web address held in
    // the page text, or to the written page file.
    switch (WriteContentPage(*fContent, sheet, *fPageFile)) {
    case TPageTarget::StartPage:
      ShowStartPage();
      return;
    case TPageTarget::Address:
      Navigate(QString::fromStdString(fContent->PageText()));
      break;
    case TPageTarget::PageFile:
      // Any load in progress is stopped before the page file is shown.
      fPage->triggerAction(QWebEnginePage::Stop);
      // A document is written only when its sheet exists; an old page is not marked twice.
      if (fHighlighting && (fContent->Kind() != TContentKind::Document || !sheet.empty())) {
        HighlightPageFile(fPageFile->Path(), fContent->Kind(), fHighlightTerms, fHighlightFlags);
      }
      ShowPageFile();
      break;
    }
  } catch (const std::exception& error) {
    Tell(tr("Error"), QString::fromStdString(error.what()));
  }
  // The title is set even when rendering failed or went elsewhere, and titleChanged may replace it
  // later.
  fTitle = QString::fromStdString(fContent->Title);
  Report();
}

// ++fSerial passes a new number each time, so showing the rewritten page file is never taken for
// the page already loaded.
void TframeNewsBrowser::ShowPageFile() {
  fView->setUrl(PageUrl(fPageFile->Path(), ++fSerial));
}

void TframeNewsBrowser::ShowNews(TNewsContainer* container, const TNewsItemPtr& item,
                                 bool noSource) {
  if (item == nullptr) {
    ShowStartPage();
    return;
  }
  // Without a given container, the item's own container is used; an item with neither gets the
  // start page.
  TNewsContainer* owner = container != nullptr ? container : item->Container();
  if (owner == nullptr) {
    ShowStartPage();
    return;
  }
  // The container is rendered as the node, so its style choice applies to the item. fItem and
  // fContainer are set after rendering, for Rerender and the step buttons.
  BuildNewsContent(*owner, *item, *fContent, {});
  ShowContent(owner);
  fItem = item;
  fContainer = owner;
  fNode = nullptr;
  // The step buttons are enabled only when an OnStepNews handler exists to act on them.
  fPrevious->setEnabled(static_cast<bool>(OnStepNews));
  fNext->setEnabled(static_cast<bool>(OnStepNews));
  // Only a web or FTP address is opened: a feed's file: or script address would leave a blank
  // page in place of the item.
  if (noSource || fSetup.Settings == nullptr || fSetup.Offline->load() ||
      !IsDesktopAddress(item->Url)) {
    return;
  }
  const TConfiguration& settings = *fSetup.Settings;
  // Example: with OpenSourceIfNoDesc set and an empty description, the rendered item is replaced
  // by its source page; AlwaysOpenSource does this for every item.
  if ((settings.OpenSourceIfNoDesc() && item->Description.empty()) || settings.AlwaysOpenSource()) {
    Navigate(QString::fromStdString(item->Url));
  }
}

// If building the node's content throws, the start page is built instead and no node is
// remembered, so Rerender will not try the failing node again.
void TframeNewsBrowser::ShowNode(TNodeItem& node) {
  TNodeItem* shown = &node;
  try {
    BuildContent(node, *fContent, {});
  } catch (const std::exception&) {
    BuildStartPage(*fContent);
    shown = nullptr;
  }
  ShowContent(shown);
  fItem = nullptr;
  fContainer = nullptr;
  fNode = shown;
  fPrevious->setEnabled(false);
  fNext->setEnabled(false);
}

void TframeNewsBrowser::ShowStartPage() {
  BuildStartPage(*fContent);
  fItem = nullptr;
  fContainer = nullptr;
  fNode = nullptr;
  fPrevious->setEnabled(false);
  fNext->setEnabled(false);
  ShowContent(nullptr);
}

// A shown item takes precedence over a node; with neither, the current content is rendered again
// as it stands.
void TframeNewsBrowser::Rerender() {
  if (fItem != nullptr) {
    ShowNews(fContainer, fItem);
  } else if (fNode != nullptr) {
    ShowNode(*fNode);
  } else {
    ShowContent(nullptr);
  }
}

// The terms take effect on the next ShowContent; nothing is re-rendered here.
void TframeNewsBrowser::SetHighlighting(std::vector<TKeyword> terms, int flags) {
  fHighlighting = true;
  fHighlightTerms = std::move(terms);
  fHighlightFlags = flags;
}

void TframeNewsBrowser::ClearHighlighting() {
  fHighlighting = false;
  fHighlightTerms.clear();
}

// Rerender runs only for an empty page or a program page, so a web page the user opened is not
// replaced.
void TframeNewsBrowser::ApplyAppearance() {
  RebuildStyleMenu();
  // A program page takes the new style and colours; a web page the user went to stays.
  const QUrl shown = fPage->url();
  if (shown.isEmpty() || IsOwnAddress(shown)) {
    Rerender();
  }
}

// --- Browsing -----------------------------------------------------------------------------

void TframeNewsBrowser::Navigate(const QString& address) {
  fView->setUrl(QUrl::fromUserInput(address));
}

// The typed text is refused with a message unless IsOpenable accepts the address; the return value
// tells GoToTyped whether to record it.
bool TframeNewsBrowser::OpenLocation(const QString& address) {
  const QUrl url = QUrl::fromUserInput(address.trimmed());
  if (!IsOpenable(url)) {
    Tell(tr("Open location"),
         tr("\"%1\" cannot be opened here: only web (http, https) and FTP addresses can.")
             .arg(address.trimmed()));
    return false;
  }
  fView->setUrl(url);
  return true;
}

void TframeNewsBrowser::Print() {
  QPrinter printer(QPrinter::HighResolution);
  QPrintDialog dialog(&printer, this);
  dialog.setWindowTitle(tr("Print Page"));
  if (dialog.exec() != QDialog::Accepted) {
    return;
  }
  if (!PrintTo(printer)) {
    Tell(tr("Error"), tr("The page could not be printed."));
  }
}

// An empty page or an about: page is not printed. The nested event loop blocks until
// printFinished, while the UI still handles events.
bool TframeNewsBrowser::PrintTo(QPrinter& printer) {
  const QUrl shown = fPage->url();
  if (shown.isEmpty() || shown.scheme() == QLatin1String("about")) {
    return false;
  }
  // The engine prints in the background; the user waits for it as for a dialog.
  QEventLoop loop;
  bool finished = false;
  bool succeeded = false;
  const QMetaObject::Connection connection = connect(fView, &QWebEngineView::printFinished, &loop,
                                                     [&loop, &finished, &succeeded](bool success) {
                                                       finished = true;
                                                       succeeded = success;
                                                       loop.quit();
                                                     });
  fView->print(&printer);
  if (!finished) { // a print refused at once has already reported
    loop.exec();
  }
  disconnect(connection);
  return succeeded;
}

void TframeNewsBrowser::StopBrowser() {
  fPage->triggerAction(QWebEnginePage::Stop);
}

// Returns an empty string for program and about: pages, so the Open Location dialog starts blank
// on them.
QString TframeNewsBrowser::LocationUrl() const {
  const QUrl url = fPage->url();
  return IsOwnAddress(url) ? QString() : url.toString();
}

// A web page is first offered to OnRefreshRequest, and a true answer ends the refresh. A program
// page is shown again from its page file; any other page reloads.
void TframeNewsBrowser::Refresh() {
  // A program page is rendered again by its owner (or from its page file); a web page reloads.
  if (!IsProgramPage(fPage->url()) && OnRefreshRequest && OnRefreshRequest(this)) {
    return;
  }
  if (IsProgramPage(fPage->url())) {
    ShowPageFile();
    return;
  }
  fPage->triggerAction(QWebEnginePage::Reload);
}

// The check only changes when it differs, so setting it from here and the toggled handler calling
// back here cannot loop.
void TframeNewsBrowser::SetOffline(bool offline) {
  fSetup.Offline->store(offline);
  if (fOffline->isChecked() != offline) {
    fOffline->setChecked(offline);
  }
}

// An address enters history only after OpenLocation accepts it. The owner is told only when
// History.Add reports a change, but the box is refilled either way.
void TframeNewsBrowser::GoToTyped() {
  const QString text = fAddress->currentText().trimmed();
  if (text.isEmpty() || text == QLatin1String(kClearHistory)) {
    return;
  }
  if (!OpenLocation(text)) {
    return;
  }
  if (fSetup.History.Add(text.toStdString()) && fSetup.HistoryChanged) {
    fSetup.HistoryChanged();
  }
  FillHistory();
}

// While the user types in the box, web address changes do not overwrite the text; program and
// about: pages always clear it.
void TframeNewsBrowser::UpdateAddress(const QUrl& url) {
  if (fAddress->lineEdit()->hasFocus() && !IsOwnAddress(url)) {
    return; // the user is typing
  }
  fAddress->setEditText(IsOwnAddress(url) ? QString() : url.toString());
}

void TframeNewsBrowser::Report() {
  if (OnStatus) {
    OnStatus(this);
  }
}

// Returning false cancels the navigation. Command links never load as pages; they run only when
// the user clicks them in the main frame of a program page and a command target exists.
bool TframeNewsBrowser::AcceptNavigation(const QUrl& url, bool userClick, bool mainFrame,
                                         bool fromProgramPage) {
  const std::string address = url.toString(QUrl::FullyEncoded).toStdString();
  if (IsCommandLink(address)) {
    // Commands come only from the program's own pages, and only from a click of the user
    // (a refresh, a form or a frame of the page cannot run them).
    if (userClick && mainFrame && fromProgramPage && fSetup.Commands != nullptr) {
      if (const auto link = ParseCommandLink(address)) {
        RunCommandLink(*link, Roots(), *fSetup.Commands);
        // A page that shows an item shows its new state (read, flagged, kept offline).
        if (fItem != nullptr && link->Argument.starts_with(fItem->Guid.ToString())) {
          QTimer::singleShot(0, this, [this] { Rerender(); });
        }
      }
    }
    return false;
  }
  const QString scheme = url.scheme();
  // mailto: links go to the desktop mail handler and leave the current page in place.
  if (scheme == QLatin1String("mailto")) {
    QDesktopServices::openUrl(url);
    return false;
  }
  // file: is always refused. A user click from a web page to a program page is refused too, so web
  // pages cannot reach the program's pages.
  if (scheme == QLatin1String("file") || (IsProgramPage(url) && !fromProgramPage && userClick)) {
    // Pages do not lead to local files, nor does a web page lead to a program page.
    return false;
  }
  // Scripts are set again on each main-frame navigation: always off for program pages, and
  // otherwise as EnableScripts says.
  if (mainFrame) {
    const bool scripts =
        !IsProgramPage(url) && fSetup.Settings != nullptr && fSetup.Settings->EnableScripts();
    fPage->settings()->setAttribute(QWebEngineSettings::JavascriptEnabled, scripts);
  }
  return true;
}

// The keyboard state is read at the moment of the request. A refused pop-up is counted, beeps and
// shows in the status line, and null tells the engine to open nothing.
QObject* TframeNewsBrowser::NewWindow(bool backgroundTab) {
  const Qt::KeyboardModifiers keys = QApplication::queryKeyboardModifiers();
  TPopupRequest request;
  request.BlockingEnabled = fSetup.Settings == nullptr || fSetup.Settings->EnablePopupBlocking();
  request.Shift = keys.testFlag(Qt::ShiftModifier);
  request.Ctrl = keys.testFlag(Qt::ControlModifier);
  if (!fPopups.Allow(request, Clock())) {
    ++fSetup.BlockedPopups;
    QApplication::beep();
    fStatus = tr("Pop-up window blocked");
    Report();
    return nullptr;
  }
  // With no settings, new windows open in tabs in the foreground, unless the engine asked for a
  // background tab.
  const bool inTab = fSetup.Settings == nullptr || fSetup.Settings->OpenNewWindowInTab();
  const bool background =
      backgroundTab || (fSetup.Settings != nullptr && fSetup.Settings->LoadTabInBackground());
  const TNewWindowPlace place = NewWindowPlace(request.Shift, inTab, background);
  TframeNewsBrowser* frame = OnNewWindow ? OnNewWindow(place) : nullptr;
  if (frame != nullptr) {
    return frame->fPage;
  }
  // A separate window: the address goes to the desktop's browser.
  auto* catcher = new QWebEnginePage(fPage->profile(), this);
  connect(catcher, &QWebEnginePage::urlChanged, catcher, [catcher](const QUrl& url) {
    if (!url.isEmpty() && url.scheme() != QLatin1String("about")) {
      QDesktopServices::openUrl(url);
      catcher->deleteLater();
    }
  });
  return catcher;
}

// Watched children of the view report left clicks and Enter as user clicks and right clicks as
// context clicks, with their times, to the pop-up blocker. Each event is then passed on unchanged.
bool TframeNewsBrowser::eventFilter(QObject* watched, QEvent* event) {
  if (watched == fView && event->type() == QEvent::ChildAdded) {
    // The engine's drawing widget receives the user's input.
    if (QObject* child = static_cast<QChildEvent*>(event)->child(); child->isWidgetType()) {
      child->installEventFilter(this);
    }
  } else if (event->type() == QEvent::MouseButtonPress) {
    const auto* mouse = static_cast<QMouseEvent*>(event);
    if (mouse->button() == Qt::LeftButton) {
      fPopups.Click(Clock());
    } else if (mouse->button() == Qt::RightButton) {
      fPopups.ContextClick(Clock());
    }
  } else if (event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      fPopups.Click(Clock());
    }
  }
  return QWidget::eventFilter(watched, event);
}

// Empty and about: pages are refused. The HTML is fetched asynchronously, so the mail is built in
// the callback.
void TframeNewsBrowser::SendPageByEMail(bool withGreeting) {
  if (fPage->url().isEmpty() || fPage->url().scheme() == QLatin1String("about")) {
    Tell(tr("Nothing to send"), tr("You have to navigate to any news before sending the web page"));
    return;
  }
  const QString title = fPage->title();
  const QUrl address = fPage->url();
  fPage->toHtml([this, title, address, withGreeting](const QString& html) {
    TMailMessage message;
    message.Subject = title;
    try {
      // The page goes to the private temporary folder (the program's folder may not be
      // writable, and others must not read the page), a file for each mail.
      std::string text = html.toStdString();
      if (!IsProgramPage(address)) {
        QString base = address.toString();
        // The base is the address cut after its last slash, so a saved page for a path ending in
        // /a/b.html resolves its relative links against /a/. Program pages get no base.
        base.truncate(base.lastIndexOf('/') + 1);
        text = "<base href=\"" + base.toHtmlEscaped().toStdString() + "\">\n" + text;
      }
      // fMailFiles.Make writes a separate file for each mail. If writing fails, the error is shown
      // and no mail is sent.
      message.Attachment = QString::fromStdString(fMailFiles.Make("WebPage.htm", text).string());
    } catch (const std::exception& error) {
      Tell(tr("Error"), QString::fromStdString(error.what()));
      return;
    }
    if (withGreeting) {
      message.Body = QStringLiteral("Hello,\n\nI found this news interesting for you.\nLook at the "
                                    "attached web page.\n----------------------------------------"
                                    "------------------");
    }
    // MailSender, when set, replaces SendMail; a false result from either is reported as a failure
    // to start the mail program.
    if (!(MailSender ? MailSender(message) : SendMail(message))) {
      Tell(tr("Error"), tr("The mail program could not be started (xdg-email)."));
    }
  });
}

} // namespace qs
