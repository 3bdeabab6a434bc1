// feeds/feed_modules.cpp: Dublin Core and the RSS item modules.
#include "feeds/feed_modules.h"

#include "feeds/feed_item.h"
#include "feeds/feed_namespaces.h"
#include "feeds/news_feed_site.h"
#include "feeds/xml_helpers.h"
#include "foundation/base/format.h"
#include "foundation/text/feed_date.h"
#include "foundation/text/text_util.h"
#include "model/news_list.h"

namespace qs {
namespace {

// ResourceOrText is the element's rdf:resource, else its text; trimmed.
std::string ResourceOrText(TXmlNode element) {
  std::string value = RdfResource(element);
  if (value.empty())
    value = element.Text();
  return std::string(Trim(value));
}

std::string CommentAuthor(const std::string& name, const std::string& address) {
  if (!name.empty() && !address.empty())
    return "\"" + name + "\" <" + address + ">";
  return name + address;
}

// ReadEmbeddedComment fills a comment item from the children of a "comment" element.
void ReadEmbeddedComment(TXmlNode comment, std::string_view namespaceUri, TNewsItem& item) {
  std::string name;
  std::string address;
  for (TXmlNode child : comment.Children()) {
    if (child.Type() != TXmlNodeType::Element || child.NamespaceUri() != namespaceUri)
      continue;
    const std::string qualified = LowerAscii(child.Name());
    if (qualified == "name") {
      name = TrimmedText(child);
    } else if (qualified == "email") {
      address = ResourceOrText(child);
      if (StartsWithNoCase(address, "mailto:"))
        address.erase(0, 7);
    } else if (qualified == "url") {
      item.Url = ResourceOrText(child);
    } else if (qualified == "date") {
      item.Created = FeedDateParse(child.Text(), true);
    } else if (qualified == "body") {
      item.Description = child.Text();
    }
  }
  item.Author = CommentAuthor(name, address);
  CompleteItemDates(item);
}

// ReadEmbeddedComments makes one item per unprefixed "comment" child of the element; the
// qualified name is compared, so prefixed comment elements are not recognised.
void ReadEmbeddedComments(TNewsFeedSite& channel, TXmlNode element, TNewsItem& entry) {
  const std::string namespaceUri = element.NamespaceUri();
  for (TXmlNode child : element.Children()) {
    if (child.Type() != TXmlNodeType::Element || child.NamespaceUri() != namespaceUri ||
        LowerAscii(child.Name()) != "comment")
      continue;
    TNewsItemPtr comment = NewFeedItem(channel);
    channel.News().SetParent(*comment, &entry);
    comment->References = entry.MessageId;
    ReadEmbeddedComment(child, namespaceUri, *comment);
  }
}

} // namespace

void HandleDublinCore(TXmlNode element, std::string_view name, TNewsItem& item) {
  if (name == "title") {
    item.Title = element.Text();
  } else if (name == "creator") {
    item.Author = element.Text();
  } else if (name == "subject") {
    TNewsCategory category;
    category.Name = element.Text();
    item.Categories.push_back(std::move(category));
  } else if (name == "description") {
    item.Description = element.Text();
  } else if (name == "rights") {
    item.Copyright = element.Text();
  } else if (name == "date") {
    item.Created = FeedDateParse(element.Text(), false);
  }
}

void HandleItemModule(TNewsFeedSite& channel, TXmlNode element, std::string_view namespaceUri,
                      std::string_view name, TNewsItem& item) {
  if (namespaceUri == feed_ns::kAnnotate) {
    if (name == "reference") {
      std::string reference = RdfResource(element);
      if (reference.empty())
        reference = element.Text();
      item.References = std::string(Trim(reference));
    }
  } else if (namespaceUri == feed_ns::kContent) {
    if (name == "encoded")
      item.Description = element.Text();
  } else if (namespaceUri == feed_ns::kXhtml) {
    // A body gives what lies between its tags, whatever prefix it is written with.
    item.Description = name == "body" ? InnerXml(element) : element.OuterXml();
  } else if (namespaceUri == feed_ns::kCommentApi) {
    if (name == "comment")
      item.CommentApiUrl = element.Text();
    else if (name == "commentrss")
      item.CommentFeedUrl = element.Text();
  } else if (namespaceUri == feed_ns::kBlogComments) {
    ReadEmbeddedComments(channel, element, item);
  } else if (namespaceUri == feed_ns::kPodcast) {
    if (name == "attachment")
      AddAttachment(item, element.Attribute("url"), element.Attribute("type"),
                    element.Attribute("length"));
  } else if (namespaceUri == feed_ns::kTorrent) {
    if (name == "torrent")
      AddAttachment(item, element.Attribute("url"), "application/x-bittorrent", "");
  }
}

} // namespace qs
