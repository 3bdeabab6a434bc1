// feeds/feed_namespaces.h: the namespaces by which the feed parsers recognise documents and
// modules. Namespaces are compared exactly (case-sensitively); "" is no namespace.
#pragma once

#include <string_view>

namespace qs::feed_ns {

inline constexpr std::string_view kUserlandRss = "http://backend.userland.com/rss2";
inline constexpr std::string_view kRss10 = "http://purl.org/rss/1.0/";
inline constexpr std::string_view kNetscapeRdf = "http://my.netscape.com/rdf/simple/0.9/";
inline constexpr std::string_view kRdfSyntax = "http://www.w3.org/1999/02/22-rdf-syntax-ns#";
inline constexpr std::string_view kAnnotate = "http://purl.org/rss/1.0/modules/annotate/";
inline constexpr std::string_view kContent = "http://purl.org/rss/1.0/modules/content/";
inline constexpr std::string_view kXhtml = "http://www.w3.org/1999/xhtml";
inline constexpr std::string_view kCommentApi = "http://wellformedweb.org/CommentAPI/";
inline constexpr std::string_view kBlogComments = "http://purl.org/net/rssmodules/blogcomments/";
inline constexpr std::string_view kPodcast = "http://iPodderX.com/podcastRSSModule";
inline constexpr std::string_view kTorrent =
    "http://www.reallysimplesyndication.com/bitTorrentRssModule";
inline constexpr std::string_view kAtom03 = "http://purl.org/atom/ns#";
inline constexpr std::string_view kAtom03Draft = "http://example.com/newformat#";
inline constexpr std::string_view kAtom10 = "http://www.w3.org/2005/Atom";
inline constexpr std::string_view kThread = "http://purl.org/syndication/thread/1.0";
// Dublin Core terms: only their dates are read, for entries that give no date otherwise.
inline constexpr std::string_view kDublinCoreTerms = "http://purl.org/dc/terms/";

// IsRss: no namespace, or one of the RSS and RDF item namespaces.
constexpr bool IsRss(std::string_view uri) {
  return uri.empty() || uri == kUserlandRss || uri == kRss10 || uri == kNetscapeRdf;
}

constexpr bool IsDublinCore(std::string_view uri) {
  return uri == "http://purl.org/dc/elements/1.1/" || uri == "http://purl.org/dc/elements/1.0/" ||
         uri == "http://purl.org/metadata/dublin_core#" ||
         uri == "http://purl.oclc.org/metadata/dublin_core#";
}

constexpr bool IsAtom03(std::string_view uri) {
  return uri == kAtom03 || uri == kAtom03Draft;
}

} // namespace qs::feed_ns
