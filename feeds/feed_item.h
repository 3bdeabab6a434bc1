// feeds/feed_item.h: creating the news items of a parsed feed and the small value readers
// every format parser shares.
#pragma once

#include "foundation/xml/xml_document.h"
#include "model/news_item.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace qs {

class TNewsFeedSite;

// NewFeedItem starts an entry: a new item (with a fresh GUID) received and last seen now,
// flagged loaded, appended to the channel's news list.
TNewsItemPtr NewFeedItem(TNewsFeedSite& channel);

// CompleteItemDates fills a missing publication date from the modification date, else from
// the receipt time, and then a missing modification date from the publication date.
void CompleteItemDates(TNewsItem& item);

// CompleteEntryDates completes the dates of an entry read from the element entry. An entry
// that its format's rules left without any date first takes the first date among its Dublin
// Core terms elements created, issued, modified, date and available (in that order) and,
// with readsIssued (Atom 0.3), its "issued" element in the entry's namespace; taking one
// counts as a repair of the channel. Then CompleteItemDates.
void CompleteEntryDates(TXmlNode entry, bool readsIssued, TNewsFeedSite& channel, TNewsItem& item);

// ParseDecimal reads a whole decimal integer (blanks around it allowed); fallback when the
// text is not one.
int64_t ParseDecimal(std::string_view text, int64_t fallback);

// AddAttachment adds an enclosure; its size is the decimal length, -1 when not one.
void AddAttachment(TNewsItem& item, std::string url, std::string mimeType, std::string_view length);

// AttributeNoCase is the value of the element's attribute whose local name matches name in
// any letter case and whose namespace is namespaceUri; empty when there is none.
std::string AttributeNoCase(TXmlNode element, std::string_view namespaceUri,
                            std::string_view lowerName);

// RdfResource is the value of the element's rdf:resource attribute (any letter case).
std::string RdfResource(TXmlNode element);

// ValidText makes bytes that came from outside the XML parser (decoded Base64) valid UTF-8
// holding only characters XML allows, so they can go wherever text goes.
std::string ValidText(std::string_view bytes);

// InnerXml is the element's serialisation without its own start and end tags (each removed
// only when the text left is longer than one character and starts with "<", or ends with
// ">", respectively).
std::string InnerXml(TXmlNode element);

} // namespace qs
