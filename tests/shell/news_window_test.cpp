// Offscreen tests of the news window on the real web engine: it shows an item or goes to the
// item's address (never to a local file or a script address), steps through the owner's news,
// keeps its place between windows, calls for attention when a page loads behind the user's
// back, and is freed when it closes or when its owner goes first.
#include "shell/news_window.h"
#include "tests/shell/offscreen_application.h"

#include "foundation/base/program_paths.h"
#include "model/model_roots.h"
#include "model/news_container.h"
#include "settings/configuration.h"
#include "settings/settings_store.h"
#include "shell/frame_news_browser.h"
#include "shell/page_parameters.h"
#include "shell/page_scheme.h"
#include "tests/model/model_test_support.h"
#include "tests/support/loopback_http_server.h"
#include "tests/support/temp_dir.h"

#include <QAction>
#include <QApplication>
#include <QEventLoop>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineView>

#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace qs {
namespace {

// TOwner stands for the main window: it owns the browsers' setup, which is freed before the
// owner's child windows are, as a window's members go before its children.
class TOwner : public QWidget {
public:
  TNewsBrowserSetup Setup;
};

class NewsWindowTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() { StartOffscreenApplication(); }

  void SetUp() override {
    setenv("XDG_RUNTIME_DIR", fTemp.Path().c_str(), 1);
    qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString((fTemp.Path() / "config").string()));
    fRoots = &BuildRoots();
    fChannel = fRoots->Channels().Children().Add(std::make_unique<TNewsContainer>());
    fChannel->Name = "A Channel";
    fFirst = AddItem("first", "The first news", "https://example.org/1");
    fSecond = AddItem("second", "The second news", "https://example.org/2");

    fSettings.SetQuickViewStyle("Quillstream.qsxsl");
    fSettings.SetOpenSourceIfNoDesc(false);
    fSettings.SetAlwaysOpenSource(false);
    fOwner = std::make_unique<TOwner>();
    TNewsBrowserSetup& setup = fOwner->Setup;
    setup.StylesFolder = ProgramDataFolder() / "Templates" / "Styles";
    setup.PageFolder = fTemp.Path();
    setup.Settings = &fSettings;
    setup.Environment.StylesFolder = setup.StylesFolder;
    setup.Environment.SheetCache = std::make_shared<TStyleSheetCache>();
    setup.Environment.Parameters = PageParameters(QApplication::palette(), fTemp.Path());
    fOwner->show();
  }

  void TearDown() override {
    fOwner.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  TNewsItemPtr AddItem(const std::string& id, const std::string& title, const std::string& url) {
    TNewsItemPtr item = test::MakeItem(id, title, url);
    item->Description = "<p id=\"text\">Text of " + title + "</p>";
    fChannel->News().Add(item);
    return item;
  }

  TfrmNewsForm* Open(const TNewsItemPtr& item, bool source) {
    TfrmNewsForm* window = OpenNewsWindow(fOwner.get(), fOwner->Setup, fChannel, item, source);
    window->Browser()->Tell = [](const QString&, const QString& text) {
      ADD_FAILURE() << text.toStdString();
    };
    QWebEnginePage* page = window->Browser()->View()->page();
    QObject::connect(page, &QWebEnginePage::loadFinished, window, [this, window, page](bool ok) {
      if (ok) {
        fLoads[window].push_back(page->url());
      }
    });
    return window;
  }

  // WaitFor runs the event loop until done() holds, for at most the time given. (The engine
  // needs the loop running: waiting in short sleeps between batches of events, as
  // QTest::qWaitFor does, makes each page take seconds.)
  static bool WaitFor(const std::function<bool()>& done, int milliseconds = 15000) {
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
      if (done()) {
        loop.quit();
      }
    });
    poll.start(10);
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    if (!done()) {
      loop.exec();
    }
    return done();
  }

  // Shows waits until the window has loaded a page whose address passes `address`, after
  // the first `earlier` pages it loaded.
  bool Shows(TfrmNewsForm& window, const std::function<bool(const QUrl&)>& address,
             size_t earlier = 0) {
    const std::vector<QUrl>& loads = fLoads[&window];
    const bool shown = WaitFor([&] { return loads.size() > earlier && address(loads.back()); });
    if (!shown) {
      ADD_FAILURE() << "shows " << window.Browser()->View()->url().toString().toStdString();
    }
    return shown;
  }

  static QString Evaluate(TfrmNewsForm& window, const QString& script) {
    QVariant result;
    bool done = false;
    window.Browser()->View()->page()->runJavaScript(script, QWebEngineScript::ApplicationWorld,
                                                    [&](const QVariant& value) {
                                                      result = value;
                                                      done = true;
                                                    });
    EXPECT_TRUE(WaitFor([&] { return done; })) << script.toStdString();
    return result.toString();
  }

  static QAction* Action(TfrmNewsForm& window, const char* name) {
    return window.Browser()->findChild<QAction*>(QString::fromLatin1(name));
  }

  static void Free() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

  test::TempDir fTemp;
  TModelRoots* fRoots = nullptr;
  TNewsContainer* fChannel = nullptr;
  TNewsItemPtr fFirst;
  TNewsItemPtr fSecond;
  TConfiguration fSettings;
  std::unique_ptr<TOwner> fOwner;
  // The addresses each window loaded, in order.
  std::map<const TfrmNewsForm*, std::vector<QUrl>> fLoads;
};

