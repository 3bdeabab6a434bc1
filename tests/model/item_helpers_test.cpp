// Tests of the item helpers that the content document and the news list use: the kinds of
// an item's attachments, the escaped HTML block of one attachment, and the Comment API body.
#include "foundation/xml/xml_document.h"
#include "model/item_attachments.h"
#include "model/item_xml.h"
#include "model/model_options.h"
#include "model/news_item.h"
#include "tests/model/attachment_fakes.h"

#include <gtest/gtest.h>

#include <vector>

namespace qs {
namespace {

class ItemHelpersTest : public ::testing::Test {
protected:
  // Tests change the global model options with SetModelOptions, so each one restores the defaults
  // to keep later tests independent.
  void TearDown() override { SetModelOptions(TModelOptions{}); }
};

TEST_F(ItemHelpersTest, AttachmentKindsFromMasksAndDownloads) {
  // expected is filled in declaration order: IsEnclosure, IsPodcast, Downloaded, Downloading.
  struct Case {
    const char* name;
    const char* extMask;
    std::vector<std::string> urls;
    // downloadByUrl: the first URL's entry; downloadByItem: an entry for the item's GUID.
    bool downloadByUrl, downloadByItem;
    TAttachmentKinds expected;
  };
  // Traces: with the mask "*" every extension is an enclosure, and .mp3 or .m4b also makes a
  // podcast. ".OGG?session=1" matches "ogg" in the mask because the query is cut off and case is
  // ignored, yet it is no podcast. A name without an extension gives no kind, even when the URL
  // has a finished download.
  const Case cases[] = {
      {"no attachments", "*", {}, false, false, {}},
      {"every extension is an enclosure", "*", {"http://e/a.pdf"}, false, false, {true}},
      {"podcast by the default mask", "*", {"http://e/show.mp3"}, false, false, {true, true}},
      {"extensions compare without case, query ignored",
       "pdf;ogg",
       {"http://e/show.OGG?session=1"},
       false,
       false,
       {true, false}},
      {"extension outside the mask", "pdf", {"http://e/show.mp3"}, false, false, {false, true}},
      {"a name without extension is not looked at", "*", {"http://e/download"}, true, false, {}},
      {"downloaded by URL", "*", {"http://e/a.pdf"}, true, false, {true, false, true, false}},
      {"downloading by the item's GUID",
       "*",
       {"http://e/a.pdf", "http://e/b.m4b"},
       false,
       true,
       {true, true, false, true}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TModelOptions options;
    options.AttachmentExtMask = c.extMask;
    SetModelOptions(options);
    TNewsItem item;
    for (const std::string& url : c.urls) {
      item.Attachments.push_back({.Url = url});
    }
    test::TFakeDownloads downloads;
    if (c.downloadByUrl) {
      // Only the first URL gets a download entry.
      downloads.ByUrl[c.urls.front()] = {.Downloaded = true, .LocalFile = "/d/f"};
    }
    if (c.downloadByItem) {
      downloads.ByItem[item.Guid.ToString()] = {.Downloading = true};
    }
    // The second member of the pair is the icon source. It is null here because kinds do not
    // depend on pictures.
    const TAttachmentKinds kinds = AttachmentKinds(item, {&downloads, nullptr});
    EXPECT_EQ(kinds.IsEnclosure, c.expected.IsEnclosure);
    EXPECT_EQ(kinds.IsPodcast, c.expected.IsPodcast);
    EXPECT_EQ(kinds.Downloaded, c.expected.Downloaded);
    EXPECT_EQ(kinds.Downloading, c.expected.Downloading);
  }
}

TEST_F(ItemHelpersTest, AttachmentHtmlEscapesEveryText) {
  TNewsItem item;
  // Both the href and the shown name are escaped. The name is the part of the path after the last
  // '/', and the fake icon is chosen by the extension mp3.
  const TNewsAttachment hostile{.Url = "http://e/a&b/\"q\"<i onload=x>.mp3"};
  test::TFakeIcons icons;

  EXPECT_EQ(AttachmentHtml(item, hostile, {nullptr, &icons}),
            "<p align=\"center\"><a href=\"http://e/a&amp;b/&quot;q&quot;&lt;i onload=x&gt;.mp3\">"
            "<img src=\"file:///run/qs/Thumbnail.mp3.bmp\" border=\"0\" alt=\"\"/></a><br/>"
            "&quot;q&quot;&lt;i onload=x&gt;.mp3</p>\r\n");

  const TNewsAttachment named{.Url = "http://e/a/'quoted'<b>&.ogg"};
  // Without an icon source there is no picture and the file name becomes the link text. An
  // apostrophe is written as &#39;.
  EXPECT_EQ(AttachmentHtml(item, named, {nullptr, nullptr}),
            "<p align=\"center\"><a href=\"http://e/a/&#39;quoted&#39;&lt;b&gt;&amp;.ogg\">"
            "&#39;quoted&#39;&lt;b&gt;&amp;.ogg</a></p>\r\n");
}

TEST_F(ItemHelpersTest, AttachmentHtmlLinksTheDownloadedFile) {
  TNewsItem item;
  TNewsAttachment attachment{.Url = "http://e/media/show.mp3"};
  attachment.Thumbnail = "http://e/thumb.png";
  test::TFakeDownloads downloads;

  // Still downloading: the link goes to the address, the stored thumbnail is the picture.
  downloads.ByUrl[attachment.Url] = {.Downloading = true, .LocalFile = "/tmp/part"};
  // A download still in progress leaves the link on the remote address. The attachment's own
  // thumbnail is the picture.
  EXPECT_EQ(AttachmentHtml(item, attachment, {&downloads, nullptr}),
            "<p align=\"center\"><a href=\"http://e/media/show.mp3\"><img "
            "src=\"http://e/thumb.png\" border=\"0\" alt=\"\"/></a><br/>show.mp3</p>\r\n");

  downloads.ByUrl[attachment.Url] = {.Downloaded = true, .LocalFile = "/home/u/My Pods/show#1.mp3"};
  // Once the download is complete the link points to a file URL of the local file, with the space
  // and '#' percent-encoded.
  EXPECT_EQ(AttachmentHtml(item, attachment, {&downloads, nullptr}),
            "<p align=\"center\"><a href=\"file:///home/u/My%20Pods/show%231.mp3\"><img "
            "src=\"http://e/thumb.png\" border=\"0\" alt=\"\"/></a><br/>show.mp3</p>\r\n");
}

// Each child's text must come back unchanged: markup in the title, '&' in the link, CRLF and "]]>"
// in the description. An empty category is dropped, the control character in "Two\x01" is removed
// and the empty author gives no element.
TEST_F(ItemHelpersTest, CommentXmlHoldsTheFilledFieldsInOrder) {
  TNewsItem item;
  item.Title = "Re: <b>AT&T</b>";
  item.Url = "http://e/c?a=1&b=2";
  item.Categories = {{.Name = "One"}, {.Name = ""}, {.Name = "Two\x01"}};
  item.Description = "Line 1\r\nLine 2 ]]> end";
  item.Author = "";

  TXmlDocument document;
  const std::string xml = CommentXml(item);
  ASSERT_TRUE(document.Load(xml)) << xml;
  const TXmlNode root = document.DocumentElement();
  EXPECT_EQ(root.Name(), "item");
  std::vector<std::pair<std::string, std::string>> children;
  for (const TXmlNode& child : root.Children()) {
    if (child.Type() == TXmlNodeType::Element) {
      children.emplace_back(child.Name(), child.Text());
    }
  }
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"title", "Re: <b>AT&T</b>"},
      {"link", "http://e/c?a=1&b=2"},
      {"category", "One"},
      {"category", "Two"},
      {"description", "Line 1\r\nLine 2 ]]> end"},
  };
  EXPECT_EQ(children, expected);
}

TEST_F(ItemHelpersTest, CommentXmlOfAnEmptyItemIsAnEmptyRoot) {
  TXmlDocument document;
  ASSERT_TRUE(document.Load(CommentXml(TNewsItem())));
  EXPECT_EQ(document.DocumentElement().Name(), "item");
  // An item with no filled fields gives only the root element.
  EXPECT_TRUE(document.DocumentElement().Children().empty());
}

} // namespace
} // namespace qs
