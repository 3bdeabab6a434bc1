// feeds/backslash_parser.cpp: the backslash story list parser.
#include "feeds/backslash_parser.h"

#include "feeds/feed_item.h"
#include "feeds/news_feed_site.h"
#include "feeds/xml_helpers.h"

namespace qs {
namespace {

void ReadStoryElement(TXmlNode element, const std::string& name, TNewsItem& item) {
  if (name == "title")
    item.Title = element.Text();
  else if (name == "url")
    item.Url = TrimmedText(element);
  else if (name == "author")
    item.Author = element.Text();
  else if (name == "department")
    item.Department = element.Text();
  else if (name == "comments")
    item.Comments = TrimmedText(element);
  else if (name == "section")
    item.Section = element.Text();
  else if (name == "image")
    item.ImageUrl = TrimmedText(element);
}

// ForEachChildElement visits the child elements in the given namespace.
template <typename TVisit>
void ForEachChildElement(TXmlNode parent, const std::string& uri, TVisit visit) {
  for (TXmlNode child : parent.Children()) {
    if (child.Type() == TXmlNodeType::Element && child.NamespaceUri() == uri)
      visit(child, LowerLocalName(child));
  }
}

} // namespace

void ParseBackslashDocument(TXmlNode root, TNewsFeedSite& channel) {
  // Stories and their fields must share the root's namespace; children in any other namespace are
  // skipped.
  const std::string uri = root.NamespaceUri();
  ForEachChildElement(root, uri, [&](TXmlNode story, const std::string& name) {
    // Any child that is not a story is ignored.
    if (name != "story")
      return;
    TNewsItemPtr item = NewFeedItem(channel);
    // Fields are read only from direct children of the story; a repeated field overwrites the
    // earlier one.
    ForEachChildElement(story, uri, [&](TXmlNode element, const std::string& elementName) {
      ReadStoryElement(element, elementName, *item);
    });
    // Dates are completed only after every field of the story has been read.
    CompleteItemDates(*item);
  });
}

} // namespace qs
