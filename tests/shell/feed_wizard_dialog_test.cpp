// Offscreen tests of the "Add Newsfeed Channel" window on a real session, a temporary data
// folder and a loopback server: a forwarded command line opens it, the user walks it to
// Finish and the channel is in the chosen folder and saved; several addresses with a broken
// one; and closing the window while feeds are verified. Each page is saved as a picture
// (feed_wizard_*.png in the working folder) for review.
#include "shell/channel_tree_pane.h"
#include "shell/directory_list_dialog.h"
#include "shell/drop_dialog.h"
#include "shell/feed_wizard_dialog.h"
#include "tests/shell/offscreen_application.h"

#include "feeds/news_feed_site.h"
#include "forms/rss_site_wiz.h"
#include "model/feed_list.h"
#include "model/folder.h"
#include "model/model_roots.h"
#include "session/application_session.h"
#include "shell/main_form.h"
#include "shell/window_notifier.h"
#include "storage/database.h"
#include "storage/database_format.h"
#include "tests/support/loopback_http_server.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <condition_variable>
#include <filesystem>
#include <memory>
#include <mutex>

namespace qs {
namespace {

// A small RSS 2.0 channel titled "Loopback" with two items whose guids differ. The tests expect
// "Loopback" as the suggested name and two news items, so both depend on this text. The same text
// is served under several paths.
constexpr const char* kFeed = R"(<?xml version="1.0" encoding="utf-8"?>
<rss version="2.0"><channel><title>Loopback</title><link>http://example.org/</link>
<item><title>First</title><link>http://example.org/1</link><guid>one</guid></item>
<item><title>Second</title><link>http://example.org/2</link><guid>two</guid></item>
</channel></rss>)";

// Each test builds a fresh temporary folder, loopback server, session and main window, and adds a
// folder "News" under the channel root before the window exists. Members are destroyed in reverse
// order, so the server and the temporary folder outlive the session that writes into them.
class FeedWizardDialogTest : public ::testing::Test {
protected:
  // There is one QApplication per process, so it is started once for the whole suite instead of
  // per test.
  static void SetUpTestSuite() { StartOffscreenApplication(); }

  void SetUp() override {
    // Points the XDG configuration folder into this test's temporary folder, so settings written
    // during the test do not leak between tests.
    qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString((fFolder.Path() / "config").string()));
    fServer.Serve("/feed.xml", 200, kFeed, "application/rss+xml");
    fServer.Serve("/other.xml", 200, kFeed, "application/rss+xml");
    // The broken address still answers 200; it is the HTML body, not the status, that verification
    // has to reject.
    fServer.Serve("/broken.xml", 200, "<html><body>no feed</body>", "text/html");
    TApplicationSessionOptions options;
    options.DataFolder = fFolder.Path() / "data";
    // A default configuration is used, so no stored user settings change what the wizard shows.
    options.Settings = TConfiguration();
    fSession = std::make_unique<TApplicationSession>(std::move(options), &fNotifier);
    auto folder = std::make_unique<TFolder>();
    folder->Guid = TGuid::NewGuid();
    folder->Name = "News";
    // Add hands the folder to the tree and returns a raw pointer; the tree keeps ownership, and
    // the tests use the pointer to check where new channels land.
    fNews = Roots().Channels().Children().Add(std::move(folder));
    fWindow = std::make_unique<TQuillstreamMainForm>(*fSession);
    // While the window exists, messages go to it; once TearDown has reset the window, the same
    // handler sends them to the session, so shutdown messages still have a receiver.
    fNotifier.SetHandler([this](TMessageId id, TMessageParam w, TMessageParam l) {
      return fWindow != nullptr ? fWindow->Handle(id, w, l) : fSession->Handle(id, w, l);
    });
    fWindow->show();
  }

