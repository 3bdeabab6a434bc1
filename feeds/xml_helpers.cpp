// feeds/xml_helpers.cpp: node text, xml:base resolution and address combination (libcurl's
// URL parser).
#include "feeds/xml_helpers.h"

#include "foundation/base/exception.h"
#include "foundation/base/format.h"
#include "foundation/net/curl_url.h"
#include "foundation/text/text_util.h"

#include <memory>
#include <vector>

namespace qs {
namespace {

constexpr std::string_view kXmlNamespace = "http://www.w3.org/XML/1998/namespace";

// An attribute without a namespace URI counts only by its qualified name; one with a URI must be
// in the XML namespace with local name "base", letter case ignored in both.
bool IsXmlBaseAttribute(TXmlNode attribute) {
  const std::string uri = attribute.NamespaceUri();
  if (uri.empty())
    return LowerAscii(attribute.Name()) == "xml:base";
  return uri == kXmlNamespace && LowerAscii(attribute.LocalName()) == "base";
}

std::string XmlBaseOf(TXmlNode element) {
  for (TXmlNode attribute : element.Attributes()) {
    if (IsXmlBaseAttribute(attribute))
      return attribute.Text();
  }
  // Empty when no attribute matches, so an empty xml:base is treated the same as none.
  return {};
}

} // namespace

std::string NodeText(TXmlNode node) {
  return node.Text();
}

std::string ChildText(TXmlNode node, std::string_view path) {
  try {
    return node.SelectSingle(path).Text();
  } catch (const Exception&) {
    return {};
  }
}

std::string TrimmedText(TXmlNode node) {
  return std::string(Trim(node.Text()));
}

std::string LowerLocalName(TXmlNode node) {
  return LowerAscii(node.LocalName());
}

std::string CombineUrl(std::string_view base, std::string_view relative) {
  const std::string relativeText(relative);
  if (base.empty())
    return relativeText;
  // A fragment alone replaces the base's fragment (libcurl would drop the last segment).
  if (relative.starts_with('#')) {
    const std::string combined = CombineUrl(base, "");
    return combined.substr(0, combined.find('#')) + relativeText;
  }
  // Any scheme is accepted (feeds link to mailto:, ftp:, news: ...); blanks and other
  // characters that addresses may not hold are percent-encoded rather than refused.
  constexpr unsigned kFlags = CURLU_NON_SUPPORT_SCHEME | CURLU_URLENCODE;
  const TCurlUrl url = ParseCurlUrl(base, kFlags);
  if (!url)
    return relativeText;
  // An empty relative skips the set, so the base comes back as libcurl writes it.
  if (!relative.empty() &&
      curl_url_set(url.get(), CURLUPART_URL, relativeText.c_str(), kFlags) != CURLUE_OK)
    return relativeText;
  std::string combined = CurlUrlPart(url.get(), CURLUPART_URL);
  return combined.empty() ? relativeText : combined;
}

bool HasXmlBase(TXmlNode node) {
  for (TXmlNode up = node; up && up.Type() == TXmlNodeType::Element; up = up.Parent()) {
    if (!XmlBaseOf(up).empty())
      return true;
  }
  return false;
}

std::string ResolveBaseUrl(std::string_view startUrl, TXmlNode node) {
  std::vector<TXmlNode> path;
  for (TXmlNode up = node; up && up.Type() == TXmlNodeType::Element; up = up.Parent())
    path.push_back(up);
  std::string url(startUrl);
  for (auto it = path.rbegin(); it != path.rend(); ++it) {
    const std::string base = XmlBaseOf(*it);
    if (!base.empty())
      url = CombineUrl(url, base);
  }
  return url;
}

} // namespace qs
