// Offscreen tests of the news browser on the real web engine: hostile feed content in an
// item page (scripts, handlers, javascript: links, file: references) does nothing, program
// pages have an opaque origin, a command link runs only after a user's click on a program
// page, offline no request leaves the program, and screenshots of an item, a channel page
// and a newspaper in a light and a dark palette are saved for review. The page prints (to a
// PDF file), shows the template images in its colours, marks search terms in ready HTML read
// back in its own encoding, and the address box opens only web and FTP addresses.
#include "shell/frame_news_browser.h"
#include "tests/shell/offscreen_application.h"

#include "foundation/base/program_paths.h"
#include "foundation/text/text_file.h"
#include "model/clock.h"
#include "model/folder.h"
#include "model/model_roots.h"
#include "model/news_container.h"
#include "presentation/command_link.h"
#include "presentation/newspaper.h"
#include "presentation/page_highlight.h"
#include "settings/configuration.h"
#include "shell/newspaper_window.h"
#include "shell/page_parameters.h"
#include "shell/page_scheme.h"
#include "shell/template_image_folder.h"
#include "tests/model/model_test_support.h"
#include "tests/support/loopback_http_server.h"
#include "tests/support/temp_dir.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPrinter>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineView>

#include <gtest/gtest.h>

namespace qs {
namespace {

// A command host that records the name of each node whose page is asked for and ignores every
// other command. AddDownload reports 1.
class TRecordingHost : public ICommandLinkHost {
public:
  void ShowNodePage(TNodeItem& node) override { Shown.push_back(node.Name); }
  void OpenNodeProperties(TNodeItem&) override {}
  void ShowFolderNews(TFolder&) override {}
  void CatchUp(TNodeItem&) override {}
  void ShowNewspaper(TNodeItem&) override {}
  int AddDownload(TNewsItem&, int) override { return 1; }
  void Play(const std::string&) override {}
  std::vector<std::string> Shown;
};

// Each test gets a channel "Hostile Feed" holding one item full of traps, and a shown 900×700
// browser frame built from fSetup.
class FrameNewsBrowserTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() { StartOffscreenApplication(); }

  void SetUp() override {
    // Sets the runtime folder to this test's temporary folder, which is where the tests later find
    // the private page folder (TemporaryFolder()).
    setenv("XDG_RUNTIME_DIR", (fTemp.Path()).c_str(), 1);
    fRoots = &BuildRoots();
    fChannel = fRoots->Channels().Children().Add(std::make_unique<TNewsContainer>());
    fChannel->Name = "Hostile Feed";
    fChannel->Guid = TGuid::NewGuid();
    fChannel->Link = "https://example.org/";
    // A file under the temporary folder that the item's img points at with a file: address; the
    // page must not reach it.
    fLocalFile = fTemp.Write("secret.png", "not an image");
    fItem = test::MakeItem("id-1", "An item with traps", "https://example.org/1");
    // Each trap in the description (inline script, onerror handler, javascript: link and iframe
    // srcdoc) would change document.title if it ran. The tests check that the title stays the
    // item's.
    fItem->Description =
        "<p id=\"text\">Text</p><script>document.title = 'script ran';</script>"
        "<img id=\"local\" src=\"file://" +
        fLocalFile.string() +
        "\"><img src=\"x\" onerror=\"document.title = 'handler ran'\">"
        "<a id=\"js\" href=\"javascript:document.title = 'link ran'\">click</a>"
        "<iframe srcdoc=\"<script>parent.document.title = 'frame ran'</script>\"></iframe>";
    // The same day as the fixed clock 46000.75 used in the newspaper test, and one day after
    // 45999.5.
    fItem->Received = 46000.5;
    fItem->Created = 46000.5;
    fChannel->News().Add(fItem);

    fSettings.SetQuickViewStyle("Quillstream.qsxsl");
    fSettings.SetOpenSourceIfNoDesc(false);
    fSetup.StylesFolder = ProgramDataFolder() / "Templates" / "Styles";
    // The private temporary folder, with the prepared images in its "Images" folder.
    fSetup.PageFolder = TemporaryFolder();
    fSetup.Settings = &fSettings;
    fSetup.Commands = &fHost;
    fSetup.Environment.StylesFolder = fSetup.StylesFolder;
    fSetup.Environment.SheetCache = std::make_shared<TStyleSheetCache>();
    fSetup.Environment.Parameters = PageParameters(QApplication::palette(), fTemp.Path());
    fFrame = std::make_unique<TframeNewsBrowser>(fSetup, true);
    // Any message the frame wants to show the user fails the test, unless a test installs its own
    // Tell.
    fFrame->Tell = [](const QString&, const QString& text) {
      ADD_FAILURE() << text.toStdString();
    };
    fFrame->resize(900, 700);
    fFrame->show();
  }

