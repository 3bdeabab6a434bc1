// model/columns_settings.cpp: writing and reading the order text of a header's sections.
#include "model/columns_settings.h"

#include <algorithm>
#include <charconv>
#include <optional>

namespace qs {
namespace {

// Accepts only a field that is entirely a decimal int: "250" gives 250 and "-5" gives -5, while
// "", "25x" or a number too large for int give nullopt.
std::optional<int> ReadNumber(std::string_view text) {
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) {
    return std::nullopt;
  }
  return value;
}

// ReadEntry reads "i4:w250:vt:s0"; fields may come in any order, the index is required.
std::optional<THeaderSection> ReadEntry(std::string_view entry) {
  THeaderSection section;
  bool haveIndex = false;
  while (!entry.empty()) {
    // Fields are split on ':'. Empty fields, as in "i4::w250", are skipped, and letters other than
    // i, w, v and s are ignored.
    const size_t colon = entry.find(':');
    const std::string_view field = entry.substr(0, colon);
    entry = colon == std::string_view::npos ? std::string_view() : entry.substr(colon + 1);
    if (field.empty()) {
      continue;
    }
    const std::string_view value = field.substr(1);
    switch (field.front()) {
    case 'i': {
      const auto index = ReadNumber(value);
      // An unreadable index rejects the whole entry, because the section it names is unknown.
      if (!index) {
        return std::nullopt;
      }
      section.Index = *index;
      haveIndex = true;
      break;
    }
    case 'w':
      // An unreadable width leaves the width at 0, which ApplySectionsOrder replaces with the
      // section's current width.
      section.Width = ReadNumber(value).value_or(section.Width);
      break;
    case 'v':
      // Any value other than "f" counts as visible, so "vx" is visible.
      section.Visible = value != "f";
      break;
    case 's':
      // An unreadable sort mode becomes 0, and an out-of-range one is clamped: "s7" gives 2.
      section.SortMode = std::clamp(ReadNumber(value).value_or(0), 0, 2);
      break;
    default:
      break;
    }
  }
  // If an entry has several i fields, the last one wins.
  if (!haveIndex) {
    return std::nullopt;
  }
  return section;
}

} // namespace

std::string FormatSectionsOrder(const std::vector<THeaderSection>& sections) {
  std::string text;
  for (const THeaderSection& section : sections) {
    // Every entry, the last one included, ends with ','. An empty list gives an empty text.
    text += 'i' + std::to_string(section.Index) + ":w" + std::to_string(section.Width) + ":v" +
            (section.Visible ? 't' : 'f') + ":s" + std::to_string(section.SortMode) + ',';
  }
  return text;
}

void ApplySectionsOrder(std::vector<THeaderSection>& sections, std::string_view text) {
  // Position counts the sections already placed. Example: indices [1,2,3] with "i3:w50,i1:w0,"
  // first give [3,1,2] at position 1. Then i1 is found at 1 and keeps its old width, because the
  // entry's width is 0.
  size_t position = 0;
  while (!text.empty()) {
    const size_t comma = text.find(',');
    const std::string_view entry = text.substr(0, comma);
    text = comma == std::string_view::npos ? std::string_view() : text.substr(comma + 1);
    const auto read = ReadEntry(entry);
    if (!read) {
      continue;
    }
    // Only sections not yet placed by an earlier entry can move.
    const auto found =
        std::find_if(sections.begin() + static_cast<long>(position), sections.end(),
                     [&](const THeaderSection& section) { return section.Index == read->Index; });
    if (found == sections.end()) {
      continue;
    }
    THeaderSection section = *read;
    if (section.Width <= 0) {
      section.Width = found->Width;
    }
    sections.erase(found);
    sections.insert(sections.begin() + static_cast<long>(position), section);
    ++position;
  }
}

} // namespace qs
