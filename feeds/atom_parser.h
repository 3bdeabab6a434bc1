// feeds/atom_parser.h: Atom 0.3 and Atom 1.0 feeds, with their content constructs, person
// constructs and xml:base.
#pragma once

#include "foundation/xml/xml_document.h"

#include <string>

namespace qs {

class TNewsFeedSite;

// ParseAtom03Document and ParseAtom10Document read the "feed" root into the scratch channel;
// relative links resolve against the channel's Url and the xml:base attributes above them.
void ParseAtom03Document(TXmlNode root, TNewsFeedSite& channel);
void ParseAtom10Document(TXmlNode root, TNewsFeedSite& channel);

// Atom03Content is the text of an Atom 0.3 content construct (type and mode attributes):
// escaped text, decoded Base64 or inline XML, plain text turned into HTML.
std::string Atom03Content(TXmlNode element, const std::string& entryNamespace);

// Atom10Text is the text of an Atom 1.0 text construct (type "text", "html" or "xhtml"); with
// isContent, also of the "content" element's media types (text/*, XML types, Base64).
std::string Atom10Text(TXmlNode element, bool isContent);

// PersonText is the person construct's name and e-mail address: "\"name\" <address>" when
// both are given, otherwise whichever is.
std::string PersonText(TXmlNode element);

} // namespace qs
