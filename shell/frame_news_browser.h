// shell/frame_news_browser.h: TframeNewsBrowser, one news browser: a web view with its
// toolbar and address box that shows the program's rendered pages (channels, items,
// newspapers) and ordinary web pages. It renders through the chosen view style into its page
// file, serves that file through the private page scheme, runs the command links of its own
// pages after a click (and no others), blocks pop-up windows the user did not ask for, and
// reports title, status and progress to its owner.
//
// Program pages run without scripts; web pages follow EnableScripts. Offline, no request
// leaves the program.
#pragma once

#include "foundation/text/keywords.h"
#include "model/news_item.h"
#include "presentation/address_history.h"
#include "presentation/content.h"
#include "presentation/popup_guard.h"
#include "shell/mail_client.h"

#include <QWidget>

#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

class QAction;
class QComboBox;
class QMenu;
class QPrinter;
class QToolButton;
class QWebEngineView;

namespace qs {

class ICommandLinkHost;
class TConfiguration;
class TNewsContainer;
class TNodeItem;
class TPageFile;

// TNewsBrowserSetup is what every browser of the program shares; the main window owns it.
struct TNewsBrowserSetup {
  // Environment carries the sheets' parameters (folders, palette) and the sheet cache.
  TContentEnvironment Environment;
  std::filesystem::path StylesFolder;
  // PageFolder is the per-user temporary folder that holds the page files.
  std::filesystem::path PageFolder;
  const TConfiguration* Settings = nullptr;
  ICommandLinkHost* Commands = nullptr;
  TAddressHistory History;
  // HistoryChanged stores the history (it is saved at once after each change).
  std::function<void()> HistoryChanged;
  // ShowPreferences opens the program's preferences at the browser's page (null: the
  // browser menu has no "View Preferences").
  std::function<void()> ShowPreferences;
  // StyleChosen sets QuickViewStyle to the chosen file name and re-renders every view.
  std::function<void(const std::string& style)> StyleChosen;
  // Offline blocks every request that would leave the program.
  std::shared_ptr<std::atomic<bool>> Offline = std::make_shared<std::atomic<bool>>(false);
  int BlockedPopups = 0;
};

class TframeNewsBrowser : public QWidget {
  Q_OBJECT

public:
  TframeNewsBrowser(TNewsBrowserSetup& setup, bool isPreview, QWidget* parent = nullptr);
  ~TframeNewsBrowser() override;

  // --- Rendering -------------------------------------------------------------------------
  // Content is the frame's content; callers build into it (a newspaper) and ShowContent.
  TContent& Content() { return *fContent; }
  // ShowContent shows the frame's content, through the node's own style when it has one.
  void ShowContent(TNodeItem* node);
  // ShowNews shows an item's page (and, unless noSource, its source address as the
  // settings OpenSourceIfNoDesc and AlwaysOpenSource ask).
  void ShowNews(TNewsContainer* container, const TNewsItemPtr& item, bool noSource = false);
  void ShowNode(TNodeItem& node);
  void ShowStartPage();
  // Rerender shows again what the frame shows (its item, else its node, else its content).
  void Rerender();
  // SetHighlighting marks the terms (flags kMatchCase, kWholeWords) in every page shown from
  // now on; ClearHighlighting stops it.
  void SetHighlighting(std::vector<TKeyword> terms, int flags);
  void ClearHighlighting();
  // ApplyAppearance re-reads the style list and the colours and renders again.
  void ApplyAppearance();

  // --- Browsing --------------------------------------------------------------------------
  void Navigate(const QString& address);
  // OpenLocation goes to an address the user typed: only web, FTP and program page addresses
  // are opened (false, with a message through Tell, for anything else).
  bool OpenLocation(const QString& address);
  void StopBrowser();
  QString LocationUrl() const;
  void Refresh();
  void SetOffline(bool offline);
  // Print asks for a printer and prints the page shown ("Print Page...").
  void Print();
  // PrintTo prints the page shown on printer and waits until the engine has finished; false
  // when it failed (or nothing is shown).
  bool PrintTo(QPrinter& printer);
  // SendPageByEMail hands the page to the desktop's mail program as an attachment.
  void SendPageByEMail(bool withGreeting);

  const TNewsItemPtr& ShownItem() const { return fItem; }
  TNewsContainer* ShownContainer() const { return fContainer; }
  TNodeItem* ShownNode() const { return fNode; }
  QString Title() const { return fTitle; }
  QString StatusText() const { return fStatus; }
  int Progress() const { return fProgress; }
  int ImageIndex() const { return fContent->ImageIndex; }
  bool IsPreview() const { return fIsPreview; }
  QWebEngineView* View() const { return fView; }
  // PageFile is the frame's current page file.
  std::filesystem::path PageFile() const;
  QComboBox* AddressBox() const { return fAddress; }

  // Callbacks to the owner.
  std::function<void(TframeNewsBrowser*)> OnStatus;
  // OnNewWindow gives a new frame for a page that opens a window (null: none).
  std::function<TframeNewsBrowser*(TNewWindowPlace)> OnNewWindow;
  std::function<void(TframeNewsBrowser*)> OnCloseRequest;
  // OnStepNews moves the news list to the next (or previous) item.
  std::function<void(bool next)> OnStepNews;
  // OnRefreshRequest: the owner renders again instead of a reload (true when it did).
  std::function<bool(TframeNewsBrowser*)> OnRefreshRequest;
  // Clock gives the time of clicks and window requests in seconds (tests replace it).
  std::function<double()> Clock;
  // Tell shows a problem (caption, text); tests replace it.
  std::function<void(const QString& caption, const QString& text)> Tell;
  // MailSender hands a mail to the mail program (null: SendMail); tests record it.
  std::function<bool(const TMailMessage& message)> MailSender;

  // --- What the page's navigation check uses (the web page calls these) -----------------
  bool AcceptNavigation(const QUrl& url, bool userClick, bool mainFrame, bool fromProgramPage);
  QObject* NewWindow(bool backgroundTab);

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  class TPage;
  class TInterceptor;

  void BuildToolBar();
  void RebuildStyleMenu();
  void ShowPageFile();
  void UpdateAddress(const QUrl& url);
  void GoToTyped();
  void Report();
  void FillHistory();

  TNewsBrowserSetup& fSetup;
  bool fIsPreview;
  std::unique_ptr<TContent> fContent;
  std::unique_ptr<TPageFile> fPageFile;
  int fSerial = 0;
  TNewsItemPtr fItem;
  TNewsContainer* fContainer = nullptr;
  TNodeItem* fNode = nullptr;
  TPopupGuard fPopups;
  bool fHighlighting = false;
  std::vector<TKeyword> fHighlightTerms;
  int fHighlightFlags = 0;
  TMailFiles fMailFiles{fSetup.PageFolder};

  QWebEngineView* fView;
  TPage* fPage;
  TInterceptor* fInterceptor;
  QComboBox* fAddress;
  QToolButton* fStyles;
  QMenu* fStyleMenu;
  QAction* fOffline;
  QAction* fPrevious;
  QAction* fNext;
  QString fTitle = QStringLiteral("about:blank");
  QString fStatus;
  int fProgress = 0;
};

} // namespace qs
