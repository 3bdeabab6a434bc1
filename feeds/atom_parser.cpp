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

// Comments, text and other node kinds fail this test and are skipped by every loop below.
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

// IsText is true for bytes that are valid UTF-8 holding only characters XML allows.
bool IsText(std::string_view bytes) {
  // ValidText returning the bytes unchanged means nothing was dropped or replaced; empty input is
  // rejected explicitly.
  return !bytes.empty() && ValidText(bytes) == bytes;
}

// ResolvedHref is the link's href made absolute against the channel's address and the
// xml:base attributes above it. A link without href whose text is its address uses the
// text, which counts as a repair.
std::string ResolvedHref(TXmlNode link, TNewsFeedSite& channel) {
  std::string address = link.Attribute("href");
  // AttributeNode tells a missing href from an empty one, so href="" stays empty and the link text
  // is used only when the attribute is absent; the repair is counted only when that text is not
  // blank.
  if (!link.AttributeNode("href")) {
    address = link.Text();
    if (!Trim(address).empty())
      ++channel.FixupCount;
  }
  return CombineUrl(ResolveBaseUrl(channel.Url, link), Trim(address));
}

bool IsAlternateLink(const std::string& rel) {
  // A link without rel counts as alternate, as Atom defines.
  return rel.empty() || rel == "alternate";
}

// ReadDescription handles summary (only while there is no description) and content. The
// entry's base address is what the xml:base attributes above the element make of the
// channel's address; without any it stays empty.
template <typename TConstruct>
void ReadDescription(TXmlNode element, const std::string& name, const TNewsFeedSite& channel,
                     TNewsItem& item, TConstruct construct) {
  // Content always overwrites while summary is skipped once a description exists, so content wins
  // in either order: summary then content keeps content, and content then summary keeps content
  // too.
  if (name == "summary" && !item.Description.empty())
    return;
  // Without an xml:base on the element, BaseUrl keeps whatever an earlier summary or content set.
  if (HasXmlBase(element))
    item.BaseUrl = ResolveBaseUrl(channel.Url, element);
  item.Description = construct(element, name == "content");
}

// --- Atom 0.3 ----------------------------------------------------------------------------