TEST_F(NewsWindowTest, OpenShowsTheItemAndStepsThroughTheOwnersNews) {
  TfrmNewsForm* window = Open(fFirst, false);
  window->OnStepNews = [&](TfrmNewsForm& stepping, bool next) {
    stepping.ShowNews(fChannel, next ? fSecond : fFirst);
  };
  ASSERT_TRUE(Shows(*window, IsProgramPage));
  EXPECT_EQ(window->windowTitle(), "Quillstream - The first news");
  EXPECT_EQ(Evaluate(*window, "document.getElementById('text').textContent"),
            "Text of The first news");
  EXPECT_EQ(window->parentWidget(), fOwner.get());

  // The browser's Next News button asks the owner, which shows its next news in this window.
  ASSERT_TRUE(Action(*window, "actNextNews")->isEnabled());
  Action(*window, "actNextNews")->trigger();
  ASSERT_TRUE(Shows(*window, IsProgramPage, 1));
  EXPECT_EQ(window->windowTitle(), "Quillstream - The second news");
  EXPECT_EQ(Evaluate(*window, "document.getElementById('text').textContent"),
            "Text of The second news");
  EXPECT_EQ(window->Browser()->ShownItem(), fSecond);
}

TEST_F(NewsWindowTest, SourceGoesToTheItemsAddressAfterItsPage) {
  test::TLoopbackHttpServer server;
  server.Serve("/article.html", 200,
               "<html><head><title>The article</title></head><body>web</body></html>", "text/html");
  fFirst->Url = server.Url("/article.html");
  TfrmNewsForm* window = Open(fFirst, true);
  ASSERT_TRUE(Shows(*window, [&](const QUrl& url) {
    return url.toString().toStdString() == server.Url("/article.html");
  }));
  EXPECT_TRUE(WaitFor([&] { return window->windowTitle() == "Quillstream - The article"; }))
      << window->windowTitle().toStdString();
  EXPECT_EQ(server.RequestsFor("/article.html").size(), 1u);
  // The item is what the window shows: its buttons step from it.
  EXPECT_EQ(window->Browser()->ShownItem(), fFirst);
  EXPECT_TRUE(Action(*window, "actPreviousNews")->isEnabled());
}

TEST_F(NewsWindowTest, HostileItemAddressIsNotLoaded) {
  fSettings.SetEnableScripts(true);
  const struct {
    const char* Address;
    bool Source; // Open Source, else Open with AlwaysOpenSource on
  } cases[] = {
      {"file:///etc/passwd", true},
      {"file:///etc/passwd", false},
      {"javascript:document.title='script ran'", true},
      {"javascript:document.title='script ran'", false},
  };
  for (const auto& hostile : cases) {
    SCOPED_TRACE(std::string(hostile.Address) + (hostile.Source ? " (source)" : " (open)"));
    fSettings.SetAlwaysOpenSource(!hostile.Source);
    fFirst->Url = hostile.Address;
    TfrmNewsForm* window = Open(fFirst, hostile.Source);
    ASSERT_TRUE(Shows(*window, IsProgramPage));
    WaitFor([] { return false; }, 500); // time for a navigation that should not happen
    EXPECT_TRUE(IsProgramPage(window->Browser()->View()->url()))
        << window->Browser()->View()->url().toString().toStdString();
    EXPECT_EQ(Evaluate(*window, "document.title"), "The first news");
    EXPECT_EQ(Evaluate(*window, "document.body.textContent.includes('root:')"), "false");
    window->close();
    Free();
    fLoads.clear();
  }
}

