// presentation/page_highlight.cpp: marking terms outside tags, and reading a page file back
// in the encoding its kind was written in.
#include "presentation/page_highlight.h"

#include "foundation/base/ansi_code_page.h"
#include "foundation/base/unicode.h"
#include "foundation/text/html_text.h"
#include "foundation/text/text_file.h"

#include <unicode/uchar.h>

#include <cstring>
#include <optional>

namespace qs {
namespace {

// Both mark strings are plain ASCII; MarkTerm decodes them to UTF-32 once per call.
constexpr char kMarkOpen[] = "<span style=\"background: yellow;\">";
constexpr char kMarkClose[] = "</span>";
// The longest entity reference looked at after a term ("&thetasym;", "&#x1F600;").
constexpr size_t kLongestEntity = 12;

std::u32string Decode(std::string_view utf8) {
  std::u32string text;
  // The reserve is an upper bound, because each code point takes at least one UTF-8 byte.
  text.reserve(utf8.size());
  for (size_t pos = 0; pos < utf8.size();) {
    text.push_back(DecodeUtf8(utf8, pos));
  }
  return text;
}

char32_t Fold(char32_t c, bool matchCase) {
  // The same folding is applied to the term (in MarkTerm) and to the text (in OccursAt), so folded
  // values are compared with each other; with matchCase the character is left as it is.
  return matchCase
             ? c
             : static_cast<char32_t>(u_foldCase(static_cast<UChar32>(c), U_FOLD_CASE_DEFAULT));
}

bool IsDelimiter(char32_t c) {
  const auto code = static_cast<UChar32>(c);
  // u_isUWhiteSpace is the Unicode White_Space property, which also covers the no-break space, so
  // "&nbsp;" after a term ends a word.
  return u_isUWhiteSpace(code) || u_ispunct(code) || c == 0x85 || c == 0xAD;
}

// CharacterAt is the character at pos, an entity reference standing for the character it
// names; nullopt at the end of the text.
std::optional<char32_t> CharacterAt(const std::u32string& text, size_t pos) {
  if (pos >= text.size()) {
    return std::nullopt;
  }
  if (text[pos] == U'&') {
    const size_t end = text.find(U';', pos);
    // The ampersand counts as an entity only if ';' lies at most 12 positions after it;
    // "&thetasym;" is 9 apart.
    if (end != std::u32string::npos && end - pos <= kLongestEntity) {
      std::string reference;
      for (size_t i = pos; i <= end; ++i) {
        AppendUtf8(reference, text[i]);
      }
      const std::string decoded = DecodeEntities(reference);
      // If DecodeEntities leaves the reference unchanged, as it does for an unknown name, the '&'
      // itself is returned. Otherwise only the first decoded character is returned.
      if (decoded != reference && !decoded.empty()) {
        size_t first = 0;
        return DecodeUtf8(decoded, first);
      }
    }
  }
  return text[pos];
}

bool OccursAt(const std::u32string& text, size_t pos, const std::u32string& term, bool matchCase) {
  // The caller keeps pos within the text, so the subtraction does not wrap. Only the text is
  // folded here; term must already be folded.
  if (text.size() - pos < term.size()) {
    return false;
  }
  for (size_t i = 0; i < term.size(); ++i) {
    if (Fold(text[pos + i], matchCase) != term[i]) {
      return false;
    }
  }
  return true;
}

std::u32string MarkTerm(const std::u32string& text, std::u32string term, int flags) {
  const bool matchCase = (flags & kMatchCase) != 0;
  const bool wholeWords = (flags & kWholeWords) != 0;
  for (char32_t& c : term) {
    c = Fold(c, matchCase);
  }
  const std::u32string open = Decode(kMarkOpen);
  const std::u32string close = Decode(kMarkClose);
  std::u32string out;
  out.reserve(text.size());
  // depth is the number of '<' seen minus the '>' that closed them. Matching happens only at depth
  // 0, so tag names and attributes are never marked. In "<b>cat</b>", depth is 1 through "b",
  // returns to 0 at '>', and then "cat" matches.
  int depth = 0;
  for (size_t pos = 0; pos < text.size();) {
    const char32_t c = text[pos];
    // '<' raises depth before the match check, so a term that starts with '<' can never match.
    if (c == U'<') {
      ++depth;
    }
    if (depth == 0 && OccursAt(text, pos, term, matchCase)) {
      // The occurrence is copied from the text rather than from the term, so the page's own letter
      // case is kept inside the span.
      const std::u32string_view occurrence(text.data() + pos, term.size());
      const std::optional<char32_t> after = CharacterAt(text, pos + term.size());
      // The character before an occurrence is tested as it stands, while the one after it goes
      // through CharacterAt, so an entity reference after the term counts as the character it
      // names.
      const bool word = !wholeWords || ((pos == 0 || IsDelimiter(text[pos - 1])) &&
                                        (!after || IsDelimiter(*after)));
      if (word) {
        out += open;
        out += occurrence;
        out += close;
      } else {
        out += occurrence;
      }
      // A rejected occurrence is still skipped as a whole, so overlaps are not tried: "aa" in
      // "aaa" matches at 0 and then sees only the single "a".
      pos += term.size();
      continue;
    }
    out.push_back(c);
    // A '>' outside any tag leaves depth at 0 and is kept as text.
    if (c == U'>' && depth > 0) {
      --depth;
    }
    ++pos;
  }
  return out;
}

std::string Encode(const std::u32string& text) {
  std::string out;
  out.reserve(text.size());
  for (const char32_t c : text) {
    AppendUtf8(out, c);
  }
  return out;
}

std::u16string Utf16LittleEndian(std::string_view bytes) {
  // The low byte comes first; an odd trailing byte is dropped by the integer division.
  std::u16string text(bytes.size() / 2, u'\0');
  for (size_t i = 0; i < text.size(); ++i) {
    text[i] = static_cast<char16_t>(static_cast<unsigned char>(bytes[2 * i]) |
                                    (static_cast<unsigned char>(bytes[2 * i + 1]) << 8));
  }
  return text;
}

// The encodings a page file can be read back in.
enum class TFileEncoding { Utf8, Utf8Mark, Utf16Mark, CodePage };

std::optional<TFileEncoding> EncodingOf(std::string_view bytes, TContentKind kind) {
  const bool utf16Mark = bytes.starts_with("\xFF\xFE");
  // A Document is always read as UTF-8 without a mark. Ready HTML is read only when it starts with
  // FF FE. None, Address and any other kind give nullopt.
  switch (kind) {
  case TContentKind::Document:
    return TFileEncoding::Utf8;
  case TContentKind::Html:
    return utf16Mark ? std::optional(TFileEncoding::Utf16Mark) : std::nullopt;
  case TContentKind::StoredPage:
    // A stored page is tested in this order: UTF-8 mark, UTF-16 little-endian mark, big-endian
    // mark (refused), and then either valid UTF-8 or the ANSI code page.
    if (bytes.starts_with("\xEF\xBB\xBF")) {
      return TFileEncoding::Utf8Mark;
    }
    if (utf16Mark) {
      return TFileEncoding::Utf16Mark;
    }
    if (bytes.starts_with("\xFE\xFF")) {
      return std::nullopt; // big-endian pages are rare; left unmarked rather than damaged
    }
    return IsValidUtf8(bytes) ? TFileEncoding::Utf8 : TFileEncoding::CodePage;
  default:
    return std::nullopt;
  }
}

} // namespace

std::string HighlightTerms(std::string_view html, const std::vector<TKeyword>& terms, int flags) {
  // Terms are applied one after another to the text already marked. A later term can therefore
  // match inside an earlier span's text, which stays at depth 0, but never inside its tags.
  std::u32string text = Decode(html);
  for (const TKeyword& term : terms) {
    // Terms with a negative Sign and empty terms are skipped. This also keeps an empty term away
    // from MarkTerm, where it would never advance pos.
    if (term.Sign >= 0 && !term.Text.empty()) {
      text = MarkTerm(text, Decode(term.Text), flags);
    }
  }
  return Encode(text);
}

bool HighlightPageFile(const std::filesystem::path& file, TContentKind kind,
                       const std::vector<TKeyword>& terms, int flags) {
  const std::string bytes = ReadFileText(file);
  // An encoding that cannot be told leaves the file unread, unchanged and reported as false.
  const std::optional<TFileEncoding> encoding = EncodingOf(bytes, kind);
  if (!encoding) {
    return false;
  }
  std::string text;
  switch (*encoding) {
  case TFileEncoding::Utf8:
    text = bytes;
    break;
  case TFileEncoding::Utf8Mark:
    // The 3-byte UTF-8 mark is removed before marking and restored when the file is written.
    text = bytes.substr(3);
    break;
  case TFileEncoding::Utf16Mark:
    text = Utf16ToUtf8(Utf16LittleEndian(std::string_view(bytes).substr(2)));
    break;
  case TFileEncoding::CodePage:
    text = AnsiToUtf8(bytes);
    break;
  }
  const std::string marked = HighlightTerms(text, terms, flags);
  // With no occurrence the text comes back unchanged, and the file is not rewritten.
  if (marked == text) {
    return false;
  }
  switch (*encoding) {
  case TFileEncoding::Utf8:
    WriteFileText(file, marked, true);
    break;
  case TFileEncoding::Utf8Mark:
    WriteFileText(file, "\xEF\xBB\xBF" + marked, true);
    break;
  case TFileEncoding::Utf16Mark:
    // This is the same call WriteContentPage uses for ready HTML.
    WriteFileUnicode(file, marked);
    break;
  case TFileEncoding::CodePage:
    // A code-page page goes back through Utf8ToAnsi, so it ends up in the same code page it was
    // read in.
    WriteFileText(file, Utf8ToAnsi(marked), true);
    break;
  }
  return true;
}

} // namespace qs