void ParseAtom03Entry(TXmlNode entry, TNewsFeedSite& channel, TNewsItem& item) {
  // Children are matched against the entry's own namespace rather than a fixed URI, so whatever
  // namespace the entry uses is accepted.
  const std::string entryNamespace = entry.NamespaceUri();
  // Atom 0.3 ignores the content flag: summary and content go through the same construct as the
  // title.
  const auto content = [&](TXmlNode element, bool) {
    return Atom03Content(element, entryNamespace);
  };
  for (TXmlNode child : entry.Children()) {
    if (!IsElement(child))
      continue;
    const std::string uri = child.NamespaceUri();
    const std::string name = LowerLocalName(child);
    // Dublin Core is checked before the namespace test because its elements live in a different
    // namespace.
    if (feed_ns::IsDublinCore(uri)) {
      HandleDublinCore(child, name, item);
      continue;
    }
    if (uri != entryNamespace)
      continue;
    // A repeated element overwrites the earlier one, so two titles leave the second.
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

// TAtomTextType is how an Atom 1.0 text construct carries its text, by its type attribute.
enum class TAtomTextType { Text, Html, Xhtml, TextMedia, XmlMedia, Base64Media };

// TextType is the element's type attribute, lower-cased and trimmed.
std::string TextType(TXmlNode element) {
  return LowerAscii(Trim(element.Attribute("type")));
}

// Examples: "" or "text" give Text; "application/atom+xml" gives XmlMedia; "image/png" gives
// Base64Media. The "text/" test comes before the XML test, so "text/xml" is TextMedia.
TAtomTextType AtomTextType(std::string_view type) {
  if (type.empty() || type == "text")
    return TAtomTextType::Text;
  if (type == "html")
    return TAtomTextType::Html;
  if (type == "xhtml")
    return TAtomTextType::Xhtml;
  if (type.starts_with("text/"))
    return TAtomTextType::TextMedia;
  if (type.find("/xml") != std::string::npos || type.find("+xml") != std::string::npos)
    return TAtomTextType::XmlMedia;
  return TAtomTextType::Base64Media;
}

// IsTextualBase64Type: a media type that Atom delivers in Base64 and that may hold text
// (application/octet-stream), unlike images, sound and video.
bool IsTextualBase64Type(std::string_view type) {
  // For example "application/octet-stream" is true, "image/png" is false, and "text/html" is false
  // because it is TextMedia.
  return AtomTextType(type) == TAtomTextType::Base64Media && !type.starts_with("image/") &&
         !type.starts_with("audio/") && !type.starts_with("video/");
}

// TextConstruct is the text of a title, subtitle, summary or rights element. These take no
// media type; one of a textual type delivered in Base64 that holds Base64 of text is decoded
// all the same, which counts as a repair.
std::string TextConstruct(TXmlNode element, TNewsFeedSite& channel) {
  // Every other type goes through Atom10Text without the content flag, where media types yield
  // empty text.
  if (!IsTextualBase64Type(TextType(element)))
    return Atom10Text(element, false);
  std::string decoded = Base64Decode(element.Text());
  // A decode that is not text gives empty text and no repair is counted.
  if (!IsText(decoded))
    return {};
  ++channel.FixupCount;
  return decoded;
}

void HandleThread(TXmlNode element, const std::string& name, TNewsItem& item) {
  if (name != "in-reply-to")
    return;
  // The ref attribute is matched by lower-cased local name in any namespace; if several match, the
  // last one wins.
  for (TXmlNode attribute : element.Attributes()) {
    if (LowerAscii(attribute.LocalName()) == "ref")
      item.References = attribute.Text();
  }
}

void ReadAtom10Link(TXmlNode link, TNewsFeedSite& channel, TNewsItem& item) {
  const std::string rel = link.Attribute("rel");
  // Other rel values, such as "self", are ignored; a later alternate link overwrites an earlier
  // one.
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
    // The threading extension is checked before the namespace test for the same reason as Dublin
    // Core.
    if (uri == feed_ns::kThread) {
      HandleThread(child, name, item);
      continue;
    }
    if (uri != entryNamespace)
      continue;
    if (name == "title") {
      item.Title = TextConstruct(child, channel);
    } else if (name == "link") {
      ReadAtom10Link(child, channel, item);
    } else if (name == "category") {
      // term, scheme and label map to Name, Url and Data; every category is appended, duplicates
      // included.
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
      // Content may use any media type through Atom10Text, while a summary goes through
      // TextConstruct and may be Base64-decoded as a repair.
      ReadDescription(child, name, channel, item, [&](TXmlNode element, bool isContent) {
        return isContent ? Atom10Text(element, true) : TextConstruct(element, channel);
      });
    } else if (name == "rights") {
      item.Copyright = TextConstruct(child, channel);
    }
  }
}

// ChildrenInOwnNamespace calls visit for each child element in the root's namespace.
template <typename TVisit> void ForEachFeedChild(TXmlNode root, TVisit visit) {
  // Elements in other namespaces never reach visit, and the name it gets is already lower-cased.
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
  // For example, name "N" with email "E" gives "\"N\" <E>"; when neither is present the result is
  // empty.
  if (name.empty())
    return address;
  if (address.empty())
    return name;
  return "\"" + name + "\" <" + address + ">";
}

std::string Atom03Content(TXmlNode element, const std::string& entryNamespace) {
  // Unlike Atom 1.0 the type is lower-cased but not trimmed, and a missing type means text/plain.
  std::string type = LowerAscii(element.Attribute("type"));
  if (type.empty())
    type = "text/plain";
  // Each content child in the entry namespace is read recursively and overwrites the result, so
  // the last alternative wins; with none the result is empty.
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
  // Only text/plain is turned into HTML; any other type is returned as written, escaped or
  // decoded.
  if (mode == "escaped")
    return type == "text/plain" ? PlainToHtml(element.Text()) : element.Text();
  if (mode == "base64") {
    const std::string decoded = DecodedBase64(element);
    return type == "text/plain" ? PlainToHtml(decoded) : decoded;
  }
  if (mode == "xml")
    return InnerXml(element);
  // An unknown mode gives empty text.
  return {};
}

std::string Atom10Text(TXmlNode element, bool isContent) {
  // Without isContent, the three media types give empty text, so only text, html and xhtml carry
  // anything.
  switch (AtomTextType(TextType(element))) {
  case TAtomTextType::Text:
    return PlainToHtml(element.Text());
  case TAtomTextType::Html:
    return element.Text();
  case TAtomTextType::Xhtml: {
    const TXmlNode div = element.SelectSingle("div");
    // The first div is kept with its own tags via OuterXml; without one the element's plain text
    // is used.
    return div ? div.OuterXml() : element.Text();
  }
  case TAtomTextType::TextMedia:
    return isContent ? PlainToHtml(element.Text()) : std::string();
  case TAtomTextType::XmlMedia:
    return isContent ? InnerXml(element) : std::string();
  case TAtomTextType::Base64Media:
    return isContent ? DecodedBase64(element) : std::string();
  }
  // Reached only for a value outside the enumeration.
  return {};
}

void ParseAtom03Document(TXmlNode root, TNewsFeedSite& channel) {
  // Language comes only from the root's xml:lang; entries do not set it.
  channel.Language = root.Attribute("xml:lang");
  const std::string rootNamespace = root.NamespaceUri();
  // The root namespace is passed on so that multipart constructs find content children in it.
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
      // The channel date is kept as raw text, unlike entry dates, which are parsed.
      channel.Published = child.Text();
    } else if (name == "generator") {
      channel.ChannelGenerator = Atom03Content(child, rootNamespace);
    } else if (name == "copyright") {
      channel.Copyright = Atom03Content(child, rootNamespace);
    } else if (name == "entry") {
      TNewsItemPtr item = NewFeedItem(channel);
      ParseAtom03Entry(child, channel, *item);
      // The flag passed here is true for Atom 0.3 and false for Atom 1.0.
      CompleteEntryDates(child, true, channel, *item);
    }
  });
}

