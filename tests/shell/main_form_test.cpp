// Offscreen tests of the main window on a real session and a temporary data folder: the
// three layouts, the tree and list showing the data folder, and the close protocol while an
// update runs (a forwarded command line opens the feed wizard: feed_wizard_dialog_test).
#include "shell/main_form.h"
#include "tests/shell/offscreen_application.h"

#include "feeds/news_feed_site.h"
#include "foundation/base/atomic_file.h"
#include "model/folder.h"
#include "model/model_roots.h"
#include "session/application_session.h"
#include "settings/color_groups.h"
#include "settings/settings_store.h"
#include "settings/system_environment.h"
#include "shell/channel_tree_pane.h"
#include "shell/frame_news_browser.h"
#include "shell/mail_client.h"
#include "shell/news_list_model.h"
#include "shell/news_list_pane.h"
#include "shell/news_window.h"
#include "shell/window_notifier.h"
#include "storage/data_folder_session.h"
#include "tests/support/loopback_http_server.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QFileInfo>
#include <QHeaderView>
#include <QMenu>
#include <QSplitter>
#include <QStatusBar>
#include <QTest>
#include <QTreeView>
#include <QWebEngineSettings>
#include <QWebEngineView>

#include <condition_variable>
#include <memory>
#include <mutex>

namespace qs {
namespace {

constexpr const char* kFeed = R"(<?xml version="1.0" encoding="utf-8"?>
<rss version="2.0"><channel><title>Loopback</title><link>http://example.org/</link>
<item><title>First</title><link>http://example.org/1</link><guid>one</guid></item>
<item><title>Second</title><link>http://example.org/2</link><guid>two</guid></item>
</channel></rss>)";

// Fixture for every window test. It gives each test its own temporary folder for settings and
// data, a loopback HTTP server, and a notifier. Tests call Open once, or call TearDown between
// Opens, so that only one session and window live at a time.
class MainFormTest : public ::testing::Test {
protected:
  // The offscreen application is started once for the suite, before any fixture is built.
  // fNotifier's initialiser needs QCoreApplication::instance(), so this order is required.
  static void SetUpTestSuite() { StartOffscreenApplication(); }