  void TearDown() override {
    // The window goes first, so that the notifier's null check routes the shutdown's messages to
    // the session.
    fWindow.reset();
    fSession->BeginShutdown();
    // Shutdown finishes asynchronously; the session is only destroyed after it reports done, or
    // after 30 seconds.
    EXPECT_TRUE(QTest::qWaitFor([&] { return fSession->ShutdownDone(); }, 30000));
    fSession.reset();
    // Flushes objects queued with deleteLater, such as closed dialogs, so none of them outlive the
    // session into the next test.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  // Forward hands a command line over as a second start does.
  TFeedWizardDialog& Forward(const std::string& text) {
    // Each byte is sent as its own message. The cast through unsigned char keeps bytes above 127
    // from turning into negative parameters.
    for (const char c : text) {
      fWindow->Handle(msg::kCommandLineChar, static_cast<unsigned char>(c), 0);
    }
    // The zero character ends the command line, and only then does the window act on it.
    fWindow->Handle(msg::kCommandLineChar, 0, 0);
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return fWindow->findChild<TFeedWizardDialog*>() != nullptr; }, 5000));
    TFeedWizardDialog& dialog = *fWindow->findChild<TFeedWizardDialog*>();
    // Replaces the error box with a test failure, so an unexpected error is reported instead of
    // leaving a modal box waiting for input.
    dialog.ShowError = [](const QString& caption, const QString& text) {
      ADD_FAILURE() << caption.toStdString() << ": " << text.toStdString();
    };
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    return dialog;
  }

  // Renders the dialog into a pixmap and saves it as feed_wizard_<name>.png in the working folder.
  static void Picture(TFeedWizardDialog& dialog, const std::string& name) {
    dialog.grab().save(QString::fromStdString("feed_wizard_" + name + ".png"));
  }

  // Press clicks a button of the window and waits until the page is `page`.
  static void PressUntil(TFeedWizardDialog& dialog, QPushButton* button, int page) {
    ASSERT_TRUE(button->isVisible() && button->isEnabled());
    QTest::mouseClick(button, Qt::LeftButton);
    // Up to 20 seconds are allowed, because Next can start downloads from the loopback server
    // before the page changes.
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog.Wizard().ActivePage() == page; }, 20000))
        << "on page " << dialog.Wizard().ActivePage();
  }

  test::TempDir fFolder;
  test::TLoopbackHttpServer fServer;
  // The notifier is bound to the application instance; the handler set in SetUp decides who
  // receives each message.
  TWindowNotifier fNotifier{QApplication::instance()};
  std::unique_ptr<TApplicationSession> fSession;
  std::unique_ptr<TQuillstreamMainForm> fWindow;
  TFolder* fNews = nullptr;
};

TEST_F(FeedWizardDialogTest, ForwardedAddressIsVerifiedAndSubscribedInTheChosenFolder) {
  TFeedWizardDialog& dialog =
      Forward("RSS\r\n" + fServer.Url("/feed.xml").replace(0, 7, "feed://"));
  EXPECT_EQ(dialog.windowTitle(), "Add Newsfeed Channel");
  // A single forwarded address starts at the location page. Since this is the first page, Prev is
  // disabled.
  ASSERT_EQ(dialog.Wizard().ActivePage(), TfrmRSSSiteWiz::kLocation);
  EXPECT_EQ(dialog.findChild<QLineEdit*>("Address")->text().toStdString(),
            fServer.Url("/feed.xml"));
  EXPECT_FALSE(dialog.PrevButton()->isEnabled());
  Picture(dialog, "location");

  // Next from the location page fetches the feed; the name page then proposes the channel title
  // taken from kFeed.
  PressUntil(dialog, dialog.NextButton(), TfrmRSSSiteWiz::kName);
  EXPECT_EQ(dialog.findChild<QLineEdit*>("Name")->text(), "Loopback");
  Picture(dialog, "name");
  PressUntil(dialog, dialog.NextButton(), TfrmRSSSiteWiz::kProperties);
  Picture(dialog, "properties");
  PressUntil(dialog, dialog.NextButton(), TfrmRSSSiteWiz::kFolder);
  // The user picks the folder "News".
  auto* folders = dialog.findChild<QTreeWidget*>("Folders");
  // The folder tree has one top-level node, the channel root, and its only child is "News".
  ASSERT_EQ(folders->topLevelItemCount(), 1);
  ASSERT_EQ(folders->topLevelItem(0)->childCount(), 1);
  folders->setCurrentItem(folders->topLevelItem(0)->child(0));
  Picture(dialog, "folder");
  PressUntil(dialog, dialog.NextButton(), TfrmRSSSiteWiz::kFinish);
  EXPECT_FALSE(dialog.CancelButton()->isVisible());
  Picture(dialog, "finish");
  // The QPointer turns null once the dialog is deleted. This is how the test learns that Finish
  // freed the window.
  QPointer<TFeedWizardDialog> open(&dialog);
  QTest::mouseClick(dialog.FinishButton(), Qt::LeftButton);
  ASSERT_TRUE(QTest::qWaitFor([&] { return open.isNull(); }, 5000));

  ASSERT_EQ(fNews->Children().Count(), 1u);
  auto& channel = dynamic_cast<TNewsFeedSite&>(*fNews->Children().At(0));
  EXPECT_EQ(channel.Name, "Loopback");
  EXPECT_EQ(channel.Url, fServer.Url("/feed.xml"));
  EXPECT_EQ(channel.News().Count(), 2u);
  // Only one request reached the server, so the download made while verifying was kept as the
  // channel's news and not fetched a second time.
  EXPECT_EQ(fServer.RequestsFor("/feed.xml").size(), 1u) << "the verification's news is kept";
  EXPECT_EQ(fWindow->ChannelTree()->SelectedNode(), &channel) << "the new channel is selected";
  // The tree file and the channel's node file are written.
  fSession->WaitForSaves();
  EXPECT_TRUE(QTest::qWaitFor([&] { return !channel.Modified(); }, 5000));
  EXPECT_TRUE(std::filesystem::exists(channel.NodeFilePath()));
}

