// feeds/xml_helpers.h: the node helpers every feed and directory parser shares: node text,
// child text, xml:base resolution and address combination.
#pragma once

#include "foundation/xml/xml_document.h"

#include <string>
#include <string_view>

namespace qs {

// NodeText is all descendant text of the node joined (an attribute's value); empty for a
// null node.
std::string NodeText(TXmlNode node);

// ChildText is NodeText of the first node that the relative path selects ("newLocation",
// "@href", "@xml:lang"); empty when nothing is selected or the path is malformed.
std::string ChildText(TXmlNode node, std::string_view path);

// TrimmedText is NodeText without leading and trailing white space.
std::string TrimmedText(TXmlNode node);

// LowerLocalName is the node's local name in lower case (element names are compared so).
std::string LowerLocalName(TXmlNode node);

// CombineUrl resolves relative against base (RFC 3986, as a browser does); an absolute
// relative is returned as it is, and when the two cannot be combined (no usable base, a
// malformed address) relative is returned unchanged. No length limit applies.
std::string CombineUrl(std::string_view base, std::string_view relative);

// ResolveBaseUrl applies the xml:base attributes on the path from the document down to the
// node, outermost first, to startUrl (the channel's own address). An attribute counts when
// it is named "xml:base" without namespace or is "base" in the XML namespace (names in any
// letter case) and is not empty.
std::string ResolveBaseUrl(std::string_view startUrl, TXmlNode node);

// HasXmlBase is true when the node or one of its ancestors carries a non-empty xml:base.
bool HasXmlBase(TXmlNode node);

} // namespace qs
