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

#include <algorithm>
#include <array>
#include <vector>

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

// DescriptionText is a description's text. One that holds element markup directly (neither
// escaped nor in CDATA) keeps the markup, serialised, which counts as a repair.
std::string DescriptionText(TXmlNode description, TNewsFeedSite& channel) {
  const std::vector<TXmlNode> children = description.Children();
  if (std::ranges::none_of(children, IsElement))
    return description.Text();
  ++channel.FixupCount;
  return InnerXml(description);
}

void HandleChannelElement(TXmlNode element, const std::string& name, TNewsFeedSite& channel) {
  if (name == "title") {
    channel.Title = element.Text();
  } else if (name == "link") {
    channel.Link = TrimmedText(element);
  } else if (name == "description") {
    channel.Description = DescriptionText(element, channel);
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

void HandleCoreItemElement(TXmlNode element, const std::string& name, TNewsFeedSite& channel,
                           TNewsItem& item) {
  if (name == "title") {
    item.Title = element.Text();
  } else if (name == "link") {
    item.Url = TrimmedText(element);
  } else if (name == "description") {
    item.Description = DescriptionText(element, channel);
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
      HandleCoreItemElement(child, name, channel, *item);
  }
  CompleteEntryDates(element, false, channel, *item);
}

// TDublinCoreChannelField is a channel field that an RSS 2.0 channel may give only through
// Dublin Core, with the name of the channel's own element for it.
struct TDublinCoreChannelField {
  std::string_view DublinCoreName;
  std::string_view OwnName;
  std::string TSite::*Field;
};

constexpr std::array<TDublinCoreChannelField, 4> kDublinCoreChannelFields = {{
    {"title", "title", &TSite::Title},
    {"rights", "copyright", &TSite::Copyright},
    {"language", "language", &TSite::Language},
    {"creator", "managingeditor", &TSite::ManagingEditor},
}};

// TakeDublinCoreChannelFields fills the fields that the channel's own elements left empty
// from its Dublin Core elements (the last of a name, as for the channel's own), read as the
// own element would be; each field so filled counts as a repair.
void TakeDublinCoreChannelFields(const std::vector<TXmlNode>& dublinCore, TNewsFeedSite& channel) {
  for (const TDublinCoreChannelField& field : kDublinCoreChannelFields) {
    if (!(channel.*field.Field).empty())
      continue;
    const auto named = [&](TXmlNode node) {
      return LowerLocalName(node) == field.DublinCoreName;
    };
    const auto last = std::ranges::find_if(dublinCore.rbegin(), dublinCore.rend(), named);
    if (last == dublinCore.rend())
      continue;
    HandleChannelElement(*last, std::string(field.OwnName), channel);
    if (!(channel.*field.Field).empty())
      ++channel.FixupCount;
  }
}

// ParseChannel reads the channel element; the channel of an "rss" root (isRss) may give
// some of its fields through Dublin Core.
void ParseChannel(TXmlNode element, bool isRss, TNewsFeedSite& channel) {
  const std::string channelNamespace = element.NamespaceUri();
  std::vector<TXmlNode> dublinCore;
  for (TXmlNode child : element.Children()) {
    if (!IsElement(child))
      continue;
    const std::string uri = child.NamespaceUri();
    if (isRss && feed_ns::IsDublinCore(uri))
      dublinCore.push_back(child);
    if (!uri.empty() && uri != channelNamespace)
      continue;
    const std::string name = LowerLocalName(child);
    if (name == "item")
      ParseItem(child, channelNamespace, channel);
    else
      HandleChannelElement(child, name, channel);
  }
  TakeDublinCoreChannelFields(dublinCore, channel);
}

} // namespace

void ParseRssDocument(TXmlNode root, TNewsFeedSite& channel) {
  // An "rss" root read although its namespace is unknown keeps its children in that namespace.
  const bool isRss = LowerLocalName(root) == "rss";
  const std::string rootNamespace = isRss ? root.NamespaceUri() : std::string();
  for (TXmlNode child : root.Children()) {
    if (!IsElement(child))
      continue;
    const std::string uri = child.NamespaceUri();
    if (!feed_ns::IsRss(uri) && uri != rootNamespace)
      continue;
    const std::string name = LowerLocalName(child);
    if (name == "channel")
      ParseChannel(child, isRss, channel);
    else if (name == "item")
      ParseItem(child, uri, channel);
  }
}

} // namespace qs
