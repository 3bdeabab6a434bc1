// shell/main_form_commands.cpp: the main window's commands: what each action of the action
// table does, and the context from which their enabled, visible and checked states are
// decided.
#include "feeds/news_feed_site.h"
#include "forms/main_commands.h"
#include "foundation/base/program_paths.h"
#include "model/clock.h"
#include "model/folder.h"
#include "model/model_roots.h"
#include "model/news_container.h"
#include "model/news_item.h"
#include "model/smart_folder.h"
#include "presentation/content.h"
#include "presentation/node_content.h"
#include "session/application_session.h"
#include "settings/settings_store.h"
#include "settings/system_environment.h"
#include "shell/action_shortcuts.h"
#include "shell/browser_tabs.h"
#include "shell/channel_tree_pane.h"
#include "shell/frame_news_browser.h"
#include "shell/main_actions.h"
#include "shell/main_form.h"
#include "shell/news_list_pane.h"
#include "shell/news_window.h"
#include "shell/preferences_dialog.h"
#include "shell/shortcut_editor_dialog.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDesktopServices>
#include <QInputDialog>
#include <QItemSelectionModel>
#include <QMenu>
#include <QMessageBox>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTextDocumentFragment>
#include <QToolBar>
#include <QTreeView>
#include <QUrl>
#include <QWebEngineView>
#include <QWhatsThis>

namespace qs {

namespace {

// Section of the program's settings file that holds the view switches: ItemsInHTML, Browser,
// StatusBar, FoldersCBX and Appearance.
constexpr const char* kViewSection = "View";

// IsDesktopUrl is true for the addresses handed to the desktop's programs: web and FTP
// addresses only, never a local file or a command.
bool IsDesktopUrl(const QUrl& url) {
  const QString scheme = url.scheme().toLower();
  return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https") ||
                           scheme == QLatin1String("ftp"));
}

// MenuText is a name as a menu entry's text: an "&" in it is shown, not an accelerator.
QString MenuText(const std::string& name) {
  // Doubling the ampersand makes a name such as "R&D" show as written, instead of turning "D" into
  // the entry's accelerator.
  return QString::fromStdString(name).replace(QLatin1Char('&'), QStringLiteral("&&"));
}

// SaveQuietly saves a view switch: it is in force now, and an unwritable settings file only
// loses it at the next start.
void SaveQuietly(TSettingsStore& store) {
  // Only std::exception is caught; the view switch already took effect on screen, so a failed
  // write is not reported.
  try {
    store.Save();
  } catch (const std::exception&) {
  }
}

// PlainText is a rendered page as text, with its paragraphs and line breaks kept.
QString PlainText(const std::string& html) {
  // trimmed() drops the whitespace the sheet leaves before the first and after the last paragraph.
  return QTextDocumentFragment::fromHtml(QString::fromStdString(html)).toPlainText().trimmed();
}

} // namespace

