// foundation/text/file_mask.cpp: a wildcard matcher with Unicode case folding.
//
// Written here rather than taken from fnmatch(3), which folds only the C locale's case and
// backtracks exponentially on masks with many stars; this matcher folds through ICU and
// keeps a single backtracking point, so it runs in O(name x mask).
#include "foundation/text/file_mask.h"

#include "foundation/base/unicode.h"
#include "foundation/text/text_util.h"

#include <unicode/uchar.h>

#include <optional>
#include <vector>

namespace qs {
namespace {

struct TRange {
  char32_t Low, High;
};

// TMaskItem is one element of a compiled mask.
struct TMaskItem {
  enum { Literal, AnyOne, AnyRun, Set } Kind = Literal;
  char32_t Char = 0;
  bool Negated = false;
  std::vector<TRange> Ranges;
};

char32_t Fold(char32_t c) {
  return static_cast<char32_t>(u_foldCase(static_cast<UChar32>(c), U_FOLD_CASE_DEFAULT));
}

std::u32string FoldedCodePoints(std::string_view text) {
  std::u32string out;
  out.reserve(text.size());
  for (size_t pos = 0; pos < text.size();)
    out += Fold(DecodeUtf8(text, pos));
  return out;
}

// Compile turns a mask into items; nullopt for a malformed mask.
std::optional<std::vector<TMaskItem>> Compile(std::string_view mask) {
  const std::u32string chars = FoldedCodePoints(mask);
  std::vector<TMaskItem> items;
  for (size_t i = 0; i < chars.size(); ++i) {
    TMaskItem item;
    if (chars[i] == U'*') {
      if (!items.empty() && items.back().Kind == TMaskItem::AnyRun)
        continue; // "**" is "*"
      item.Kind = TMaskItem::AnyRun;
    } else if (chars[i] == U'?') {
      item.Kind = TMaskItem::AnyOne;
    } else if (chars[i] == U'[') {
      item.Kind = TMaskItem::Set;
      ++i;
      if (i < chars.size() && chars[i] == U'!') {
        item.Negated = true;
        ++i;
      }
      while (i < chars.size() && chars[i] != U']') {
        TRange range{chars[i], chars[i]};
        if (i + 2 < chars.size() && chars[i + 1] == U'-' && chars[i + 2] != U']') {
          range.High = chars[i + 2];
          i += 2;
        }
        item.Ranges.push_back(range);
        ++i;
      }
      if (i == chars.size() || item.Ranges.empty())
        return std::nullopt; // unclosed or empty set
    } else {
      item.Char = chars[i];
    }
    items.push_back(std::move(item));
  }
  return items;
}

bool MatchesOne(const TMaskItem& item, char32_t c) {
  switch (item.Kind) {
  case TMaskItem::Literal:
    return item.Char == c;
  case TMaskItem::AnyOne:
    return true;
  case TMaskItem::Set: {
    bool inSet = false;
    for (const TRange& r : item.Ranges)
      inSet = inSet || (c >= r.Low && c <= r.High);
    return inSet != item.Negated;
  }
  case TMaskItem::AnyRun:
    break;
  }
  return false;
}

// Matches runs the mask over the name; a "*" records where to resume when a later item
// fails, so each star is retried at most once per name position.
bool Matches(const std::vector<TMaskItem>& mask, const std::u32string& name) {
  size_t m = 0, n = 0;
  size_t starItem = std::u32string::npos, starName = 0;
  while (n < name.size()) {
    if (m < mask.size() && mask[m].Kind == TMaskItem::AnyRun) {
      starItem = m++;
      starName = n;
    } else if (m < mask.size() && MatchesOne(mask[m], name[n])) {
      ++m;
      ++n;
    } else if (starItem != std::u32string::npos) {
      m = starItem + 1;
      n = ++starName;
    } else {
      return false;
    }
  }
  while (m < mask.size() && mask[m].Kind == TMaskItem::AnyRun)
    ++m;
  return m == mask.size();
}

} // namespace

bool MatchesMaskList(std::string_view fileName, std::string_view maskList) {
  const std::u32string name = FoldedCodePoints(fileName);
  size_t start = 0;
  while (start <= maskList.size()) {
    size_t end = maskList.find(';', start);
    if (end == std::string_view::npos)
      end = maskList.size();
    const std::string_view piece = Trim(maskList.substr(start, end - start));
    start = end + 1;
    if (piece.empty())
      continue;
    const std::optional<std::vector<TMaskItem>> mask = Compile(piece);
    if (mask && Matches(*mask, name))
      return true;
  }
  return false;
}

} // namespace qs