  // XDG_CONFIG_HOME is set before any window exists, so settings and placements written during the
  // test stay inside the temporary folder.
  void SetUp() override {
    // The window's placement goes to the test's own settings file.
    qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString((fFolder.Path() / "config").string()));
    // Every channel made by MakeDataFolder with the default path fetches kFeed from here. The
    // slow-close test adds its own handler for a second path.
    fServer.Serve("/feed.xml", 200, kFeed, "application/rss+xml");
  }
  // TearDown drops the window before the session, because the window is built on a reference to
  // the session. It is also called by hand inside a test loop, so it must cope with null pointers
  // on a second call.
  void TearDown() override {
    fWindow.reset();
    // Shutdown is only started when a session exists and has not already finished. Some tests shut
    // down themselves and reset fSession before TearDown runs.
    if (fSession != nullptr && !fSession->ShutdownDone()) {
      fSession->BeginShutdown();
      // Shutdown gets up to 30 seconds to finish. If it does not finish, the test fails here and
      // the session is still destroyed next.
      EXPECT_TRUE(QTest::qWaitFor([&] { return fSession->ShutdownDone(); }, 30000));
    }
    fSession.reset();
    // Objects queued with deleteLater are deleted now, so none of them outlives this test's
    // session and folder.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  // Open starts a session and its window on the test's data folder.
  TQuillstreamMainForm& Open(TConfiguration settings = {}) {
    // The session reads the same data folder that MakeDataFolder wrote, if it was called first.
    // Calling Open again replaces fSession and fWindow, so a window must not outlive its session's
    // replacement.
    TApplicationSessionOptions options;
    options.DataFolder = fFolder.Path() / "data";
    options.Settings = std::move(settings);
    fSession = std::make_unique<TApplicationSession>(std::move(options), &fNotifier);
    fWindow = std::make_unique<TQuillstreamMainForm>(*fSession);
    // Any message the window would show to the user becomes a test failure that names the caption
    // and the text.
    fWindow->Tell = [](const QString& caption, const QString& text) {
      ADD_FAILURE() << caption.toStdString() << ": " << text.toStdString();
    };
    // While a window exists it gets every notifier message. After fWindow.reset(), messages go to
    // the session, so fSession must still be set at that point.
    fNotifier.SetHandler([this](TMessageId id, TMessageParam w, TMessageParam l) {
      return fWindow != nullptr ? fWindow->Handle(id, w, l) : fSession->Handle(id, w, l);
    });
    fWindow->show();
    // EXPECT rather than ASSERT: the reference is returned even if the window was never exposed,
    // and the test carries on.
    EXPECT_TRUE(QTest::qWaitForWindowExposed(fWindow.get()));
    return *fWindow;
  }

  // MakeDataFolder writes a data folder with a folder "News" holding the loopback channel.
  void MakeDataFolder(const std::string& path = "/feed.xml") {
    // A short-lived session of its own writes the folder. It is destroyed when this function
    // returns, before Open builds the test's session on the same data folder.
    TApplicationSessionOptions options;
    options.DataFolder = fFolder.Path() / "data";
    options.Settings = TConfiguration();
    TApplicationSession session(std::move(options), &fNotifier);
    auto folder = std::make_unique<TFolder>();
    folder->Guid = TGuid::NewGuid();
    folder->Name = "News";
    // Add takes ownership and returns the added node, so news refers to the folder now inside the
    // channel tree.
    TFolder& news = *Roots().Channels().Children().Add(std::move(folder));
    auto site = std::make_unique<TNewsFeedSite>();
    site->Guid = TGuid::NewGuid();
    site->Name = "Loopback";
    // The path lets a test point the channel at another handler, as the slow-close test does with
    // "/slow.xml".
    site->Url = fServer.Url(path);
    news.Children().Add(std::move(site));
    // Both the new folder and the channels root are marked modified so that SaveModified writes
    // them. The channels tree file is then written explicitly to its own database file.
    news.SetModified(true);
    Roots().Channels().SetModified(true);
    session.SaveModified();
    session.Database().SaveDatabase(
        Roots().Channels(), session.Database().DatabaseFileOf(Roots().Channels()), false, false);
  }

  // Channel() is positional: it takes the first node under the channels root as a folder and that
  // folder's first child as the feed site. A dynamic_cast on a reference throws std::bad_cast if
  // either is another kind of node. After a reorder, it returns whatever node is now first.
  TNewsFeedSite& Channel() {
    auto& news = dynamic_cast<TFolder&>(*Roots().Channels().Children().At(0));
    return dynamic_cast<TNewsFeedSite&>(*news.Children().At(0));
  }

  // Rows lists a column of the rows below parent, each before its children.
  static QStringList Rows(const QAbstractItemModel& model, int column, const QModelIndex& parent) {
    QStringList rows;
    for (int row = 0; row < model.rowCount(parent); ++row) {
      rows << model.index(row, column, parent).data().toString();
      rows << Rows(model, column, model.index(row, 0, parent));
    }
    return rows;
  }
  // The rows below the tree's "Channels" row.
  static QStringList Rows(TChannelTreePane& tree) {
    // index(0, 0) is the top row, used as the parent, so that row's own text never appears in the
    // result.
    const QAbstractItemModel& model = *tree.View()->model();
    return Rows(model, 0, model.index(0, 0));
  }
  // The headlines of the list.
  static QStringList Rows(TNewsListPane& list) {
    // The headline column of the list's top-level rows is read, starting from the invisible root
    // {}.
    return Rows(*list.View()->model(), static_cast<int>(TNewsSection::Headline), {});
  }
  // Only top-level rows are counted, which is how the tests wait for the two feed items to arrive.
  static int RowCount(TNewsListPane& list) { return list.View()->model()->rowCount(); }

  test::TempDir fFolder;
  test::TLoopbackHttpServer fServer;
  // Parented to the application object, which SetUpTestSuite has already created.
  TWindowNotifier fNotifier{QCoreApplication::instance()};
  // fWindow is declared after fSession, so implicit destruction also drops the window first,
  // matching TearDown.
  std::unique_ptr<TApplicationSession> fSession;
  std::unique_ptr<TQuillstreamMainForm> fWindow;

private:
};

TEST_F(MainFormTest, LaysOutThePanesInEachLayout) {
  TQuillstreamMainForm& window = Open();
  // The browser comes into its pane once the window has shown.
  ASSERT_TRUE(QTest::qWaitFor([&] { return window.Browser() != nullptr; }, 10000));
  EXPECT_TRUE(window.Browser()->isVisible());
  // JavaScript is expected to be off in the embedded browser's settings.
  EXPECT_FALSE(window.Browser()->settings()->testAttribute(QWebEngineSettings::JavascriptEnabled));
  struct TCase {
    TBrowserLayout Layout;
    Qt::Orientation Outer;
    // Checking that Alone's parent is the outer splitter shows that this pane sits directly on the
    // outer splitter, unlike the other two panes.
    QWidget* Alone; // the pane that spans the outer splitter's other side
  };
  const TCase cases[] = {
      {TBrowserLayout::FullHeightTree, Qt::Horizontal, window.ChannelTree()},
      {TBrowserLayout::FullWidthBrowser, Qt::Vertical, window.BrowserPane()},
      {TBrowserLayout::FullHeightBrowser, Qt::Horizontal, window.BrowserPane()},
  };
  for (const TCase& c : cases) {
    // The central widget is fetched again after every ApplyLayout, because the layout may build a
    // new outer splitter.
    window.ApplyLayout(c.Layout);
    auto* outer = qobject_cast<QSplitter*>(window.centralWidget());
    ASSERT_NE(outer, nullptr);
    EXPECT_EQ(outer->orientation(), c.Outer);
    EXPECT_EQ(c.Alone->parentWidget(), outer) << static_cast<int>(c.Layout);
    // The short wait lets the rebuilt layout settle before visibility is checked.
    QTest::qWait(50);
    // In every layout, all three panes must still be visible.
    for (QWidget* pane :
         {static_cast<QWidget*>(window.ChannelTree()), static_cast<QWidget*>(window.NewsList()),
          static_cast<QWidget*>(window.Browser())}) {
      EXPECT_TRUE(pane->isVisible()) << pane->objectName().toStdString();
    }
  }
}

TEST_F(MainFormTest, ShowsTheTreeAndTheNewsOfTheSelectedChannelAfterAnUpdate) {
  MakeDataFolder();
  TQuillstreamMainForm& window = Open();
  EXPECT_EQ(Rows(*window.ChannelTree()), (QStringList{"News", "Loopback"}));
  window.ChannelTree()->Select(&Channel());
  // The data folder is new and nothing has been fetched yet, so selecting the channel shows an
  // empty list.
  EXPECT_EQ(RowCount(*window.NewsList()), 0);

  fSession->Update({&Channel()});
  // The test takes ShutdownDone turning true as the sign that the update's work is over. It then
  // waits up to 5 seconds more for the window to show the result.
  ASSERT_TRUE(QTest::qWaitFor([&] { return fSession->ShutdownDone(); }, 30000));
  // The refresh tick shows the arrived news and the counts.
  ASSERT_TRUE(QTest::qWaitFor([&] { return RowCount(*window.NewsList()) == 2; }, 5000));
  // Each count in parentheses comes from the two fetched items. The folder's count matches its
  // single channel's count.
  EXPECT_EQ(Rows(*window.ChannelTree()), (QStringList{"News (2)", "Loopback (2)"}));
  QStringList titles = Rows(*window.NewsList());
  // The titles are sorted because the test does not depend on the list's display order.
  titles.sort();
  EXPECT_EQ(titles, (QStringList{"First", "Second"}));
}

// A feed whose answer the test holds back keeps an update running.
TEST_F(MainFormTest, CloseWhileUpdatingAsksThenWaitsForTheUpdateAndSaves) {
  // The lock, condition variable and flag let the test hold the server's answer until it chooses
  // to release it, so the update stays running.
  std::mutex lock;
  std::condition_variable released;
  bool release = false;
  fServer.Handle("/slow.xml", [&](const httplib::Request&, httplib::Response& response) {
    std::unique_lock<std::mutex> held(lock);
    // The server thread blocks until release is true, or for at most 20 seconds so the test cannot
    // hang forever. The predicate also covers a release set before the wait starts.
    released.wait_for(held, std::chrono::seconds(20), [&] { return release; });
    response.set_content(kFeed, "application/rss+xml");
  });
  MakeDataFolder("/slow.xml");
  TConfiguration settings;
  // With quit confirmation on, every close request asks first.
  settings.SetConfirmQuitProgram(true);
  TQuillstreamMainForm& window = Open(settings);
  std::vector<QString> questions;
  bool answer = false;
  // The stub records each question's text and returns the current answer as the first member of
  // the pair.
  window.Ask = [&](const QString&, const QString& text, bool) {
    questions.push_back(text);
    return std::make_pair(answer, false);
  };
  fSession->Update({&Channel()});
  // The close requests below only mean anything once the channel is actually updating, which
  // happens while the server holds its answer.
  ASSERT_TRUE(QTest::qWaitFor([&] { return Channel().IsUpdating(); }, 10000));

  // No to the first question leaves everything running.
  window.RequestClose(TQuillstreamMainForm::TCloseKind::Button);
  // Answering No to the confirmation stops the close before the busy question and before the
  // window starts terminating.
  EXPECT_TRUE(window.isVisible());
  EXPECT_FALSE(window.Terminating());
  ASSERT_EQ(questions.size(), 1u);
  EXPECT_EQ(questions[0], "Do you really want to exit Quillstream?");

  // Yes to both: the window stays until the update has stopped.
  answer = true;
  questions.clear();
  window.RequestClose(TQuillstreamMainForm::TCloseKind::Button);
  ASSERT_EQ(questions.size(), 2u);
  // The second question appears only because an update is still running. It reports one updating
  // channel.
  EXPECT_TRUE(questions[1].startsWith("Quillstream is busy now (1 updating channels with "));
  // After both answers are Yes, the window is terminating but stays shown until the running update
  // stops.
  EXPECT_TRUE(window.Terminating());
  EXPECT_TRUE(window.isVisible());
  {
    // release is written under the same lock the server thread reads it with. notify_all follows
    // after the lock is dropped.
    std::lock_guard<std::mutex> held(lock);
    release = true;
  }
  released.notify_all();
  // The window hides by itself once the released update completes, with no further close request.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !window.isVisible(); }, 30000));
  EXPECT_TRUE(fSession->ShutdownDone());
  EXPECT_FALSE(Channel().Modified()) << "every modified node is saved at the close";
}

TEST_F(MainFormTest, ClosingSavesWhatTheUpdateBrought) {
  MakeDataFolder();
  TQuillstreamMainForm& window = Open();
  fSession->Update({&Channel()});
  ASSERT_TRUE(QTest::qWaitFor([&] { return fSession->ShutdownDone(); }, 30000));
  // A silent close, made after the update finished, only has to save and hide.
  window.RequestClose(TQuillstreamMainForm::TCloseKind::Silent);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !window.isVisible(); }, 10000));
  // Window and session are destroyed first, so the data folder's files are complete before they
  // are read back.
  fWindow.reset();
  fSession.reset();
  // Read back from the files.
  auto database = OpenDataFolderReadOnly(fFolder.Path() / "data", {});
  TNewsList news(false);
  Channel().CollectNews(news, nullptr);
  // Both feed items must have been saved.
  EXPECT_EQ(news.Count(), 2u);
}