// The order matters here. The actions are made before any handler is attached, and the menus and
// the toolbar are built from the actions. The saved shortcuts and view switches are read after
// that. The focus and selection connections come last, so RefreshActions first runs with every
// action and pane in place. Simple mode is passed to TMainActions when the actions are made.
void TQuillstreamMainForm::BuildCommands() {
  const bool simple = fSession.Settings().SimpleMode();
  fActions = new TMainActions(this, simple);
  TMainActions& a = *fActions;

  a.On("actSiteNewFolder", [this] { NewFolder(); });
  a.On("actSiteNewChannel", [this] { OpenFeedWizard({}, {}); });
  a.On("actSiteNewFavHolder", [this] { NewFavouritesKeeper(); });
  a.On("actSiteNewSmartFolder", [this] { OpenNewSmartFolder(); });
  // The whole selection is passed on; UpdateNodes drops the nodes that are already updating or
  // queued.
  a.On("actUpdate", [this] { UpdateNodes(fTree->SelectedNodes()); });
  a.On("actStop", [this] { StopSelected(); });
  // The channels root is passed as one node, so the update covers the entire channel tree rather
  // than the selection.
  a.On("actUpdateAllIncoming", [this] { UpdateNodes({&Roots().Channels()}); });
  a.On("actSiteDelete", [this] { DeleteSelectedNodes(); });
  a.On("actSiteClear", [this] { ClearSelected(); });
  a.On("actSiteMoveUp", [this] { MoveSelected(true); });
  a.On("actSiteMoveDn", [this] { MoveSelected(false); });
  a.On("actSiteCatchUp", [this] { CatchUpSelected(); });
  // This acts only when exactly one feed site is selected; folders, several nodes or no selection
  // do nothing, without a beep.
  a.On("actSiteOpenInBrowser", [this] {
    const std::vector<TNodeItem*> nodes = fTree->SelectedNodes();
    if (nodes.size() == 1) {
      if (auto* site = dynamic_cast<TNewsFeedSite*>(nodes[0])) {
        OpenExternal(QString::fromStdString(site->Url));
      }
    }
  });

  a.On("actSiteProps", [this] { OpenProperties(); });
  // Toggles the tree's current row, whatever its selection, between expanded and collapsed.
  a.On("actSiteExpandCollapseFolder", [this] {
    const QModelIndex index = fTree->View()->currentIndex();
    fTree->View()->setExpanded(index, !fTree->View()->isExpanded(index));
  });
  a.On("actSiteExport", [this] {
    // The selected folder is the export's source; ExchangeChoosers supplies the dialogs' answers
    // so tests can replace them.
    ExportFolderWithDialogs(this, fSession, &fTree->SelectedFolder(), ExchangeChoosers);
  });
  a.On("actSiteImport", [this] {
    // A null result means the import was cancelled or failed and nothing changes. On success the
    // tree leaves the Smart Folders tab, because the imported folder can only be selected in the
    // channel tree.
    if (TFolder* added =
            ImportFolderWithDialogs(this, fSession, &fTree->SelectedFolder(), ExchangeChoosers)) {
      if (fTree->Tab() == TTreeTab::SmartFolders) {
        fTree->SetTab(TTreeTab::ChannelTree);
      }
      fTree->Select(added);
    }
  });
  // Flips the mode stored in the session's settings; SetOffline saves it and, when going online,
  // starts the due checks.
  a.On("actSiteWorkOffline", [this] { SetOffline(!fSession.Settings().OfflineMode()); });
  a.On("actSiteSortFolderByName", [this] { SortSelectedFolder(); });
  a.On("actCleanupWizard", [this] { OpenCleanupWizard(); });
  // Purging changes both what the list shows and the unread counts, so the list is refilled and
  // the tree's counts are marked for refresh.
  a.On("actSitePurgeNews", [this] {
    fSession.PurgeNews();
    fList->Refill();
    fMarks.Mark(TRefreshMark::TreeCounts);
  });
  a.On("actSiteFlushToDisk", [this] { FlushToDisk(); });
  // Three cases: a minimized or hidden window comes back from the tray, an active one is
  // minimized, and a visible but inactive one is raised and activated.
  a.On("actTrayRestore", [this] {
    if (isMinimized() || !isVisible()) {
      RestoreFromTray();
    } else if (isActiveWindow()) {
      showMinimized();
    } else {
      raise();
      activateWindow();
    }
  });
  a.On("actSiteExit", [this] { RequestClose(TCloseKind::Explicit); });

  // A hidden list has nothing to select, so it beeps. The focus moves first so that fFocusedPane,
  // set by the focusChanged handler, points at the list the later commands act on.
  a.On("actNewsSelectAll", [this] {
    if (!fList->isVisible()) {
      QApplication::beep();
      return;
    }
    fList->View()->setFocus();
    fList->View()->selectAll();
  });
  // The argument chooses between deleting (false) and undeleting (true) the selected news.
  a.On("actNewsDeleteNews", [this] { fList->DeleteSelected(false); });
  a.On("actNewsUndeleteNews", [this] { fList->DeleteSelected(true); });
  // Shows the browser pane if it is hidden and opens the item's address inside the preview;
  // Preview is null until the browser has been created, and then only the pane is shown.
  a.On("actNewsOpenBuiltIn", [this] {
    if (const TNewsItemPtr& item = fList->SelectedItem()) {
      if (!fBrowserPane->isVisible()) {
        SetBrowserShown(true);
      }
      if (TframeNewsBrowser* preview = Preview()) {
        preview->Navigate(QString::fromStdString(item->Url));
      }
    }
  });
  // Both actions open the item's address in the desktop's browser; OpenExternal beeps for any
  // address that is not http, https or ftp.
  for (const char* name : {"actNewsOpenCurrent", "actNewsOpenNew"}) {
    a.On(name, [this] {
      if (const TNewsItemPtr& item = fList->SelectedItem()) {
        OpenExternal(QString::fromStdString(item->Url));
      }
    });
  }
  a.On("actNewsPrint", [this] {
    // The item as the preview shows it.
    if (TframeNewsBrowser* preview = Preview()) {
      preview->Print();
    }
  });
  a.On("actNewsOpen", [this] { OpenNewsWindowOfItem(false); });
  a.On("actNewsOpenSource", [this] { OpenNewsWindowOfItem(true); });
  // The item is focused only after the tree manages to select its container, which makes the list
  // show that container's news.
  a.On("actNewsFollow", [this] {
    const TNewsItemPtr item = fList->SelectedItem();
    if (item != nullptr && item->Container() != nullptr && fTree->Select(item->Container())) {
      fList->Focus(item.get());
    }
  });
  a.On("actNewsPrev", [this] { StepRow(false); });
  a.On("actNewsNext", [this] { StepRow(true); });
  a.On("actNewsPrevUnread", [this] { StepToUnread(false); });
  a.On("actNewsNextUnread", [this] { StepToUnread(true); });
  a.On("actNewsCopyClipboard", [this] { CopyItemToClipboard(); });
  a.On("actNewsSendEmail", [this] { MailSelectedItem(); });
  a.On("actNewsCopySrcURLToClipboard", [this] {
    if (const TNewsItemPtr& item = fList->SelectedItem()) {
      QGuiApplication::clipboard()->setText(QString::fromStdString(item->Url));
    }
  });

  // Every read, flag, watch and download-later action goes through ChangeNews, so each applies to
  // the whole selection, including collapsed threads, and is shown once afterwards.
  a.On("actNewsMarkAsRead", [this] { ChangeNews([](TNewsItem& item) { item.SetRead(true); }); });
  a.On("actNewsMarkAsUnread", [this] { ChangeNews([](TNewsItem& item) { item.SetRead(false); }); });
  a.On("actToggleReadUnread",
       [this] { ChangeNews([](TNewsItem& item) { item.SetRead(!item.IsRead()); }); });
  a.On("actToggleFlagging",
       [this] { ChangeNews([](TNewsItem& item) { item.SetFlagged(!item.IsFlagged()); }); });
  a.On("actToggleWatch",
       [this] { ChangeNews([](TNewsItem& item) { item.SetWatched(!item.IsWatched()); }); });
  a.On("actToggleDownloadLater",
       [this] { ChangeNews([](TNewsItem& item) { item.SetOffline(!item.IsOffline()); }); });
  a.On("actMarkDownloadLater",
       [this] { ChangeNews([](TNewsItem& item) { item.SetOffline(true); }); });
  a.On("actMarkNotDownloadLater",
       [this] { ChangeNews([](TNewsItem& item) { item.SetOffline(false); }); });
  // Repeats the label given last; LabelSelectedNews sets fLastColorGroup, and an empty group
  // ("None") is repeated as well.
  a.On("actNewsColorLabel", [this] { LabelSelectedNews(fLastColorGroup); });

  // Stored as the integer 1 or 0 under "Appearance", matching the ReadInteger(...) != 0 that
  // restores it below.
  a.On("actViewNewsListDesc", [this] {
    fList->SetDescriptions(!fList->Descriptions());
    TSettingsStore store(ProgramStoreLocation().File);
    store.WriteInteger(kViewSection, "Appearance", fList->Descriptions() ? 1 : 0);
    SaveQuietly(store);
  });
  a.On("actViewSiteListColumns", [this] { fTree->EditColumns(this); });
  a.On("actViewNewsListColumns", [this] { fList->EditColumns(this); });
  a.On("actNewsListColumnsSaveAs", [this] { fList->SaveColumnsAs(this); });
  a.On("actNewsListColumnsManage", [this] { fList->ManageColumnSets(this); });
  // The list receives the same three QAction objects as the menus, so their states and shortcuts
  // are shared.
  fList->SetColumnCommands(a.Action("actViewNewsListColumns"), a.Action("actNewsListColumnsSaveAs"),
                           a.Action("actNewsListColumnsManage"));
  // Showing deleted news is not written to the settings, unlike the switches that call
  // WriteViewSetting.
  a.On("actViewShowDeletedNews", [this] { fList->SetShowDeleted(!fList->ShowDeleted()); });
  a.On("actViewBrowser", [this] { SetBrowserShown(!fBrowserPane->isVisible()); });
  // The selected item is shown again at once, so the preview switches between the two renderings
  // without a new selection.
  a.On("actViewItemsInHtml", [this] {
    fNewspaperMode = !fNewspaperMode;
    WriteViewSetting("ItemsInHTML", fNewspaperMode);
    ShowSelectedItem();
  });
  // Maximizing only hides the tree and the list and is not saved; the layout and the splitter
  // sizes stay as they were.
  a.On("actViewBrowserMaximize", [this] {
    fBrowserMaximized = !fBrowserMaximized;
    fTree->setVisible(!fBrowserMaximized);
    fList->setVisible(!fBrowserMaximized);
  });
  a.On("actViewFoldersCBX", [this] {
    const bool shown = !fTree->RootSelector()->isVisible();
    fTree->RootSelector()->setVisible(shown);
    WriteViewSetting("FoldersCBX", shown);
  });
  a.On("actViewStatusBar", [this] {
    const bool shown = !statusBar()->isVisible();
    statusBar()->setVisible(shown);
    WriteViewSetting("StatusBar", shown);
  });

  a.On("actToolsNewsPaper", [this] { OpenNewspaper(false); });
  a.On("actToolsNewspaperAll", [this] { OpenNewspaper(true); });
  a.On("actOptionsConfiguration", [this] { OpenPreferences(this, fSession); });
  a.On("actToolsColorGroups", [this] { ManageColorGroups(); });
  // The editor works on a fresh store read from disk. A false result means cancelled and nothing
  // is written; a failed save is reported, unlike the view switches.
  a.On("actToolsEditShortcuts", [this] {
    TSettingsStore store(ProgramStoreLocation().File);
    if (!EditShortcuts(this, store)) {
      return;
    }
    try {
      store.Save();
    } catch (const std::exception& failure) {
      Tell(tr("Error"), QString::fromUtf8(failure.what()));
    }
  });

  // fTabs is null until the browser exists, so this and the tab actions below do nothing before
  // the first paint.
  a.On("actNewTab", [this] {
    if (fTabs != nullptr) {
      fTabs->NewTab(true)->ShowStartPage();
    }
  });
  a.On("actRefreshTab", [this] {
    if (TframeNewsBrowser* frame = fTabs != nullptr ? fTabs->Current() : nullptr) {
      frame->Refresh();
    }
  });
  a.On("actRefreshAllTabs", [this] {
    if (fTabs != nullptr) {
      fTabs->RefreshAll();
    }
  });
  a.On("actCloseTab", [this] {
    if (fTabs != nullptr) {
      fTabs->CloseTab(fTabs->currentIndex());
    }
  });
  a.On("actCloseOtherTabs", [this] {
    if (fTabs != nullptr) {
      fTabs->CloseOtherTabs(fTabs->currentIndex());
    }
  });
  a.On("actCloseAllTabs", [this] {
    if (fTabs != nullptr) {
      // The preview is the first tab and stays.
      fTabs->CloseOtherTabs(0);
    }
  });
  a.On("actFocusAddressBar", [this] {
    if (TframeNewsBrowser* frame = fTabs != nullptr ? fTabs->Current() : nullptr) {
      frame->AddressBox()->setFocus();
    }
  });
  a.On("actFocusBrowserWindow", [this] {
    if (TframeNewsBrowser* frame = fTabs != nullptr ? fTabs->Current() : nullptr) {
      frame->View()->setFocus();
    }
  });

  a.On("actHelpContents", [this] { OpenHelp(); });
  a.On("actHelpWhatThis", [] { QWhatsThis::enterWhatsThisMode(); });
  a.On("actHelpAbout", [this] {
    QMessageBox::about(this, tr("About Quillstream"),
                       tr("<b>Quillstream</b><p>A news aggregator for feeds, newsgroups and web "
                          "pages.</p>"));
  });
  // The one Delete shortcut goes to the pane that last had the focus: nodes in the tree, news in
  // the list, and a beep otherwise.
  a.On("actDummyDel", [this] {
    if (fFocusedPane == fTree->View()) {
      DeleteSelectedNodes();
    } else if (fFocusedPane == fList->View()) {
      fList->DeleteSelected(false);
    } else {
      QApplication::beep();
    }
  });

  // Run as AfterCommand, this brings the enabled and checked states up to date with whatever the
  // command changed.
  a.AfterCommand = [this] {
    RefreshActions();
  };
  // Submenus whose entries depend on the present data (labels, favourites) are filled through
  // FillListMenu.
  a.FillList = [this](std::string_view caption, QMenu& menu) {
    FillListMenu(caption, menu);
  };
  a.BuildMenuBar(*menuBar());
  // The tree's pop-up is built once and keeps every entry; its states are refreshed just before it
  // opens.
  auto* treeMenu = new QMenu(this);
  a.BuildMenu(*treeMenu, kChannelPopup);
  fTree->View()->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(fTree->View(), &QWidget::customContextMenuRequested, this,
          [this, treeMenu](const QPoint& at) {
            RefreshActions();
            treeMenu->popup(fTree->View()->viewport()->mapToGlobal(at));
          });
  // The news pop-up is created empty here; ShowNewsMenu rebuilds its entries at every opening.
  fNewsMenu = new QMenu(this);
  fList->View()->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(fList->View(), &QWidget::customContextMenuRequested, this,
          [this](const QPoint& at) { ShowNewsMenu(fList->View()->viewport()->mapToGlobal(at)); });
  auto* toolBar = addToolBar(tr("Main"));
  toolBar->setObjectName(QStringLiteral("MainToolBar"));
  toolBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
  a.BuildToolBar(*toolBar);

  // The user's own keys, and the view's switches as they were left.
  const TSettingsStore store = TSettingsStore(ProgramStoreLocation().File);
  // The actions are copied into a QList so the saved shortcuts can be loaded onto them and
  // registered.
  QList<QAction*> actions(a.All().begin(), a.All().end());
  RegisterAndLoadShortcuts(kMainFormShortcuts, actions, store);
  // The defaults apply when a key is missing: plain items, browser shown, status bar shown,
  // folders selector shown, descriptions hidden.
  fNewspaperMode = store.ReadBool(kViewSection, "ItemsInHTML", false);
  fBrowserPane->setVisible(store.ReadBool(kViewSection, "Browser", true));
  statusBar()->setVisible(store.ReadBool(kViewSection, "StatusBar", true));
  fTree->RootSelector()->setVisible(store.ReadBool(kViewSection, "FoldersCBX", true));
  fList->SetDescriptions(store.ReadInteger(kViewSection, "Appearance", 0) != 0);
  // The states follow the focus and both panes' selections.
  fFocusWatch = connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
    // A menu taking the focus leaves the pane the commands act on as it was.
    if (now == fTree->View() || now == fList->View()) {
      // Only the two panes' views are remembered, so focusing a menu, the browser or a dialog
      // keeps the pane the commands act on.
      fFocusedPane = now;
    }
    RefreshActions();
  });
  // Changing either the selection or the current row in either pane recomputes the action states.
  for (QTreeView* view : {fTree->View(), fList->View()}) {
    connect(view->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { RefreshActions(); });
    connect(view->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this] { RefreshActions(); });
  }
}

