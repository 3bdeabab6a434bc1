// presentation/page_highlight.h: marking search terms in a page shown by a browser frame.
//
// A frame that shows search results marks the terms in the page file it has written. The
// file is read back in the encoding it was written in (a transformed page as UTF-8, ready
// HTML as UTF-16 with its byte order mark, a stored page as its byte order mark or its bytes
// say), marked, and written again in that same encoding.
#pragma once

#include "foundation/text/keywords.h"
#include "presentation/content.h"

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace qs {

// Search flags of a highlighting.
inline constexpr int kMatchCase = 1;
inline constexpr int kWholeWords = 2;

// HighlightTerms wraps every occurrence of each term that is not excluded, outside tags, in
// <span style="background: yellow;">...</span>, keeping the letters as they stand in the
// page. Without kMatchCase letters are compared without case; with kWholeWords an occurrence
// counts only between white space, punctuation or the ends of the text (an entity reference
// right after it counts as the character it stands for). UTF-8 in and out.
std::string HighlightTerms(std::string_view html, const std::vector<TKeyword>& terms, int flags);

// HighlightPageFile marks the terms in a page file written for a content of the given kind,
// reading and writing it in the encoding of that kind. A stored page in no encoding this
// can tell is left as it is (false); so is a file without any occurrence.
bool HighlightPageFile(const std::filesystem::path& file, TContentKind kind,
                       const std::vector<TKeyword>& terms, int flags);

} // namespace qs