TEST_F(MainFormTest, DelInTheTreeDeletesTheSelectedFolderWithItsChannelForGood) {
  MakeDataFolder();
  TQuillstreamMainForm& window = Open();
  auto& news = dynamic_cast<TFolder&>(*Roots().Channels().Children().At(0));
  ASSERT_TRUE(window.ChannelTree()->Select(&news));
  // The channel inside the folder is selected as well: it goes with the folder, once.
  QTreeView* view = window.ChannelTree()->View();
  // The row below the folder, which is its channel, joins the selection. The delete must then
  // treat a node and its parent together without removing the channel twice.
  view->selectionModel()->select(view->indexBelow(view->currentIndex()),
                                 QItemSelectionModel::Select | QItemSelectionModel::Rows);
  QStringList asked;
  bool answer = false;
  window.Ask = [&](const QString&, const QString& text, bool) {
    asked << text;
    return std::make_pair(answer, false);
  };
  view->setFocus();
  // The key goes to the focused tree view, not to the window.
  QTest::keyClick(view, Qt::Key_Delete);
  EXPECT_EQ(asked, QStringList{QStringLiteral(
                       "Do you really want to delete selected channels and (or) folders?")});
  EXPECT_EQ(Rows(*window.ChannelTree()), (QStringList{"News", "Loopback"})) << "No keeps them";

  answer = true;
  QTest::keyClick(view, Qt::Key_Delete);
  // Answering Yes empties the tree at once.
  EXPECT_EQ(Rows(*window.ChannelTree()), QStringList{});
  // The tree file no longer names them; their node files go when the program ends.
  fWindow.reset();
  fSession->BeginShutdown();
  ASSERT_TRUE(QTest::qWaitFor([&] { return fSession->ShutdownDone(); }, 30000));
  fSession.reset();
  Open();
  EXPECT_EQ(Roots().Channels().Children().Count(), 0u);
  EXPECT_EQ(Rows(*fWindow->ChannelTree()), QStringList{});
}

