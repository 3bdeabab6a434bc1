// feeds/feed_document.cpp: recognition of feed documents and the parse entry.
#include "feeds/feed_document.h"

#include "feeds/atom_parser.h"
#include "feeds/backslash_parser.h"
#include "feeds/feed_namespaces.h"
#include "feeds/rss_parser.h"
#include "feeds/xml_helpers.h"
#include "feeds/xml_loader.h"
#include "model/base/exception.h"
#include "presentation/text/text_util.h"

namespace qs {
namespace {

constexpr const char* kUnknownFormat = "Unknown format";

EFeedFormat Recognise(TXmlNode root) {
  const std::string uri = root.NamespaceUri();
  const std::string name = LowerLocalName(root);
  if (uri.empty() && name == "redirect")
    return EFeedFormat::Redirect;
  if (feed_ns::IsRss(uri) && name == "rss")
    return EFeedFormat::Rss;
  if (uri == feed_ns::kRdfSyntax && name == "rdf")
    return EFeedFormat::Rdf;
  if (feed_ns::IsAtom03(uri) && name == "feed")
    return EFeedFormat::Atom03;
  if (uri == feed_ns::kAtom10 && name == "feed")
    return EFeedFormat::Atom10;
  if (uri.empty() && name == "backslash")
    return EFeedFormat::Backslash;
  return EFeedFormat::None;
}

// FollowRedirect stores the new address (empty: the feed is gone).
void FollowRedirect(TXmlNode root, TNewsFeedSite& channel) {
  channel.Url = std::string(Trim(ChildText(root, "newLocation")));
  channel.Redirected = true;
}

EFeedFormat ParseLoaded(const TXmlDocument& doc, TNewsFeedSite& channel) {
  const TXmlNode root = doc.DocumentElement();
  if (!root)
    return EFeedFormat::None;
  const EFeedFormat format = Recognise(root);
  switch (format) {
  case EFeedFormat::Redirect:
    FollowRedirect(root, channel);
    break;
  case EFeedFormat::Rss:
  case EFeedFormat::Rdf:
    ParseRssDocument(root, channel);
    break;
  case EFeedFormat::Atom03:
    ParseAtom03Document(root, channel);
    break;
  case EFeedFormat::Atom10:
    ParseAtom10Document(root, channel);
    break;
  case EFeedFormat::Backslash:
    ParseBackslashDocument(root, channel);
    break;
  case EFeedFormat::None:
    throw Exception(kUnknownFormat);
  }
  return format;
}

} // namespace

const char* FeedFormatName(EFeedFormat format) {
  switch (format) {
  case EFeedFormat::Redirect:
    return "redirect";
  case EFeedFormat::Rss:
    return "rss";
  case EFeedFormat::Rdf:
    return "rdf";
  case EFeedFormat::Atom03:
    return "atom0.3";
  case EFeedFormat::Atom10:
    return "atom1.0";
  case EFeedFormat::Backslash:
    return "backslash";
  case EFeedFormat::None:
    break;
  }
  return "none";
}

EFeedFormat ParseFeedDocument(TNewsFeedSite& channel, std::string_view bytes,
                              const TFeedParseOptions& options) {
  channel.FixupCount = 0;
  if (bytes.empty())
    return EFeedFormat::None;
  try {
    TXmlDocument doc;
    channel.FixupCount =
        LoadXmlDocument(doc, bytes, {.ResolveExternals = options.ResolveExternals});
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
