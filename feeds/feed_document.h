// feeds/feed_document.h: the feed parse entry: load fetched bytes (repairing them), recognise
// the format from the root element and parse it into a scratch feed channel.
//
// Formats, recognised in this order: a redirect document (root "redirect", its new address
// in "newLocation"), RSS 0.9x/2.0 (root "rss"), RSS 1.0 and RDF 0.9 (root "rdf:RDF"),
// Atom 0.3 and Atom 1.0 (root "feed" in their namespaces), the backslash story list. A root
// "rss" or "feed" in another namespace (an early Atom draft's, an unknown one, none) is read
// as the nearest format: RSS, or the Atom version whose element names the feed uses.
//
// Where the rules find nothing, the parsers take what the feed plainly carries and count
// each such departure as a repair in FixupCount: dates from Dublin Core terms (and Atom
// 0.3's issued), an RSS 2.0 channel's title, rights, language and creator from Dublin Core,
// Base64 text in Atom titles, summaries, subtitles and rights, markup written straight into
// an RSS description, the text of an Atom link without href.
//
//   TParsedFeed feed = ParseFeedDocument(body, "https://example.org/feed.xml");
//   for (const TNewsItemPtr& item : feed.Channel->News().Items()) ...
#pragma once

#include "feeds/news_feed_site.h"

#include <memory>
#include <string>
#include <string_view>

namespace qs {

enum class TFeedFormat { None, Redirect, Rss, Rdf, Atom03, Atom10, Backslash };

// FeedFormatName: "none", "redirect", "rss", "rdf", "atom0.3", "atom1.0", "backslash".
const char* FeedFormatName(TFeedFormat format);

struct TFeedParseOptions {
  // ResolveExternals is handed to LoadXmlDocument (the network is never used).
  bool ResolveExternals = false;
  // Charset is the charset of the HTTP Content-Type, used when the document names none.
  std::string Charset;
};

// ParseFeedDocument parses bytes into the scratch channel, whose Url is the address the
// bytes came from (relative links resolve against it). It sets FixupCount to the number of
// repairs of its text and departures of its parse; an empty body parses nothing and returns
// None. A redirect document sets Url to the new address and Redirected. A document that
// cannot be used raises qs::Exception (a load error, or "Unknown format"), after putting the
// message into the channel's status.
TFeedFormat ParseFeedDocument(TNewsFeedSite& channel, std::string_view bytes,
                              const TFeedParseOptions& options = {});

// TParsedFeed is a parsed document on a channel of its own.
struct TParsedFeed {
  std::unique_ptr<TNewsFeedSite> Channel;
  TFeedFormat Format = TFeedFormat::None;
};

// ParseFeedDocument parses bytes fetched from baseUrl into a new scratch channel; raises
// qs::Exception as above.
TParsedFeed ParseFeedDocument(std::string_view bytes, std::string_view baseUrl,
                              const TFeedParseOptions& options = {});

} // namespace qs