TEST_F(MainFormTest, ShortcutsUpdateMarkAndLabelTheSelection) {
  MakeDataFolder();
  TQuillstreamMainForm& window = Open();
  ASSERT_TRUE(window.ChannelTree()->Select(&Channel()));
  window.ChannelTree()->View()->setFocus();
  // F5 is sent to the window while the tree has focus, which updates the selected channel.
  QTest::keyClick(&window, Qt::Key_F5);
  ASSERT_TRUE(QTest::qWaitFor([&] { return RowCount(*window.NewsList()) == 2; }, 30000));
  ASSERT_TRUE(QTest::qWaitFor([&] { return fSession->ShutdownDone(); }, 30000));
  // Both fetched items start unread.
  EXPECT_EQ(Channel().GetUnreadCount(), 2);

  QTreeView* list = window.NewsList()->View();
  list->setFocus();
  // Ctrl+A selects all of the list's rows. Ctrl+R and Ctrl+U then mark them read and unread again.
  QTest::keyClick(list, Qt::Key_A, Qt::ControlModifier);
  EXPECT_EQ(window.NewsList()->SelectedItems().size(), 2u);
  QTest::keyClick(list, Qt::Key_R, Qt::ControlModifier);
  EXPECT_EQ(Channel().GetUnreadCount(), 0);
  // The mark-as-read command turns disabled once nothing selected is unread.
  EXPECT_FALSE(window.Command("actNewsMarkAsRead")->isEnabled()) << "nothing left to mark";
  QTest::keyClick(list, Qt::Key_U, Qt::ControlModifier);
  EXPECT_EQ(Channel().GetUnreadCount(), 2);

  // "Set Last Color Label" gives the first colour group until another is chosen.
  window.Command("actNewsColorLabel")->trigger();
  for (const TNewsItemPtr& item : window.NewsList()->SelectedItems()) {
    // No label has been chosen before, so each selected item gets the first default colour group.
    EXPECT_EQ(item->ColorGroup, DefaultColorGroups().front().Name);
  }
  // Labelling counts as a change to the channel, which the close protocol later saves.
  EXPECT_TRUE(Channel().Modified());
}

