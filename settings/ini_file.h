// settings/ini_file.h: the text form of the settings store, parsed tolerantly and written back.
//
// TIniFile is an ordered list of sections, each an ordered list of named text values. Names of
// sections and keys compare without regard to ASCII case and keep the case they were written
// with. The file form (UTF-8, LF line ends when written):
//
//   | line                 | meaning                                                      |
//   |----------------------|--------------------------------------------------------------|
//   | ; text  or  # text   | comment, ignored                                             |
//   | [MainForm\Bands]     | starts a section; the name is kept as written, "\" included  |
//   | Key=Value            | a value of the current section, split at the first "="        |
//   | ["name"]  "key"=...  | a quoted name (see below)                                    |
//
// A name or value that would not survive the plain form (a value starting with a double quote,
// leading or trailing blanks, control characters, bytes that are not UTF-8; for names also an
// empty name, "=", or a leading ";", "#", "[") is written in double quotes with the escapes
// \\ \" \n \r \t and \xHH. A value that is not quoted is taken literally, so "C:\Temp" and
// "a=b;[c]" need no escapes and files written by hand or by older versions read as they look.
//
// Parsing never fails. A UTF-8 byte-order mark is skipped, CR before LF is dropped, a line that
// is not UTF-8 is read as the Windows code page, and every line that cannot be understood
// (no "=", an unclosed section name, a value before any section, a repeated key: the first
// wins) is dropped and reported in Problems(), so the caller can keep a copy before saving.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qs {

class TIniFile {
public:
  // Parse reads the file form; see the header comment for what is accepted.
  static TIniFile Parse(std::string_view bytes);

  // Serialize writes the file form; Parse(Serialize()) gives back the same sections and values.
  std::string Serialize() const;

  // Problems lists the lines that Parse dropped, as "line N: reason".
  const std::vector<std::string>& Problems() const { return fProblems; }

  bool Empty() const { return fSections.empty(); }
  bool SectionExists(std::string_view section) const;
  std::vector<std::string> SectionNames() const;
  std::vector<std::string> KeyNames(std::string_view section) const;

  // Find is the value of a key, or nullptr when the section or the key is missing.
  const std::string* Find(std::string_view section, std::string_view key) const;

  // Set replaces the value (keeping the key's place) or appends it, creating the section.
  void Set(std::string_view section, std::string_view key, std::string value);

  // DeleteKey and DeleteSection report whether something was removed.
  bool DeleteKey(std::string_view section, std::string_view key);
  bool DeleteSection(std::string_view section);

private:
  struct TSection {
    std::string Name;
    std::vector<std::pair<std::string, std::string>> Values;
  };

  TSection* FindSection(std::string_view section);
  const TSection* FindSection(std::string_view section) const;

  std::vector<TSection> fSections;
  std::vector<std::string> fProblems;
};

// EqualsIgnoreCase compares two names without regard to ASCII case.
bool EqualsIgnoreCase(std::string_view a, std::string_view b);

} // namespace qs