TEST_F(NewsWindowTest, TheLastClosedWindowKeepsItsPlaceForTheNext) {
  const auto stored = [] {
    const TSettingsStore store(ProgramStoreLocation().File);
    return QRect(store.ReadInteger("Browser", "Left", -1), store.ReadInteger("Browser", "Top", -1),
                 store.ReadInteger("Browser", "Width", 0),
                 store.ReadInteger("Browser", "Height", 0));
  };
  TfrmNewsForm* first = Open(fFirst, false);
  first->setGeometry(40, 30, 500, 400);
  first->close();
  EXPECT_EQ(stored(), QRect(40, 30, 500, 400));
  Free();

  TfrmNewsForm* second = Open(fFirst, false);
  EXPECT_EQ(second->geometry(), QRect(40, 30, 500, 400)) << "the first window takes the place";
  // A further window takes the size alone, and closing it while another is open keeps nothing.
  TfrmNewsForm* third = Open(fSecond, false);
  EXPECT_EQ(third->size(), QSize(500, 400));
  third->setGeometry(90, 70, 450, 350);
  third->close();
  EXPECT_EQ(stored(), QRect(40, 30, 500, 400));
  second->setGeometry(60, 50, 420, 330);
  second->close();
  EXPECT_EQ(stored(), QRect(60, 50, 420, 330));
}

TEST_F(NewsWindowTest, APageLoadedBehindTheUsersBackCallsForAttention) {
  TfrmNewsForm* behind = Open(fFirst, false);
  int alerts = 0;
  behind->Alert = [&](TfrmNewsForm& window) {
    EXPECT_EQ(&window, behind);
    ++alerts;
  };
  ASSERT_TRUE(Shows(*behind, IsProgramPage));
  ASSERT_TRUE(QTest::qWaitForWindowActive(behind));
  EXPECT_EQ(alerts, 0) << "the active window needs no alert";

  TfrmNewsForm* front = Open(fSecond, false);
  ASSERT_TRUE(QTest::qWaitForWindowActive(front));
  behind->ShowNews(fChannel, fSecond);
  ASSERT_TRUE(WaitFor([&] { return alerts > 0; }));
}

TEST_F(NewsWindowTest, ClosingFreesTheWindowAndItsPage) {
  TfrmNewsForm* window = Open(fFirst, false);
  ASSERT_TRUE(Shows(*window, IsProgramPage));
  const std::filesystem::path page = window->Browser()->PageFile();
  ASSERT_TRUE(std::filesystem::exists(page));
  QPointer<TfrmNewsForm> open(window);
  window->close();
  Free();
  EXPECT_TRUE(open.isNull());
  EXPECT_FALSE(std::filesystem::exists(page));
}

TEST_F(NewsWindowTest, AnOwnerThatGoesFirstTakesItsWindowsAlong) {
  // One window shows its page, the other is still on its way to a slow address.
  test::TLoopbackHttpServer server;
  server.Handle("/slow.html", [](const httplib::Request&, httplib::Response& response) {
    std::this_thread::sleep_for(std::chrono::milliseconds(800));
    response.set_content("<html><body>late</body></html>", "text/html");
  });
  TfrmNewsForm* shown = Open(fFirst, false);
  ASSERT_TRUE(Shows(*shown, IsProgramPage));
  fSecond->Url = server.Url("/slow.html");
  TfrmNewsForm* loading = Open(fSecond, true);
  ASSERT_TRUE(WaitFor([&] { return !server.RequestsFor("/slow.html").empty(); }));
  const std::filesystem::path page = shown->Browser()->PageFile();
  QPointer<TfrmNewsForm> first(shown);
  QPointer<TfrmNewsForm> second(loading);
  fOwner.reset();
  Free();
  EXPECT_TRUE(first.isNull());
  EXPECT_TRUE(second.isNull());
  EXPECT_FALSE(std::filesystem::exists(page));
  WaitFor([] { return false; }, 1200); // the slow answer arrives with nobody left to take it
}

} // namespace
} // namespace qs