TEST_F(MainFormTest, SimpleModeLeavesTheAdvancedCommandsOut) {
  struct Case {
    bool Simple;
    int NewsEntries;
    QKeySequence UpdateAll;
  };
  for (const Case& c :
       {Case{true, 3, QKeySequence()}, Case{false, 25, QKeySequence(Qt::CTRL | Qt::Key_F5)}}) {
    TConfiguration settings;
    settings.SetSimpleMode(c.Simple);
    TQuillstreamMainForm& window = Open(settings);
    // The menu is found by its object name, "&News".
    auto* news = window.findChild<QMenu*>(QStringLiteral("&News"));
    ASSERT_NE(news, nullptr);
    int entries = 0;
    for (QAction* entry : news->actions()) {
      // Separators are not counted as entries.
      entries += entry->isSeparator() ? 0 : 1;
    }
    EXPECT_EQ(entries, c.NewsEntries) << c.Simple;
    EXPECT_EQ(window.Command("actUpdateAllIncoming")->shortcut(), c.UpdateAll) << c.Simple;
    EXPECT_EQ(window.Command("actSiteNewChannel")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_N));
    // Calling TearDown here gives the second case a fresh session and window. The framework's own
    // TearDown afterwards finds both pointers null and does nothing.
    TearDown();
  }
}

TEST_F(MainFormTest, OnlyWebAddressesOfItemsReachTheDesktop) {
  MakeDataFolder();
  TQuillstreamMainForm& window = Open();
  ASSERT_TRUE(window.ChannelTree()->Select(&Channel()));
  window.Command("actUpdate")->trigger();
  ASSERT_TRUE(QTest::qWaitFor([&] { return RowCount(*window.NewsList()) == 2; }, 30000));
  ASSERT_TRUE(QTest::qWaitFor([&] { return fSession->ShutdownDone(); }, 30000));
  QList<QUrl> opened;
  // Addresses the window would open on the desktop are collected here instead.
  window.OpenUrl = [&opened](const QUrl& url) {
    opened << url;
  };
  QTreeView* list = window.NewsList()->View();
  // Each address is tried in turn. Only the http address is expected to be opened. The file,
  // javascript and option-like addresses must be refused.
  for (const char* address :
       {"http://example.org/1", "file:///etc/passwd", "javascript:alert(1)", "-option"}) {
    // Row 0 is made current again before each try, and its item's address is overwritten.
    list->setCurrentIndex(list->model()->index(0, 0));
    window.NewsList()->SelectedItem()->Url = address;
    // RefreshActions recomputes the commands' enabled state after the address changes.
    window.RefreshActions();
    window.Command("actNewsOpenCurrent")->trigger();
  }
  EXPECT_EQ(opened, QList<QUrl>{QUrl(QStringLiteral("http://example.org/1"))});

  // Ctrl+O opens the item in a news window of its own.
  list->setCurrentIndex(list->model()->index(0, 0));
  window.NewsList()->SelectedItem()->Url = "http://example.org/1";
  list->setFocus();
  // Ctrl+O in the list opens a separate news window, found as a child of the main window.
  QTest::keyClick(list, Qt::Key_O, Qt::ControlModifier);
  auto* news = window.findChild<TfrmNewsForm*>();
  ASSERT_NE(news, nullptr);
  EXPECT_TRUE(news->isVisible());
  news->close();
}

TEST_F(MainFormTest, OfflineUpdateAsksAndMoveDownKeepsTheNewOrder) {
  MakeDataFolder();
  {
    // A second channel after the first in the folder.
    TQuillstreamMainForm& window = Open();
    auto& news = dynamic_cast<TFolder&>(*Roots().Channels().Children().At(0));
    ASSERT_TRUE(window.ChannelTree()->Select(&news));
    // A second channel, "Zulu", is added after Loopback. Channel() still returns Loopback until
    // the move.
    auto site = std::make_unique<TNewsFeedSite>();
    site->Guid = TGuid::NewGuid();
    site->Name = "Zulu";
    site->Url = fServer.Url("/feed.xml");
    news.Children().Add(std::move(site))->SetModified(true);
    ASSERT_TRUE(window.ChannelTree()->Select(&Channel()));
    window.RefreshActions();
    // Ctrl+Shift+Down moves the selected channel one place down, so Zulu becomes first.
    QTest::keyClick(&window, Qt::Key_Down, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(news.Children().At(0)->Name, "Zulu");
    // The move-down command turns disabled once the channel is last.
    EXPECT_FALSE(window.Command("actSiteMoveDn")->isEnabled()) << "the channel is last now";

    window.Command("actSiteWorkOffline")->trigger();
    EXPECT_TRUE(fSession->Settings().OfflineMode());
    QStringList asked;
    window.Ask = [&asked](const QString&, const QString& text, bool) {
      asked << text;
      return std::make_pair(false, false);
    };
    // In offline mode, an update first asks to go online. Answering No leaves the mode unchanged
    // and queues no update.
    window.Command("actUpdate")->trigger();
    EXPECT_EQ(asked, QStringList{QStringLiteral(
                         "You're in offline mode now. Would you like to go online?")});
    EXPECT_TRUE(fSession->Settings().OfflineMode());
    EXPECT_EQ(fSession->Activity().WaitingUpdates + fSession->Activity().RunningUpdates, 0u);
    // The second trigger turns offline mode off again.
    window.Command("actSiteWorkOffline")->trigger();
  }
  fWindow.reset();
  fSession->BeginShutdown();
  ASSERT_TRUE(QTest::qWaitFor([&] { return fSession->ShutdownDone(); }, 30000));
  // SaveModified after shutdown writes the new order, which the reopened session must read back
  // with Zulu first.
  fSession->SaveModified();
  fSession.reset();
  Open();
  auto& news = dynamic_cast<TFolder&>(*Roots().Channels().Children().At(0));
  ASSERT_EQ(news.Children().Count(), 2u);
  EXPECT_EQ(news.Children().At(0)->Name, "Zulu");
}

TEST_F(MainFormTest, StoredShortcutsReplaceTheDefaults) {
  {
    // The shortcut is stored before the window exists, because the window reads stored shortcuts
    // when it is built. The semicolon separates two sequences.
    TSettingsStore store(ProgramStoreLocation().File);
    store.WriteString("MainForm\\Shortcuts", "actUpdate", "F9;Ctrl+Shift+U");
    store.Save();
  }
  MakeDataFolder();
  TQuillstreamMainForm& window = Open();
  EXPECT_EQ(window.Command("actUpdate")->shortcuts(),
            (QList<QKeySequence>{QKeySequence(Qt::Key_F9),
                                 QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_U)}));
  ASSERT_TRUE(window.ChannelTree()->Select(&Channel()));
  QTest::keyClick(&window, Qt::Key_F5);
  // F5 is no longer bound to this update, so pressing it queues nothing. F9 then starts the
  // update.
  EXPECT_EQ(fSession->Activity().WaitingUpdates + fSession->Activity().RunningUpdates, 0u);
  QTest::keyClick(&window, Qt::Key_F9);
  ASSERT_TRUE(QTest::qWaitFor([&] { return RowCount(*window.NewsList()) == 2; }, 30000));
}

