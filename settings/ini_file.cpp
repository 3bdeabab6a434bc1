// settings/ini_file.cpp: parsing and writing the settings file form, with its quoting rules.
// The layout and the quoting rules are described in ini_file.h.
#include "settings/ini_file.h"

#include "foundation/base/ansi_code_page.h"
#include "foundation/base/format.h"
#include "foundation/base/unicode.h"

#include <algorithm>
#include <optional>

namespace qs {
namespace {

// The UTF-8 byte-order mark. Parse drops it only at the very start of the bytes, so the same bytes
// later in the file are read as text.
constexpr std::string_view kBom = "\xEF\xBB\xBF";

// Only space and tab count as blanks. Other whitespace, such as a form feed, is kept, and
// NeedsQuotes then forces quotes for it as a control byte.
bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}

std::string_view Trim(std::string_view text) {
  while (!text.empty() && IsBlank(text.front()))
    text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back()))
    text.remove_suffix(1);
  return text;
}

// ASCII only, so names that differ just in the case of non-ASCII letters stay different names.
char LowerAscii(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Returns -1 for a non-hex character, which Unquote treats as a malformed \x escape. Both letter
// cases are accepted, so \xff and \xFF read the same.
int HexDigit(char c) {
  if (c >= '0' && c <= '9')
    return c - '0';
  c = LowerAscii(c);
  if (c >= 'a' && c <= 'f')
    return c - 'a' + 10;
  return -1;
}

// Selects the quoting rules in NeedsQuotes. Keys have the most, because a key line is split at its
// first "=" and a leading ";", "#" or "[" would turn it into a comment or section line.
enum class TTextRole { Value, Key, Section };

// Decides whether text would read back differently in the plain form. An empty value stays plain
// ("Key=" reads back as empty), but an empty key or section name is written as "" because a plain
// empty one is rejected when parsing. A leading quote forces quotes for every role, since plain
// text starting with one may be taken for quoted text.
bool NeedsQuotes(std::string_view text, TTextRole role) {
  if (text.empty())
    return role != TTextRole::Value;
  if (IsBlank(text.front()) || IsBlank(text.back()) || text.front() == '"')
    return true;
  if (!IsValidUtf8(text))
    return true;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F)
      return true;
  }
  // "=" matters only in keys: a value is everything after the first "=", and a section name ends
  // at the last "]".
  if (role == TTextRole::Key) {
    const char first = text.front();
    if (first == ';' || first == '#' || first == '[' || text.find('=') != std::string_view::npos)
      return true;
  }
  return false;
}

// Quote writes text between double quotes with backslash escapes. Bytes that do not form
// UTF-8 are written as \xHH so that the written file is always valid UTF-8.
std::string Quote(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out = "\"";
  size_t pos = 0;
  while (pos < text.size()) {
    const char c = text[pos];
    const auto byte = static_cast<unsigned char>(c);
    // A byte of 0x80 or more is copied as it is only when it starts a well-formed UTF-8 sequence;
    // otherwise it falls through to the escapes below.
    if (byte >= 0x80) {
      size_t next = pos;
      const char32_t cp = DecodeUtf8(text, next);
      // A replacement character from DecodeUtf8 is taken to mark bytes that did not decode, unless
      // the three bytes really are that character's own encoding.
      const bool genuine = cp != kReplacementChar || text.substr(pos, 3) == "\xEF\xBF\xBD";
      if (genuine) {
        out.append(text.substr(pos, next - pos));
        pos = next;
        continue;
      }
    }
    // Single bytes go through the escapes below, which are exactly the ones Unquote reads back.
    // For example, the bytes a, 0x80 and a double quote become "a\x80\"" with the surrounding
    // quotes.
    ++pos;
    switch (c) {
    case '\\':
      out += "\\\\";
      break;
    case '"':
      out += "\\\"";
      break;
    case '\n':
      out += "\\n";
      break;
    case '\r':
      out += "\\r";
      break;
    case '\t':
      out += "\\t";
      break;
    default:
      // Control bytes, DEL and stray bytes of 0x80 or more become \xHH in upper-case hex, e.g.
      // byte 0x1B gives \x1B.
      if (byte < 0x20 || byte >= 0x7F) {
        out += "\\x";
        out += kHex[byte >> 4];
        out += kHex[byte & 0xF];
      } else {
        out += c;
      }
    }
  }
  out += '"';
  return out;
}