// Snapshot of everything the action states depend on: the settings, the tree tab and selection,
// the list's node and rows, the focused pane, and the view switches.
TCommandContext TQuillstreamMainForm::CommandContext() const {
  TCommandContext context;
  context.Settings = &fSession.Settings();
  context.Tab = fTree->Tab();
  context.SelectedNodes = fTree->SelectedNodes();
  context.FocusedNode = fTree->SelectedNode();
  context.ListNode = fList->ShownNode();
  context.SelectedNews = fList->SelectedRows();
  const TNewsItemPtr& focused = fList->SelectedItem();
  // FocusedNews is set only when the list's selected item is also one of the selected rows;
  // otherwise it keeps the context's default.
  for (const TSelectedNews& row : context.SelectedNews) {
    if (row.Item == focused.get()) {
      context.FocusedNews = row.Item;
    }
  }
  context.ListVisible = fList->isVisible();
  context.TreeHasFocus = fFocusedPane == fTree->View();
  context.ListHasFocus = fFocusedPane == fList->View();
  context.ShowDeleted = fList->ShowDeleted();
  context.DescriptionsShown = fList->Descriptions();
  context.BrowserShown = fBrowserPane->isVisible();
  context.BrowserMaximized = fBrowserMaximized;
  context.NewspaperMode = fNewspaperMode;
  context.StatusBarShown = statusBar()->isVisible();
  context.FoldersPanelShown = fTree->RootSelector()->isVisible();
  context.HasColorGroups = !fColorGroups.empty();
  return context;
}

