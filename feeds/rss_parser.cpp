// feeds/rss_parser.cpp: the RSS body, channel and item parsers.
#include "feeds/rss_parser.h"

#include "feeds/feed_item.h"
#include "feeds/feed_modules.h"
#include "feeds/feed_namespaces.h"
#include "feeds/news_feed_site.h"
#include "feeds/xml_helpers.h"
#include "foundation/base/format.h"
#include "foundation/text/feed_date.h"
#include "model/news_list.h"

#include <array>

namespace qs {
namespace {

bool IsElement(TXmlNode node) {
  return node.Type() == TXmlNodeType::Element;
}

// ForEachOwnChild walks the child elements that have no namespace or the parent's.
template <typename TVisit> void ForEachOwnChild(TXmlNode parent, TVisit visit) {
  const std::string parentNamespace = parent.NamespaceUri();
  for (TXmlNode child : parent.Children()) {
    if (!IsElement(child))
      continue;
    const std::string uri = child.NamespaceUri();
    if (uri.empty() || uri == parentNamespace)
      visit(child, LowerLocalName(child));
  }
}

void ReadImage(TXmlNode image, TSite& channel) {
  ForEachOwnChild(image, [&](TXmlNode child, const std::string& name) {
    if (name == "url")
      channel.ImageUrl = TrimmedText(child);
    else if (name == "title")
      channel.ImageTitle = child.Text();
    else if (name == "link")
      channel.ImageLink = TrimmedText(child);
    else if (name == "description")
      channel.ImageDesc = child.Text();
  });
}

int32_t ReadSkipDays(TXmlNode skipDays) {
  static constexpr std::array<std::string_view, 7> kDays = {
      "monday", "tuesday", "wednesday", "thursday", "friday", "saturday", "sunday"};
  int32_t bits = 0;
  ForEachOwnChild(skipDays, [&](TXmlNode child, const std::string& name) {
    if (name != "day")
      return;
    const std::string day = LowerAscii(child.Text());
    for (size_t i = 0; i < kDays.size(); ++i) {
      if (day == kDays[i])
        bits |= 1 << i;
    }
  });
  return bits;
}

int32_t ReadSkipHours(TXmlNode skipHours) {
  int32_t bits = 0;
  ForEachOwnChild(skipHours, [&](TXmlNode child, const std::string& name) {
    if (name != "hour")
      return;
    const int64_t hour = ParseDecimal(child.Text(), -1);
    if (hour >= 0 && hour <= 23)
      bits |= 1 << hour;
  });
  return bits;
}

void HandleChannelElement(TXmlNode element, const std::string& name, TNewsFeedSite& channel) {
  if (name == "title") {
    channel.Title = element.Text();
  } else if (name == "link") {
    channel.Link = TrimmedText(element);
  } else if (name == "description") {
    channel.Description = element.Text();
  } else if (name == "language") {
    channel.Language = element.Text();
  } else if (name == "image") {
    ReadImage(element, channel);
  } else if (name == "copyright") {
    channel.Copyright = TrimmedText(element);
  } else if (name == "managingeditor") {
    channel.ManagingEditor = TrimmedText(element);
  } else if (name == "webmaster") {
    channel.WebMaster = TrimmedText(element);
  } else if (name == "pubdate") {
    channel.Published = element.Text();
  } else if (name == "docs") {
    channel.Docs = TrimmedText(element);
  } else if (name == "skipdays") {
    channel.Schedule.SkipDays = ReadSkipDays(element);
  } else if (name == "skiphours") {
    channel.Schedule.SkipHours = ReadSkipHours(element);
  } else if (name == "category") {
    channel.Category = TrimmedText(element);
  } else if (name == "generator") {
    channel.ChannelGenerator = TrimmedText(element);
  } else if (name == "ttl") {
    channel.Schedule.Ttl = static_cast<int32_t>(ParseDecimal(element.Text(), 0));
  }
}

// IsPermaLink: a guid is the entry's permanent link unless it says isPermaLink="false" (any
// letter case). The attribute is taken without namespace as well as in the guid's own
// namespace, so that feeds in the userland namespace are read like plain RSS 2.0.
bool IsPermaLink(TXmlNode guid) {
  const std::string guidNamespace = guid.NamespaceUri();
  for (TXmlNode attribute : guid.Attributes()) {
    const std::string uri = attribute.NamespaceUri();
    if ((uri.empty() || uri == guidNamespace) && LowerAscii(attribute.LocalName()) == "ispermalink")
      return LowerAscii(attribute.Text()) == "true";
  }
  return true;
}

void HandleCoreItemElement(TXmlNode element, const std::string& name, TNewsItem& item) {
  if (name == "title") {
    item.Title = element.Text();
  } else if (name == "link") {
    item.Url = TrimmedText(element);
  } else if (name == "description") {
    item.Description = element.Text();
  } else if (name == "category") {
    TNewsCategory category;
    category.Name = element.Text();
    category.Url = element.Attribute("domain");
    item.Categories.push_back(std::move(category));
  } else if (name == "enclosure") {
    AddAttachment(item, element.Attribute("url"), element.Attribute("type"),
                  element.Attribute("length"));
  } else if (name == "author") {
    item.Author = element.Text();
  } else if (name == "comments") {
    item.Comments = element.Text();
  } else if (name == "pubdate") {
    item.Created = FeedDateParse(element.Text(), true);
  } else if (name == "guid") {
    item.MessageId = element.Text();
    item.IsPermalink = IsPermaLink(element);
    if (item.IsPermalink && item.Url.empty())
      item.Url = item.MessageId;
  }
}

void ParseItem(TXmlNode element, const std::string& itemNamespace, TNewsFeedSite& channel) {
  TNewsItemPtr item = NewFeedItem(channel);
  for (TXmlNode attribute : element.Attributes()) {
    if (attribute.NamespaceUri() == feed_ns::kRdfSyntax &&
        LowerAscii(attribute.LocalName()) == "about")
      item->MessageId = attribute.Text();
  }
  for (TXmlNode child : element.Children()) {
    if (!IsElement(child))
      continue;
    const std::string uri = child.NamespaceUri();
    const std::string name = LowerLocalName(child);
    if (feed_ns::IsDublinCore(uri))
      HandleDublinCore(child, name, *item);
    else if (!uri.empty() && uri != itemNamespace)
      HandleItemModule(channel, child, uri, name, *item);
    else
      HandleCoreItemElement(child, name, *item);
  }
  CompleteItemDates(*item);
}

void ParseChannel(TXmlNode element, TNewsFeedSite& channel) {
  const std::string channelNamespace = element.NamespaceUri();
  for (TXmlNode child : element.Children()) {
    if (!IsElement(child))
      continue;
    const std::string uri = child.NamespaceUri();
    if (!uri.empty() && uri != channelNamespace)
      continue;
    const std::string name = LowerLocalName(child);
    if (name == "item")
      ParseItem(child, channelNamespace, channel);
    else
      HandleChannelElement(child, name, channel);
  }
}

} // namespace

void ParseRssDocument(TXmlNode root, TNewsFeedSite& channel) {
  for (TXmlNode child : root.Children()) {
    if (!IsElement(child))
      continue;
    const std::string uri = child.NamespaceUri();
    if (!feed_ns::IsRss(uri))
      continue;
    const std::string name = LowerLocalName(child);
    if (name == "channel")
      ParseChannel(child, channel);
    else if (name == "item")
      ParseItem(child, uri, channel);
  }
}

} // namespace qs