TEST_F(FeedWizardDialogTest, NewChannelCommandOpensTheStartPage) {
  // With no addresses and the given folder, the wizard opens on the start page, where the user
  // picks a way in.
  TFeedWizardDialog* dialog = RunFeedWizard(fWindow.get(), *fSession, fNews, {}, false, {});
  ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
  ASSERT_EQ(dialog->Wizard().ActivePage(), TfrmRSSSiteWiz::kStart);
  EXPECT_EQ(dialog->Wizard().Title(), "New Channel");
  EXPECT_FALSE(dialog->FinishButton()->isVisible());
  Picture(*dialog, "start");
  // The weblog way in: the address follows the user name.
  dialog->Wizard().SetOption(TFeedWizardOption::Weblog);
  PressUntil(*dialog, dialog->NextButton(), TfrmRSSSiteWiz::kWeblog);
  // Next stays disabled until a user name is typed; typing "jo" enables it and builds the feed
  // address from that name.
  EXPECT_FALSE(dialog->NextButton()->isEnabled());
  QTest::keyClicks(dialog->Page(TfrmRSSSiteWiz::kWeblog)->findChildren<QLineEdit*>().at(0), "jo");
  EXPECT_TRUE(dialog->NextButton()->isEnabled());
  EXPECT_EQ(dialog->Wizard().WeblogUrl(), "http://jo.blogspot.com/rss.xml");
  Picture(*dialog, "weblog");
  // The search way in, with the engines of data/Search.
  dialog->Wizard().Prev();
  dialog->Wizard().SetOption(TFeedWizardOption::Search);
  PressUntil(*dialog, dialog->NextButton(), TfrmRSSSiteWiz::kSearch);
  EXPECT_FALSE(dialog->Wizard().Engines().empty());
  Picture(*dialog, "search");
  dialog->close();
}