// fActions is null until BuildCommands has run, so focus or selection signals that arrive earlier
// are ignored. The second argument says whether any news is selected.
void TQuillstreamMainForm::RefreshActions() {
  if (fActions != nullptr) {
    const TCommandContext context = CommandContext();
    fActions->Apply(MainActionStates(context), !context.SelectedNews.empty());
  }
}

// Dereferences fActions without a check, so it may only be called after BuildCommands.
QAction* TQuillstreamMainForm::Command(std::string_view name) const {
  return fActions->Action(name);
}

// The menu is rebuilt from the table at each opening because the previous opening removed entries.
// Disabled plain entries are dropped, while separators and submenus stay even when everything
// around them is gone.
void TQuillstreamMainForm::ShowNewsMenu(const QPoint& where) {
  // The news list's menu shows only what can act now.
  RefreshActions();
  fNewsMenu->clear();
  fActions->BuildMenu(*fNewsMenu, kNewsPopup);
  for (QAction* entry : fNewsMenu->actions()) {
    if (!entry->isSeparator() && entry->menu() == nullptr && !entry->isEnabled()) {
      fNewsMenu->removeAction(entry);
    }
  }
  fNewsMenu->popup(where);
}

// Captions are matched literally, including the "&" of the menu table, so a caption changed in the
// table no longer matches here and its submenu stays empty.
void TQuillstreamMainForm::FillListMenu(std::string_view caption, QMenu& menu) {
  const bool newsSelected = !fList->SelectedItems().empty();
  // "None" clears the label with an empty group name. Every label entry is enabled only while news
  // is selected; the colour groups command stays available at the end.
  if (caption == "&Label") {
    menu.addAction(tr("None"), this, [this] { LabelSelectedNews(std::string()); })
        ->setEnabled(newsSelected);
    menu.addSeparator();
    if (fColorGroups.empty()) {
      menu.addAction(tr("No color groups defined"))->setEnabled(false);
    }
    for (const TColorGroup& group : fColorGroups) {
      menu.addAction(MenuText(group.Name), this,
                     [this, name = group.Name] { LabelSelectedNews(name); })
          ->setEnabled(newsSelected);
    }
    menu.addSeparator();
    menu.addAction(Command("actToolsColorGroups"));
    return;
  }
  // The Favourites tree is walked and only TNewsHolder nodes are collected, so folders between
  // them are not offered as targets. The lambda returns true for each node it visits.
  if (caption == "Copy To &Favourites") {
    std::vector<TNewsContainer*> holders;
    Roots().Favourites().ForEach(
        [&holders](TNodeItem& node) {
          if (auto* holder = dynamic_cast<TNewsHolder*>(&node)) {
            holders.push_back(holder);
          }
          return true;
        },
        true);
    if (holders.empty()) {
      menu.addAction(tr("No favourite holders found"))->setEnabled(false);
    }
    for (TNewsContainer* holder : holders) {
      menu.addAction(MenuText(holder->Name), this,
                     [this, holder] { fTree->DropNews(fList->SelectedItems(), *holder); })
          ->setEnabled(newsSelected);
    }
    return;
  }
  // No outgoing channels are offered here, so these submenus always show a single disabled entry.
  if (caption == "Copy To &Outgoing" || caption == "&Move To Outgoing") {
    menu.addAction(tr("No outgoing channels found"))->setEnabled(false);
    return;
  }
  if (caption == "BlogThis!") {
    menu.addAction(tr("No weblogs"))->setEnabled(false);
  }
}