TEST_F(MainFormTest, AnItemIsMailedAsTextOrAsItsOwnPageAndCopiedAsText) {
  MakeDataFolder();
  TConfiguration settings;
  TQuillstreamMainForm* window = &Open(settings);
  // The channel's own email address becomes the recipient of mailed items.
  Channel().Actions.EmailAddress = "reader@example.org";
  ASSERT_TRUE(window->ChannelTree()->Select(&Channel()));
  window->Command("actUpdate")->trigger();
  ASSERT_TRUE(QTest::qWaitFor([&] { return RowCount(*window->NewsList()) == 2; }, 30000));
  QTreeView* list = window->NewsList()->View();
  list->setCurrentIndex(list->model()->index(0, 0));
  const QString title = QString::fromStdString(window->NewsList()->SelectedItem()->Title);
  std::vector<TMailMessage> sent;
  // Mails go to this stub, which reports success, instead of a mail program.
  window->MailSender = [&sent](const TMailMessage& message) {
    sent.push_back(message);
    return true;
  };

  window->Command("actNewsSendEmail")->trigger();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].Subject, title);
  EXPECT_EQ(sent[0].Recipient, QStringLiteral("reader@example.org"));
  // By default, the body is plain text that carries the title with no markup, and there is no
  // attachment.
  EXPECT_TRUE(sent[0].Body.contains(title)) << sent[0].Body.toStdString();
  EXPECT_FALSE(sent[0].Body.contains(QLatin1Char('<')));
  EXPECT_TRUE(sent[0].Attachment.isEmpty());

  window->Command("actNewsCopyClipboard")->trigger();
  // Copying also gives plain text containing the title.
  EXPECT_TRUE(QGuiApplication::clipboard()->text().contains(title));
  EXPECT_FALSE(QGuiApplication::clipboard()->text().contains(QLatin1Char('<')));

  // With HTML allowed, every mail attaches its own page, kept until the program ends.
  settings.SetAllowHTMLInEmail(true);
  // The new setting takes effect through the session, without reopening the window.
  fSession->ApplySettings(settings);
  window->Command("actNewsSendEmail")->trigger();
  window->Command("actNewsSendEmail")->trigger();
  ASSERT_EQ(sent.size(), 3u);
  // Each HTML mail gets its own attachment file, named Email.htm, holding the title, while the
  // body stays empty.
  EXPECT_NE(sent[1].Attachment, sent[2].Attachment);
  EXPECT_TRUE(sent[1].Body.isEmpty());
  for (const TMailMessage& message : {sent[1], sent[2]}) {
    EXPECT_TRUE(QFileInfo(message.Attachment).fileName() == QStringLiteral("Email.htm"));
    EXPECT_TRUE(ReadWholeFile(message.Attachment.toStdString()).find(title.toStdString()) !=
                std::string::npos);
  }
  // Dropping the window removes the attachment files it made.
  fWindow.reset();
  EXPECT_FALSE(QFileInfo::exists(sent[1].Attachment));
  EXPECT_FALSE(QFileInfo::exists(sent[2].Attachment));
}