TEST_F(FeedWizardDialogTest, ThreeAddressesOneBroken) {
  // Three addresses skip the location and name pages: the wizard opens on the verify page with one
  // row per address.
  TFeedWizardDialog& dialog =
      Forward(fServer.Url("/feed.xml") + "\r\n" + fServer.Url("/broken.xml") + "\r\n" +
              fServer.Url("/other.xml"));
  ASSERT_EQ(dialog.Wizard().ActivePage(), TfrmRSSSiteWiz::kVerify);
  auto* rows = dialog.findChild<QTreeWidget*>("Channels");
  ASSERT_EQ(rows->topLevelItemCount(), 3);
  QTest::mouseClick(dialog.NextButton(), Qt::LeftButton);
  // The first Next starts verification. CanFree turns true once every update has ended, and the
  // short wait lets the rows repaint before the picture.
  ASSERT_TRUE(QTest::qWaitFor([&] { return dialog.Wizard().CanFree(); }, 20000));
  QTest::qWait(50);
  Picture(dialog, "verify");
  EXPECT_EQ(dialog.Wizard().ErrorCount(), 1);
  EXPECT_EQ(rows->topLevelItem(0)->text(0), "Loopback");
  // The broken address counts as the single error and its row is unchecked; the valid rows stay
  // checked, and the first one shows the feed's title.
  EXPECT_EQ(rows->topLevelItem(1)->checkState(0), Qt::Unchecked);
  EXPECT_EQ(rows->topLevelItem(2)->checkState(0), Qt::Checked);
  // Verification keeps the dialog on the verify page; only a second Next moves on to the
  // properties page.
  ASSERT_EQ(dialog.Wizard().ActivePage(), TfrmRSSSiteWiz::kVerify);
  PressUntil(dialog, dialog.NextButton(), TfrmRSSSiteWiz::kProperties);
  PressUntil(dialog, dialog.NextButton(), TfrmRSSSiteWiz::kFolder);
  PressUntil(dialog, dialog.NextButton(), TfrmRSSSiteWiz::kFinish);
  QPointer<TFeedWizardDialog> open(&dialog);
  QTest::mouseClick(dialog.FinishButton(), Qt::LeftButton);
  ASSERT_TRUE(QTest::qWaitFor([&] { return open.isNull(); }, 5000));
  // No folder was chosen in the main window: the channels go to the root.
  std::vector<std::string> urls;
  for (size_t i = 0; i < Roots().Channels().Children().Count(); ++i) {
    // The dynamic_cast skips the "News" folder, which is not a site. Only the two checked
    // addresses become channels, in their listed order.
    if (auto* site = dynamic_cast<TSite*>(Roots().Channels().Children().At(i))) {
      urls.push_back(site->Url);
    }
  }
  EXPECT_EQ(urls, (std::vector<std::string>{fServer.Url("/feed.xml"), fServer.Url("/other.xml")}));
}

TEST_F(FeedWizardDialogTest, ClosingWhileVerifyingFreesTheWindowOnlyAfterTheUpdatesEnd) {
  // The lock, condition variable and flag let the test hold the slow responses back until it
  // chooses to release them.
  std::mutex lock;
  std::condition_variable released;
  bool release = false;
  fServer.Handle("/slow.xml", [&](const httplib::Request&, httplib::Response& response) {
    std::unique_lock held(lock);
    // The server thread blocks here until the test sets release, or for at most 20 seconds. Both
    // requests to /slow.xml therefore stay open while the window is closed.
    released.wait_for(held, std::chrono::seconds(20), [&] { return release; });
    response.set_content(kFeed, "application/rss+xml");
  });
  TFeedWizardDialog& dialog =
      Forward(fServer.Url("/slow.xml?1") + "\r\n" + fServer.Url("/slow.xml?2") + "\r\n" +
              fServer.Url("/feed.xml"));
  QTest::mouseClick(dialog.NextButton(), Qt::LeftButton);
  // The query strings make two different addresses on the same path, so RequestsFor("/slow.xml")
  // counts both once they arrive.
  ASSERT_TRUE(QTest::qWaitFor([&] { return fServer.RequestsFor("/slow.xml").size() == 2; }, 10000));
  // While updates run, Cancel is disabled; closing the window is the only way out.
  EXPECT_FALSE(dialog.CancelButton()->isEnabled());
  QPointer<TFeedWizardDialog> open(&dialog);
  dialog.close();
  // The stopped updates have not reported their end yet: the window only hides.
  EXPECT_FALSE(dialog.isVisible());
  EXPECT_FALSE(dialog.Wizard().CanFree());
  // Even after queued deletions have been processed, the dialog must still exist, because its
  // updates have not reported their end.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(open.isNull()) << "freed while updates still run";
  {
    std::lock_guard guard(lock);
    release = true;
  }
  // Releasing the blocked handlers lets the updates end. After that the dialog frees itself and
  // the running queue empties.
  released.notify_all();
  ASSERT_TRUE(QTest::qWaitFor([&] { return open.isNull(); }, 20000));
  EXPECT_EQ(Roots().RunningQueue().Count(), 0u);
  // The root still holds only "News": a closed wizard creates no channel, not even for the fast
  // /feed.xml.
  EXPECT_EQ(Roots().Channels().Children().Count(), 1u) << "nothing created";
}