// The group is remembered before the change, so "Set Last Color Label" repeats it. Each item's
// container is marked modified so the label gets saved with it.
void TQuillstreamMainForm::LabelSelectedNews(const std::string& group) {
  fLastColorGroup = group;
  ChangeNews([&group](TNewsItem& item) {
    item.ColorGroup = group;
    if (TNewsContainer* container = item.Container()) {
      container->SetModified(true);
    }
  });
}

// SelectedItems(true) also takes the items of a selected collapsed thread. An empty selection
// beeps and changes nothing.
void TQuillstreamMainForm::ChangeNews(const std::function<void(TNewsItem&)>& change) {
  const std::vector<TNewsItemPtr> items = fList->SelectedItems(true);
  if (items.empty()) {
    QApplication::beep();
    return;
  }
  // Waits for the session's saves to finish before any item changes, then changes all of them,
  // then notifies and repaints once for the shown node.
  fSession.WaitForSaves();
  for (const TNewsItemPtr& item : items) {
    change(*item);
  }
  NodeChanged(fList->ShownNode());
  fList->Repaint();
}

// Both the action handlers and the pages' links come through here; the desktop is handed only
// http, https and ftp addresses.
void TQuillstreamMainForm::OpenExternal(const QString& address) {
  const QUrl url(address);
  if (!IsDesktopUrl(url)) {
    QApplication::beep();
    return;
  }
  // A null OpenUrl means QDesktopServices opens the address; tests set OpenUrl to record it
  // instead.
  if (OpenUrl) {
    OpenUrl(url);
  } else {
    QDesktopServices::openUrl(url);
  }
}

