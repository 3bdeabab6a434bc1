// shell/main_form.h: TQuillstreamMainForm, the main window: the channel tree, the news list
// and the browser in one of three layouts, the status bar, the tray icon, and the window's
// part of the running program: it hands the core's messages to the session and shows what
// they say, beats the session's check timer, takes in forwarded command lines and dropped
// addresses, and closes in the shutdown order (stop the updates, wait, save).
//
// The window holds no loading, scheduling or saving logic: that is the session's.
#pragma once

#include "forms/close_request.h"
#include "forms/main_commands.h"
#include "forms/main_form_state.h"
#include "forms/pane_sizes.h"
#include "forms/startup_wizard.h"
#include "foundation/base/notifier.h"
#include "model/news_item.h"
#include "settings/color_groups.h"
#include "settings/configuration.h"
#include "shell/mail_client.h"
#include "shell/site_exchange_dialogs.h"

#include <QMainWindow>
#include <QPointer>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class QAction;
class QLabel;
class QMenu;
class QUrl;
class QProgressBar;
class QSplitter;
class QStackedWidget;
class QSystemTrayIcon;
class QTimer;
class QWebEngineView;

namespace qs {

class TApplicationSession;
class TBrowserTabs;
class TChannelTreePane;
class TCleanupWizardDialog;
class TMainActions;
class TNewsListPane;
class TNewsItem;
class TNodeItem;
class TframeNewsBrowser;
class TfrmNewsPaper;
class TfrmSmartFolderProps;
struct TNewsBrowserSetup;

class TQuillstreamMainForm : public QMainWindow {
  Q_OBJECT

public:
  explicit TQuillstreamMainForm(TApplicationSession& session, QWidget* parent = nullptr);
  ~TQuillstreamMainForm() override;

  // Handle is the window's part of a core message (on the main thread): the session handles
  // it first, then the window shows what changed.
  TMessageParam Handle(TMessageId id, TMessageParam wParam, TMessageParam lParam);

  // Start begins the program's work once the window is shown: the check timer runs and the
  // program's own command line (its arguments) is executed.
  void Start(const std::vector<std::string>& arguments);

  // ApplyLayout arranges the panes and gives them the sizes remembered for the layout.
  void ApplyLayout(TBrowserLayout layout);
  TBrowserLayout Layout() const { return fLayout; }

  // How a close was asked for.
  enum class TCloseKind { Button, Explicit, Silent };
  void RequestClose(TCloseKind kind);
  bool Terminating() const { return fClose.Terminating; }
  // IsClosed: the close has run (work stopped, everything saved); Closed tells it once.
  bool IsClosed() const { return fClosed; }

signals:
  void Closed();

public:
  // RunCommandLine executes a command line (forwarded or the program's own): its addresses
  // open the feed wizard, which subscribes to them in the selected folder.
  void RunCommandLine(const std::string& text);
  // AddDroppedText offers the "Drag-n-Drop" choices for text dropped on the window.
  void AddDroppedText(const std::string& text);

  // Ask answers a Yes/No question (caption, text, with or without "Do not ask this question
  // again"); tests replace it. The answer's second value is that box.
  std::function<std::pair<bool, bool>(const QString& caption, const QString& text,
                                      bool offerDontAsk)>
      Ask;

  // Tell shows a problem to the user (caption, text); tests replace it.
  std::function<void(const QString& caption, const QString& text)> Tell;

  // OpenUrl hands a web address to the desktop's browser (null: QDesktopServices); tests
  // record it. Only http, https and ftp addresses reach it.
  std::function<void(const QUrl& url)> OpenUrl;

  // ExchangeChoosers ask the questions of File > Export Folder... and Import Folder...;
  // tests answer them.
  TSiteExchangeChoosers ExchangeChoosers = DialogChoosers();

  // MailSender hands a mail to the desktop's mail program (null: SendMail); tests record it.
  std::function<bool(const TMailMessage& message)> MailSender;

  // Command is the action of the action table with that name; RefreshActions gives every
  // action the state the selection, the focus and the view call for now.
  QAction* Command(std::string_view name) const;
  void RefreshActions();
  TCommandContext CommandContext() const;

