// foundation/text/html_normalizer.h: rewrites HTML with lower-case tags and quoted
// attributes, as blog servers and the compose window's source view expect it.
#pragma once

#include <string>
#include <string_view>

namespace qs {

// NormalizeHtmlTags reads HTML (UTF-8) tolerantly and writes it back: every start tag as
// "<name attr=\"value\">" with lower-case names, every end tag as "</name>", elements
// without content that HTML defines as void (br, img, hr, ...) as "<name ... />", text
// with "&", "<" and ">" escaped, script and style contents as they were. Comments,
// processing instructions and the document type are dropped. A fragment stays a fragment:
// no html or body element is added to it. Unclosed elements are closed.
std::string NormalizeHtmlTags(std::string_view html);

} // namespace qs
