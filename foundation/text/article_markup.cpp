// foundation/text/article_markup.cpp: link detection, quote levels and article markup.
#include "foundation/text/article_markup.h"

#include "foundation/text/text_util.h"

#include <vector>

namespace qs {
namespace {

bool IsAlnum(char c) {
  // Only ASCII letters and digits count, whatever the locale.
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool InSet(char c, std::string_view extra) {
  return IsAlnum(c) || extra.find(c) != std::string_view::npos;
}

// Characters that may precede a web address's anchor.
bool IsUrlLeadChar(char c) {
  // Used to extend an address to the left of its anchor, for example over "http" before "://".
  return InSet(c, "&+-./:;=?@");
}

// Characters of a web address after its anchor: "!" to "Z", "_", "a" to "z", "~", but never
// a quote or an angle bracket.
bool IsUrlChar(char c) {
  if (c == '"' || c == '<' || c == '>')
    return false;
  // The range '!' to 'Z' covers digits, upper case and most punctuation; '[', '\\', ']', '^', '`',
  // '{', '|' and '}' fall outside it.
  return (c >= '!' && c <= 'Z') || c == '_' || (c >= 'a' && c <= 'z') || c == '~';
}

bool IsMailChar(char c) {
  return InSet(c, "_~$+-.:=?@");
}
bool IsMailLastChar(char c) {
  // Checked only for the last character of a line.
  return InSet(c, "_~$+-@");
}

// FreeText marks the positions of a line that lie outside added markup: neither inside a
// placeholder tag nor inside the text of a link added earlier.
std::vector<bool> FreeText(std::string_view line) {
  std::vector<bool> free(line.size(), true);
  bool inTag = false, inLink = false;
  for (size_t i = 0; i < line.size(); ++i) {
    if (line[i] == kTagOpen) {
      inTag = true;
      const std::string_view rest = line.substr(i + 1);
      if (rest.starts_with("a "))
        inLink = true;
      else if (rest.starts_with("/a"))
        inLink = false;
    }
    // Set before inTag is cleared, so the closing character of a tag is not free either; the tags
    // of "</a" are inside a tag and so not free.
    free[i] = !inTag && !inLink;
    if (line[i] == kTagClose)
      inTag = false;
  }
  return free;
}

size_t FindFree(std::string_view line, const std::vector<bool>& free, std::string_view needle) {
  // Returns the first occurrence at a free position, skipping matches inside markup.
  for (size_t at = line.find(needle); at != std::string_view::npos; at = line.find(needle, at + 1))
    if (free[at])
      return at;
  return std::string_view::npos;
}

// WrapLink surrounds line[start, end) with a link to href.
void WrapLink(std::string& line, size_t start, size_t end, std::string_view href,
              std::string_view extraAttributes) {
  std::string escaped;
  // '&' becomes "&amp;" inside the attribute value.
  for (const char c : href)
    escaped += c == '&' ? std::string_view("&amp;") : std::string_view(&c, 1);
  // The end is inserted first so that start still points where it did.
  line.insert(end, std::string{kTagOpen} + "/a" + kTagClose);
  line.insert(start, std::string{kTagOpen} + "a href=\"" + escaped + "\"" +
                         std::string(extraAttributes) + kTagClose);
}

void AppendColoured(std::string& out, const std::string& line, const std::string& colour) {
  out += kTagOpen;
  out += "font color=\"" + colour + "\"";
  out += kTagClose;
  out += line;
  out += kTagOpen;
  out += "/font";
  out += kTagClose;
  out += "\r\n";
}

} // namespace

void LinkifyUrl(std::string& line) {
  static constexpr std::string_view kAnchors[] = {
      "://", "www.", "ftp.", "http:", "ftp:", "file:", "gopher:", "wais:"};
  const std::vector<bool> free = FreeText(line);
  size_t anchor = std::string::npos;
  for (const std::string_view a : kAnchors)
    if ((anchor = FindFree(line, free, a)) != std::string::npos)
      break;
  if (anchor == std::string::npos)
    return;
  size_t start = anchor;
  while (start > 0 && IsUrlLeadChar(line[start - 1]))
    --start;
  size_t end = anchor;
  while (end < line.size() && IsUrlChar(line[end]))
    ++end;
  while (end > start && !IsAlnum(line[end - 1]) && line[end - 1] != '/')
    --end;
  const std::string candidate = line.substr(start, end - start);
  if (candidate.find('.') == std::string::npos)
    return;
  const bool hasScheme = candidate.find("://") != std::string::npos;
  WrapLink(line, start, end, hasScheme ? candidate : "http://" + candidate, " target=\"_blank\"");
}

void LinkifyMailAndNews(std::string& line) {
  const std::vector<bool> free = FreeText(line);
  size_t anchor = FindFree(line, free, "mailto:");
  if (anchor == std::string::npos)
    anchor = FindFree(line, free, "news:");
  if (anchor == std::string::npos)
    anchor = FindFree(line, free, "@");
  if (anchor == std::string::npos)
    return;
  size_t start = anchor;
  while (start > 0 && IsMailChar(line[start - 1]))
    --start;
  size_t end = anchor;
  // Stops one short of the line's end; the last character is checked on its own with the narrower
  // IsMailLastChar set.
  while (end + 1 < line.size() && IsMailChar(line[end]))
    ++end;
  if (end + 1 == line.size() && IsMailLastChar(line[end]))
    ++end;
  // An address with nothing before its "@" is not linked.
  if (line[start] == '@')
    return;
  while (end > start && line[end - 1] == '.')
    --end;
  const std::string candidate = line.substr(start, end - start);
  if (candidate.find('.') == std::string::npos)
    return;
  // A colon means "mailto:" or "news:" is already part of the address.
  const bool hasScheme = candidate.find(':') != std::string::npos;
  WrapLink(line, start, end, hasScheme ? candidate : "mailto:" + candidate, "");
}

int QuoteLevel(std::string_view line, TQuoteState& state) {
  const size_t gt = line.find('>');
  // The '>' must be at index 0 to 9.
  if (gt == std::string_view::npos || gt >= 10)
    return 0;
  size_t end = gt + 1;
  while (end < line.size() && line[end] == '>')
    ++end;
  // For "Bob> hi" the prefix is "Bob>"; for "> > x" it is ">", since only '>' characters directly
  // after the first one are added.
  const std::string_view prefix = line.substr(0, end);
  if (prefix.find('<') != std::string_view::npos)
    return 0;
  // The counter starts at 0, and the first prefix differs from the empty one, so the first quote
  // block gets level 2, the next level 3, then level 1. Unquoted lines do not reset LastPrefix, so
  // a later block with the same prefix keeps its level.
  if (prefix != state.LastPrefix) {
    state.LastPrefix = std::string(prefix);
    state.Counter = (state.Counter + 1) % 3;
  }
  return state.Counter + 1;
}

TMarkedText ArticleToMarkedText(std::string_view article, const TPalette& palette) {
  // Placeholders in the article itself would turn into markup: they are dropped first.
  std::string text;
  text.reserve(article.size());
  for (const char c : article)
    if (c != kTagOpen && c != kTagClose)
      text += c;

  TMarkedText out;
  TQuoteState quotes;
  bool signature = false;
  size_t pos = 0;
  while (pos < text.size()) {
    // CR LF counts as one break and a lone CR or LF as one each; "a\r\n\r\nb" gives the lines "a",
    // "" and "b".
    size_t eol = text.find_first_of("\r\n", pos);
    if (eol == std::string::npos)
      eol = text.size();
    std::string line = text.substr(pos, eol - pos);
    pos = eol;
    if (pos < text.size())
      pos += text.compare(pos, 2, "\r\n") == 0 ? 2 : 1;

    const int level = QuoteLevel(line, quotes);
    // A quoted line ends a signature; the "--" line itself is already in the footer colour.
    if (level > 0)
      signature = false;
    else if (TrimmedHtmlText(line) == "--")
      signature = true;
    LinkifyUrl(line);
    LinkifyMailAndNews(line);
    if (level > 0)
      AppendColoured(out.Text, line, PaletteColor(palette, "QUOTE" + std::to_string(level)));
    else if (signature)
      AppendColoured(out.Text, line, PaletteColor(palette, "FOOTER"));
    else
      out.Text += line + "\r\n";
  }
  return out;
}

} // namespace qs
