// feeds/encoders.h: the single-byte text encoders that convert between a named charset and
// Unicode (newsgroup articles, channel encodings).
//
// The list is built once at start-up by LoadEncoders and is read-only afterwards, so any
// thread may use it. Its order: the None encoder (the fixed 8-bit code page), the UTF-8
// encoder, then one table encoder per ".cp" file of the Codepages folder.
//
// A ".cp" file is a stream of blank-separated tokens:
//   &caption REST-OF-LINE   display name          &charset NAME   the charset name
//   &alias NAME             one more name         &rem ...        comment to end of line
//   &bits N                 bits per character    &code N         next table position
//   &g0esc..&g3esc, &c0esc, &c1esc X   skipped    &code2 X X / &codex X X X X X   skipped
//   ?? or __                underscore            xHHHH           the code point HHHH
//   NAME from unicode.dat   that code point       anything else   skipped
// Each entry fills the current position (one byte, wrapping from 255 to 0) and advances it.
#pragma once

#include <array>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace qs {

class TEncoder {
public:
  TEncoder();
  virtual ~TEncoder() = default;

  std::string Charset;
  std::vector<std::string> Aliases;
  int Bits = 8;
  std::array<char16_t, 256> CodeTable{};
  std::string Caption;

  // Reset empties the names and makes every table entry equal to its byte value.
  void Reset();

  // DisplayName is the Caption, or the Charset when there is no caption.
  std::string DisplayName() const { return Caption.empty() ? Charset : Caption; }

  // Matches compares a name with the Charset and the Aliases without regard to case.
  virtual bool Matches(std::string_view name) const;

  // Decode turns bytes into UTF-8 text, one character per byte.
  virtual std::string Decode(std::string_view bytes) const;

  // Encode turns UTF-8 text into bytes; characters missing from the table become '?'.
  virtual std::string Encode(std::string_view text) const;
};

// TNoneEncoder converts with the fixed 8-bit code page and matches "None".
class TNoneEncoder : public TEncoder {
public:
  TNoneEncoder();
  std::string Decode(std::string_view bytes) const override;
  std::string Encode(std::string_view text) const override;
};

// TUTF8Encoder passes UTF-8 through (invalid sequences become U+FFFD) and matches "utf-8".
class TUTF8Encoder : public TEncoder {
public:
  TUTF8Encoder();
  bool Matches(std::string_view name) const override;
  std::string Decode(std::string_view bytes) const override;
  std::string Encode(std::string_view text) const override;
};

// TUnicodeNames maps character names of "unicode.dat" to code points.
using TUnicodeNames = std::unordered_map<std::string, char32_t>;

// ReadUnicodeNames reads "unicode.dat" (name, hexadecimal code point per line); a missing or
// unreadable file gives an empty table.
TUnicodeNames ReadUnicodeNames(const std::filesystem::path& file);

// ParseCodePage fills an encoder from the text of a ".cp" file.
std::unique_ptr<TEncoder> ParseCodePage(std::string_view text, const TUnicodeNames& names);

// LoadEncoders builds the global encoder list from a Codepages folder (its "unicode.dat" and
// ".cp" files, in name order). A missing folder leaves the None and UTF-8 encoders only.
void LoadEncoders(const std::filesystem::path& codepagesFolder);

// Encoders is the global list (the None and UTF-8 encoders before LoadEncoders runs).
const std::vector<std::unique_ptr<TEncoder>>& Encoders();

// FindEncoder returns the first encoder that matches the name, else the None encoder.
const TEncoder& FindEncoder(std::string_view name);

// DecodeText and EncodeText convert through FindEncoder(charset).
std::string DecodeText(std::string_view bytes, std::string_view charset);
std::string EncodeText(std::string_view text, std::string_view charset);

} // namespace qs
