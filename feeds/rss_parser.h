// feeds/rss_parser.h: the RSS family: RSS 0.91/0.92/2.0 (with or without the userland
// namespace), RSS 1.0 and Netscape RDF 0.9.
#pragma once

#include "foundation/xml/xml_document.h"

namespace qs {

class TNewsFeedSite;

// ParseRssDocument reads the channel and its items below an "rss" or "rdf:RDF" root into the
// scratch channel. Items may sit inside the channel (RSS 0.9x/2.0) or beside it (RSS 1.0).
void ParseRssDocument(TXmlNode root, TNewsFeedSite& channel);

} // namespace qs
