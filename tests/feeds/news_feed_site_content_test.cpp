// Tests of what the feed channel adds to its channel element in the content document: the
// number of repairs its last document needed, and nothing when it needed none.
#include "feeds/news_feed_site.h"
#include "foundation/xml/xml_document.h"
#include "presentation/content.h"
#include "presentation/node_content.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace qs {
namespace {

// FixupText is the text of the channel element's qs:fixup child; nullopt when it has none.
std::optional<std::string> FixupText(int fixupCount) {
  RegisterFeedNodeClasses();
  TNewsFeedSite site;
  site.Name = "Repaired";
  site.FixupCount = fixupCount;
  TContent content;
  const TXmlNode channel = WriteXML(site, content, content.StartDocument("channel"));
  const TXmlNode fixup = channel.SelectSingle("qs:fixup");
  return fixup ? std::optional(fixup.Text()) : std::nullopt;
}

TEST(NewsFeedSiteContentTest, RepairsOfTheLastDocumentAreShownOnlyWhenThereWereAny) {
  EXPECT_EQ(FixupText(3), "3");
  EXPECT_EQ(FixupText(0), std::nullopt);
}

} // namespace
} // namespace qs