  void TearDown() override { fFrame.reset(); }

  // Load runs show and waits until the page has loaded.
  bool Load(const std::function<void()>& show) {
    // The spy is attached before show, so a load that ends at once is still caught. The result is
    // true only if the first load finished within 15 seconds and succeeded.
    QSignalSpy loaded(fFrame->View()->page(), &QWebEnginePage::loadFinished);
    show();
    return loaded.wait(15000) && loaded.takeFirst().at(0).toBool();
  }

  // Evaluate runs a script in the program's own world (page scripts stay off) and returns its
  // value.
  QVariant Evaluate(const QString& script) {
    // Spins the event loop until the asynchronous callback fires. After a 10-second timeout it
    // returns an empty QVariant, and the failure names the script.
    QVariant result;
    bool done = false;
    fFrame->View()->page()->runJavaScript(script, QWebEngineScript::ApplicationWorld,
                                          [&](const QVariant& value) {
                                            result = value;
                                            done = true;
                                          });
    EXPECT_TRUE(QTest::qWaitFor([&] { return done; }, 10000)) << script.toStdString();
    return result;
  }

  // Click presses the left button on the centre of the element the selector finds, as a
  // user would.
  void Click(const QString& selector) {
    // The script scrolls the element to the middle of the view and returns the centre of its box
    // in viewport coordinates; toInt truncates the fractions.
    const QVariantList box =
        Evaluate(QStringLiteral("(function(){const e = document.querySelector('%1');"
                                "e.scrollIntoView({block: 'center'});"
                                "const r = e.getBoundingClientRect(); return [r.x + r.width / 2, "
                                "r.y + r.height / 2];})()")
                     .arg(selector))
            .toList();
    ASSERT_EQ(box.size(), 2);
    const QPoint at(box[0].toInt(), box[1].toInt());
    // The click is sent to the view's focus proxy, the widget that receives input, so the page
    // sees a real user click.
    QWidget* target = fFrame->View()->focusProxy();
    ASSERT_NE(target, nullptr);
    QTest::mouseClick(target, Qt::LeftButton, {}, at);
  }

