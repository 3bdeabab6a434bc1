// feeds/feed_document.cpp: recognition of feed documents and the parse entry.
#include "feeds/feed_document.h"

#include "feeds/atom_parser.h"
#include "feeds/backslash_parser.h"
#include "feeds/feed_namespaces.h"
#include "feeds/rss_parser.h"
#include "feeds/xml_helpers.h"
#include "feeds/xml_loader.h"
#include "foundation/base/exception.h"
#include "foundation/text/text_util.h"

namespace qs {
namespace {

constexpr const char* kUnknownFormat = "Unknown format";

TFeedFormat Recognise(TXmlNode root) {
  const std::string uri = root.NamespaceUri();
  const std::string name = LowerLocalName(root);
  if (uri.empty() && name == "redirect")
    return TFeedFormat::Redirect;
  if (feed_ns::IsRss(uri) && name == "rss")
    return TFeedFormat::Rss;
  if (uri == feed_ns::kRdfSyntax && name == "rdf")
    return TFeedFormat::Rdf;
  if (feed_ns::IsAtom03(uri) && name == "feed")
    return TFeedFormat::Atom03;
  if (uri == feed_ns::kAtom10 && name == "feed")
    return TFeedFormat::Atom10;
  if (uri.empty() && name == "backslash")
    return TFeedFormat::Backslash;
  return TFeedFormat::None;
}

// FollowRedirect stores the new address (empty: the feed is gone).
void FollowRedirect(TXmlNode root, TNewsFeedSite& channel) {
  channel.Url = std::string(Trim(ChildText(root, "newLocation")));
  channel.Redirected = true;
}

TFeedFormat ParseLoaded(const TXmlDocument& doc, TNewsFeedSite& channel) {
  const TXmlNode root = doc.DocumentElement();
  if (!root)
    return TFeedFormat::None;
  const TFeedFormat format = Recognise(root);
  switch (format) {
  case TFeedFormat::Redirect:
    FollowRedirect(root, channel);
    break;
  case TFeedFormat::Rss:
  case TFeedFormat::Rdf:
    ParseRssDocument(root, channel);
    break;
  case TFeedFormat::Atom03:
    ParseAtom03Document(root, channel);
    break;
  case TFeedFormat::Atom10:
    ParseAtom10Document(root, channel);
    break;
  case TFeedFormat::Backslash:
    ParseBackslashDocument(root, channel);
    break;
  case TFeedFormat::None:
    throw Exception(kUnknownFormat);
  }
  return format;
}

} // namespace

const char* FeedFormatName(TFeedFormat format) {
  switch (format) {
  case TFeedFormat::Redirect:
    return "redirect";
  case TFeedFormat::Rss:
    return "rss";
  case TFeedFormat::Rdf:
    return "rdf";
  case TFeedFormat::Atom03:
    return "atom0.3";
  case TFeedFormat::Atom10:
    return "atom1.0";
  case TFeedFormat::Backslash:
    return "backslash";
  case TFeedFormat::None:
    break;
  }
  return "none";
}

TFeedFormat ParseFeedDocument(TNewsFeedSite& channel, std::string_view bytes,
                              const TFeedParseOptions& options) {
  channel.FixupCount = 0;
  if (bytes.empty())
    return TFeedFormat::None;
  try {
    TXmlDocument doc;
    channel.FixupCount = LoadXmlDocument(
        doc, bytes, {.ResolveExternals = options.ResolveExternals, .Charset = options.Charset});
    return ParseLoaded(doc, channel);
  } catch (const Exception& e) {
    channel.SetStatusText(e.Message(), e.Message());
    throw;
  }
}

TParsedFeed ParseFeedDocument(std::string_view bytes, std::string_view baseUrl,
                              const TFeedParseOptions& options) {
  TParsedFeed parsed;
  parsed.Channel = std::make_unique<TNewsFeedSite>();
  parsed.Channel->Url = std::string(baseUrl);
  parsed.Format = ParseFeedDocument(*parsed.Channel, bytes, options);
  return parsed;
}

} // namespace qs
