// feeds/feed_item.cpp: the news items of a parsed feed and the shared value readers.
#include "feeds/feed_item.h"

#include "feeds/feed_namespaces.h"
#include "feeds/news_feed_site.h"
#include "feeds/xml_helpers.h"
#include "foundation/base/format.h"
#include "foundation/text/feed_date.h"
#include "foundation/text/text_util.h"
#include "foundation/xml/xml_text.h"
#include "model/clock.h"
#include "model/news_list.h"

#include <array>
#include <charconv>

namespace qs {

TNewsItemPtr NewFeedItem(TNewsFeedSite& channel) {
  auto item = std::make_shared<TNewsItem>();
  // One clock reading serves both fields, so a new item's Received and LastSeen are equal.
  const TDateTime now = ModelNow();
  item->Received = now;
  item->LastSeen = now;
  item->SetFlags(news_flag::kLoaded);
  channel.News().Add(item);
  return item;
}

void CompleteItemDates(TNewsItem& item) {
  item.NormalizeDates();
}

namespace {

// ChildDate is the first date that a child of the element named name (lower case) in
// namespace ns holds; 0 when none does.
TDateTime ChildDate(TXmlNode element, std::string_view ns, std::string_view name) {
  // Only element children in namespace ns with that lower-case local name count. The first one
  // that parses to a non-zero date wins, so an unparsable sibling is passed over for a later valid
  // one.
  for (TXmlNode child : element.Children()) {
    if (child.Type() != TXmlNodeType::Element || child.NamespaceUri() != ns ||
        LowerLocalName(child) != name)
      continue;
    if (const TDateTime date = FeedDateParse(child.Text(), false); date != 0)
      return date;
  }
  return 0;
}

} // namespace

void CompleteEntryDates(TXmlNode entry, bool readsIssued, TNewsFeedSite& channel, TNewsItem& item) {
  // Only an entry with neither date is repaired; one with just a modification date is left to
  // CompleteItemDates.
  if (item.Created == 0 && item.Modified == 0) {
    static constexpr std::array<std::string_view, 5> kTermsDates = {"created", "issued", "modified",
                                                                    "date", "available"};
    TDateTime date = 0;
    // Once a date is found, the later names are skipped, so the order of kTermsDates is the order
    // of preference.
    for (std::string_view name : kTermsDates) {
      if (date == 0)
        date = ChildDate(entry, feed_ns::kDublinCoreTerms, name);
    }
    if (date == 0 && readsIssued)
      date = ChildDate(entry, entry.NamespaceUri(), "issued");
    // FixupCount rises at most once per entry, however many date elements it carries.
    if (date != 0) {
      item.Created = date;
      ++channel.FixupCount;
    }
  }
  CompleteItemDates(item);
}

int64_t ParseDecimal(std::string_view text, int64_t fallback) {
  text = Trim(text);
  // from_chars rejects a leading '+', so it is dropped here: " +12 " gives 12, and "-5" gives -5.
  if (!text.empty() && text.front() == '+')
    text.remove_prefix(1);
  int64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The whole text must be the number: "" after trimming, "12kB" (end stops short) or a value too
  // large for int64_t (out of range) all give fallback.
  if (text.empty() || error != std::errc() || end != text.data() + text.size())
    return fallback;
  return value;
}

void AddAttachment(TNewsItem& item, std::string url, std::string mimeType,
                   std::string_view length) {
  TNewsAttachment attachment;
  attachment.Url = std::move(url);
  attachment.MimeType = std::move(mimeType);
  // A missing or non-numeric length gives Size -1.
  attachment.Size = ParseDecimal(length, -1);
  item.Attachments.push_back(std::move(attachment));
}

std::string AttributeNoCase(TXmlNode element, std::string_view namespaceUri,
                            std::string_view lowerName) {
  for (TXmlNode attribute : element.Attributes()) {
    // Both the namespace and the lowered local name must match; the first matching attribute is
    // returned.
    if (attribute.NamespaceUri() == namespaceUri && LowerAscii(attribute.LocalName()) == lowerName)
      return attribute.Text();
  }
  return {};
}

std::string RdfResource(TXmlNode element) {
  return AttributeNoCase(element, feed_ns::kRdfSyntax, "resource");
}

std::string ValidText(std::string_view bytes) {
  return SanitizeXmlText(bytes);
}

std::string InnerXml(TXmlNode element) {
  std::string xml = element.OuterXml();
  // Example: "<p a='1'>x<b/></p>" loses "<p a='1'>" here and "</p>" below, giving "x<b/>". A
  // self-closing "<br/>" is all removed here and gives "".
  if (xml.size() > 1 && xml.front() == '<') {
    const size_t end = xml.find('>');
    xml.erase(0, end == std::string::npos ? xml.size() : end + 1);
  }
  if (xml.size() > 1 && xml.back() == '>') {
    const size_t start = xml.rfind('<');
    if (start != std::string::npos)
      xml.erase(start);
  }
  return xml;
}

} // namespace qs