// An OPML directory with a title and two feed outlines. The placeholders %1 and %2 are filled with
// QString::arg with the loopback addresses of the two feeds.
constexpr const char* kDirectory = R"(<?xml version="1.0"?>
<opml version="1.1"><head><title>Loopback Directory</title></head><body>
<outline text="First feed" type="rss" xmlUrl="%1"/>
<outline text="Other feed" type="rss" xmlUrl="%2"/>
</body></opml>)";

// A directory address handed over with the directory flag: downloaded, two feeds picked on
// the select page (after a search and a refused Next), verified and created in the folder.
TEST_F(FeedWizardDialogTest, DirectorySubscriptionEndToEnd) {
  fServer.Serve("/dir.opml", 200,
                QString(kDirectory)
                    .arg(QString::fromStdString(fServer.Url("/feed.xml")),
                         QString::fromStdString(fServer.Url("/other.xml")))
                    .toStdString(),
                "text/x-opml");
  TFeedWizardDialog* dialog =
      RunFeedWizard(fWindow.get(), *fSession, fNews, {fServer.Url("/dir.opml")}, true, {});
  ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
  std::vector<std::string> errors;
  // Errors are collected here instead of failing the test, because one refusal is expected later.
  dialog->ShowError = [&](const QString& caption, const QString& text) {
    errors.push_back(caption.toStdString() + ": " + text.toStdString());
  };
  ASSERT_EQ(dialog->Wizard().ActivePage(), TfrmRSSSiteWiz::kDirectory);
  EXPECT_EQ(dialog->windowTitle(), "Add Newsfeed Channel");
  // Not among the user's directories: the address shows, the list does not.
  EXPECT_FALSE(dialog->findChild<QListWidget*>("Directories")->isVisible());
  EXPECT_EQ(dialog->findChild<QLineEdit*>("DirectoryAddress")->text().toStdString(),
            fServer.Url("/dir.opml"));
  EXPECT_TRUE(dialog->findChild<QPushButton*>("OpenDirectory")->isEnabled());
  // UseCached is disabled because no copy of this directory has been stored yet.
  EXPECT_FALSE(dialog->findChild<QCheckBox*>("UseCached")->isEnabled());
  Picture(*dialog, "directory");

  PressUntil(*dialog, dialog->NextButton(), TfrmRSSSiteWiz::kSelect);
  auto* tree = dialog->findChild<QTreeWidget*>("SelectTree");
  ASSERT_EQ(tree->topLevelItemCount(), 1);
  QTreeWidgetItem* root = tree->topLevelItem(0);
  EXPECT_EQ(root->text(0), "Loopback Directory");
  // The directory's own node has no check box; only its feed outlines can be ticked, and they
  // start unchecked.
  EXPECT_EQ(root->flags() & Qt::ItemIsUserCheckable, 0);
  ASSERT_EQ(root->childCount(), 2);
  EXPECT_EQ(root->child(0)->text(0), "First feed");
  EXPECT_EQ(root->child(0)->checkState(0), Qt::Unchecked);
  tree->setCurrentItem(root->child(1));
  // Selecting a row fills the details box, which includes the feed's link.
  EXPECT_TRUE(dialog->findChild<QPlainTextEdit*>("Details")->toPlainText().contains(
      QString::fromStdString("Link: " + fServer.Url("/other.xml"))));
  Picture(*dialog, "select");

  // Nothing ticked: Next refuses.
  QTest::mouseClick(dialog->NextButton(), Qt::LeftButton);
  EXPECT_EQ(errors, (std::vector<std::string>{
                        "Error: No channels selected. Check at least one channel to proceed."}));
  EXPECT_EQ(dialog->Wizard().ActivePage(), TfrmRSSSiteWiz::kSelect);

  // Enter searches at once (and does not press Next).
  auto* search = dialog->findChild<QLineEdit*>("SearchCriteria");
  QTest::keyClicks(search, "other");
  // Return runs the search right away. "other" matches only "Other feed", and the dialog stays on
  // the select page.
  QTest::keyClick(search, Qt::Key_Return);
  ASSERT_EQ(tree->topLevelItem(0)->childCount(), 1);
  EXPECT_EQ(tree->topLevelItem(0)->child(0)->text(0), "Other feed");
  EXPECT_EQ(dialog->Wizard().ActivePage(), TfrmRSSSiteWiz::kSelect);
  // Typing runs the search a second after the last change.
  search->clear();
  QTest::keyClicks(search, "feed");
  // The search runs on its own after typing stops, so the test waits up to 3 seconds for both
  // "feed" matches to appear.
  ASSERT_TRUE(QTest::qWaitFor([&] { return tree->topLevelItem(0)->childCount() == 2; }, 3000));
  QTest::keyClick(search, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClick(search, Qt::Key_Backspace);
  // Select-all and Backspace clear the criteria. Waiting 1.5 seconds, longer than the one-second
  // delay, lets the cleared search finish before items are ticked.
  QTest::qWait(1500);
  for (int i = 0; i < 2; ++i) {
    tree->topLevelItem(0)->child(i)->setCheckState(0, Qt::Checked);
  }
  // The searches filtered the copy that was already downloaded; the directory was requested only
  // once.
  EXPECT_EQ(fServer.RequestsFor("/dir.opml").size(), 1u);

  PressUntil(*dialog, dialog->NextButton(), TfrmRSSSiteWiz::kVerify);
  auto* rows = dialog->findChild<QTreeWidget*>("Channels");
  ASSERT_EQ(rows->topLevelItemCount(), 2);
  // Column 1 of a verify row holds the feed address; row 1 is the second ticked feed.
  EXPECT_EQ(rows->topLevelItem(1)->text(1).toStdString(), fServer.Url("/other.xml"));
  PressUntil(*dialog, dialog->NextButton(), TfrmRSSSiteWiz::kProperties);
  PressUntil(*dialog, dialog->NextButton(), TfrmRSSSiteWiz::kFolder);
  PressUntil(*dialog, dialog->NextButton(), TfrmRSSSiteWiz::kFinish);
  QPointer<TFeedWizardDialog> open(dialog);
  QTest::mouseClick(dialog->FinishButton(), Qt::LeftButton);
  ASSERT_TRUE(QTest::qWaitFor([&] { return open.isNull(); }, 5000));
  std::vector<std::string> urls;
  for (size_t i = 0; i < fNews->Children().Count(); ++i) {
    urls.push_back(dynamic_cast<TSite&>(*fNews->Children().At(i)).Url);
  }
  EXPECT_EQ(urls, (std::vector<std::string>{fServer.Url("/feed.xml"), fServer.Url("/other.xml")}));
  // The only error was the refused Next on the select page.
  EXPECT_EQ(errors.size(), 1u);
}

// One of the user's directories: its download is kept in ocs.qsw when the window closes and
// offered as the cached copy next time. The weblog services show their icons.
TEST_F(FeedWizardDialogTest, AnAddressDroppedAsASubscriptionOpensTheDirectoryPage) {
  const std::string address = fServer.Url("/dir.opml");
  // The user picks "Add as OCS\OPML subscription" in the Drag-n-Drop dialog.
  QTimer::singleShot(0, [] {
    auto* drop = qobject_cast<TDropDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(drop, nullptr);
    EXPECT_EQ(drop->windowTitle(), "Drag-n-Drop");
    for (QRadioButton* choice : drop->findChildren<QRadioButton*>()) {
      if (choice->text() == "Add as OCS\\OPML subscription") {
        ASSERT_TRUE(choice->isEnabled());
        choice->setChecked(true);
      }
    }
    drop->accept();
  });
  // The dropped text is the address followed by a title line.
  fWindow->AddDroppedText(address + "\nOur directory");
  ASSERT_TRUE(
      QTest::qWaitFor([&] { return fWindow->findChild<TFeedWizardDialog*>() != nullptr; }, 5000));
  TFeedWizardDialog& dialog = *fWindow->findChild<TFeedWizardDialog*>();
  EXPECT_EQ(dialog.Wizard().ActivePage(), TfrmRSSSiteWiz::kDirectory);
  EXPECT_EQ(dialog.findChild<QLineEdit*>("DirectoryAddress")->text().toStdString(), address);
  dialog.close();
}

TEST_F(FeedWizardDialogTest, DirectoryListKeepsTheDownloadedCopy) {
  // The directory answers with an ETag header, which the test later expects to be stored with the
  // directory entry.
  fServer.Serve("/dir.opml", 200,
                QString(kDirectory).arg("http://a.example/", "http://b.example/").toStdString(),
                "text/x-opml", {{"ETag", "\"d1\""}});
  TDatabase& database = fSession->Database();
  const std::filesystem::path file = database.PathOf(kDirectoryFile);
  {
    TFolder list;
    auto entry = std::make_unique<TFeedList>();
    entry->Title = "Loopback directory";
    entry->Url = fServer.Url("/dir.opml");
    list.Children().Add(std::move(entry));
    // Writes a directory file with one entry before any wizard opens, so the directory page lists
    // it.
    database.SaveDatabase(list, file, false, true);
  }
  // open starts a new wizard and goes through the start page to the directory page, choosing the
  // Directory way in.
  auto open = [&] {
    TFeedWizardDialog* dialog = RunFeedWizard(fWindow.get(), *fSession, fNews, {}, false, {});
    EXPECT_TRUE(QTest::qWaitForWindowExposed(dialog));
    dialog->Wizard().SetOption(TFeedWizardOption::Directory);
    PressUntil(*dialog, dialog->NextButton(), TfrmRSSSiteWiz::kDirectory);
    return dialog;
  };
  TFeedWizardDialog* dialog = open();
  auto* list = dialog->findChild<QListWidget*>("Directories");
  ASSERT_EQ(list->count(), 1);
  EXPECT_EQ(list->currentRow(), 0);
  EXPECT_EQ(dialog->findChild<QLineEdit*>("DirectoryAddress")->text().toStdString(),
            fServer.Url("/dir.opml"));
  EXPECT_FALSE(dialog->findChild<QCheckBox*>("UseCached")->isEnabled());
  PressUntil(*dialog, dialog->NextButton(), TfrmRSSSiteWiz::kSelect);
  QPointer<TFeedWizardDialog> alive(dialog);
  dialog->close();
  // Closing with Next taken frees the dialog; the downloaded copy must be written by then.
  ASSERT_TRUE(QTest::qWaitFor([&] { return alive.isNull(); }, 5000));

  // Stored with the entry.
  TFolder stored;
  // Reads back the directory file that the closed wizard wrote, to check what was stored with the
  // entry.
  database.LoadDatabase(stored, file, true);
  database.ForgetRoot(stored);
  ASSERT_EQ(stored.Children().Count(), 1u);
  const auto& entry = dynamic_cast<const TFeedList&>(*stored.Children().At(0));
  EXPECT_NE(entry.Cache.find("Loopback Directory"), std::string::npos);
  EXPECT_EQ(entry.ETag, "\"d1\"");

  // The next time the cached copy is offered and used without a download.
  dialog = open();
  auto* cached = dialog->findChild<QCheckBox*>("UseCached");
  // The stored copy is now offered. Ticking UseCached makes Next reach the select page without a
  // second request, as the request count shows.
  ASSERT_TRUE(cached->isEnabled());
  cached->setChecked(true);
  PressUntil(*dialog, dialog->NextButton(), TfrmRSSSiteWiz::kSelect);
  EXPECT_EQ(fServer.RequestsFor("/dir.opml").size(), 1u);
  EXPECT_EQ(dialog->findChild<QTreeWidget*>("SelectTree")->topLevelItem(0)->childCount(), 2);

  // Every weblog service has its icon.
  dialog->Wizard().Prev();
  // Two Prev steps go from the select page back through the directory page to the start page.
  dialog->Wizard().Prev();
  dialog->Wizard().SetOption(TFeedWizardOption::Weblog);
  PressUntil(*dialog, dialog->NextButton(), TfrmRSSSiteWiz::kWeblog);
  auto* providers = dialog->Page(TfrmRSSSiteWiz::kWeblog)->findChild<QComboBox*>();
  // Ten weblog services are listed, and each item's icon must render at 16×16.
  ASSERT_EQ(providers->count(), 10);
  for (int i = 0; i < providers->count(); ++i) {
    EXPECT_FALSE(providers->itemIcon(i).pixmap(16, 16).isNull()) << i;
  }
  Picture(*dialog, "weblog_providers");
  dialog->close();
}

// Manage... edits the user's directories; the directory page shows the list written back.
TEST_F(FeedWizardDialogTest, ManageAddsADirectory) {
  TFeedWizardDialog* dialog = RunFeedWizard(fWindow.get(), *fSession, fNews, {}, false, {});
  ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
  dialog->Wizard().SetOption(TFeedWizardOption::Directory);
  PressUntil(*dialog, dialog->NextButton(), TfrmRSSSiteWiz::kDirectory);
  auto* list = dialog->findChild<QListWidget*>("Directories");
  EXPECT_EQ(list->count(), 0);
  EXPECT_FALSE(dialog->NextButton()->isEnabled());
  std::vector<std::string> refusals;
  // OpenManage is replaced, so Manage... builds the list dialog in-process with its editor and
  // error box scripted.
  dialog->OpenManage = [&] {
    TDirectoryListDialog manage(*fSession, dialog);
    manage.ShowError = [&](const QString&, const QString& text) {
      refusals.push_back(text.toStdString());
    };
    std::vector<TDirectoryEntry> typed = {
        {"Bad", "not an address"}, {"Blogroll", fServer.Url("/roll.opml"), true, "jo", "pw"}};
    // Each call to EditEntry takes the next typed entry; when none are left it returns false,
    // which ends the editing.
    manage.EditEntry = [&](const QString&, TDirectoryEntry& entry) {
      if (typed.empty()) {
        return false;
      }
      entry = typed.front();
      typed.erase(typed.begin());
      return true;
    };
    // Add goes through the scripted entries. The address "not an address" is refused with
    // kBadAddress, and only "Blogroll" ends up in the list.
    manage.Add();
    EXPECT_EQ(manage.List()->count(), 1);
    manage.accept();
  };
  auto* manage = dialog->findChild<QPushButton*>("Manage");
  ASSERT_TRUE(manage->isEnabled());
  QTest::mouseClick(manage, Qt::LeftButton);
  EXPECT_EQ(refusals, std::vector<std::string>{TDirectoryListEditor::kBadAddress});
  ASSERT_EQ(list->count(), 1);
  EXPECT_EQ(list->item(0)->text(), "Blogroll");
  EXPECT_EQ(list->currentRow(), 0);
  // Once an entry exists and is selected, Next is enabled and the address box shows its address.
  EXPECT_TRUE(dialog->NextButton()->isEnabled());
  EXPECT_EQ(dialog->findChild<QLineEdit*>("DirectoryAddress")->text().toStdString(),
            fServer.Url("/roll.opml"));
  Picture(*dialog, "directory_list");
  dialog->close();

  TFolder stored;
  TDatabase& database = fSession->Database();
  // The list written back by the manage dialog keeps every field of the entry, the password
  // included.
  database.LoadDatabase(stored, database.PathOf(kDirectoryFile), true);
  database.ForgetRoot(stored);
  ASSERT_EQ(stored.Children().Count(), 1u);
  const auto& entry = dynamic_cast<const TFeedList&>(*stored.Children().At(0));
  EXPECT_EQ(entry.Url, fServer.Url("/roll.opml"));
  EXPECT_EQ(entry.Password, "pw");
}

} // namespace
} // namespace qs