// Plain text is written only when NeedsQuotes finds it reads back the same. The value C:\Temp
// stays plain, while " x" is written quoted because Parse trims blanks around plain values.
std::string Encode(std::string_view text, TTextRole role) {
  return NeedsQuotes(text, role) ? Quote(text) : std::string(text);
}

// Unquote reads a quoted text at the start of `text` and advances `text` past the closing
// quote; nullopt when the text is not a well-formed quoted text.
std::optional<std::string> Unquote(std::string_view& text) {
  // Scanning starts after the opening quote. `text` is advanced only on success, so on nullopt the
  // caller still holds the untouched input.
  if (text.empty() || text.front() != '"')
    return std::nullopt;
  std::string out;
  size_t pos = 1;
  while (pos < text.size()) {
    const char c = text[pos++];
    // The first unescaped quote closes the text; anything after it stays in `text` for the caller
    // to check.
    if (c == '"') {
      text.remove_prefix(pos);
      return out;
    }
    if (c != '\\') {
      out += c;
      continue;
    }
    // A backslash as the last byte means the closing quote is missing.
    if (pos >= text.size())
      return std::nullopt;
    const char e = text[pos++];
    switch (e) {
    case '\\':
    case '"':
      out += e;
      break;
    case 'n':
      out += '\n';
      break;
    case 'r':
      out += '\r';
      break;
    case 't':
      out += '\t';
      break;
    // Exactly two hex digits are required: "\x4" followed by the closing quote fails because the
    // quote is not a hex digit.
    case 'x': {
      if (pos + 2 > text.size())
        return std::nullopt;
      const int high = HexDigit(text[pos]);
      const int low = HexDigit(text[pos + 1]);
      if (high < 0 || low < 0)
        return std::nullopt;
      out += static_cast<char>(high * 16 + low);
      pos += 2;
      break;
    }
    // Any other escape, such as \T, makes the whole text malformed, and DecodeValue then keeps it
    // as a literal value.
    default:
      return std::nullopt;
    }
  }
  // Reached when the input ends before a closing quote.
  return std::nullopt;
}

// UnquoteWhole reads a quoted text that must fill `text` up to trailing blanks.
std::optional<std::string> UnquoteWhole(std::string_view text) {
  // Rejects text like "a" b, where something other than blanks follows the closing quote.
  std::optional<std::string> result = Unquote(text);
  if (!result || !Trim(text).empty())
    return std::nullopt;
  return result;
}

// DecodeValue is a value as written after "=": a well-formed quoted text is unescaped, anything
// else is taken literally.
std::string DecodeValue(std::string_view raw) {
  // Examples: "a\tb" gives a, tab, b. "C:\Temp" fails on the \T escape and is kept with its
  // quotes. "x" y fails on the trailing y and is kept as written.
  if (std::optional<std::string> quoted = UnquoteWhole(raw))
    return *std::move(quoted);
  return std::string(raw);
}

// The key is already unquoted. Rest is a trimmed view into the parsed line, so it must be used
// while that line's storage still exists.
struct TParsedKey {
  std::string Key;
  std::string_view Rest; // what follows the "="
};

