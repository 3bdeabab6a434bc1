// foundation/text/article_markup.h: links and quote colours for plain-text articles.
//
// A plain-text newsgroup article becomes marked text (see html_text.h): the first web
// address and the first mail or news address of each line become links, quoted lines take
// one of three quote colours, and the signature takes the footer colour. TextToHtml of the
// result gives the page.
#pragma once

#include "foundation/text/html_text.h"
#include "foundation/text/palette.h"

#include <string>
#include <string_view>

namespace qs {

// LinkifyUrl links the first web address of a line of marked text in place. Anchors are
// sought in the order "://", "www.", "ftp.", "http:", "ftp:", "file:", "gopher:", "wais:",
// outside existing markup; the address must contain a dot, trailing punctuation is left out
// of it, and "http://" is put in front of an address without a scheme. Quotes and angle
// brackets never belong to an address, so the link's attribute cannot be broken out of.
void LinkifyUrl(std::string& line);

// LinkifyMailAndNews links the first "mailto:", else "news:", else "@" address of a line of
// marked text in place, outside existing markup; "mailto:" is put in front of an address
// without a colon. Addresses starting with "@" or without a dot are not linked.
void LinkifyMailAndNews(std::string& line);

// TQuoteState follows the quote prefixes of one article; start each article afresh.
struct TQuoteState {
  std::string LastPrefix;
  int Counter = 0; // 0 to 2
};

// QuoteLevel is 0 for an unquoted line, else 1 to 3: a ">" within the first ten characters
// starts a quote prefix (the text up to it and every ">" right after it, which must contain
// no "<"); each change of prefix moves to the next of the three levels, and the first
// quoted block of an article gets level 2.
int QuoteLevel(std::string_view line, TQuoteState& state);

// ArticleToMarkedText marks up a plain-text article line by line: quoted lines in their
// quote colour, every line from a "--" signature line to the next quoted line in the
// footer colour, links on each line. Lines end with CR LF.
TMarkedText ArticleToMarkedText(std::string_view article, const TPalette& palette);

} // namespace qs
