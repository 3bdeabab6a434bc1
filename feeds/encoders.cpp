// feeds/encoders.cpp: table, None and UTF-8 encoders, the ".cp" reader and the global list.
#include "feeds/encoders.h"

#include "foundation/base/ansi_code_page.h"
#include "foundation/base/format.h"
#include "foundation/base/unicode.h"

#include <algorithm>
#include <charconv>
#include <fstream>
#include <sstream>

namespace qs {
namespace {

std::vector<std::unique_ptr<TEncoder>> BuiltInEncoders() {
  std::vector<std::unique_ptr<TEncoder>> list;
  // None is listed first, so it is the fallback that FindEncoder returns when no name matches.
  list.push_back(std::make_unique<TNoneEncoder>());
  list.push_back(std::make_unique<TUTF8Encoder>());
  return list;
}

std::vector<std::unique_ptr<TEncoder>>& GlobalEncoders() {
  // The list is built on first use; LoadEncoders replaces its contents.
  static std::vector<std::unique_ptr<TEncoder>> list = BuiltInEncoders();
  return list;
}

// Reads ".cp" tokens, keeping track of line ends for the tokens that take the rest of a line.
class TTokenReader {
public:
  explicit TTokenReader(std::string_view text) : fText(text) {}

  // Tokens are split on spaces, tabs, CR and LF; at the end of the text it returns false and
  // leaves token untouched.
  bool Next(std::string_view& token) {
    while (fPos < fText.size() && IsBlank(fText[fPos]))
      ++fPos;
    if (fPos == fText.size())
      return false;
    const size_t start = fPos;
    while (fPos < fText.size() && !IsBlank(fText[fPos]))
      ++fPos;
    token = fText.substr(start, fPos - start);
    return true;
  }

  std::string_view RestOfLine() {
    // find_first_of gives npos when no line end follows, and min clamps it to the text length; the
    // position stops at the line end, which the next Next skips.
    const size_t end = std::min(fText.find_first_of("\r\n", fPos), fText.size());
    std::string_view rest = fText.substr(fPos, end - fPos);
    fPos = end;
    while (!rest.empty() && IsBlank(rest.front()))
      rest.remove_prefix(1);
    while (!rest.empty() && IsBlank(rest.back()))
      rest.remove_suffix(1);
    return rest;
  }

  void Skip(int count) {
    std::string_view ignored;
    // Skipping stops early at the end of the text.
    for (int i = 0; i < count && Next(ignored); ++i) {
    }
  }

private:
  static bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

  std::string_view fText;
  size_t fPos = 0;
};

int ParseDecimal(std::string_view token, int fallback) {
  int value = 0;
  // The whole token must parse: "12" gives 12, while "12a", "" or an overflowing value give
  // fallback.
  const auto [end, error] = std::from_chars(token.data(), token.data() + token.size(), value);
  return error == std::errc() && end == token.data() + token.size() ? value : fallback;
}

} // namespace

TEncoder::TEncoder() {
  Reset();
}

void TEncoder::Reset() {
  Charset.clear();
  Aliases.clear();
  Bits = 8;
  // The table starts as the identity mapping, so byte b decodes to code point b.
  for (size_t b = 0; b < CodeTable.size(); ++b)
    CodeTable[b] = static_cast<char16_t>(b);
}

bool TEncoder::Matches(std::string_view name) const {
  if (EqualsNoCaseAscii(name, Charset))
    return true;
  return std::any_of(Aliases.begin(), Aliases.end(),
                     [&](const std::string& alias) { return EqualsNoCaseAscii(name, alias); });
}

std::string TEncoder::Decode(std::string_view bytes) const {
  std::string text;
  text.reserve(bytes.size());
  for (const char byte : bytes)
    AppendUtf8(text, CodeTable[static_cast<unsigned char>(byte)]);
  return text;
}

std::string TEncoder::Encode(std::string_view text) const {
  std::unordered_map<char32_t, char> reverse;
  // The map is rebuilt on every call. The descending loop lets lower bytes overwrite higher ones:
  // if 0x41 and 0xC1 both map to the same character, encoding writes 0x41.
  for (int b = 255; b >= 0; --b) // the first byte value wins
    reverse[CodeTable[static_cast<size_t>(b)]] = static_cast<char>(b);
  std::string bytes;
  bytes.reserve(text.size());
  for (size_t pos = 0; pos < text.size();) {
    // DecodeUtf8 advances pos past each character. The table holds 16-bit units, so characters
    // above U+FFFF never match and become '?'.
    const auto found = reverse.find(DecodeUtf8(text, pos));
    bytes += found == reverse.end() ? '?' : found->second;
  }
  return bytes;
}

TNoneEncoder::TNoneEncoder() {
  Charset = "None";
  Caption = "System Locale (none)";
  for (size_t b = 0; b < CodeTable.size(); ++b)
    CodeTable[b] = static_cast<char16_t>(AnsiToUnicode(static_cast<unsigned char>(b)));
}

std::string TNoneEncoder::Decode(std::string_view bytes) const {
  return AnsiToUtf8(bytes);
}

std::string TNoneEncoder::Encode(std::string_view text) const {
  return Utf8ToAnsi(text);
}

TUTF8Encoder::TUTF8Encoder() {
  Charset = "utf-8";
  Caption = "Universal (UTF-8)";
}

bool TUTF8Encoder::Matches(std::string_view name) const {
  // Only the charset name matches here; aliases are not consulted.
  return EqualsNoCaseAscii(name, "utf-8");
}

std::string TUTF8Encoder::Decode(std::string_view bytes) const {
  // Valid UTF-8 is returned unchanged; anything else goes through a UTF-16 round trip.
  return IsValidUtf8(bytes) ? std::string(bytes) : Utf16ToUtf8(Utf8ToUtf16(bytes));
}

std::string TUTF8Encoder::Encode(std::string_view text) const {
  // Encoding to UTF-8 is the same normalisation as decoding.
  return Decode(text);
}

TUnicodeNames ReadUnicodeNames(const std::filesystem::path& file) {
  TUnicodeNames names;
  std::ifstream in(file);
  std::string line;
  // A missing file yields an empty map. Each line needs a name and a hex value, and extra fields
  // are ignored.
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    std::string name, hex;
    if (!(fields >> name >> hex))
      continue;
    uint32_t value = 0;
    const auto [end, error] = std::from_chars(hex.data(), hex.data() + hex.size(), value, 16);
    // Values that fail to parse or exceed 0x10FFFF are skipped; for a duplicate name, emplace
    // keeps the first entry.
    if (error == std::errc() && end == hex.data() + hex.size() && value <= 0x10FFFF)
      names.emplace(name, value);
  }
  return names;
}