// Expects a trimmed, non-empty line (front() is read unchecked), which is what Parse passes. A
// quoted key may hold "=": "a=b" = 1 gives key a=b and rest 1. A plain key is split at the first
// "=", so Path = x=y gives key Path and rest x=y. Sets `problem` only when returning nullopt.
std::optional<TParsedKey> ParseKeyLine(std::string_view line, std::string& problem) {
  if (line.front() == '"') {
    std::string_view rest = line;
    std::optional<std::string> key = Unquote(rest);
    rest = Trim(rest);
    if (!key || rest.empty() || rest.front() != '=') {
      problem = "malformed quoted key";
      return std::nullopt;
    }
    return TParsedKey{*std::move(key), Trim(rest.substr(1))};
  }
  const size_t equals = line.find('=');
  if (equals == std::string_view::npos) {
    problem = "no \"=\" in a value line";
    return std::nullopt;
  }
  const std::string_view key = Trim(line.substr(0, equals));
  if (key.empty()) {
    problem = "value without a key";
    return std::nullopt;
  }
  return TParsedKey{std::string(key), Trim(line.substr(equals + 1))};
}

// Called on a trimmed line starting with "[", which must end with "]". Blanks inside the brackets
// are trimmed, so "[ Main ]" names Main. "[ ]" and "[abc" are rejected, and a quoted name must
// fill the brackets.
std::optional<std::string> ParseSectionLine(std::string_view line) {
  if (line.size() < 2 || line.back() != ']')
    return std::nullopt;
  const std::string_view inner = Trim(line.substr(1, line.size() - 2));
  if (!inner.empty() && inner.front() == '"')
    return UnquoteWhole(inner);
  if (inner.empty())
    return std::nullopt;
  return std::string(inner);
}

} // namespace

// Lengths must match first, so a prefix never compares equal; only ASCII letters fold.
bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return LowerAscii(x) == LowerAscii(y);
         });
}

TIniFile TIniFile::Parse(std::string_view bytes) {
  TIniFile file;
  // The byte-order mark is checked once, before the first line.
  if (bytes.starts_with(kBom))
    bytes.remove_prefix(kBom.size());

  // Points into fSections. It is reassigned after every push_back there, so a reallocation never
  // leaves it on a stale element.
  TSection* current = nullptr;
  bool skippingSection = false; // after a damaged section line, until the next good one
  // Counts every physical line, blank and comment lines included, so "line N" in Problems matches
  // the line a text editor shows.
  size_t lineNumber = 0;
  while (!bytes.empty()) {
    ++lineNumber;
    // When no "\n" is left, substr and remove_prefix take the rest, so a last line without a line
    // end is still read.
    const size_t end = bytes.find('\n');
    std::string_view rawLine = bytes.substr(0, end);
    bytes.remove_prefix(end == std::string_view::npos ? bytes.size() : end + 1);
    if (rawLine.ends_with('\r'))
      rawLine.remove_suffix(1);

    std::string converted;
    // The check is per line: in a file mixing UTF-8 lines with code-page lines, only the code-page
    // lines are converted.
    if (!IsValidUtf8(rawLine)) {
      converted = AnsiToUtf8(rawLine);
      rawLine = converted;
    }
    const std::string_view line = Trim(rawLine);
    // Comment lines are dropped before the NUL check, so a NUL inside a comment is not reported.
    if (line.empty() || line.front() == ';' || line.front() == '#')
      continue;

    auto report = [&](const std::string& reason) {
      file.fProblems.push_back(Format("line %zu: %s", lineNumber, reason.c_str()));
    };
    if (line.find('\0') != std::string_view::npos) {
      report("NUL byte");
      continue;
    }

    if (line.front() == '[') {
      std::optional<std::string> name = ParseSectionLine(line);
      if (!name) {
        report("malformed section name");
        // Values after a damaged section line are dropped with their own reason rather than added
        // to the section before it.
        current = nullptr;
        skippingSection = true;
        continue;
      }
      skippingSection = false;
      // A section name seen again, in any case, continues the earlier section and keeps the case
      // of its first spelling. Its keys then join the duplicate check below.
      current = file.FindSection(*name);
      if (current == nullptr) {
        file.fSections.push_back(TSection{*std::move(name), {}});
        current = &file.fSections.back();
      }
      continue;
    }

    std::string problem;
    std::optional<TParsedKey> parsed = ParseKeyLine(line, problem);
    if (!parsed) {
      report(problem);
      continue;
    }
    if (current == nullptr) {
      report(skippingSection ? "value under a malformed section name"
                             : "value before the first section");
      continue;
    }
    // Case-insensitive: "Width" after "width" is a repeated key, and the first value read is the
    // one kept.
    const bool duplicate =
        std::any_of(current->Values.begin(), current->Values.end(),
                    [&](const auto& value) { return EqualsIgnoreCase(value.first, parsed->Key); });
    if (duplicate) {
      report("repeated key \"" + parsed->Key + "\"");
      continue;
    }
    current->Values.emplace_back(std::move(parsed->Key), DecodeValue(parsed->Rest));
  }
  return file;
}