TEST_F(MainFormTest, NewSettingsRenderTheOpenNewsWindowsAgain) {
  MakeDataFolder();
  TConfiguration settings;
  // The two settings make the news window render the item's page with this view style.
  settings.SetQuickViewStyle("Quillstream.qsxsl");
  settings.SetOpenSourceIfNoDesc(false); // the items have no text: show their pages
  TQuillstreamMainForm* window = &Open(settings);
  ASSERT_TRUE(window->ChannelTree()->Select(&Channel()));
  window->Command("actUpdate")->trigger();
  ASSERT_TRUE(QTest::qWaitFor([&] { return RowCount(*window->NewsList()) == 2; }, 30000));
  // Print needs a selected item, so it is disabled until a row is current.
  EXPECT_FALSE(window->Command("actNewsPrint")->isEnabled()) << "no news selected";
  QTreeView* list = window->NewsList()->View();
  list->setCurrentIndex(list->model()->index(0, 0));
  EXPECT_TRUE(window->Command("actNewsPrint")->isEnabled());

  window->Command("actNewsOpen")->trigger();
  auto* news = window->findChild<TfrmNewsForm*>();
  ASSERT_NE(news, nullptr);
  // page reads the file the news window's browser renders from, so style changes can be checked in
  // its text.
  const auto page = [news] {
    return ReadWholeFile(news->Browser()->PageFile().string());
  };
  ASSERT_TRUE(QTest::qWaitFor([&] { return page().find("<html") != std::string::npos; }, 15000));
  // The first style is expected not to contain "Georgia". Its presence later shows that the new
  // style was applied.
  EXPECT_EQ(page().find("Georgia"), std::string::npos);
  // The preferences put a new view style in force and tell the window (message 1175).
  settings = fSession->Settings();
  settings.SetQuickViewStyle("Compact.qsxsl");
  fSession->ApplySettings(settings);
  // Applying the settings alone does not redraw the window. The apply message sent through the
  // session's window makes the open news window render again.
  fSession->Window()->Send(msg::kApplySettings, 0, 0);
  EXPECT_TRUE(QTest::qWaitFor([&] { return page().find("Georgia") != std::string::npos; }, 15000))
      << "the news window shows its item in the new style";
}

TEST_F(MainFormTest, AFolderExportedAsOpmlComesBackAsANewFolder) {
  MakeDataFolder();
  TQuillstreamMainForm& window = Open();
  const QString file = QString::fromStdString((fFolder.Path() / "mine.opml").string());
  QStringList told;
  // Every file and folder chooser is stubbed: export and import use the same file, and the folder
  // chooser picks the root. Messages to the user are collected in told.
  window.ExchangeChoosers.ChooseFolder = [](QWidget*, const QString&, TFolder& root, TFolder*) {
    return &root;
  };
  window.ExchangeChoosers.ChooseSaveFile = [&file](QWidget*, const QString&, const QStringList&,
                                                   const QString&, const QString&) {
    return TFileChoice{file, 0};
  };
  window.ExchangeChoosers.ChooseOpenFile = [&file](QWidget*, const QString&, const QStringList&) {
    return TFileChoice{file, 0};
  };
  window.ExchangeChoosers.Tell = [&told](QWidget*, bool, const QString&, const QString& text) {
    told << text;
  };
  window.Command("actSiteExport")->trigger();
  ASSERT_TRUE(QFileInfo::exists(file));
  // Every address is subscribed already: nothing new comes in.
  window.Command("actSiteImport")->trigger();
  EXPECT_EQ(Roots().Channels().Children().Count(), 1u);

  // Without the channel, the import brings it back in a folder named after the file.
  ASSERT_TRUE(window.ChannelTree()->Select(&Channel()));
  // Ask always answers Yes, so the delete goes through.
  window.Ask = [](const QString&, const QString&, bool) {
    return std::make_pair(true, false);
  };
  window.Command("actSiteDelete")->trigger();
  window.Command("actSiteImport")->trigger();
  // A channel that never updated goes by its address until its first update.
  EXPECT_EQ(
      Rows(*window.ChannelTree()),
      (QStringList{"News", "mine", "News", QString::fromStdString(fServer.Url("/feed.xml"))}));
  // The import leaves its new folder selected.
  EXPECT_EQ(window.ChannelTree()->SelectedNode()->Name, "mine");
}

TEST(MailArgumentsTest, OnlyAnAddressBecomesTheRecipient) {
  const struct {
    const char* Recipient;
    const char* Last;
  } cases[] = {
      {"reader@example.org", "mailto:reader@example.org"},
      {"", "Subject"},
      {"--attach@x", "Subject"},
      {"a b@example.org", "Subject"},
      {"<x>@example.org", "Subject"},
  };
  // Only a plain address becomes a "mailto:" last argument. An empty recipient, one starting with
  // dashes, or one containing a space or angle brackets leaves the subject as the last argument.
  for (const auto& c : cases) {
    TMailMessage message;
    message.Subject = QStringLiteral("Subject");
    message.Recipient = QString::fromUtf8(c.Recipient);
    EXPECT_EQ(MailArguments(message).last(), QString::fromUtf8(c.Last)) << c.Recipient;
  }
}

