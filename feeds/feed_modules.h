// feeds/feed_modules.h: the handlers of the item modules that RSS and Atom entries carry:
// Dublin Core, annotation, content, XHTML body, comment interface, embedded blog comments,
// podcast and torrent enclosures.
#pragma once

#include "foundation/xml/xml_document.h"
#include "model/news_item.h"

#include <string_view>

namespace qs {

class TNewsFeedSite;

// HandleDublinCore reads one element of a Dublin Core namespace (name: its lower-cased
// local name) into the item.
void HandleDublinCore(TXmlNode element, std::string_view name, TNewsItem& item);

// HandleItemModule reads one element of a module namespace into the item; elements of
// namespaces no module knows are ignored. Embedded comments become items of the channel
// whose parent is the item.
void HandleItemModule(TNewsFeedSite& channel, TXmlNode element, std::string_view namespaceUri,
                      std::string_view name, TNewsItem& item);

} // namespace qs
