// shell/main_form.cpp: the main window's panes, timers, status bar and tray icon, the core's
// messages, and the close protocol.
#include "shell/main_form.h"

#include "forms/command_line.h"
#include "forms/main_caption.h"
#include "forms/news_activation.h"
#include "forms/pane_sizes.h"
#include "forms/preferences_form.h"
#include "forms/smart_folder_editor.h"
#include "foundation/base/program_paths.h"
#include "model/clock.h"
#include "model/folder.h"
#include "model/model_roots.h"
#include "model/news_container.h"
#include "model/news_item.h"
#include "model/node_item.h"
#include "model/smart_folder.h"
#include "presentation/command_link.h"
#include "presentation/newspaper.h"
#include "session/application_session.h"
#include "shell/browser_tabs.h"
#include "shell/channel_tree_model.h"
#include "shell/channel_tree_pane.h"
#include "shell/cleanup_wizard_dialog.h"
#include "shell/color_groups_dialog.h"
#include "shell/drop_dialog.h"
#include "shell/feed_wizard_dialog.h"
#include "shell/frame_news_browser.h"
#include "shell/main_actions.h"
#include "shell/news_go_to.h"
#include "shell/news_list_pane.h"
#include "shell/news_window.h"
#include "shell/newspaper_window.h"
#include "shell/node_properties_dialog.h"
#include "shell/page_parameters.h"
#include "shell/page_scheme.h"
#include "shell/power_events.h"
#include "shell/preferences_dialog.h"
#include "shell/program_icon.h"
#include "shell/recycle_bin_properties_dialog.h"
#include "shell/smart_folder_dialog.h"
#include "shell/template_image_folder.h"
#include "storage/database.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDate>
#include <QDesktopServices>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QProgressBar>
#include <QSplitter>
#include <QStackedWidget>
#include <QStatusBar>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QTreeView>
#include <QWebEngineView>

#include <algorithm>
#include <cmath>

namespace qs {
namespace {

// The status bar's panels after the status text (which is the bar's own message area).
enum TPanel {
  // These enumerators index fPanels and the hints array in BuildStatusBar, so their order is the
  // order of the labels to the right of the gauge.
  kGaugePanel, // a progress bar, not a label: its slot in fPanels stays null
  kRunningPanel,
  kWaitingPanel,
  kBlockedPanel,
  kStatePanel,
  kDownloadPanel,
  kFeedsPanel,
  kSpacerPanel,
  // kPanelCount is the size of fPanels and of the hints array.
  kPanelCount
};

// Each call makes a fresh store on the program's settings file; a caller that changes it must call
// Save itself.
TSettingsStore ProgramSettingsStore() {
  return TSettingsStore(ProgramStoreLocation().File);
}

// Returns {answered Yes, "do not ask again" ticked}. Carriage returns in the text become line
// breaks. The box owns the check box, which is read after exec while the box still exists.
std::pair<bool, bool> AskWithBox(QWidget* parent, const QString& caption, const QString& text,
                                 bool offerDontAsk) {
  QMessageBox box(QMessageBox::Question, caption, QString(text).replace('\r', '\n'),
                  QMessageBox::Yes | QMessageBox::No, parent);
  QCheckBox* dontAsk = nullptr;
  if (offerDontAsk) {
    dontAsk = new QCheckBox(QObject::tr("Do not ask this question again"));
    box.setCheckBox(dontAsk);
  }
  const bool yes = box.exec() == QMessageBox::Yes;
  // When the check box was not offered, the second value is always false.
  return {yes, dontAsk != nullptr && dontAsk->isChecked()};
}

// The settings section that holds the browser's address history list.
constexpr char kHistorySection[] = "QuickView\\History";

// Walks up from changed through its parents. The result is true when shown is changed itself or
// one of its ancestors; for example, a list showing folder F reacts to a change in a channel
// inside F.
bool ShowsNode(const TNodeItem* shown, const TNodeItem* changed) {
  for (const TNodeItem* node = changed; node != nullptr; node = node->Parent()) {
    if (node == shown) {
      return true;
    }
  }
  return false;
}

} // namespace

// TCommandLinks carries out the command links of the preview's pages that need the window.
class TQuillstreamMainForm::TCommandLinks : public ICommandLinkHost {
public:
  // Holds a reference to the form; the form owns this object through fCommandLinks, so the form
  // outlives it.
  explicit TCommandLinks(TQuillstreamMainForm& form) : fForm(form) {}

