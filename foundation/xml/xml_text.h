// foundation/xml/xml_text.h: making model text safe to put into an XML tree or stream.
//
// XML 1.0 allows only some characters; text from feeds and users may hold anything. What
// the service writes is therefore cleaned first, so that no output it produces is
// malformed.
#pragma once

#include <string>
#include <string_view>

namespace qs {

// IsXmlChar is true for the characters that XML 1.0 allows in a document.
bool IsXmlChar(char32_t c);

// SanitizeXmlText returns text with malformed UTF-8 replaced by U+FFFD and characters that
// XML 1.0 does not allow (C0 controls other than tab, line feed and carriage return, lone
// surrogates, U+FFFE and U+FFFF) dropped.
std::string SanitizeXmlText(std::string_view text);

} // namespace qs