void ParseAtom10Document(TXmlNode root, TNewsFeedSite& channel) {
  channel.Language = root.Attribute("xml:lang");
  ForEachFeedChild(root, [&](TXmlNode child, const std::string& name) {
    if (name == "title") {
      // TextConstruct may count a repair on the channel for Base64 text.
      channel.Title = TextConstruct(child, channel);
    } else if (name == "subtitle") {
      channel.Description = TextConstruct(child, channel);
    } else if (name == "link") {
      if (IsAlternateLink(child.Attribute("rel")))
        channel.Link = ResolvedHref(child, channel);
    } else if (name == "author") {
      channel.ManagingEditor = PersonText(child);
    } else if (name == "updated") {
      channel.Published = child.Text();
    } else if (name == "generator") {
      // The generator is read without isContent, so a media type yields empty text.
      channel.ChannelGenerator = Atom10Text(child, false);
    } else if (name == "rights") {
      channel.Copyright = TextConstruct(child, channel);
    } else if (name == "logo") {
      // The logo is an address: taken as text, not escaped as HTML.
      channel.ImageUrl = CombineUrl(ResolveBaseUrl(channel.Url, child), Trim(child.Text()));
    } else if (name == "entry") {
      TNewsItemPtr item = NewFeedItem(channel);
      ParseAtom10Entry(child, channel, *item);
      CompleteEntryDates(child, false, channel, *item);
    }
  });
  // This runs after the loop, so the image takes the final link, title and description whether the
  // logo came before or after them.
  if (!channel.ImageUrl.empty()) {
    channel.ImageLink = channel.Link;
    channel.ImageTitle = channel.Title;
    channel.ImageDesc = channel.Description;
  }
}

} // namespace qs