  // StepToUnread focuses the next (or previous) unread item: in the list, else in the next
  // channel with unread news; after a full turn of the tree it says none was found.
  void StepToUnread(bool forward);
  // GoToItem shows the node's row and the item's row (item null: the node only), asking
  // through Ask before it clears the quick filter, shows deleted news, switches the tab or
  // resets the root folder (ask false: asks nothing and changes none of these); then the
  // preview, the tree and the list take the focus in turn. False when it could not go there.
  bool GoToItem(TNodeItem* node, const TNewsItemPtr& item, bool ask);

  TChannelTreePane* ChannelTree() const { return fTree; }
  TNewsListPane* NewsList() const { return fList; }
  // BrowserPane holds the browser; the browser itself is created just after the window is
  // first painted (starting the web engine takes a noticeable time), so Browser is null
  // until then.
  QWidget* BrowserPane() const;
  QWebEngineView* Browser() const;
  // BrowserTabs are the preview's news browsers (null until the browser exists); the current
  // tab is the preview.
  TBrowserTabs* BrowserTabs() const { return fTabs; }
  TframeNewsBrowser* Preview() const;
  QLabel* StatusPanel(int index) const;

protected:
  void closeEvent(QCloseEvent* event) override;
  void changeEvent(QEvent* event) override;
  bool event(QEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;

private:
  void CreateBrowser();
  // BuildCommands makes the actions, connects what they do and builds the menus, the
  // pop-up menus and the toolbar from the layout table.
  void BuildCommands();
  void ShowNewsMenu(const QPoint& where);
  // FillListMenu fills a submenu that lists what exists now (the colour groups, the
  // favourites keepers, ...).
  void FillListMenu(std::string_view caption, QMenu& menu);
  // ChangeNews applies a change to every selected item (and the items of a selected
  // collapsed thread), then shows the change.
  void ChangeNews(const std::function<void(TNewsItem&)>& change);
  void LabelSelectedNews(const std::string& group);
  // OpenExternal hands an address to the desktop's browser when it is a web address.
  void OpenExternal(const QString& address);
  // AskFirst asks the question unless the user turned it off; false when the answer was No.
  bool AskFirst(bool ask, void (TConfiguration::*dontAskAgain)(bool), const QString& text);
  // UpdateNodes queues the nodes that are not busy, after going online when offline.
  void UpdateNodes(const std::vector<TNodeItem*>& nodes);
  void StopSelected();
  // ChangeSelectedNodes applies a change to every selected node but the recycle bin, after
  // the question unless the user turned it off.
  void ChangeSelectedNodes(bool ask, void (TConfiguration::*dontAskAgain)(bool),
                           const QString& question, const std::function<void(TNodeItem&)>& change);
  void ClearSelected();
  void CatchUpSelected();
  // MoveSelected moves the selected node past its neighbour within its folder.
  void MoveSelected(bool up);
  void SortSelectedFolder();
  // SaveTreeOf writes the tree file of the node's root.
  void SaveTreeOf(TNodeItem& node);
  void NewFolder();
  void NewFavouritesKeeper();
  // SetOffline switches offline mode, stores it and tells the browsers; going online checks
  // at once.
  void SetOffline(bool offline);
  void FlushToDisk();
  // StepRow focuses the next or previous row of the news list.
  void StepRow(bool forward);
  void SetBrowserShown(bool shown);
  void WriteViewSetting(const char* key, bool value);
  void OpenHelp();
  // RenderSelectedItem is the selected item rendered through a sheet of the templates folder
  // (nothing without a selected item).
  std::optional<std::string> RenderSelectedItem(const char* sheet);
  void CopyItemToClipboard();
  // OpenNewsWindowOfItem opens a news window with the selected item (or its source).
  void OpenNewsWindowOfItem(bool source);
  // MailSelectedItem passes the selected item on by e-mail: as text, or with
  // AllowHTMLInEmail as an attached page; the channel's news-actions address is the
  // recipient.
  void MailSelectedItem();
  void BuildStatusBar();
  void BuildTray();
  void RefreshTick();
  void TrayTick();
  void DayTick();
  void ShowStatus(const QString& text);
  void ShowSelectedNode();
  void ShowSelectedItem();
  void ShowNewspaper(TframeNewsBrowser& frame, TNodeItem& node);
  // OpenNewspaper opens the newspaper window for the selected channels (or all of them).
  void OpenNewspaper(bool global);
  // OpenProperties opens the properties window of the selected nodes, or of the given ones
  // (a page's "Properties" link).
  void OpenProperties();
  void OpenProperties(std::vector<TNodeItem*> nodes);
  // ManageColorGroups opens the colour groups window; OK puts its groups in force and saves
  // them.
  void ManageColorGroups();
  // DeleteSelectedNodes deletes the channels and folders selected in the tree, after the
  // question unless the user turned it off.
  void DeleteSelectedNodes();
  // OpenItemSource opens a news item's address where the "Double-click on news" preference
  // says: in the preview or in the desktop's web browser.
  void OpenItemSource(const TNewsItem& item);
  // OpenNewSmartFolder opens the properties window of a new smart folder "Untitled", which
  // OK adds to the Views tree (beside the selected smart folder or into the selected folder).
  void OpenNewSmartFolder();
  // OpenSmartFolderProperties shows a smart folder's properties window; after OK the tree
  // shows the folder selected, with its news.
  void OpenSmartFolderProperties(TfrmSmartFolderProps* dialog);
  // OpenCleanupWizard opens the cleanup wizard (or brings the open one to the front).
  void OpenCleanupWizard();
  void BuildBrowserSetup();
  void RefreshStatusPanels();
  void NodeChanged(TNodeItem* node);
  // ShowNewsChange gives the list its part of a news message (added, changed, removed).
  void ShowNewsChange(TMessageId id, TNodeItem* container, TNewsItem* item);
  // OpenFeedWizard opens the feed wizard for the addresses, into the selected folder; with
  // directory, the one address is a directory (OCS or OPML) to pick feeds from.
  void OpenFeedWizard(const std::vector<std::string>& addresses,
                      const std::vector<std::string>& names, bool directory = false);
  void FinishClose();
  void SavePreferences(TConfiguration settings);
  // ApplySettings gives the panes and the browser the settings in force (message 1175).
  void ApplySettings();
  // RenderPagesAgain shows the program pages of every browser (tabs, news windows, the
  // newspaper) again in the style and colours now in force.
  void RenderPagesAgain();
  void RestoreFromTray();
  void RestorePaneSizes();
  void CapturePaneSizes();

  TApplicationSession& fSession;
  TChannelTreePane* fTree;
  TNewsListPane* fList;
  QStackedWidget* fBrowserPane;
  class TCommandLinks;
  std::unique_ptr<TCommandLinks> fCommandLinks;
  std::unique_ptr<TNewsBrowserSetup> fBrowserSetup;
  bool fBrowserQueued = false;
  TBrowserTabs* fTabs = nullptr;
  QPointer<TfrmNewsPaper> fNewspaper;
  QPointer<TCleanupWizardDialog> fCleanupWizard;
  QSplitter* fOuter = nullptr;
  QSplitter* fInner = nullptr;
  TBrowserLayout fLayout = TBrowserLayout::FullHeightTree;

  std::vector<QLabel*> fPanels;
  QProgressBar* fGauge = nullptr;
  QSystemTrayIcon* fTray = nullptr;
  TMainActions* fActions = nullptr;
  QMenu* fNewsMenu = nullptr;
  // fLastColorGroup is the group "Set Last Color Label" gives (the first group at start).
  std::string fLastColorGroup;
  QMetaObject::Connection fFocusWatch;
  std::unique_ptr<TMailFiles> fMailFiles;
  // fFocusedPane is the tree's or the list's view, whichever had the focus last.
  QPointer<QWidget> fFocusedPane;
  bool fNewspaperMode = false;
  bool fBrowserMaximized = false;
  QTimer* fRefreshTimer;
  QTimer* fCheckTimer;
  QTimer* fTrayTimer;
  QTimer* fDayTimer;
  int fTrayFrame = 0;
  int fToday = 0;

  // fColorGroups are the labels news items can carry, loaded at start.
  TColorGroups fColorGroups;
  // fPaneSizes are the remembered splitter positions of the three layouts.
  std::array<TPaneSizes, 3> fPaneSizes;
  TRefreshMarks fMarks;
  std::string fPendingCommandLine;
  bool fUnseenNews = false;
  TCloseKind fCloseKind = TCloseKind::Button;
  TCloseContext fClose;
  bool fClosed = false;
};

} // namespace qs