// With ask false nothing is asked and the answer counts as Yes.
bool TQuillstreamMainForm::AskFirst(bool ask, void (TConfiguration::*dontAskAgain)(bool),
                                    const QString& text) {
  if (!ask) {
    return true;
  }
  const auto [yes, dontAsk] = Ask(tr("Confirm"), text, true);
  // When "Do not ask again" is ticked, the confirmation is turned off and saved even if the answer
  // was No. For example, ClearSelected passes &TConfiguration::SetConfirmClearChannel, which
  // receives false.
  if (dontAsk) {
    TConfiguration settings = fSession.Settings();
    (settings.*dontAskAgain)(false);
    SavePreferences(std::move(settings));
  }
  return yes;
}

// Offline, it asks (with no "do not ask" box) whether to go online; No cancels the whole update.
void TQuillstreamMainForm::UpdateNodes(const std::vector<TNodeItem*>& nodes) {
  if (fSession.Settings().OfflineMode()) {
    const auto [yes, unused] = Ask(
        tr("Offline mode"), tr("You're in offline mode now. Would you like to go online?"), false);
    if (!yes) {
      return;
    }
    SetOffline(false);
  }
  // Nodes already updating or waiting in the queue are left out, so a second Update click does not
  // queue them twice.
  std::vector<TNodeItem*> idle;
  for (TNodeItem* node : nodes) {
    if (!node->IsUpdating() && !node->IsWaiting()) {
      idle.push_back(node);
    }
  }
  fSession.Update(idle);
}

// A queued node is taken out of the queue, while a running update is stopped with
// StopUpdate(false); idle nodes are left alone.
void TQuillstreamMainForm::StopSelected() {
  for (TNodeItem* node : fTree->SelectedNodes()) {
    if (node->IsWaiting()) {
      node->UnqueueUpdate();
    } else if (node->IsUpdating()) {
      node->StopUpdate(false);
    }
  }
}

// The recycle bin is removed from the selection first, so selecting only the bin does nothing and
// asks no question.
void TQuillstreamMainForm::ChangeSelectedNodes(bool ask, void (TConfiguration::*dontAskAgain)(bool),
                                               const QString& question,
                                               const std::function<void(TNodeItem&)>& change) {
  std::vector<TNodeItem*> nodes = fTree->SelectedNodes();
  std::erase(nodes, &Roots().Recycler());
  if (nodes.empty() || !AskFirst(ask, dontAskAgain, question)) {
    return;
  }
  fSession.WaitForSaves();
  // fMarks stays locked while the nodes change and is unlocked before the selected node is shown
  // once after the loop.
  fMarks.Lock();
  for (TNodeItem* node : nodes) {
    change(*node);
    NodeChanged(node);
  }
  fMarks.Unlock();
  ShowSelectedNode();
}

void TQuillstreamMainForm::ClearSelected() {
  ChangeSelectedNodes(
      fSession.Settings().ConfirmClearChannel(), &TConfiguration::SetConfirmClearChannel,
      tr("Do you really want to delete all news from selected channels and (or) folders?"),
      [](TNodeItem& node) { node.ClearContent(); });
}

// The tree's current filter is read once and passed to every SetAllRead call, so catching up
// follows the same criterion on each node.
void TQuillstreamMainForm::CatchUpSelected() {
  const INewsFilter* criterion = fTree->Criterion();
  ChangeSelectedNodes(
      fSession.Settings().ConfirmCatchup(), &TConfiguration::SetConfirmCatchup,
      tr("Do you really want to mark all selected channels and (or) folders as read?"),
      [criterion](TNodeItem& node) { node.SetAllRead(nullptr, criterion, true); });
}

// Moving is refused on the flat channel-list tab. A null MoveTarget, meaning nothing is past the
// node in that direction, beeps.
void TQuillstreamMainForm::MoveSelected(bool up) {
  TNodeItem* node = fTree->SelectedNode();
  TNodeItem* neighbour =
      node != nullptr && fTree->Tab() != TTreeTab::ChannelList ? MoveTarget(*node, up) : nullptr;
  if (neighbour == nullptr) {
    QApplication::beep();
    return;
  }
  // The node and its neighbour trade places among the parent's children; then the root's tree file
  // is saved, the tree rebuilt and the node selected again.
  TNodeList& children = node->Parent()->Children();
  children.Swap(static_cast<size_t>(children.IndexOf(node)),
                static_cast<size_t>(children.IndexOf(neighbour)));
  SaveTreeOf(*node);
  fTree->Rebuild();
  fTree->Select(node);
}