  // Does nothing while the browser has not been created yet.
  void ShowNodePage(TNodeItem& node) override {
    if (TframeNewsBrowser* preview = fForm.Preview()) {
      preview->ShowNode(node);
    }
  }
  void OpenNodeProperties(TNodeItem& node) override { fForm.OpenProperties({&node}); }
  void ShowFolderNews(TFolder& folder) override {
    // The folder's news are listed as for a syndicating folder while the list is filled.
    const bool syndicate = folder.Syndicate;
    folder.Syndicate = true;
    fForm.fList->Show(&folder);
    folder.Syndicate = syndicate;
  }
  // Marks every news item of the node read, then queues the tree, list and caption refreshes
  // through NodeChanged.
  void CatchUp(TNodeItem& node) override {
    node.SetAllRead(nullptr, nullptr, true);
    fForm.NodeChanged(&node);
  }
  void ShowNewspaper(TNodeItem& node) override {
    if (TframeNewsBrowser* preview = fForm.Preview()) {
      fForm.ShowNewspaper(*preview, node);
    }
  }
  // Returns -1 because no download was started.
  int AddDownload(TNewsItem& /*item*/, int /*index*/) override {
    fForm.Tell(tr("Error"), tr("Attachments cannot be downloaded yet."));
    return -1;
  }
  void Play(const std::string& path) override {
    // Only files the download list knows are played; there is no download list yet.
    fForm.Tell(tr("Error"),
               tr("\"%1\" is not a downloaded file.").arg(QString::fromStdString(path)));
  }

private:
  TQuillstreamMainForm& fForm;
};

// The panes are created before ApplyLayout places them in splitters. The four timers are children
// of the window, so they go with it.
TQuillstreamMainForm::TQuillstreamMainForm(TApplicationSession& session, QWidget* parent)
    : QMainWindow(parent), fSession(session), fTree(new TChannelTreePane), fList(new TNewsListPane),
      fBrowserPane(new QStackedWidget), fRefreshTimer(new QTimer(this)),
      fCheckTimer(new QTimer(this)), fTrayTimer(new QTimer(this)), fDayTimer(new QTimer(this)) {
  setObjectName("MainForm");
  setWindowTitle(QStringLiteral("Quillstream"));
  setWindowIcon(ProgramIcon(false));
  setAcceptDrops(true);
  // Every question and warning the window shows goes through Ask and Tell, which wrap message
  // boxes parented to this window.
  Ask = [this](const QString& caption, const QString& text, bool offerDontAsk) {
    return AskWithBox(this, caption, text, offerDontAsk);
  };
  Tell = [this](const QString& caption, const QString& text) {
    QMessageBox::warning(this, caption, text);
  };

  fBrowserPane->setObjectName("Browser");
  // A blank page holds index 0 of the stack until CreateBrowser adds the tabs and makes them
  // current.
  fBrowserPane->addWidget(new QWidget);

  connect(fTree, &TChannelTreePane::NodeSelected, this, [this] { ShowSelectedNode(); });
  connect(fList, &TNewsListPane::ItemSelected, this, [this] { ShowSelectedItem(); });
  connect(fList, &TNewsListPane::TitleLinkClicked, this,
          [this](const QString& link) { OpenExternal(link); });

  // The pane sizes are read before ApplyLayout, because ApplyLayout ends with RestorePaneSizes.
  fPaneSizes = ReadPaneSizes(ProgramSettingsStore());
  const int layout = fSession.Settings().BrowserLayout();
  // Only the stored values 1 to 3 name a layout; any other value, such as 0 or 7, gives
  // FullHeightTree.
  ApplyLayout(layout >= 1 && layout <= 3 ? static_cast<TBrowserLayout>(layout)
                                         : TBrowserLayout::FullHeightTree);
  BuildStatusBar();
  // Del deletes in the tree; the Edit menu's Delete follows the pane with the focus.
  auto* treeDelete = new QAction(tr("&Delete"), fTree->View());
  treeDelete->setShortcut(QKeySequence(Qt::Key_Delete));
  treeDelete->setShortcutContext(Qt::WidgetShortcut);
  connect(treeDelete, &QAction::triggered, this, [this] { DeleteSelectedNodes(); });
  fTree->View()->addAction(treeDelete);
  TSettingsStore store = ProgramSettingsStore();
  // A new installation starts with the five default colour groups, saved at once.
  fColorGroups = StartColorGroups(store);
  if (!fColorGroups.empty()) {
    // The first colour group becomes the group the toolbar's colour button applies until another
    // is chosen.
    fLastColorGroup = fColorGroups.front().Name;
  }
  fList->SetColorGroups(&fColorGroups);
  try {
    store.Save();
  } catch (const std::exception&) {
    // A settings file that cannot be written gets the defaults again at the next start.
  }
  fList->ApplySettings(fSession.Settings());
  fList->LoadState(store);
  fTree->ApplySettings(fSession.Settings());
  fTree->LoadState(store);
  // News dragged onto the tree are the news rows selected in the list.
  fTree->DraggedNews = [this] {
    return fList->SelectedItems();
  };
  // Pending saves of the session are waited for before the whole tree is written to the database.
  fTree->SaveTree = [this](TFolder& root) {
    fSession.WaitForSaves();
    fSession.Database().SaveTree(root);
  };
  connect(fList, &TNewsListPane::UnreadNotFound, this, [this] { StepToUnread(true); });
  connect(fTree, &TChannelTreePane::UnreadRequested, this, [this] { StepToUnread(true); });
  connect(fTree, &TChannelTreePane::UpdateRequested, this,
          [this](TNodeItem* node) { fSession.Update({node}); });
  // A click on a picture cell runs its command on the clicked row; a command that cannot act
  // (nothing to download attachments with yet) says so instead.
  fList->RunCommand = [this](std::string_view name) {
    // The actions are refreshed first, so the enabled check below sees the state of the row that
    // was just clicked.
    RefreshActions();
    QAction* action = Command(name);
    const TNewsItemPtr& item = fList->SelectedItem();
    if (action->isEnabled()) {
      // A disabled command does nothing silently, except that saving attachments of an item that
      // has some reports in the status bar why nothing happens.
      action->trigger();
    } else if (name == "actToggleSaveAttachments" && item != nullptr &&
               !item->Attachments.empty()) {
      ShowStatus(tr("Attachments cannot be downloaded yet."));
    }
  };
  // Dropped on the recycle bin: deleted as Delete deletes them.
  fTree->RecycleNodes = [this](const std::vector<TNodeItem*>&) {
    DeleteSelectedNodes(); // the dragged rows are the selected ones
    RefreshActions();
  };
  fTree->RecycleNews = [this](const std::vector<TNewsItemPtr>&) {
    fList->DeleteSelected(false); // the dragged rows are the selected ones
    // The shown node's counts change with the deleted news, so its refreshes are queued.
    NodeChanged(fList->ShownNode());
    RefreshActions();
  };
  connect(fList, &TNewsListPane::ItemActivated, this,
          [this](const TNewsItemPtr& item) { OpenItemSource(*item); });
  connect(fList, &TNewsListPane::ItemMarkedRead, this, [this] {
    NodeChanged(fList->ShownNode());
    // Marking an item read only repaints the list; it does not resort it.
    fMarks.Mark(TRefreshMark::ListRepaint);
  });
  // BuildTray builds the tray menu from the actions, so it runs after BuildCommands.
  BuildCommands();
  BuildTray();
  const TWindowPlacement placement = store.RestoreWindow("MainForm", 1100, 720, 60, 40);
  setGeometry(placement.Left, placement.Top, placement.Width, placement.Height);
  if (placement.Maximized) {
    setWindowState(Qt::WindowMaximized);
  }

  // The whole-day part of the model clock; for example 45123.7 gives 45123. DayTick compares
  // against it.
  fToday = static_cast<int>(std::floor(ModelNow()));
  connect(fRefreshTimer, &QTimer::timeout, this, &TQuillstreamMainForm::RefreshTick);
  connect(fCheckTimer, &QTimer::timeout, this, [this] { fSession.Tick(); });
  connect(fTrayTimer, &QTimer::timeout, this, &TQuillstreamMainForm::TrayTick);
  connect(fDayTimer, &QTimer::timeout, this, &TQuillstreamMainForm::DayTick);
  // While the computer sleeps no update runs; on waking, what came due is spread out.
  auto* power = new TPowerEvents(this);
  connect(power, &TPowerEvents::Sleeping, this, [this] { fSession.Suspend(); });
  connect(power, &TPowerEvents::Waking, this, [this] { fSession.Resume(); });
  // Intervals in milliseconds: pending refreshes are applied every 250 ms, the tray icon animates
  // every 150 ms, and the day is checked every 30 s. The check timer starts only in Start.
  fRefreshTimer->start(250);
  fTrayTimer->start(150);
  fDayTimer->start(30000);
  ShowStatus(QString::fromUtf8(kStatusHelp));
}

TQuillstreamMainForm::~TQuillstreamMainForm() {
  // Closing the window moves the focus while the window is half destroyed.
  disconnect(fFocusWatch);
}

QWidget* TQuillstreamMainForm::BrowserPane() const {
  return fBrowserPane;
}

// The base class handles the event first, so the paint has happened. fBrowserQueued keeps further
// paints from queueing more calls before CreateBrowser runs.
bool TQuillstreamMainForm::event(QEvent* event) {
  const bool handled = QMainWindow::event(event);
  // The web engine starts once the window has been painted the first time, so the window
  // shows at once and the browser appears a moment later.
  if (event->type() == QEvent::Paint && fTabs == nullptr && !fBrowserQueued) {
    fBrowserQueued = true;
    // A zero-delay shot runs after control returns to the event loop, outside this paint.
    QTimer::singleShot(0, this, &TQuillstreamMainForm::CreateBrowser);
  }
  return handled;
}

// The whole setup is built locally and stored in fBrowserSetup only at the end, so a throw leaves
// fBrowserSetup null; OpenNewspaper and the palette handling check for that.
void TQuillstreamMainForm::BuildBrowserSetup() {
  auto setup = std::make_unique<TNewsBrowserSetup>();
  const std::filesystem::path temporary = TemporaryFolder();
  const std::filesystem::path templates = ProgramDataFolder() / "Templates";
  setup->StylesFolder = templates / "Styles";
  setup->PageFolder = temporary;
  setup->Settings = &fSession.Settings();
  setup->Commands = fCommandLinks.get();
  setup->Environment.StylesFolder = setup->StylesFolder;
  setup->Environment.SheetCache = std::make_shared<TStyleSheetCache>();
  // Computed from the current palette; changeEvent computes it again when the palette changes.
  setup->Environment.Parameters = PageParameters(palette(), fSession.DataFolder());
  setup->Environment.ShowError = [this](const std::string& caption, const std::string& text) {
    // Shown after the page is written: a box must not wait inside the rendering.
    QTimer::singleShot(0, this, [this, caption, text] {
      Tell(QString::fromStdString(caption), QString::fromStdString(text));
    });
  };
  setup->Offline->store(fSession.Settings().OfflineMode());
  // The predicate picks out addresses of the program's own pages, that is kPageScheme followed by
  // a colon.
  setup->History = TAddressHistory([](const std::string& address) {
    return address.starts_with(kPageScheme + std::string(":"));
  });
  setup->History.Load(ProgramSettingsStore().ReadList(kHistorySection));
  // Every change writes the whole address list to the settings file at once.
  setup->HistoryChanged = [this] {
    TSettingsStore store = ProgramSettingsStore();
    store.WriteList(kHistorySection, fBrowserSetup->History.Addresses());
    store.Save();
  };
  // The chosen style is saved like any other preference, then every open page is drawn again with
  // it.
  setup->StyleChosen = [this](const std::string& style) {
    TConfiguration settings = fSession.Settings();
    settings.SetQuickViewStyle(style);
    SavePreferences(std::move(settings));
    RenderPagesAgain();
  };
  setup->ShowPreferences = [this] {
    OpenPreferences(this, fSession, QString::fromLatin1(TPreferencesForm::kBrowserPage));
  };
  fBrowserSetup = std::move(setup);
}

// Does nothing once the tabs exist. The command links are made first, because the setup stores a
// pointer to them.
void TQuillstreamMainForm::CreateBrowser() {
  if (fTabs != nullptr) {
    return;
  }
  fCommandLinks = std::make_unique<TCommandLinks>(*this);
  try {
    BuildBrowserSetup();
  } catch (const std::exception& error) {
    // On failure fTabs stays null and fBrowserQueued stays set, so later paints start no further
    // attempt; Preview() keeps returning null.
    Tell(tr("Error"), QString::fromStdString(error.what()));
    return;
  }
  fTabs = new TBrowserTabs(*fBrowserSetup);
  // Each new tab's frame sends its messages through the form's Tell and its news stepping through
  // StepToUnread.
  fTabs->Prepare = [this](TframeNewsBrowser& frame) {
    frame.Tell = [this](const QString& caption, const QString& text) {
      Tell(caption, text);
    };
    frame.OnStepNews = [this](bool next) {
      StepToUnread(next);
    };
  };
  // The caption names the shown node (ShowSelectedNode); the preview reports its status.
  fTabs->OnCurrentStatus = [this](TframeNewsBrowser& frame) {
    if (!frame.StatusText().isEmpty()) {
      ShowStatus(frame.StatusText());
    }
  };
  fTabs->NewTab(true);
  fBrowserPane->addWidget(fTabs);
  fBrowserPane->setCurrentWidget(fTabs);
  // A selection made before the browser existed is shown now.
  ShowSelectedItem();
}

QWebEngineView* TQuillstreamMainForm::Browser() const {
  TframeNewsBrowser* preview = Preview();
  return preview != nullptr ? preview->View() : nullptr;
}

// Null until CreateBrowser has succeeded; every caller checks for that.
TframeNewsBrowser* TQuillstreamMainForm::Preview() const {
  return fTabs != nullptr ? fTabs->Current() : nullptr;
}

// With global set, all sites below the channel root are used; otherwise the sites of the selected
// folder, or the selected site alone. An empty list beeps only when not global. The newspaper
// window is created once and reused.
void TQuillstreamMainForm::OpenNewspaper(bool global) {
  if (fBrowserSetup == nullptr) {
    return;
  }
  std::vector<TSite*> sites;
  TNodeItem* node = global ? &Roots().Channels() : fTree->SelectedNode();
  if (auto* folder = dynamic_cast<TFolder*>(node)) {
    folder->CollectSites(sites);
  } else if (auto* site = dynamic_cast<TSite*>(node)) {
    sites.push_back(site);
  }
  if (sites.empty() && !global) {
    QApplication::beep();
    return;
  }
  if (fNewspaper == nullptr) {
    fNewspaper = new TfrmNewsPaper(*fBrowserSetup, fSession.Settings().NewspaperMaxNumber(), this);
  }
  fNewspaper->Open(std::vector<TNodeItem*>(sites.begin(), sites.end()), fTree->Criterion());
}

void TQuillstreamMainForm::OpenProperties() {
  OpenProperties(fTree->SelectedNodes());
}

// Checks in order: a recycle bin alone opens its own dialog, a single smart folder opens the smart
// folder dialog, and an empty selection or one that holds the recycle bin among others only beeps.
void TQuillstreamMainForm::OpenProperties(std::vector<TNodeItem*> nodes) {
  // The recycle bin is never saved: its own window edits a setting instead.
  if (nodes.size() == 1 && dynamic_cast<TRecycler*>(nodes.front()) != nullptr) {
    auto* dialog = new TRecycleBinPropertiesDialog(fSession, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
    return;
  }
  if (nodes.size() == 1) {
    if (auto* smart = dynamic_cast<TSmartFolder*>(nodes.front())) {
      OpenSmartFolderProperties(new TfrmSmartFolderProps(fSession, *smart, fColorGroups, this));
      return;
    }
  }
  if (nodes.empty() || std::ranges::any_of(nodes, [](TNodeItem* node) {
        return dynamic_cast<TRecycler*>(node) != nullptr;
      })) {
    QApplication::beep();
    return;
  }
  auto* dialog = new TNodePropertiesDialog(fSession, std::move(nodes), fColorGroups, this);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  // The node dialog can open the colour group editor and gets back the groups as they are after
  // editing.
  dialog->ManageColorGroups = [this] {
    ManageColorGroups();
    return fColorGroups;
  };
  dialog->OnApplied = [this](const std::vector<TNodeItem*>&) {
    fTree->Rebuild();
    ShowSelectedNode();
  };
  dialog->open();
}

void TQuillstreamMainForm::OpenNewSmartFolder() {
  // The new smart folder is created untitled at the current model time; its parent is picked from
  // the views root and the tree's selection.
  TFolder& parent = NewSmartFolderParent(Roots().Views(), fTree->SelectedNode());
  OpenSmartFolderProperties(
      new TfrmSmartFolderProps(fSession, CreateUntitledSmartFolder(Roots().Channels(), ModelNow()),
                               parent, fColorGroups, this));
}

void TQuillstreamMainForm::OpenSmartFolderProperties(TfrmSmartFolderProps* dialog) {
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->OnApplied = [this](TSmartFolder& folder) {
    // Smart folders are shown on their own tab (a new one is shown there at once).
    if (fTree->Tab() != TTreeTab::SmartFolders) {
      fTree->SetTab(TTreeTab::SmartFolders);
    }
    fTree->Rebuild();
    fTree->Select(&folder);
    ShowSelectedNode();
  };
  dialog->open();
}

void TQuillstreamMainForm::OpenCleanupWizard() {
  // A closed wizard is on its way out: a new one starts afresh.
  if (fCleanupWizard == nullptr || !fCleanupWizard->isVisible()) {
    fCleanupWizard = new TCleanupWizardDialog(fSession, this);
    fCleanupWizard->OnFinished = [this](const std::vector<TNodeItem*>& removed) {
      if (!removed.empty()) {
        fTree->Rebuild();
        ShowSelectedNode();
      }
    };
  }
  fCleanupWizard->show();
  fCleanupWizard->raise();
  fCleanupWizard->activateWindow();
}

// The root folders and the recycle bin are removed from the selection; if nothing is left the call
// only beeps.
void TQuillstreamMainForm::DeleteSelectedNodes() {
  std::vector<TNodeItem*> nodes = fTree->SelectedNodes();
  std::erase_if(
      nodes, [](TNodeItem* node) { return Roots().IsRoot(node) || node == &Roots().Recycler(); });
  if (nodes.empty()) {
    QApplication::beep();
    return;
  }
  if (fSession.Settings().ConfirmDeleteChannels()) {
    const auto [yes, dontAsk] =
        Ask(tr("Confirm"), tr("Do you really want to delete selected channels and (or) folders?"),
            true);
    // The "do not ask" choice is saved even when the answer is No.
    if (dontAsk) {
      TConfiguration settings = fSession.Settings();
      settings.SetConfirmDeleteChannels(false);
      SavePreferences(std::move(settings));
    }
    if (!yes) {
      return;
    }
  }
  try {
    fSession.DeleteNodes(nodes);
  } catch (const std::exception& failure) {
    Tell(tr("Error"), QString::fromUtf8(failure.what()));
  }
  // The tree is rebuilt and the selection shown again whether or not DeleteNodes threw.
  fTree->Rebuild();
  ShowSelectedNode();
}

void TQuillstreamMainForm::OpenItemSource(const TNewsItem& item) {
  const QUrl url(QString::fromStdString(item.Url));
  // The double-click setting together with the item's address decides whether the address opens in
  // the preview, on the desktop, or nowhere.
  switch (NewsActivation(fSession.Settings().OnNewsDblClick(), item.Url)) {
  case TNewsOpening::Preview:
    if (TframeNewsBrowser* preview = Preview()) {
      preview->Navigate(url.toString());
    }
    break;
  case TNewsOpening::Desktop:
    QDesktopServices::openUrl(url);
    break;
  case TNewsOpening::Nothing:
    QApplication::beep();
    break;
  }
}

void TQuillstreamMainForm::ManageColorGroups() {
  TfrmColorGroups dialog(fColorGroups, this);
  if (dialog.exec() != QDialog::Accepted) {
    return;
  }
  // The groups change only when the dialog is accepted. They are saved, and the list viewport is
  // repainted so its rows take the new colours.
  fColorGroups = dialog.Editor().Groups();
  TSettingsStore store = ProgramSettingsStore();
  SaveColorGroups(store, fColorGroups);
  try {
    store.Save();
  } catch (const std::exception& failure) {
    Tell(tr("Error"), QString::fromUtf8(failure.what()));
  }
  fList->View()->viewport()->update();
}

// A news container shows its own news on one page; a folder shows the news of all its sites
// grouped by the tree's criterion; any other node shows nothing and leaves the page unchanged.
void TQuillstreamMainForm::ShowNewspaper(TframeNewsBrowser& frame, TNodeItem& node) {
  TNewspaperRecord record;
  record.ReferenceDay = std::floor(ModelNow());
  record.AgeDays = 2147483647;
  record.MaxNumber = fSession.Settings().NewspaperMaxNumber();
  if (auto* container = dynamic_cast<TNewsContainer*>(&node)) {
    BuildContainerNewspaper(frame.Content(), *container, container->News().Items(), record);
  } else if (auto* folder = dynamic_cast<TFolder*>(&node)) {
    std::vector<TSite*> sites;
    folder->CollectSites(sites);
    BuildGroupNewspaper(frame.Content(), std::vector<TNodeItem*>(sites.begin(), sites.end()),
                        record, fTree->Criterion());
  } else {
    return;
  }
  frame.ShowContent(nullptr);
}

// New splitters are made on each call and the panes move into them; fOuter and fInner are set
// before RestorePaneSizes reads them.
void TQuillstreamMainForm::ApplyLayout(TBrowserLayout layout) {
  fLayout = layout;
  // The panes move to new splitters; the old ones go once they are empty.
  auto* outer = new QSplitter;
  auto* inner = new QSplitter;
  switch (layout) {
  case TBrowserLayout::FullHeightTree: // tree | (list over browser)
    outer->setOrientation(Qt::Horizontal);
    inner->setOrientation(Qt::Vertical);
    outer->addWidget(fTree);
    inner->addWidget(fList);
    inner->addWidget(fBrowserPane);
    outer->addWidget(inner);
    // Stretch factor 1 on index 1 gives the splitter's second widget the extra space when the
    // window grows.
    outer->setStretchFactor(1, 1);
    break;
  case TBrowserLayout::FullWidthBrowser: // (tree | list) over browser
    outer->setOrientation(Qt::Vertical);
    inner->setOrientation(Qt::Horizontal);
    inner->addWidget(fTree);
    inner->addWidget(fList);
    inner->setStretchFactor(1, 1);
    outer->addWidget(inner);
    outer->addWidget(fBrowserPane);
    break;
  case TBrowserLayout::FullHeightBrowser: // (tree over list) | browser
    outer->setOrientation(Qt::Horizontal);
    inner->setOrientation(Qt::Vertical);
    inner->addWidget(fTree);
    inner->addWidget(fList);
    outer->addWidget(inner);
    outer->addWidget(fBrowserPane);
    outer->setStretchFactor(1, 1);
    break;
  }
  // The inner splitter's second widget takes the inner splitter's extra space in every layout.
  inner->setStretchFactor(1, 1);
  outer->setObjectName("MainSplitter");
  setCentralWidget(outer); // deletes the previous splitters
  fOuter = outer;
  fInner = inner;
  // No pane is squeezed below its minimum; the positions are remembered per layout.
  for (QWidget* pane : {static_cast<QWidget*>(fTree), static_cast<QWidget*>(fList),
                        static_cast<QWidget*>(fBrowserPane)}) {
    pane->setMinimumSize(kMinimumPaneSize, kMinimumPaneSize);
  }
  for (QSplitter* splitter : {outer, inner}) {
    splitter->setChildrenCollapsible(false);
    connect(splitter, &QSplitter::splitterMoved, this, [this] { CapturePaneSizes(); });
  }
  RestorePaneSizes();
}

void TQuillstreamMainForm::RestorePaneSizes() {
  // Layouts are numbered 1 to 3, which gives the slots 0 to 2. A slot that was never captured
  // leaves the splitters at their own default sizes.
  const TPaneSizes& sizes = fPaneSizes[static_cast<size_t>(fLayout) - 1];
  if (!sizes.Defined) {
    return;
  }
  // The second pane of each splitter takes what is left.
  const int rest = 1 << 16;
  // FullHeightTree uses the tree width and the list height, FullWidthBrowser uses the list height
  // for the outer splitter and the tree width for the inner one, and FullHeightBrowser uses the
  // tree width and the tree height.
  switch (fLayout) {
  case TBrowserLayout::FullHeightTree:
    fOuter->setSizes({sizes.TreeX, rest});
    fInner->setSizes({sizes.NewsY, rest});
    break;
  case TBrowserLayout::FullWidthBrowser:
    fOuter->setSizes({sizes.NewsY, rest});
    fInner->setSizes({sizes.TreeX, rest});
    break;
  case TBrowserLayout::FullHeightBrowser:
    fOuter->setSizes({sizes.TreeX, rest});
    fInner->setSizes({sizes.TreeY, rest});
    break;
  }
}

void TQuillstreamMainForm::CapturePaneSizes() {
  // Any splitter move records all six pane dimensions in the current layout's slot and sets its
  // flag, so switching layouts keeps a separate set of sizes for each.
  fPaneSizes[static_cast<size_t>(fLayout) - 1] = {true,
                                                  fTree->width(),
                                                  fTree->height(),
                                                  fBrowserPane->width(),
                                                  fBrowserPane->height(),
                                                  fList->width(),
                                                  fList->height()};
}

// fPanels gets one null slot per panel. The gauge is added first and the labels follow from
// kRunningPanel on, so the gauge's slot stays null.
void TQuillstreamMainForm::BuildStatusBar() {
  QStatusBar* bar = statusBar();
  fPanels.assign(kPanelCount, nullptr);
  fGauge = new QProgressBar;
  fGauge->setMaximumWidth(120);
  fGauge->setMaximumHeight(14);
  fGauge->setFormat(QStringLiteral("%p%"));
  fGauge->hide();
  bar->addPermanentWidget(fGauge);
  // Indexed by panel; a null entry means that panel has no tooltip.
  const char* hints[kPanelCount] = {nullptr, "Now updating", "Waiting", "Blocked popups counter",
                                    nullptr, nullptr,        nullptr,   nullptr};
  for (int panel = kRunningPanel; panel < kPanelCount; ++panel) {
    auto* label = new QLabel;
    label->setObjectName(QStringLiteral("StatusPanel%1").arg(panel));
    if (hints[panel] != nullptr) {
      label->setToolTip(tr(hints[panel]));
    }
    if (panel == kStatePanel) {
      label->setAlignment(Qt::AlignCenter);
      label->setMinimumWidth(120);
    }
    bar->addPermanentWidget(label);
    fPanels[panel] = label;
  }
  // The spacer is zero wide here; RefreshStatusPanels widens it to 2 pixels while the window is
  // maximised.
  fPanels[kSpacerPanel]->setFixedWidth(0);
  RefreshStatusPanels();
}

// Returns null for an index out of range and for the gauge's slot.
QLabel* TQuillstreamMainForm::StatusPanel(int index) const {
  return index >= 0 && index < static_cast<int>(fPanels.size()) ? fPanels[index] : nullptr;
}

// Without a system tray fTray stays null. Closing to the tray, minimising to the tray, balloons
// and tray animation all check for that.
void TQuillstreamMainForm::BuildTray() {
  if (!QSystemTrayIcon::isSystemTrayAvailable()) {
    return;
  }
  fTray = new QSystemTrayIcon(ProgramIcon(false), this);
  fTray->setToolTip(QStringLiteral("Quillstream 1.9"));
  auto* menu = new QMenu(this);
  fActions->BuildMenu(*menu, kTrayMenu);
  menu->setDefaultAction(Command("actTrayRestore"));
  fTray->setContextMenu(menu);
  connect(fTray, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason why) {
    // A single click or a double click restores the window; the context menu shows the tray menu.
    if (why == QSystemTrayIcon::Trigger || why == QSystemTrayIcon::DoubleClick) {
      RestoreFromTray();
    }
  });
  fTray->show();
}

// Checking starts with one immediate tick and then runs every 20 s. Command-line arguments are run
// after the event loop starts, through the same message a second start sends.
void TQuillstreamMainForm::Start(const std::vector<std::string>& arguments) {
  fSession.StartChecking();
  fSession.Tick();
  fCheckTimer->start(20000);
  if (!arguments.empty()) {
    fPendingCommandLine = JoinedArguments(arguments);
    QTimer::singleShot(0, this, [this] { Handle(msg::kRunCommandLine, 0, 0); });
  }
}

// The session handles the message first and its answer is returned unchanged; the window only
// reacts. Most reactions just set refresh marks that RefreshTick applies.
TMessageParam TQuillstreamMainForm::Handle(TMessageId id, TMessageParam wParam,
                                           TMessageParam lParam) {
  const TMessageParam answer = fSession.Handle(id, wParam, lParam);
  switch (id) {
  case msg::kNodeStateChanged:
  case msg::kNodeRepaint:
    // The actions need a refresh only when the changed node is the selected one.
    if (FromParam<TNodeItem>(wParam) == fTree->SelectedNode()) {
      fMarks.Mark(TRefreshMark::Actions);
    }
    fTree->NodeChanged(FromParam<TNodeItem>(wParam));
    fMarks.Mark(TRefreshMark::TreeCounts);
    break;
  case msg::kUpdateFinished:
  case msg::kContentChanged:
  case msg::kSyndicateChanged:
    // A change to syndication refills the list only when the changed folder is the one the list is
    // showing.
    if (id == msg::kSyndicateChanged && FromParam<TNodeItem>(wParam) == fList->ShownNode()) {
      fList->Refill(); // the folder now shows (or no longer shows) its channels' news
    }
    NodeChanged(FromParam<TNodeItem>(wParam));
    break;
  case msg::kNewsAdded:
  case msg::kNewsChanged:
  case msg::kNewsRemoved:
  case msg::kNewsAddedOrChanged:
    // While the window is inactive, new or changed news set the unseen flag that TrayTick passes
    // on; removals do not.
    if (!isActiveWindow() && id != msg::kNewsRemoved) {
      fUnseenNews = true;
    }
    ShowNewsChange(id, FromParam<TNodeItem>(wParam), FromParam<TNewsItem>(lParam));
    NodeChanged(FromParam<TNodeItem>(wParam));
    break;
  case msg::kActionShowPopup:
  case msg::kActionShowSummary:
    // A balloon needs a tray, a window that is not shutting down and the balloon setting. A popup
    // for an item already read is not shown; a summary has no item and shows "New news". The
    // balloon lasts 10000 ms.
    if (fTray != nullptr && !fClose.Terminating && fSession.Settings().BalloonEnabled()) {
      const auto* node = FromParam<TNodeItem>(wParam);
      const auto* item = id == msg::kActionShowPopup ? FromParam<TNewsItem>(lParam) : nullptr;
      if (item == nullptr || !item->IsRead()) {
        fTray->showMessage(QString::fromStdString(node != nullptr ? node->Name : std::string()),
                           QString::fromStdString(item != nullptr ? item->DisplayTitle()
                                                                  : std::string("New news")),
                           QSystemTrayIcon::Information, 10000);
      }
    }
    break;
  case msg::kRebuildTree:
    fTree->Rebuild();
    break;
  case msg::kGoToItem:
  case msg::kGoToNextItem:
  case msg::kGoToPreviousItem: {
    auto* item = FromParam<TNewsItem>(lParam);
    // The raw item from the message is turned into the item's shared pointer before GoToItem uses
    // it.
    const TNewsItemPtr shared = item != nullptr ? item->Shared() : nullptr;
    // Going to an item restores the window and may ask questions. Next and previous move without
    // asking and then step one row only when the first step succeeded.
    if (id == msg::kGoToItem) {
      RestoreFromTray();
      GoToItem(FromParam<TNodeItem>(wParam), shared, true);
    } else if (GoToItem(FromParam<TNodeItem>(wParam), shared, false)) {
      StepRow(id == msg::kGoToNextItem);
    }
    break;
  }
  case msg::kApplySettings:
    ApplySettings();
    break;
  case msg::kShowYourself:
    RestoreFromTray();
    break;
  // Each nonzero character is appended to the pending command line; a zero ends it and runs it.
  // For example 'a', 'b', 0 runs "ab".
  case msg::kCommandLineChar:
    if (wParam != 0) {
      fPendingCommandLine += static_cast<char>(wParam);
      break;
    }
    [[fallthrough]];
  case msg::kRunCommandLine: {
    // The buffer is cleared after the move, so the next command line starts empty.
    const std::string text = std::move(fPendingCommandLine);
    fPendingCommandLine.clear();
    // The second start waits for this answer: the wizard opens after it has it.
    QTimer::singleShot(0, this, [this, text] { RunCommandLine(text); });
    break;
  }
  case msg::kCloseSilently:
  case msg::kCloseForRestart:
    // The close is queued, so it runs after Handle has returned its answer.
    QTimer::singleShot(0, this, [this] { RequestClose(TCloseKind::Silent); });
    break;
  default:
    break;
  }
  return answer;
}

// A removal goes to NewsRemoved. kNewsAdded, and kNewsAddedOrChanged while showDeleted is false,
// go to NewsAdded, so with the constant false kNewsAddedOrChanged always adds. Everything else
// goes to NewsChanged.
void TQuillstreamMainForm::ShowNewsChange(TMessageId id, TNodeItem* container, TNewsItem* item) {
  const bool showDeleted = false; // "Show Deleted News" is not offered yet
  if (id == msg::kNewsRemoved) {
    fList->NewsRemoved(container, item);
  } else if (id == msg::kNewsAdded || (id == msg::kNewsAddedOrChanged && !showDeleted)) {
    fList->NewsAdded(container, item);
  } else {
    fList->NewsChanged(container, item);
  }
}

// Tree counts and the caption are always marked. The list is resorted when it shows the node or
// one of its ancestors, the actions refresh when the node is selected, and the title panel
// refreshes only when the list shows exactly this node.
void TQuillstreamMainForm::NodeChanged(TNodeItem* node) {
  fTree->NodeChanged(node);
  fMarks.Mark(TRefreshMark::TreeCounts);
  fMarks.Mark(TRefreshMark::Caption);
  if (node != nullptr && fList->ShownNode() != nullptr && ShowsNode(fList->ShownNode(), node)) {
    fMarks.Mark(TRefreshMark::ListResort);
  }
  if (node == fTree->SelectedNode()) {
    fMarks.Mark(TRefreshMark::Actions);
  }
  if (node != nullptr && node == fList->ShownNode()) {
    fMarks.Mark(TRefreshMark::TitlePanel);
  }
}

// Take returns a mark and clears it, so many messages between two ticks cause one refresh. Both
// list marks are taken, and a resort replaces the repaint.
void TQuillstreamMainForm::RefreshTick() {
  if (fMarks.Take(TRefreshMark::TreeCounts)) {
    fTree->RefreshCounts();
  }
  const bool resort = fMarks.Take(TRefreshMark::ListResort);
  const bool repaint = fMarks.Take(TRefreshMark::ListRepaint);
  if (resort) {
    fList->Resort(); // rows that came in are sorted in; the focused row stays in view
  } else if (repaint) {
    fList->Repaint();
  }
  fMarks.Take(TRefreshMark::Caption);
  if (fMarks.Take(TRefreshMark::TitlePanel)) {
    fList->RefreshTitle();
  }
  if (fMarks.Take(TRefreshMark::Actions)) {
    RefreshActions();
  }
  RefreshStatusPanels();
  // Once RequestClose runs, closeEvent runs DecideClose again with the new activity counts.
  if (fClose.Terminating) {
    // The workers are asked again on every tick until all have stopped.
    fSession.BeginShutdown();
    if (fSession.ShutdownDone()) {
      RequestClose(TCloseKind::Silent);
    }
  }
}

// A node neither updating nor waiting hides the gauge. A progress of 0 gives the range 0 to 0,
// which Qt shows as a busy bar; 40 gives 0 to 100 at 40.
void TQuillstreamMainForm::RefreshStatusPanels() {
  const TSessionActivity activity = fSession.Activity();
  fPanels[kRunningPanel]->setText(QString::fromStdString(PaddedCount(activity.RunningUpdates)));
  fPanels[kWaitingPanel]->setText(QString::fromStdString(PaddedCount(activity.WaitingUpdates)));
  fPanels[kSpacerPanel]->setFixedWidth(isMaximized() ? 2 : 0);
  const TNodeItem* node = fTree->SelectedNode();
  fPanels[kStatePanel]->setText(node != nullptr ? QString::fromStdString(node->GetStateText())
                                                : QString());
  if (node == nullptr || (!node->IsUpdating() && !node->IsWaiting())) {
    fGauge->hide();
  } else {
    const int progress = node->Progress();
    fGauge->setRange(0, progress > 0 ? 100 : 0); // no known progress: indeterminate
    fGauge->setValue(progress);
    fGauge->show();
  }
}

// While animating, the frame counts up every 150 ms and wraps at kProgramIconFrames; odd frames
// show the other icon, so frames 0, 1, 2, 3 alternate. When not animating the frame resets to 0
// and the plain icon shows.
void TQuillstreamMainForm::TrayTick() {
  if (fTray == nullptr) {
    return;
  }
  const TSessionActivity activity = fSession.Activity();
  const bool animate =
      TrayAnimates(fSession.Settings().AnimateTray(), fSession.Settings().AnimateKind(),
                   Roots().Channels().GetUnreadCount() > 0, activity.Busy(), fUnseenNews);
  fTrayFrame = animate ? (fTrayFrame + 1) % kProgramIconFrames : 0;
  fTray->setIcon(ProgramIcon(fTrayFrame % 2 == 1));
  fTray->setToolTip(QString::fromStdString(TrayHint(activity.RunningUpdates, 0)));
}

// Runs every 30 s but acts only when the whole-day number changes, for example from 45123 to
// 45124.
void TQuillstreamMainForm::DayTick() {
  const int today = static_cast<int>(std::floor(ModelNow()));
  if (today != fToday) {
    fToday = today;
    // Counts of smart folders with date conditions move with the day.
    fSession.Tick();
    fMarks.Mark(TRefreshMark::TreeCounts);
  }
}

void TQuillstreamMainForm::ShowStatus(const QString& text) {
  statusBar()->showMessage(text);
}

// The list is filled for the selected node with the tree's criterion, the window title names the
// node and the offline mode, and then the preview and the status panels follow.
void TQuillstreamMainForm::ShowSelectedNode() {
  TNodeItem* node = fTree->SelectedNode();
  fList->Show(node, fTree->Criterion());
  setWindowTitle(QString::fromStdString(
      MainCaption(node != nullptr ? &node->Name : nullptr, fSession.Settings().OfflineMode())));
  ShowSelectedItem();
  RefreshStatusPanels();
}

// The list is tried first. Next the tree moves to the next channel with unread news, which fills
// the list, and the list steps again with its second argument true. If both fail, a message says
// that no unread news was found.
void TQuillstreamMainForm::StepToUnread(bool forward) {
  if (fList->StepToUnread(forward)) {
    return;
  }
  // The tree walk selects the next channel with unread news, which fills its list.
  if (fTree->StepToUnreadChannel(forward) && fList->StepToUnread(forward, true)) {
    return;
  }
  Tell(tr("Message"), tr("No unread news found."));
}

// Only with ask set does GoToNews get a question callback; otherwise it gets an empty function.
// The focus ends on the list after passing through the preview and the tree. The actions are
// refreshed whether or not the move succeeded.
bool TQuillstreamMainForm::GoToItem(TNodeItem* node, const TNewsItemPtr& item, bool ask) {
  std::function<bool(const QString&)> question;
  if (ask) {
    question = [this](const QString& text) {
      return Ask(tr("Warning"), text, false).first;
    };
  }
  if (!GoToNews(*fTree, *fList, node, item, question)) {
    RefreshActions();
    return false;
  }
  if (TframeNewsBrowser* preview = Preview()) {
    preview->setFocus();
  }
  fTree->View()->setFocus();
  fList->View()->setFocus();
  RefreshActions();
  return true;
}

// Order of precedence: newspaper mode with a selected node, then the selected news item, then the
// selected node, then the start page.
void TQuillstreamMainForm::ShowSelectedItem() {
  RefreshActions();
  TframeNewsBrowser* preview = Preview();
  if (preview == nullptr) {
    return; // the browser shows the selection once it exists
  }
  if (TNodeItem* node = fTree->SelectedNode(); fNewspaperMode && node != nullptr) {
    ShowNewspaper(*preview, *node); // the node's news as one page
  } else if (const TNewsItemPtr& item = fList->SelectedItem()) {
    preview->ShowNews(dynamic_cast<TNewsContainer*>(fList->ShownNode()), item);
  } else if (TNodeItem* node = fTree->SelectedNode()) {
    preview->ShowNode(*node);
  } else {
    preview->ShowStartPage();
  }
}

// Only the addresses found in the text are used; text with none does nothing.
void TQuillstreamMainForm::RunCommandLine(const std::string& text) {
  const std::vector<std::string> addresses = CommandLineAddresses(text);
  if (!addresses.empty()) {
    OpenFeedWizard(addresses, {});
  }
}

// No wizard opens while the program is shutting down. When the wizard finishes, the tree leaves
// the smart folder tab if it is on it, so the selected new channel can be seen.
void TQuillstreamMainForm::OpenFeedWizard(const std::vector<std::string>& addresses,
                                          const std::vector<std::string>& names, bool directory) {
  if (fClose.Terminating) {
    return;
  }
  TFeedWizardDialog* wizard =
      RunFeedWizard(this, fSession, &fTree->SelectedFolder(), addresses, directory, names);
  // The first new channel is selected, showing where the wizard put them.
  wizard->OnFinished = [this](const std::vector<TSite*>& channels) {
    if (channels.empty()) {
      return;
    }
    if (fTree->Tab() == TTreeTab::SmartFolders) {
      fTree->SetTab(TTreeTab::ChannelTree);
    }
    fTree->Rebuild();
    fTree->Select(channels.front());
  };
}

// Dropped text without an address is ignored. A feed opens the wizard with the dropped name, a
// subscription opens it in directory mode without names, and any other choice does nothing.
void TQuillstreamMainForm::AddDroppedText(const std::string& text) {
  const TDroppedText dropped = SplitDroppedText(text);
  if (dropped.Url.empty()) {
    return;
  }
  TDropDialog dialog(QString::fromStdString(dropped.Url), QString::fromStdString(dropped.Name),
                     this);
  if (dialog.exec() != QDialog::Accepted) {
    return;
  }
  if (dialog.Method() == TDropMethod::Feed) {
    OpenFeedWizard({dialog.Url().toStdString()}, {dialog.Name().toStdString()});
  } else if (dialog.Method() == TDropMethod::Subscription) {
    OpenFeedWizard({dialog.Url().toStdString()}, {}, true);
  }
}

// Any drag that carries text or URLs is accepted; AddDroppedText decides later whether it holds an
// address.
void TQuillstreamMainForm::dragEnterEvent(QDragEnterEvent* event) {
  if (event->mimeData()->hasText() || event->mimeData()->hasUrls()) {
    event->acceptProposedAction();
  }
}

void TQuillstreamMainForm::dropEvent(QDropEvent* event) {
  const QMimeData* data = event->mimeData();
  // When the drag carries URLs only the first is used; otherwise the plain text is.
  const QString text = data->hasUrls() ? data->urls().value(0).toString() : data->text();
  event->acceptProposedAction();
  // The dialog opens once the drop has ended, so the other program is not held meanwhile.
  QTimer::singleShot(0, this, [this, text] { AddDroppedText(text.toStdString()); });
}

// show brings back a window hidden to the tray, and showNormal undoes minimising; then the window
// is raised and activated.
void TQuillstreamMainForm::RestoreFromTray() {
  show();
  if (isMinimized()) {
    showNormal();
  }
  raise();
  activateWindow();
}

void TQuillstreamMainForm::changeEvent(QEvent* event) {
  if (event->type() == QEvent::ActivationChange && !isActiveWindow()) {
    fUnseenNews = false;
  }
  if (event->type() == QEvent::WindowStateChange && isMinimized() && fTray != nullptr &&
      fSession.Settings().MinimizeToTray()) {
    // Minimised to the tray: no task bar button until restored.
    QTimer::singleShot(0, this, &QWidget::hide);
  }
  // Only acts once the browser setup exists; before then the setup reads the palette when it is
  // built.
  if (event->type() == QEvent::PaletteChange && fBrowserSetup != nullptr) {
    // A new desktop theme: the news pages take its colours.
    fBrowserSetup->Environment.Parameters = PageParameters(palette(), fSession.DataFolder());
    try {
      // The template images take the new colours before the pages show them again.
      PrepareTemplateImages(ProgramDataFolder() / "Templates" / "Images",
                            TemporaryFolder() / "Images", palette().color(QPalette::Base),
                            palette().color(QPalette::Text));
    } catch (const std::exception& error) {
      Tell(tr("Error"), QString::fromStdString(error.what()));
    }
    // The pages are drawn again even when the template images could not be prepared.
    RenderPagesAgain();
  }
  QMainWindow::changeEvent(event);
}

// The kind is read once by closeEvent, which resets it to Button, so a later close by the window's
// button is not taken for this one.
void TQuillstreamMainForm::RequestClose(TCloseKind kind) {
  fCloseKind = kind;
  close();
}

// Each pass refreshes the activity counts and asks DecideClose for the next step. A confirmation
// or StopWork loops again, while MinimizeToTray, a refusal and Wait end the event ignored. Once
// FinishClose has run, fClosed makes every later close accepted at once.
void TQuillstreamMainForm::closeEvent(QCloseEvent* event) {
  const TCloseKind kind = fCloseKind;
  fCloseKind = TCloseKind::Button;
  if (fClosed) {
    event->accept();
    return;
  }
  fClose.Explicit = kind == TCloseKind::Explicit;
  fClose.Silent = kind == TCloseKind::Silent;
  // Closing to the tray needs both the setting and an existing tray icon.
  fClose.CloseToTray = fSession.Settings().CloseToTray() && fTray != nullptr;
  fClose.ConfirmQuit = fSession.Settings().ConfirmQuitProgram();
  for (;;) {
    const TSessionActivity activity = fSession.Activity();
    // Waiting updates count as running for the close decision.
    fClose.RunningUpdates = activity.RunningUpdates + activity.WaitingUpdates;
    fClose.ActiveTasks = activity.ActiveJobs;
    switch (DecideClose(fClose)) {
    case TCloseStep::MinimizeToTray:
      event->ignore();
      hide();
      return;
    case TCloseStep::AskQuit: {
      const auto [yes, dontAsk] = Ask(tr("Confirm"), QString::fromStdString(QuitQuestion()), true);
      if (dontAsk) {
        TConfiguration settings = fSession.Settings();
        settings.SetConfirmQuitProgram(false);
        SavePreferences(std::move(settings));
      }
      if (!yes) {
        event->ignore();
        return;
      }
      fClose.QuitConfirmed = true;
      break;
    }
    case TCloseStep::AskBusy:
      if (!Ask(tr("Question"), QString::fromStdString(BusyQuestion(fClose)), false).first) {
        event->ignore();
        // Refusing here also drops the quit confirmation, so the next close asks that question
        // again.
        fClose.QuitConfirmed = false;
        return;
      }
      fClose.BusyConfirmed = true;
      break;
    case TCloseStep::StopWork:
      ShowStatus(QString::fromUtf8(kStatusTerminating));
      fClose.Terminating = true;
      fSession.BeginShutdown();
      break;
    case TCloseStep::Wait:
      // The refresh tick asks again once everything has stopped.
      event->ignore();
      return;
    case TCloseStep::Close:
      FinishClose();
      event->accept();
      return;
    }
  }
}

// Window placement, pane states and sizes are saved before the timers stop. After that no tick can
// run while the session saves modified data, and any failures are shown one per line before Closed
// is emitted.
void TQuillstreamMainForm::FinishClose() {
  fClosed = true;
  TSettingsStore store = ProgramSettingsStore();
  store.SaveWindow("MainForm", {geometry().x(), geometry().y(), geometry().width(),
                                geometry().height(), isMaximized()});
  fTree->SaveState(store);
  fList->SaveState(store);
  WritePaneSizes(store, fPaneSizes);
  store.Save();
  fRefreshTimer->stop();
  fCheckTimer->stop();
  fTrayTimer->stop();
  fDayTimer->stop();
  const std::vector<std::string> errors = fSession.SaveModified();
  if (!errors.empty()) {
    QStringList lines;
    for (const std::string& error : errors) {
      lines << QString::fromStdString(error);
    }
    Tell(tr("Error"), tr("Not saved:\n%1").arg(lines.join('\n')));
  }
  if (fTray != nullptr) {
    fTray->hide();
  }
  emit Closed();
}

// The list and tree take the new settings first, then the pages are drawn again and the selection
// is shown again.
void TQuillstreamMainForm::ApplySettings() {
  const TConfiguration& settings = fSession.Settings();
  fList->ApplySettings(settings);
  fTree->ApplySettings(settings); // rebuilds the tree: hidden roots and folder order
  RenderPagesAgain();
  ShowSelectedNode();
}

// Affects the browser tabs, the news windows that are direct children of this window, and the
// newspaper window if it has been created.
void TQuillstreamMainForm::RenderPagesAgain() {
  if (fTabs != nullptr) {
    fTabs->ForEach([](TframeNewsBrowser& frame) { frame.ApplyAppearance(); });
  }
  for (TfrmNewsForm* window : findChildren<TfrmNewsForm*>(Qt::FindDirectChildrenOnly)) {
    window->ApplySettings();
  }
  if (fNewspaper != nullptr) {
    fNewspaper->ApplySettings(fSession.Settings().NewspaperMaxNumber());
  }
}

// The settings are written to the settings file first and then handed to the session, which is
// what the rest of the program reads.
void TQuillstreamMainForm::SavePreferences(TConfiguration settings) {
  TSettingsStore store = ProgramSettingsStore();
  SaveSettings(store, settings);
  store.Save();
  fSession.ApplySettings(std::move(settings));
}

} // namespace qs
