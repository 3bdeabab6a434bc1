// feeds/backslash_parser.h: the "backslash" story list (a root "backslash" holding "story"
// elements), read into news items.
#pragma once

#include "foundation/xml/xml_document.h"

namespace qs {

class TNewsFeedSite;

// ParseBackslashDocument makes one item per story; a story's date is its receipt time.
void ParseBackslashDocument(TXmlNode root, TNewsFeedSite& channel);

} // namespace qs