// Sorts the folder that contains the selected node, not the node itself; a root node has no parent
// and beeps.
void TQuillstreamMainForm::SortSelectedFolder() {
  TNodeItem* node = fTree->SelectedNode();
  TFolder* folder = node == nullptr ? nullptr : node->Parent();
  if (folder == nullptr) {
    QApplication::beep();
    return;
  }
  folder->Children().SortChildren();
  SaveTreeOf(*folder);
  fTree->Rebuild();
}

// Only nodes whose root is a TFolder are written. A failed write is told to the user, while the
// change stays in memory.
void TQuillstreamMainForm::SaveTreeOf(TNodeItem& node) {
  auto* root = dynamic_cast<TFolder*>(NodeRootOf(&node));
  if (root == nullptr) {
    return;
  }
  try {
    fTree->SaveTree(*root);
  } catch (const std::exception& failure) {
    Tell(tr("Error"), QString::fromUtf8(failure.what()));
  }
}

// Cancelling, or a name that is only blanks, adds nothing; the trimmed name is stored.
void TQuillstreamMainForm::NewFolder() {
  bool ok = false;
  const QString name = QInputDialog::getText(this, tr("New Folder"), tr("Name"), QLineEdit::Normal,
                                             tr("Untitled"), &ok);
  if (!ok || name.trimmed().isEmpty()) {
    return;
  }
  TFolder& parent = fTree->SelectedFolder();
  auto folder = std::make_unique<TFolder>();
  folder->Name = name.trimmed().toStdString();
  TFolder* added = parent.Children().Add(std::move(folder));
  added->AddDate = ModelNow();
  added->SetModified(true);
  SaveTreeOf(*added);
  fTree->Rebuild();
  fTree->Select(added);
}

// The parent is the selected folder when it is a plain folder; otherwise it is the selected node's
// parent, or the Favourites root. A parent outside the Favourites tree, such as a channel's
// folder, is replaced by the Favourites root.
void TQuillstreamMainForm::NewFavouritesKeeper() {
  TNodeItem* selected = fTree->SelectedNode();
  TFolder* parent = dynamic_cast<TFolder*>(selected);
  if (parent == nullptr || dynamic_cast<TSmartFolder*>(parent) != nullptr) {
    parent = selected != nullptr && selected->Parent() != nullptr ? selected->Parent()
                                                                  : &Roots().Favourites();
  }
  if (NodeRootOf(parent) != &Roots().Favourites()) {
    parent = &Roots().Favourites();
  }
  bool ok = false;
  // The suggestion counts the parent's children plus one: a parent with 2 children suggests
  // "Untitled3". The dialog's caption is the action's text with its "&" removed.
  const QString suggested =
      tr("Untitled") + QString::number(static_cast<qulonglong>(parent->Children().Count() + 1));
  const QString name =
      QInputDialog::getText(this, Command("actSiteNewFavHolder")->text().remove(QLatin1Char('&')),
                            tr("New Name"), QLineEdit::Normal, suggested, &ok);
  if (!ok || name.trimmed().isEmpty()) {
    return;
  }
  auto holder = std::make_unique<TNewsHolder>();
  holder->Name = name.trimmed().toStdString();
  TNewsHolder* added = parent->Children().Add(std::move(holder));
  added->AddDate = ModelNow();
  added->SetModified(true);
  SaveTreeOf(*added);
  fTree->Rebuild();
  fTree->Select(added);
}

// Only the OfflineMode preference is written, to a freshly read store. A failed save is told, but
// the mode still takes effect in the session, the browser setup and every tab.
void TQuillstreamMainForm::SetOffline(bool offline) {
  TConfiguration settings = fSession.Settings();
  settings.SetOfflineMode(offline);
  TSettingsStore store = TSettingsStore(ProgramStoreLocation().File);
  SavePreference(store, settings, TPreference::OfflineMode);
  try {
    store.Save();
  } catch (const std::exception& failure) {
    Tell(tr("Error"), QString::fromUtf8(failure.what()));
  }
  fSession.ApplySettings(std::move(settings));
  if (fBrowserSetup != nullptr) {
    // The browser setup's Offline flag is stored directly, so pages rendered later follow the new
    // mode.
    fBrowserSetup->Offline->store(offline);
  }
  if (fTabs != nullptr) {
    fTabs->ForEach([offline](TframeNewsBrowser& frame) { frame.SetOffline(offline); });
  }
  if (!offline) {
    fSession.Tick(); // what came due while offline starts now
  }
  ShowSelectedNode();
}

// SaveModified returns one message per failure; all of them are shown in one box, one per line,
// and success shows nothing.
void TQuillstreamMainForm::FlushToDisk() {
  const std::vector<std::string> failures = fSession.SaveModified();
  if (!failures.empty()) {
    QStringList lines;
    for (const std::string& failure : failures) {
      lines << QString::fromStdString(failure);
    }
    Tell(tr("Error"), lines.join(QLatin1Char('\n')));
  }
}

