// foundation/text/html_text.h: conversions between HTML and plain text.
//
// Tags are stripped, entity and character references decoded, and plain text escaped for
// HTML. Markup that a helper adds to plain text before escaping travels as TMarkedText,
// whose placeholders (character 1 for "<", character 2 for ">") become real brackets only
// when that type is converted; plain text never turns into markup.
#pragma once

#include <string>
#include <string_view>

namespace qs {

inline constexpr char kTagOpen = '\x01';
inline constexpr char kTagClose = '\x02';

// TMarkedText is plain text in which kTagOpen and kTagClose stand for the brackets of tags
// added by the program (links, quote colours). Only helpers that add such markup build it.
struct TMarkedText {
  std::string Text;
};

// StripTags removes every run from "<" to the next ">" inclusive. A "<" opens such a run
// only when a letter, "/", "!" or "?" follows it (as in HTML), so "3 < 5" survives; an
// unclosed run keeps its text, and a ">" outside a run is kept.
std::string StripTags(std::string_view html);

// DecodeEntities replaces named references of the program's entity table (matched
// case-sensitively; "&nbsp;" gives a plain blank) and numeric references ("&#65;",
// "&#x41;", "&#$41;"). A numeric reference naming no valid character (0, a surrogate, above
// U+10FFFF) gives U+FFFD; unknown names, unreadable numbers and "&" without ";" stay as
// written. Runs in linear time.
std::string DecodeEntities(std::string_view text);

// HtmlToText is StripTags followed by DecodeEntities.
std::string HtmlToText(std::string_view html);

// TrimmedHtmlText is HtmlToText without the white space at both ends: a title or a preview
// that may hold markup, as it is shown.
std::string TrimmedHtmlText(std::string_view html);

// TextToHtml escapes plain text for HTML: line breaks (CR LF, LF or CR) become "<br/>\r\n"
// ("\r\n" when preformatted), a blank followed by another blank becomes "&nbsp;" unless
// preformatted, and " & < > ©" become references. Placeholder characters in plain text are
// dropped. The TMarkedText overload turns placeholders into brackets and leaves the text
// between them (the inside of a tag) unescaped.
std::string TextToHtml(std::string_view text, bool preformatted);
std::string TextToHtml(const TMarkedText& marked, bool preformatted);

// EscapeMarkup references the five characters that carry markup (& < > " ') so that a text
// is safe inside an HTML element or attribute value; nothing else changes.
std::string EscapeMarkup(std::string_view text);

// ExtractBody returns what lies between the opening body tag (found without regard to
// case) and "</body"; a document without "<body" is returned unchanged.
std::string ExtractBody(std::string_view document);

} // namespace qs
