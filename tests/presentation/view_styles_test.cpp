// Tests of the style sheets that come with the program (data/Templates): every page type
// renders through every view style without an error, an item page shows its attachments
// with their sizes and links, and the export formats give well-formed feeds.
#include "foundation/base/program_paths.h"
#include "model/news_container.h"
#include "presentation/content.h"
#include "presentation/newspaper.h"
#include "presentation/node_content.h"
#include "presentation/page_file.h"
#include "presentation/style_sheet_parameters.h"
#include "tests/model/model_test_support.h"

#include <gtest/gtest.h>

namespace qs {
namespace {

namespace fs = std::filesystem;

// InLink is a GUID as a page's link holds it (HTML output escapes the braces).
std::string InLink(const TGuid& guid) {
  // ToString gives the GUID in braces; the first and last characters are cut off and replaced by
  // their escaped forms, so "{X}" becomes "%7BX%7D".
  const std::string text = guid.ToString();
  return "%7B" + text.substr(1, text.size() - 2) + "%7D";
}

class ViewStylesTest : public ::testing::Test {
protected:
  // The sheets under test are the program's own. The channel holds one item: its title has an
  // ampersand to test escaping, and its description holds a table and a script. Its attachment of
  // 1572864 bytes is 1.5 × 1048576, which should show as "1.5 MB".
  ViewStylesTest() : fTemplates(ProgramDataFolder() / "Templates") {
    fEnvironment.StylesFolder = fTemplates / "Styles";
    fEnvironment.SheetCache = std::make_shared<TStyleSheetCache>();
    fEnvironment.Parameters = StyleSheetParameters({}, SystemPalette({}));
    fChannel.Name = "Example News";
    fChannel.Link = "https://example.org/";
    fItem = test::MakeItem("id-1", "Tables & sounds", "https://example.org/1");
    fItem->Description = "<p>Text</p><table><tr><td>1</td></tr></table>"
                         "<script>document.title='ran'</script>";
    // Times are day counts with fractions: .5 is midday and .25 is a quarter of the day.
    // ReferenceDay 46000 below is the same day.
    fItem->Received = 46000.5;
    fItem->Created = 46000.25;
    fItem->Attachments.push_back({});
    fItem->Attachments[0].Url = "https://example.org/show.mp3";
    fItem->Attachments[0].MimeType = "audio/mpeg";
    fItem->Attachments[0].Size = 1572864;
    fChannel.News().Add(fItem);
  }

  // Fails the test when the sheet gives no page or an error page. It returns "" in that case, so
  // the checks that follow fail as well.
  std::string Render(TContent& content, const fs::path& sheet) {
    const std::optional<std::string> page = content.RenderPage(sheet);
    EXPECT_TRUE(page.has_value()) << sheet;
    EXPECT_EQ(page.value_or("").find("<p>Error"), std::string::npos) << page.value_or("");
    return page.value_or("");
  }

  fs::path fTemplates;
  TContentEnvironment fEnvironment;
  TNewsContainer fChannel;
  TNewsItemPtr fItem;
};

// For each view style, one content object is rebuilt in turn as the item page, the channel page, a
// group newspaper and the start page, and each is rendered through the same sheet.
TEST_F(ViewStylesTest, EveryPageRendersThroughEveryViewStyle) {
  const std::vector<std::string> styles = ViewStyles(fTemplates / "Styles");
  ASSERT_GE(styles.size(), 2u);
  EXPECT_NE(std::find(styles.begin(), styles.end(), "Quillstream.qsxsl"), styles.end());
  for (const std::string& style : styles) {
    const fs::path sheet = fTemplates / "Styles" / style;
    TContent content(fEnvironment);
    BuildNewsContent(fChannel, *fItem, content, {});
    const std::string item = Render(content, sheet);
    EXPECT_NE(item.find("Tables &amp; sounds"), std::string::npos) << style;
    EXPECT_NE(item.find("<table>"), std::string::npos) << style << ": feed HTML kept";
    EXPECT_NE(item.find("1.5 MB"), std::string::npos) << style;
    // The download link carries the escaped GUID and "#1" for the item's single attachment.
    EXPECT_NE(item.find("qs://download_enclosure/" + InLink(fItem->Guid) + "#1"), std::string::npos)
        << style;
    EXPECT_NE(item.find("qs://reset_read/" + InLink(fItem->Guid)), std::string::npos) << style;

    BuildContent(fChannel, content, {});
    EXPECT_NE(Render(content, sheet).find("qs://newspaper/" + InLink(fChannel.Guid)),
              std::string::npos)
        << style;
    TNewspaperRecord record;
    record.ReferenceDay = 46000;
    BuildGroupNewspaper(content, {&fChannel}, record, nullptr);
    EXPECT_NE(Render(content, sheet).find("Tables &amp; sounds"), std::string::npos) << style;
    BuildStartPage(content);
    EXPECT_NE(Render(content, sheet).find("News Aggregator"), std::string::npos) << style;
  }
}

// With UseRtl set, the item page should carry dir="rtl".
TEST_F(ViewStylesTest, RightToLeftChannelsAreMarked) {
  fChannel.UseRtl = true;
  TContent content(fEnvironment);
  BuildNewsContent(fChannel, *fItem, content, {});
  EXPECT_NE(Render(content, fTemplates / "Styles" / "Quillstream.qsxsl").find("dir=\"rtl\""),
            std::string::npos);
}

// Each export sheet's output must parse as XML with the expected root element; the RSS root has no
// namespace, so its expected URI is empty.
TEST_F(ViewStylesTest, ExportFormatsGiveFeeds) {
  const struct {
    const char* Sheet;
    const char* Root;
    const char* Namespace;
  } formats[] = {
      {"RSS 2.0.qsxsl", "rss", ""},
      {"Atom 1.0.qsxsl", "feed", "http://www.w3.org/2005/Atom"},
  };
  for (const auto& format : formats) {
    TContent content(fEnvironment);
    TNewspaperRecord record;
    record.ReferenceDay = 46000;
    BuildContainerNewspaper(content, fChannel, fChannel.News().Items(), record);
    const std::string feed = Render(content, fTemplates / "Exports" / format.Sheet);
    TXmlDocument document;
    ASSERT_TRUE(document.Load(feed)) << feed;
    EXPECT_EQ(document.DocumentElement().LocalName(), format.Root);
    EXPECT_EQ(document.DocumentElement().NamespaceUri(), format.Namespace);
    // The item's HTML travels as text, markup and all.
    EXPECT_TRUE(feed.find("&lt;table&gt;") != std::string::npos ||
                feed.find("<![CDATA[<p>Text</p><table>") != std::string::npos)
        << feed;
  }
}

// These sheets sit in the Templates folder itself, not in Styles; each must render the item with
// its escaped title.
TEST_F(ViewStylesTest, ExportSheetsOfThePrograms) {
  for (const char* sheet : {"_clipbrd.xsl", "_email.xsl", "_agent.xsl", "_news2blog.xsl"}) {
    TContent content(fEnvironment);
    BuildNewsContent(fChannel, *fItem, content, {});
    EXPECT_NE(Render(content, fTemplates / sheet).find("Tables &amp; sounds"), std::string::npos)
        << sheet;
  }
}

} // namespace
} // namespace qs