// Sections are separated by a blank line. The output ends with "\n", or is empty when there are no
// sections.
std::string TIniFile::Serialize() const {
  std::string out;
  for (const TSection& section : fSections) {
    if (!out.empty())
      out += '\n';
    out += '[';
    out += Encode(section.Name, TTextRole::Section);
    out += "]\n";
    for (const auto& [key, value] : section.Values) {
      out += Encode(key, TTextRole::Key);
      out += '=';
      out += Encode(value, TTextRole::Value);
      out += '\n';
    }
  }
  return out;
}

// Linear, case-insensitive search that returns the first match; Parse and Set add a section only
// when none matches.
TIniFile::TSection* TIniFile::FindSection(std::string_view section) {
  for (TSection& candidate : fSections)
    if (EqualsIgnoreCase(candidate.Name, section))
      return &candidate;
  return nullptr;
}

// Shares the search with the non-const overload, which only reads, so casting away const modifies
// nothing.
const TIniFile::TSection* TIniFile::FindSection(std::string_view section) const {
  return const_cast<TIniFile*>(this)->FindSection(section);
}

bool TIniFile::SectionExists(std::string_view section) const {
  return FindSection(section) != nullptr;
}

// Names come in file order, with the case of their first spelling.
std::vector<std::string> TIniFile::SectionNames() const {
  std::vector<std::string> names;
  names.reserve(fSections.size());
  for (const TSection& section : fSections)
    names.push_back(section.Name);
  return names;
}

// Empty both for a missing section and for a section without values.
std::vector<std::string> TIniFile::KeyNames(std::string_view section) const {
  std::vector<std::string> names;
  if (const TSection* found = FindSection(section))
    for (const auto& value : found->Values)
      names.push_back(value.first);
  return names;
}

const std::string* TIniFile::Find(std::string_view section, std::string_view key) const {
  const TSection* found = FindSection(section);
  if (found == nullptr)
    return nullptr;
  for (const auto& value : found->Values)
    if (EqualsIgnoreCase(value.first, key))
      return &value.second;
  return nullptr;
}

// A new section is appended at the end with `section` as spelled here, and a new key goes to the
// end of its section. Key names keep their first spelling: setting "WIDTH" over "Width" changes
// only the value.
void TIniFile::Set(std::string_view section, std::string_view key, std::string value) {
  TSection* found = FindSection(section);
  if (found == nullptr) {
    fSections.push_back(TSection{std::string(section), {}});
    found = &fSections.back();
  }
  for (auto& existing : found->Values) {
    if (EqualsIgnoreCase(existing.first, key)) {
      existing.second = std::move(value);
      return;
    }
  }
  found->Values.emplace_back(std::string(key), std::move(value));
}

// False when the section or key is missing. erase_if removes every match, though Parse and Set
// keep at most one.
bool TIniFile::DeleteKey(std::string_view section, std::string_view key) {
  TSection* found = FindSection(section);
  if (found == nullptr)
    return false;
  return std::erase_if(found->Values,
                       [&](const auto& value) { return EqualsIgnoreCase(value.first, key); }) > 0;
}

// Removes every case-insensitive match of this exact name; sections below it are not touched.
bool TIniFile::DeleteSection(std::string_view section) {
  return std::erase_if(fSections, [&](const TSection& candidate) {
           return EqualsIgnoreCase(candidate.Name, section);
         }) > 0;
}

} // namespace qs