TEST_F(MainFormTest, GoingToAnItemAsksThenShowsItAndItsPictureCellsRunCommands) {
  MakeDataFolder();
  TQuillstreamMainForm& window = Open();
  ASSERT_TRUE(window.ChannelTree()->Select(&Channel()));
  window.Command("actUpdate")->trigger();
  ASSERT_TRUE(QTest::qWaitFor([&] { return RowCount(*window.NewsList()) == 2; }, 30000));
  ASSERT_TRUE(QTest::qWaitFor([&] { return fSession->ShutdownDone(); }, 30000));
  // The second item is kept through a shared pointer for the checks that follow.
  const TNewsItemPtr second = Channel().News().At(1);

  // Another node is shown and the quick filter hides unread news.
  ASSERT_TRUE(window.ChannelTree()->Select(&Roots().Channels()));
  window.NewsList()->SetQuickFilter({}, 2, 0);
  QStringList asked;
  // Each question is recorded as its caption plus its first sentence, and answered Yes.
  window.Ask = [&](const QString& caption, const QString& text, bool) {
    asked << caption + ": " + text.section('.', 0, 0);
    return std::make_pair(true, false);
  };
  // Going to an item that the current node and filter hide asks first. It then selects the channel
  // and the item, clears the filter's status to 0, and focuses the list.
  window.Handle(msg::kGoToItem, ToParam(static_cast<TNodeItem*>(&Channel())),
                ToParam(second.get()));
  EXPECT_EQ(asked, QStringList{"Warning: The news item could not be displayed because of the "
                               "current Quick Filter options"});
  EXPECT_EQ(window.ChannelTree()->SelectedNode(), &Channel());
  EXPECT_EQ(window.NewsList()->SelectedItem(), second);
  EXPECT_EQ(window.NewsList()->Filter().Status, 0);
  EXPECT_TRUE(window.NewsList()->View()->hasFocus());

  // Picture cells run their commands on the row clicked.
  QTreeView* view = window.NewsList()->View();
  // click unhides the column, finds the cell for the second item, scrolls it into view and clicks
  // its centre. The command therefore runs on that row, not on the current one.
  const auto click = [&](TNewsSection section) {
    view->header()->setSectionHidden(static_cast<int>(section), false);
    const QModelIndex cell = window.NewsList()
                                 ->Model()
                                 ->IndexOf(second.get())
                                 .siblingAtColumn(static_cast<int>(section));
    view->scrollTo(cell);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(cell).center());
  };
  // The content cell makes the item offline. The read toggler marks it read, which lowers the
  // channel's unread count by one.
  click(TNewsSection::Content);
  EXPECT_TRUE(second->IsOffline());
  const int unread = Channel().GetUnreadCount();
  click(TNewsSection::ReadToggler);
  EXPECT_TRUE(second->IsRead());
  EXPECT_EQ(Channel().GetUnreadCount(), unread - 1);
  // An attachment is added so its cell has something to act on. The click only reports in the
  // status bar.
  second->Attachments.push_back({.Url = "http://example.org/show.mp3"});
  click(TNewsSection::Attachments);
  EXPECT_EQ(window.statusBar()->currentMessage(), "Attachments cannot be downloaded yet.");
}

TEST_F(MainFormTest, DropsOnTheRecycleBinDeleteNewsAndAskBeforeDeletingChannels) {
  MakeDataFolder();
  TQuillstreamMainForm& window = Open();
  ASSERT_TRUE(window.ChannelTree()->Select(&Channel()));
  window.Command("actUpdate")->trigger();
  ASSERT_TRUE(QTest::qWaitFor([&] { return RowCount(*window.NewsList()) == 2; }, 30000));
  ASSERT_TRUE(QTest::qWaitFor([&] { return fSession->ShutdownDone(); }, 30000));
  const TNewsItemPtr first = Channel().News().At(0);
  ASSERT_TRUE(window.NewsList()->Focus(first.get()));
  TChannelTreePane& tree = *window.ChannelTree();
  // Dropping news on the recycle bin deletes it there and then, so the bin holds no news and the
  // list loses the row.
  ASSERT_TRUE(tree.DropNews(window.NewsList()->SelectedItems(), Roots().Recycler()));
  EXPECT_TRUE(first->IsDeleted());
  EXPECT_EQ(RowCount(*window.NewsList()), 1);
  EXPECT_EQ(Roots().Recycler().News().Count(), 0u);

  QStringList asked;
  bool answer = false;
  window.Ask = [&](const QString&, const QString& text, bool) {
    asked << text;
    return std::make_pair(answer, false);
  };
  ASSERT_TRUE(tree.Select(&Channel()));
  // Dropping a channel on the bin asks first. Answering No keeps the tree unchanged.
  tree.DropNodes({&Channel()}, Roots().Recycler());
  EXPECT_EQ(asked, QStringList{QStringLiteral(
                       "Do you really want to delete selected channels and (or) folders?")});
  EXPECT_EQ(Rows(tree), (QStringList{"News (1)", "Loopback (1)"})) << "No keeps it";
  answer = true;
  tree.DropNodes({&Channel()}, Roots().Recycler());
  // After a Yes, the empty folder is shown without a count.
  EXPECT_EQ(Rows(tree), QStringList{"News"});
}

} // namespace
} // namespace qs