std::unique_ptr<TEncoder> ParseCodePage(std::string_view text, const TUnicodeNames& names) {
  auto encoder = std::make_unique<TEncoder>();
  TTokenReader reader(text);
  // Each value token fills the next slot. Because position is 8-bit, a 257th value wraps around
  // and overwrites slot 0.
  uint8_t position = 0;
  const auto put = [&](char32_t value) {
    encoder->CodeTable[position++] = char16_t(value);
  };
  std::string_view token;
  while (reader.Next(token)) {
    if (token == "&caption") {
      encoder->Caption = std::string(reader.RestOfLine());
    } else if (token == "&rem") {
      reader.RestOfLine();
    } else if (token == "&charset" || token == "&alias" || token == "&bits" || token == "&code") {
      std::string_view value;
      // A directive missing its value ends parsing, and the table filled so far is kept.
      if (!reader.Next(value))
        break;
      if (token == "&charset")
        encoder->Charset = std::string(value);
      else if (token == "&alias")
        encoder->Aliases.emplace_back(value);
      else if (token == "&bits")
        encoder->Bits = ParseDecimal(value, 8);
      else
        position = static_cast<uint8_t>(ParseDecimal(value, 8));
    } else if (token == "&g0esc" || token == "&g1esc" || token == "&g2esc" || token == "&g3esc" ||
               token == "&c0esc" || token == "&c1esc") {
      // These escape directives and their arguments are read and discarded.
      reader.Skip(1);
    } else if (token == "&code2") {
      reader.Skip(2);
    } else if (token == "&codex") {
      reader.Skip(5);
    } else if (token == "??" || token == "__") {
      put(U'_');
    } else if (const auto named = names.find(std::string(token)); named != names.end()) {
      // A named character above 0xFFFF consumes no slot, so the following value lands in the same
      // position.
      if (named->second <= 0xFFFF) // the table holds 16-bit units
        put(named->second);
    } else if (token.size() > 1 && token[0] == 'x') {
      uint32_t value = 0;
      const char* first = token.data() + 1;
      const char* last = token.data() + token.size();
      const auto [end, error] = std::from_chars(first, last, value, 16);
      if (error == std::errc() && end == last && value != 0xFFFE && value <= 0xFFFF)
        put(value);
    }
  }
  return encoder;
}

void LoadEncoders(const std::filesystem::path& folder) {
  // The list starts again from the built-ins, so code pages loaded earlier are dropped.
  std::vector<std::unique_ptr<TEncoder>> list = BuiltInEncoders();
  const TUnicodeNames names = ReadUnicodeNames(folder / "unicode.dat");
  std::error_code error;
  std::vector<std::filesystem::path> files;
  // The error_code overloads do not throw; a directory error simply ends the listing.
  for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end;
       it.increment(error))
    if (it->path().extension() == ".cp")
      files.push_back(it->path());
  // Sorting makes load order independent of directory order, so for a name shared by two files,
  // the file whose name sorts first wins in FindEncoder.
  std::sort(files.begin(), files.end());
  for (const auto& file : files) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    // A file whose read fails badly is skipped, and loading carries on with the rest.
    if (in.bad())
      continue;
    list.push_back(ParseCodePage(text.str(), names));
  }
  GlobalEncoders() = std::move(list);
}

const std::vector<std::unique_ptr<TEncoder>>& Encoders() {
  return GlobalEncoders();
}

const TEncoder& FindEncoder(std::string_view name) {
  const auto& list = Encoders();
  // The first match in list order wins: None, then UTF-8, then the code pages in file name order.
  for (const auto& encoder : list)
    if (encoder->Matches(name))
      return *encoder;
  // The list always holds the built-ins, so front() is the None encoder.
  return *list.front();
}

std::string DecodeText(std::string_view bytes, std::string_view charset) {
  return FindEncoder(charset).Decode(bytes);
}

std::string EncodeText(std::string_view text, std::string_view charset) {
  return FindEncoder(charset).Encode(text);
}

} // namespace qs