// Moves the current row one visible row up or down and makes it the only selection; at either end
// of the list it beeps.
void TQuillstreamMainForm::StepRow(bool forward) {
  QTreeView* view = fList->View();
  const QModelIndex current = view->currentIndex();
  const QModelIndex next = forward ? view->indexBelow(current) : view->indexAbove(current);
  if (!next.isValid()) {
    QApplication::beep();
    return;
  }
  view->selectionModel()->setCurrentIndex(next, QItemSelectionModel::ClearAndSelect |
                                                    QItemSelectionModel::Rows);
  view->scrollTo(next);
}

void TQuillstreamMainForm::SetBrowserShown(bool shown) {
  fBrowserPane->setVisible(shown);
  WriteViewSetting("Browser", shown);
}

void TQuillstreamMainForm::WriteViewSetting(const char* key, bool value) {
  TSettingsStore store = TSettingsStore(ProgramStoreLocation().File);
  store.WriteBool(kViewSection, key, value);
  SaveQuietly(store);
}

// The help page lives under the program's data folder; a missing file is reported instead of
// handing the desktop a dead file address.
void TQuillstreamMainForm::OpenHelp() {
  const std::filesystem::path page = ProgramDataFolder() / "Help" / "index.html";
  if (!std::filesystem::exists(page)) {
    Tell(tr("Error"),
         tr("The help page %1 is missing.").arg(QString::fromStdString(page.string())));
    return;
  }
  // The program's own page, opened by the desktop's web browser.
  QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(page.string())));
}

// CreateBrowser makes the shared browser setup exist, because the news window renders with it;
// without a selected item or a setup it beeps.
void TQuillstreamMainForm::OpenNewsWindowOfItem(bool source) {
  const TNewsItemPtr item = fList->SelectedItem();
  CreateBrowser(); // the news window shares the preview's setup
  if (item == nullptr || fBrowserSetup == nullptr) {
    QApplication::beep();
    return;
  }
  auto* container = dynamic_cast<TNewsContainer*>(fList->ShownNode());
  TfrmNewsForm* window = OpenNewsWindow(this, *fBrowserSetup, container, item, source);
  window->Browser()->Tell = Tell;
  // Its Previous and Next buttons walk the list and show the item there.
  window->OnStepNews = [this, container](TfrmNewsForm& shown, bool next) {
    // From the window's item, wherever the list now stands.
    const TNewsItemPtr& item = shown.Browser()->ShownItem();
    // The list is first moved to the window's item without asking anything, and steps only when
    // that worked or the window shows nothing. The window then shows whatever the list has
    // selected.
    if (item == nullptr || GoToItem(nullptr, item, false)) {
      StepRow(next);
    }
    if (const TNewsItemPtr& now = fList->SelectedItem()) {
      shown.ShowNews(container, now);
    }
  };
}

// An item without a container cannot be rendered and beeps. A missing sheet is reported and gives
// nullopt.
std::optional<std::string> TQuillstreamMainForm::RenderSelectedItem(const char* sheet) {
  const TNewsItemPtr item = fList->SelectedItem();
  TNewsContainer* owner = item != nullptr ? item->Container() : nullptr;
  if (owner == nullptr) {
    QApplication::beep();
    return std::nullopt;
  }
  CreateBrowser(); // its setup holds the pages' colours and the sheet cache
  if (fBrowserSetup == nullptr) {
    return std::nullopt;
  }
  TContent content(fBrowserSetup->Environment);
  BuildNewsContent(*owner, *item, content, {});
  std::optional<std::string> page = content.RenderPage(ProgramDataFolder() / "Templates" / sheet);
  if (!page) {
    Tell(tr("Error"), tr("The template %1 is missing.").arg(QString::fromLatin1(sheet)));
  }
  return page;
}

// The item is rendered through _clipbrd.xsl and copied to the clipboard as plain text.
void TQuillstreamMainForm::CopyItemToClipboard() {
  if (const std::optional<std::string> page = RenderSelectedItem("_clipbrd.xsl")) {
    QGuiApplication::clipboard()->setText(PlainText(*page));
  }
}

// RenderSelectedItem returns a page only when an item is selected, so item is not null past the
// check below.
void TQuillstreamMainForm::MailSelectedItem() {
  const TNewsItemPtr item = fList->SelectedItem();
  const std::optional<std::string> page = RenderSelectedItem("_email.xsl");
  if (!page) {
    return;
  }
  TMailMessage message;
  message.Subject = QString::fromStdString(item->DisplayTitle());
  if (const TNewsContainer* owner = item->Container()) {
    message.Recipient = QString::fromStdString(owner->Actions.EmailAddress);
  }
  // With HTML allowed, the page is written once to a file in the temporary folder and attached,
  // with the folder made only on first use. Otherwise the page becomes the plain-text body.
  if (fSession.Settings().AllowHTMLInEmail()) {
    try {
      if (fMailFiles == nullptr) {
        fMailFiles = std::make_unique<TMailFiles>(TemporaryFolder());
      }
      message.Attachment = QString::fromStdString(fMailFiles->Make("Email.htm", *page).string());
    } catch (const std::exception& failure) {
      Tell(tr("Error"), QString::fromUtf8(failure.what()));
      return;
    }
  } else {
    message.Body = PlainText(*page);
  }
  // A null MailSender falls back to SendMail; a false result from either is reported.
  if (!(MailSender ? MailSender(message) : SendMail(message))) {
    Tell(tr("Error"), tr("The mail program could not be started (xdg-email)."));
  }
}

} // namespace qs
