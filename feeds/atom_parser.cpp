// feeds/atom_parser.cpp: the Atom 0.3 and Atom 1.0 parsers.
#include "feeds/atom_parser.h"

#include "feeds/feed_item.h"
#include "feeds/feed_modules.h"
#include "feeds/feed_namespaces.h"
#include "feeds/news_feed_site.h"
#include "feeds/xml_helpers.h"
#include "foundation/base/format.h"
#include "foundation/text/feed_date.h"
#include "foundation/text/html_text.h"
#include "foundation/text/text_util.h"
#include "model/news_list.h"

namespace qs {
namespace {

bool IsElement(TXmlNode node) {
  return node.Type() == TXmlNodeType::Element;
}

std::string PlainToHtml(std::string_view text) {
  return TextToHtml(text, false);
}

// DecodedBase64 is the decoded bytes as valid text.
std::string DecodedBase64(TXmlNode element) {
  return ValidText(Base64Decode(element.Text()));
}

// ResolvedHref is the element's href made absolute against the channel's address and the
// xml:base attributes above it.
std::string ResolvedHref(TXmlNode element, const TNewsFeedSite& channel) {
  return CombineUrl(ResolveBaseUrl(channel.Url, element), Trim(element.Attribute("href")));
}

bool IsAlternateLink(const std::string& rel) {
  return rel.empty() || rel == "alternate";
}

// ReadDescription handles summary (only while there is no description) and content. The
// entry's base address is what the xml:base attributes above the element make of the
// channel's address; without any it stays empty.
template <typename TConstruct>
void ReadDescription(TXmlNode element, const std::string& name, const TNewsFeedSite& channel,
                     TNewsItem& item, TConstruct construct) {
  if (name == "summary" && !item.Description.empty())
    return;
  if (HasXmlBase(element))
    item.BaseUrl = ResolveBaseUrl(channel.Url, element);
  item.Description = construct(element, name == "content");
}

// --- Atom 0.3 ----------------------------------------------------------------------------

void ParseAtom03Entry(TXmlNode entry, TNewsFeedSite& channel, TNewsItem& item) {
  const std::string entryNamespace = entry.NamespaceUri();
  const auto content = [&](TXmlNode element, bool) {
    return Atom03Content(element, entryNamespace);
  };
  for (TXmlNode child : entry.Children()) {
    if (!IsElement(child))
      continue;
    const std::string uri = child.NamespaceUri();
    const std::string name = LowerLocalName(child);
    if (feed_ns::IsDublinCore(uri)) {
      HandleDublinCore(child, name, item);
      continue;
    }
    if (uri != entryNamespace)
      continue;
    if (name == "title")
      item.Title = Atom03Content(child, entryNamespace);
    else if (name == "link" && IsAlternateLink(child.Attribute("rel")))
      item.Url = ResolvedHref(child, channel);
    else if (name == "author")
      item.Author = PersonText(child);
    else if (name == "id")
      item.MessageId = child.Text();
    else if (name == "created")
      item.Created = FeedDateParse(child.Text(), false);
    else if (name == "modified")
      item.Modified = FeedDateParse(child.Text(), false);
    else if (name == "summary" || name == "content")
      ReadDescription(child, name, channel, item, content);
  }
}

// --- Atom 1.0 ----------------------------------------------------------------------------

void HandleThread(TXmlNode element, const std::string& name, TNewsItem& item) {
  if (name != "in-reply-to")
    return;
  for (TXmlNode attribute : element.Attributes()) {
    if (LowerAscii(attribute.LocalName()) == "ref")
      item.References = attribute.Text();
  }
}

void ReadAtom10Link(TXmlNode link, TNewsFeedSite& channel, TNewsItem& item) {
  const std::string rel = link.Attribute("rel");
  if (IsAlternateLink(rel))
    item.Url = ResolvedHref(link, channel);
  else if (rel == "replies")
    item.CommentFeedUrl = ResolvedHref(link, channel);
  else if (rel == "enclosure")
    AddAttachment(item, ResolvedHref(link, channel), link.Attribute("type"),
                  link.Attribute("length"));
}

void ParseAtom10Entry(TXmlNode entry, TNewsFeedSite& channel, TNewsItem& item) {
  const std::string entryNamespace = entry.NamespaceUri();
  for (TXmlNode child : entry.Children()) {
    if (!IsElement(child))
      continue;
    const std::string uri = child.NamespaceUri();
    const std::string name = LowerLocalName(child);
    if (feed_ns::IsDublinCore(uri)) {
      HandleDublinCore(child, name, item);
      continue;
    }
    if (uri == feed_ns::kThread) {
      HandleThread(child, name, item);
      continue;
    }
    if (uri != entryNamespace)
      continue;
    if (name == "title") {
      item.Title = Atom10Text(child, false);
    } else if (name == "link") {
      ReadAtom10Link(child, channel, item);
    } else if (name == "category") {
      TNewsCategory category;
      category.Name = child.Attribute("term");
      category.Url = child.Attribute("scheme");
      category.Data = child.Attribute("label");
      item.Categories.push_back(std::move(category));
    } else if (name == "author") {
      item.Author = PersonText(child);
    } else if (name == "id") {
      item.MessageId = child.Text();
    } else if (name == "published") {
      item.Created = FeedDateParse(child.Text(), false);
    } else if (name == "updated") {
      item.Modified = FeedDateParse(child.Text(), false);
    } else if (name == "summary" || name == "content") {
      ReadDescription(child, name, channel, item, Atom10Text);
    } else if (name == "rights") {
      item.Copyright = Atom10Text(child, false);
    }
  }
}

// ChildrenInOwnNamespace calls visit for each child element in the root's namespace.
template <typename TVisit> void ForEachFeedChild(TXmlNode root, TVisit visit) {
  const std::string rootNamespace = root.NamespaceUri();
  for (TXmlNode child : root.Children()) {
    if (IsElement(child) && child.NamespaceUri() == rootNamespace)
      visit(child, LowerLocalName(child));
  }
}

} // namespace

std::string PersonText(TXmlNode element) {
  const std::string name = ChildText(element, "name");
  const std::string address = ChildText(element, "email");
  if (name.empty())
    return address;
  if (address.empty())
    return name;
  return "\"" + name + "\" <" + address + ">";
}

std::string Atom03Content(TXmlNode element, const std::string& entryNamespace) {
  std::string type = LowerAscii(element.Attribute("type"));
  if (type.empty())
    type = "text/plain";
  if (type == "multipart/alternative") {
    std::string result;
    for (TXmlNode child : element.Children()) {
      if (IsElement(child) && child.NamespaceUri() == entryNamespace &&
          LowerLocalName(child) == "content")
        result = Atom03Content(child, entryNamespace);
    }
    return result;
  }
  std::string mode = LowerAscii(element.Attribute("mode"));
  if (mode.empty())
    mode = "xml";
  if (mode == "escaped")
    return type == "text/plain" ? PlainToHtml(element.Text()) : element.Text();
  if (mode == "base64") {
    const std::string decoded = DecodedBase64(element);
    return type == "text/plain" ? PlainToHtml(decoded) : decoded;
  }
  if (mode == "xml")
    return InnerXml(element);
  return {};
}

std::string Atom10Text(TXmlNode element, bool isContent) {
  std::string type = LowerAscii(Trim(element.Attribute("type")));
  if (type.empty())
    type = "text";
  if (type == "text")
    return PlainToHtml(element.Text());
  if (type == "html")
    return element.Text();
  if (type == "xhtml") {
    const TXmlNode div = element.SelectSingle("div");
    return div ? div.OuterXml() : element.Text();
  }
  if (!isContent)
    return {};
  if (type.starts_with("text/"))
    return PlainToHtml(element.Text());
  if (type.find("/xml") != std::string::npos || type.find("+xml") != std::string::npos)
    return InnerXml(element);
  return DecodedBase64(element);
}

void ParseAtom03Document(TXmlNode root, TNewsFeedSite& channel) {
  channel.Language = root.Attribute("xml:lang");
  const std::string rootNamespace = root.NamespaceUri();
  ForEachFeedChild(root, [&](TXmlNode child, const std::string& name) {
    if (name == "title") {
      channel.Title = Atom03Content(child, rootNamespace);
    } else if (name == "link") {
      if (IsAlternateLink(child.Attribute("rel")))
        channel.Link = ResolvedHref(child, channel);
    } else if (name == "author") {
      channel.ManagingEditor = PersonText(child);
    } else if (name == "tagline") {
      channel.Description = Atom03Content(child, rootNamespace);
    } else if (name == "modified") {
      channel.Published = child.Text();
    } else if (name == "generator") {
      channel.ChannelGenerator = Atom03Content(child, rootNamespace);
    } else if (name == "copyright") {
      channel.Copyright = Atom03Content(child, rootNamespace);
    } else if (name == "entry") {
      TNewsItemPtr item = NewFeedItem(channel);
      ParseAtom03Entry(child, channel, *item);
      CompleteItemDates(*item);
    }
  });
}

void ParseAtom10Document(TXmlNode root, TNewsFeedSite& channel) {
  channel.Language = root.Attribute("xml:lang");
  ForEachFeedChild(root, [&](TXmlNode child, const std::string& name) {
    if (name == "title") {
      channel.Title = Atom10Text(child, false);
    } else if (name == "subtitle") {
      channel.Description = Atom10Text(child, false);
    } else if (name == "link") {
      if (IsAlternateLink(child.Attribute("rel")))
        channel.Link = ResolvedHref(child, channel);
    } else if (name == "author") {
      channel.ManagingEditor = PersonText(child);
    } else if (name == "updated") {
      channel.Published = child.Text();
    } else if (name == "generator") {
      channel.ChannelGenerator = Atom10Text(child, false);
    } else if (name == "rights") {
      channel.Copyright = Atom10Text(child, false);
    } else if (name == "logo") {
      // The logo is an address: taken as text, not escaped as HTML.
      channel.ImageUrl = CombineUrl(ResolveBaseUrl(channel.Url, child), Trim(child.Text()));
    } else if (name == "entry") {
      TNewsItemPtr item = NewFeedItem(channel);
      ParseAtom10Entry(child, channel, *item);
      CompleteItemDates(*item);
    }
  });
  if (!channel.ImageUrl.empty()) {
    channel.ImageLink = channel.Link;
    channel.ImageTitle = channel.Title;
    channel.ImageDesc = channel.Description;
  }
}

} // namespace qs
