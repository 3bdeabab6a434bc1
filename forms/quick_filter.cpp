// forms/quick_filter.cpp: matching an item against the quick filter.
#include "forms/quick_filter.h"

#include "model/clock.h"
#include "model/news_item.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <cmath>

namespace qs {
namespace {

constexpr size_t kKeywordHistoryLength = 20;

// Both sides are already upper-cased (term by SetKeyword, headline by UpperText), so a plain byte
// search compares without regard to case.
bool Occurs(const std::string& upperHeadline, const TKeyword& term) {
  return upperHeadline.find(term.Text) != std::string::npos;
}

} // namespace

// U8_NEXT moves at past one code point and makes c negative on a malformed sequence. The bytes it
// skipped are then copied unchanged.
std::string UpperText(std::string_view text) {
  std::string upper;
  upper.reserve(text.size());
  int32_t at = 0;
  const auto length = static_cast<int32_t>(text.size());
  while (at < length) {
    const int32_t start = at;
    UChar32 c = 0;
    U8_NEXT(text.data(), at, length, c);
    if (c < 0) { // a malformed byte stays as it is
      upper.append(text.substr(static_cast<size_t>(start), static_cast<size_t>(at - start)));
      continue;
    }
    c = u_toupper(c);
    char bytes[U8_MAX_LENGTH];
    int32_t size = 0;
    U8_APPEND_UNSAFE(bytes, size, c); // an upper-cased code point always fits
    upper.append(bytes, static_cast<size_t>(size));
  }
  return upper;
}

// Words keeps the terms as typed, sorted and without duplicates. fTerms keeps their order and
// signs, with their text upper-cased. The placeholder becomes an empty keyword, so Restricts
// reports false for it.
void T_Filter::SetKeyword(std::string_view text) {
  fKeyword = text == kNoFilterText ? std::string() : std::string(text);
  fTerms = SplitKeywords(fKeyword);
  fWords.clear();
  for (TKeyword& term : fTerms) {
    fWords.push_back(term.Text);
    term.Text = UpperText(term.Text);
  }
  std::sort(fWords.begin(), fWords.end());
  fWords.erase(std::unique(fWords.begin(), fWords.end()), fWords.end());
}

void T_Filter::Reset() {
  SetKeyword({});
  Status = 0;
  Age = 0;
}

// A minus term that occurs rejects the item, and a plus term that is missing rejects it. If there
// are plain terms, at least one of them must occur. Example: "+apple pie -tart" keeps "Apple pie"
// but rejects "Apple cake" (no plain term) and "Apple tart pie" (minus term). An empty Title falls
// back to DisplayTitle.
bool T_Filter::MatchesKeyword(const TNewsItem& item) const {
  if (fTerms.empty()) {
    return true;
  }
  const std::string headline = UpperText(item.Title.empty() ? item.DisplayTitle() : item.Title);
  bool anyOptional = false;
  bool optionalMatched = false;
  for (const TKeyword& term : fTerms) {
    const bool occurs = Occurs(headline, term);
    if (term.Sign < 0 && occurs) {
      return false;
    }
    if (term.Sign > 0 && !occurs) {
      return false;
    }
    if (term.Sign == 0) {
      anyOptional = true;
      optionalMatched = optionalMatched || occurs;
    }
  }
  return !anyOptional || optionalMatched;
}

bool T_Filter::Matches(const TNewsItem& item) const {
  return MatchesOn(item, Age != 0 ? ModelNow() : 0); // the clock only matters for an age
}

bool T_Filter::MatchesOn(const TNewsItem& item, TDateTime today) const {
  switch (Status) {
  case 1:
    if (item.IsRead()) {
      return false;
    }
    break;
  case 2:
    if (!item.IsRead()) {
      return false;
    }
    break;
  case 3:
    if (item.IsFlagged()) {
      return false;
    }
    break;
  case 4:
    if (!item.IsFlagged()) {
      return false;
    }
    break;
  default:
    break;
  }
  if (Age != 0) {
    // Flooring both date-times counts calendar days. Example: today 45000.9 and created 44999.1
    // give 1, which Age 1 drops and Age 2 keeps.
    const double days = std::floor(today) - std::floor(item.Created);
    static constexpr double kLimits[] = {0, 1, 2, 7, 30};
    // Age 1 wants the same day, and ages 2 to 4 compare against kLimits. Any other nonzero Age
    // hides every item. A negative difference (created after today) passes ages 2 to 4.
    const bool kept = Age == 1 ? days == 0 : Age > 1 && Age <= 4 && days < kLimits[Age];
    if (!kept) {
      return false;
    }
  }
  return MatchesKeyword(item);
}

// Removing the text first leaves it only once, at the front. Beyond 20 entries the oldest ones at
// the end are dropped.
void PushKeywordHistory(std::vector<std::string>& history, const std::string& text) {
  std::erase(history, text);
  history.insert(history.begin(), text);
  if (history.size() > kKeywordHistoryLength) {
    history.resize(kKeywordHistoryLength);
  }
}

} // namespace qs