  test::TempDir fTemp;
  TModelRoots* fRoots = nullptr;
  TNewsContainer* fChannel = nullptr;
  TNewsItemPtr fItem;
  std::filesystem::path fLocalFile;
  TConfiguration fSettings;
  TRecordingHost fHost;
  TNewsBrowserSetup fSetup;
  std::unique_ptr<TframeNewsBrowser> fFrame;
};

TEST_F(FrameNewsBrowserTest, HostileItemContentDoesNothing) {
  ASSERT_TRUE(Load([&] { fFrame->ShowNews(fChannel, fItem); }));
  EXPECT_TRUE(IsProgramPage(fFrame->View()->url()))
      << fFrame->View()->url().toString().toStdString();
  EXPECT_EQ(Evaluate("document.getElementById('text').textContent").toString(), "Text");
  // The page is an opaque origin that reached no local file.
  EXPECT_EQ(Evaluate("self.origin").toString(), "null");
  EXPECT_EQ(Evaluate("document.getElementById('local').naturalWidth").toInt(), 0);
  Click("#js");
  QTest::qWait(500);
  // Half a second after the javascript: link is clicked, the title is still the item's and the
  // page is still the program's, so the link did nothing.
  EXPECT_EQ(fFrame->View()->title().toStdString(), "An item with traps");
  EXPECT_EQ(Evaluate("document.title").toString(), "An item with traps");
  EXPECT_TRUE(IsProgramPage(fFrame->View()->url()));
  // The page file lies in the private folder and is the frame's alone.
  EXPECT_EQ(fFrame->PageFile().parent_path(), TemporaryFolder());
}

TEST_F(FrameNewsBrowserTest, CommandLinksRunOnlyFromAClickOnAProgramPage) {
  ASSERT_TRUE(Load([&] { fFrame->ShowNews(fChannel, fItem); }));
  const QString link =
      QStringLiteral("qs://channel/") + QString::fromStdString(fChannel->Guid.ToString());
  // Not a click: the page itself (or a refresh) asking for a command runs nothing.
  fFrame->View()->setUrl(QUrl(link));
  QTest::qWait(500);
  EXPECT_TRUE(fHost.Shown.empty());

  Click(".source a");
  ASSERT_TRUE(QTest::qWaitFor([&] { return !fHost.Shown.empty(); }, 5000));
  EXPECT_EQ(fHost.Shown, std::vector<std::string>{"Hostile Feed"});
  // The command ran, but the frame cancelled the navigation, so the view still shows the program
  // page.
  EXPECT_TRUE(IsProgramPage(fFrame->View()->url())) << "the navigation was cancelled";

  // An item command changes the item, and the page shows its new state.
  ASSERT_TRUE(fItem->IsRead());
  EXPECT_EQ(Evaluate("document.querySelector('.actions a').textContent").toString(), "Mark unread");
  // The spy starts before the click. The cancelled command navigation reports a failed load, so
  // the wait looks for any successful one.
  QSignalSpy loaded(fFrame->View()->page(), &QWebEnginePage::loadFinished);
  Click(".actions a");
  EXPECT_TRUE(QTest::qWaitFor([&] { return !fItem->IsRead(); }, 5000));
  // The page is rendered again (the cancelled command navigation also reports a failed load).
  EXPECT_TRUE(QTest::qWaitFor(
      [&] {
        return std::any_of(loaded.begin(), loaded.end(),
                           [](const QList<QVariant>& load) { return load.at(0).toBool(); });
      },
      10000));
  EXPECT_EQ(Evaluate("document.querySelector('.actions a').textContent").toString(), "Mark read");

  // The same link on a page that is not the program's runs nothing.
  fHost.Shown.clear();
  ASSERT_TRUE(Load([&] {
    // The same command link on a page set with setHtml is not a program page, so a click there
    // runs nothing.
    fFrame->View()->setHtml("<a id='cmd' href='" + link + "' style='font-size:40px'>go</a>");
  }));
  Click("#cmd");
  QTest::qWait(500);
  EXPECT_TRUE(fHost.Shown.empty());
}

TEST_F(FrameNewsBrowserTest, OfflineNoRequestLeavesTheProgram) {
  test::TLoopbackHttpServer server;
  server.Serve("/page.html", 200, "<html><body>web</body></html>", "text/html");
  fFrame->SetOffline(true);
  // The load result is ignored here because offline loading may fail. What matters is that no
  // request reached the server.
  Load([&] { fFrame->Navigate(QString::fromStdString(server.Url("/page.html"))); });
  EXPECT_TRUE(server.Requests().empty());
  fFrame->SetOffline(false);
  ASSERT_TRUE(Load([&] { fFrame->Navigate(QString::fromStdString(server.Url("/page.html"))); }));
  EXPECT_EQ(server.RequestsFor("/page.html").size(), 1u);
}

TEST_F(FrameNewsBrowserTest, NewspaperWindowShowsTheDaysAndNewsAsked) {
  // A fixed clock makes "today" for the newspaper's age filter. It is reset to nullptr at the end
  // of the test.
  TFixedClock clock(46000.75);
  SetModelClock(&clock);
  auto older = test::MakeItem("old", "Yesterday's news", "https://example.org/old");
  older->Received = 45999.5;
  fChannel->News().Add(older);
  // Creates a newspaper window over the same setup. The second argument is passed as given.
  auto* window = new TfrmNewsPaper(fSetup, 200);
  window->DaysBox()->setValue(1);
  window->FilterBox()->setCurrentIndex(0);
  // Counts the news articles on the newspaper page, in the program's script world, the same way
  // Evaluate does.
  const auto count = [&] {
    QVariant result;
    bool done = false;
    window->Browser()->View()->page()->runJavaScript(
        "document.querySelectorAll('article.news').length", QWebEngineScript::ApplicationWorld,
        [&](const QVariant& value) {
          result = value;
          done = true;
        });
    EXPECT_TRUE(QTest::qWaitFor([&] { return done; }, 10000));
    return result.toInt();
  };
  // Unlike Load, this returns only whether a load finished within 15 seconds, not whether it
  // succeeded.
  const auto load = [&](const std::function<void()>& show) {
    QSignalSpy loaded(window->Browser()->View()->page(), &QWebEnginePage::loadFinished);
    show();
    return loaded.wait(15000);
  };
  ASSERT_TRUE(load([&] { window->Open({fChannel}, nullptr); }));
  EXPECT_EQ(window->windowTitle().toStdString(), "Quillstream - Newspaper");
  // With one day, only fItem (46000.5) is in range. With two days, the older item (45999.5) joins
  // it.
  EXPECT_EQ(count(), 1) << "age 1: today alone";
  window->DaysBox()->setValue(2);
  ASSERT_TRUE(load([&] { window->Refresh(); }));
  EXPECT_EQ(count(), 2);
  older->SetFlag(news_flag::kUnread, true);
  fItem->SetFlag(news_flag::kUnread, false);
  // The unread flags are swapped and the filter is switched to index 1, which the expectation
  // shows as unread only: just the older item remains.
  window->FilterBox()->setCurrentIndex(1);
  ASSERT_TRUE(load([&] { window->Refresh(); }));
  EXPECT_EQ(count(), 1) << "unread only";
  window->FilterBox()->setCurrentIndex(0);
  ASSERT_TRUE(load([&] { window->ApplySettings(1); }));
  EXPECT_EQ(count(), 1) << "new preferences render the open newspaper again";
  window->close();
  SetModelClock(nullptr);
}

TEST_F(FrameNewsBrowserTest, NewAppearanceRendersAProgramPageAgainButKeepsAWebPage) {
  ASSERT_TRUE(Load([&] { fFrame->ShowNews(fChannel, fItem); }));
  // The first style's page does not contain "Georgia"; after the style changes to Compact, the
  // page file does, which proves it was rendered again.
  EXPECT_EQ(ReadFileText(fFrame->PageFile()).find("Georgia"), std::string::npos);
  fSettings.SetQuickViewStyle("Compact.qsxsl");
  ASSERT_TRUE(Load([&] { fFrame->ApplyAppearance(); }));
  EXPECT_NE(ReadFileText(fFrame->PageFile()).find("Georgia"), std::string::npos);

  test::TLoopbackHttpServer server;
  server.Serve("/page.html", 200, "<html><body>web</body></html>", "text/html");
  ASSERT_TRUE(Load([&] { fFrame->Navigate(QString::fromStdString(server.Url("/page.html"))); }));
  // On a web page ApplyAppearance neither navigates nor reloads: the address stays the same and
  // the server sees no second request.
  fFrame->ApplyAppearance();
  QTest::qWait(500);
  EXPECT_EQ(fFrame->View()->url().toString().toStdString(), server.Url("/page.html"));
  EXPECT_EQ(server.RequestsFor("/page.html").size(), 1u);
}

TEST_F(FrameNewsBrowserTest, PrintsThePageShown) {
  const std::filesystem::path pdf = fTemp.Path() / "page.pdf";
  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(QString::fromStdString(pdf.string()));
  // PrintTo fails while nothing is shown, and succeeds once the item page has loaded.
  EXPECT_FALSE(fFrame->PrintTo(printer)) << "nothing shown yet";
  ASSERT_TRUE(Load([&] { fFrame->ShowNews(fChannel, fItem); }));
  ASSERT_TRUE(fFrame->PrintTo(printer));
  const std::string bytes = ReadFileText(pdf);
  EXPECT_TRUE(bytes.starts_with("%PDF-")) << bytes.substr(0, 16);
  EXPECT_GT(bytes.size(), 1000u);
}

TEST_F(FrameNewsBrowserTest, TemplateImagesShowInThePagesColours) {
  QPalette dark;
  dark.setColor(QPalette::Base, QColor(0x1e, 0x1f, 0x22));
  dark.setColor(QPalette::Text, QColor(0xe6, 0xe6, 0xe6));
  // The page parameters and the template images both use the dark palette's background and text
  // colours.
  fSetup.Environment.Parameters = PageParameters(dark, fTemp.Path());
  PrepareTemplateImages(ProgramDataFolder() / "Templates" / "Images", TemporaryFolder() / "Images",
                        dark.color(QPalette::Base), dark.color(QPalette::Text));
  // An attachment with an address and a size gives the page two icons, one for the attachment box
  // and one for the download button.
  fItem->Attachments.push_back({});
  fItem->Attachments[0].Url = "https://example.org/episode.mp3";
  fItem->Attachments[0].Size = 1000;
  ASSERT_TRUE(Load([&] { fFrame->ShowNews(fChannel, fItem); }));
  // Every icon of the attachments (the box's and the download button's) has loaded.
  EXPECT_TRUE(QTest::qWaitFor(
      [&] {
        return Evaluate("Array.from(document.querySelectorAll('.attachments img.icon'))"
                        ".filter(i => i.complete && i.naturalWidth == 16).length")
                   .toInt() == 2;
      },
      10000));
  // In the page's colours: the corner, white in the template, is the dark background.
  const QVariantList corner =
      Evaluate("(function(){const i = document.querySelector('img.icon');"
               "const c = document.createElement('canvas'); c.width = 16; c.height = 16;"
               "const g = c.getContext('2d'); g.drawImage(i, 0, 0);"
               "return Array.from(g.getImageData(0, 0, 1, 1).data).slice(0, 3);})()")
          .toList();
  ASSERT_EQ(corner.size(), 3);
  EXPECT_EQ(QColor(corner[0].toInt(), corner[1].toInt(), corner[2].toInt()),
            QColor(0x1e, 0x1f, 0x22));
  // Only images of that folder are served: not the page folder's other files.
  fTemp.Write("quillstream/secret.png", "private");
  // This path names the Images folder and then steps out of it to a real file in the page folder.
  // FileOf must refuse it, and refuse any path outside the folder too.
  const QString other = "/" + QString::fromStdString(TemporaryFolder().relative_path().string()) +
                        "/Images/../secret.png";
  EXPECT_FALSE(TPageSchemeHandler::FileOf(TemporaryFolder(), other).has_value());
  EXPECT_FALSE(TPageSchemeHandler::FileOf(TemporaryFolder(), "/etc/passwd").has_value());
}

TEST_F(FrameNewsBrowserTest, MarksSearchTermsInReadyHtmlReadInItsEncoding) {
  // Ready HTML is written as UTF-16; the terms are marked in it, not in bytes taken as UTF-8.
  fFrame->Content().SetHtml("<html><body><p id='text'>Ärger über das Café heute</p></body></html>");
  fFrame->SetHighlighting({{"café", 0}, {"über", 0}}, kWholeWords);
  ASSERT_TRUE(Load([&] { fFrame->ShowContent(nullptr); }));
  // Whole-word matching ignores case: "café" marks "Café". The spans come in document order, and
  // the text itself stays unchanged.
  EXPECT_EQ(Evaluate("Array.from(document.querySelectorAll('#text span'))"
                     ".map(s => s.textContent).join('|')")
                .toString(),
            QStringLiteral("über|Café"));
  EXPECT_EQ(Evaluate("document.getElementById('text').textContent").toString(),
            QStringLiteral("Ärger über das Café heute"));
  fFrame->ClearHighlighting();
  ASSERT_TRUE(Load([&] { fFrame->ShowContent(nullptr); }));
  EXPECT_EQ(Evaluate("document.querySelectorAll('#text span').length").toInt(), 0);
}

TEST_F(FrameNewsBrowserTest, OpensOnlyWebAndFtpLocations) {
  QStringList told;
  fFrame->Tell = [&told](const QString&, const QString& text) {
    told << text;
  };
  fFrame->SetOffline(true); // nothing leaves the program
  // Each refused location is reported exactly once through Tell: file:, javascript:, data:, and
  // the program's own qs: command address.
  for (const char* refused : {"file:///etc/passwd", "javascript:alert(1)", "data:text/html,x",
                              "qs://channel/{00000000-0000-0000-0000-000000000000}"}) {
    told.clear();
    EXPECT_FALSE(fFrame->OpenLocation(QString::fromLatin1(refused))) << refused;
    EXPECT_EQ(told.size(), 1) << refused;
  }
  for (const char* opened :
       {"http://example.org/", "https://example.org/a", "ftp://example.org/", "example.org/page"}) {
    EXPECT_TRUE(fFrame->OpenLocation(QString::fromLatin1(opened))) << opened;
  }
  // The address box goes the same way, and a refused address stays out of the history.
  fFrame->AddressBox()->setEditText("file:///etc/passwd");
  // Return in the address box takes the same check, and a refused address is not added to the
  // history.
  QTest::keyClick(fFrame->AddressBox()->lineEdit(), Qt::Key_Return);
  EXPECT_TRUE(fSetup.History.Addresses().empty());
  fFrame->SetOffline(false);
}

// The screenshots go beside the test (QS_SCREENSHOTS names another folder).
std::filesystem::path ScreenshotFolder() {
  // QS_SCREENSHOTS, when set, names the folder; otherwise the pictures go to the current working
  // folder.
  const char* folder = std::getenv("QS_SCREENSHOTS");
  return folder != nullptr ? std::filesystem::path(folder) : std::filesystem::current_path();
}

TEST_F(FrameNewsBrowserTest, ScreenshotsInLightAndDarkPalettes) {
  fItem->Description =
      "<p>Quillstream renders <b>long texts</b>, images, tables and right-to-left text through "
      "its default style. This paragraph is long enough to wrap over several lines, so that "
      "line length and spacing can be judged.</p><table><tr><th>Feed</th><th>Items</th></tr>"
      "<tr><td>Example</td><td>42</td></tr></table><blockquote>A quotation from the article."
      "</blockquote><pre>code sample()</pre>";
  fItem->Author = "Ann Writer <ann@example.org>";
  fItem->Attachments.push_back({});
  fItem->Attachments[0].Url = "https://example.org/episode-12.mp3";
  fItem->Attachments[0].MimeType = "audio/mpeg";
  fItem->Attachments[0].Size = 24117248;
  // Four more items, received a little earlier one after another; items 0 and 2 are unread. They
  // fill the channel page and the newspaper.
  for (int i = 0; i < 4; ++i) {
    auto more = test::MakeItem("more-" + std::to_string(i), "More news number " + std::to_string(i),
                               "https://example.org/m" + std::to_string(i));
    more->Description = "<p>A shorter item for the newspaper.</p>";
    more->Received = 46000.4 - i * 0.01;
    more->SetFlag(news_flag::kUnread, i % 2 == 0);
    fChannel->News().Add(more);
  }
  fChannel->Description = "News from an example site, rendered through the default style.";
  fChannel->Url = "https://example.org/feed.xml";

  QPalette dark;
  dark.setColor(QPalette::Base, QColor(0x1e, 0x1f, 0x22));
  dark.setColor(QPalette::Text, QColor(0xe6, 0xe6, 0xe6));
  dark.setColor(QPalette::Highlight, QColor(0x3d, 0xae, 0xe9));
  dark.setColor(QPalette::HighlightedText, QColor(0xfc, 0xfc, 0xfc));
  dark.setColor(QPalette::Disabled, QPalette::Text, QColor(0x8a, 0x8a, 0x8a));
  const struct {
    const char* Name;
    QPalette Palette;
  } palettes[] = {{"light", QApplication::palette()}, {"dark", dark}};
  for (const auto& theme : palettes) {
    // For each palette, the page parameters and the recoloured template images are prepared before
    // its three pages are rendered.
    fSetup.Environment.Parameters = PageParameters(theme.Palette, fTemp.Path());
    PrepareTemplateImages(ProgramDataFolder() / "Templates" / "Images",
                          TemporaryFolder() / "Images", theme.Palette.color(QPalette::Base),
                          theme.Palette.color(QPalette::Text));
    const struct {
      const char* Page;
      std::function<void()> Show;
    } pages[] = {
        {"item",
         [&] {
           fFrame->ShowNews(fChannel, fItem);
         }},
        {"channel",
         [&] {
           fFrame->ShowNode(*fChannel);
         }},
        {"newspaper",
         [&] {
           TNewspaperRecord record;
           // The newspaper is built directly into the frame's content for this reference day and
           // then shown as ready content.
           record.ReferenceDay = 46000;
           BuildContainerNewspaper(fFrame->Content(), *fChannel, fChannel->News().Items(), record);
           fFrame->ShowContent(nullptr);
         }},
    };
    for (const auto& page : pages) {
      ASSERT_TRUE(Load(page.Show)) << page.Page;
      // A short wait lets the first paint after loading finish, so the grab does not capture a
      // blank view.
      QTest::qWait(300); // the first paint after loading
      const std::filesystem::path file =
          ScreenshotFolder() / (std::string("browser_") + page.Page + "_" + theme.Name + ".png");
      EXPECT_TRUE(fFrame->grab().save(QString::fromStdString(file.string()))) << file;
    }
  }
}

} // namespace
} // namespace qs
