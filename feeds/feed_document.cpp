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

#include <algorithm>
#include <array>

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

// AtomVersionMarks counts the element's children in namespace ns: +1 for each name only
// Atom 0.3 uses, -1 for each name only Atom 1.0 uses.
int AtomVersionMarks(TXmlNode element, const std::string& ns) {
  static constexpr std::array<std::string_view, 5> kAtom03Only = {"tagline", "modified", "issued",
                                                                  "created", "copyright"};
  static constexpr std::array<std::string_view, 4> kAtom10Only = {"subtitle", "updated",
                                                                  "published", "rights"};
  int marks = 0;
  for (TXmlNode child : element.Children()) {
    if (child.Type() != TXmlNodeType::Element || child.NamespaceUri() != ns)
      continue;
    const std::string name = LowerLocalName(child);
    if (std::ranges::find(kAtom03Only, name) != kAtom03Only.end())
      ++marks;
    else if (std::ranges::find(kAtom10Only, name) != kAtom10Only.end())
      --marks;
  }
  return marks;
}

// NearestAtomFormat reads a "feed" root outside the Atom namespaces (an early draft's, an
// unknown one or none) as Atom 0.3 when its version attribute ("0.x") and the names of its
// own and its entries' elements lean that way, else as Atom 1.0.
TFeedFormat NearestAtomFormat(TXmlNode root) {
  const std::string ns = root.NamespaceUri();
  int marks = root.Attribute("version").starts_with("0.") ? 1 : 0;
  marks += AtomVersionMarks(root, ns);
  for (TXmlNode entry : root.Children()) {
    if (entry.Type() == TXmlNodeType::Element && entry.NamespaceUri() == ns &&
        LowerLocalName(entry) == "entry")
      marks += AtomVersionMarks(entry, ns);
  }
  return marks > 0 ? TFeedFormat::Atom03 : TFeedFormat::Atom10;
}

// NearestFormat is the format of a root that no format claims but that plainly is a feed:
// "rss" in a namespace outside the RSS set, "feed" outside the Atom namespaces.
TFeedFormat NearestFormat(TXmlNode root) {
  const std::string name = LowerLocalName(root);
  if (name == "rss")
    return TFeedFormat::Rss;
  if (name == "feed")
    return NearestAtomFormat(root);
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
  TFeedFormat format = Recognise(root);
  if (format == TFeedFormat::None) {
    // Reading the document as the nearest format is a repair, as a mended error is.
    format = NearestFormat(root);
    if (format != TFeedFormat::None)
      ++channel.FixupCount;
  }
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
