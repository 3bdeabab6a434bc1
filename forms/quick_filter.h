// forms/quick_filter.h: T_Filter, the news list's quick filter: keywords searched in the
// headlines, a status choice and an age choice, each the index of its combo box entry.
//
// Status: 0 "All status", 1 "Unread", 2 "Read", 3 "Unflagged", 4 "Flagged".
// Age (whole days between today and the item's Created date): 0 "All dates", 1 "Today"
// (the same day), 2 "2 Days" (fewer than 2), 3 "Week" (fewer than 7), 4 "Month" (fewer than
// 30). The keyword box's placeholder "(no filter)" counts as no keyword.
#pragma once

#include "foundation/base/date_time.h"
#include "foundation/text/keywords.h"
#include "model/news_filter.h"

#include <string>
#include <string_view>
#include <vector>

namespace qs {

inline constexpr const char* kNoFilterText = "(no filter)";

class T_Filter : public INewsFilter {
public:
  // SetKeyword takes the keyword box's text; empty or the placeholder means no keyword.
  void SetKeyword(std::string_view text);
  const std::string& Keyword() const { return fKeyword; }
  // Words is the sorted word list without duplicates.
  const std::vector<std::string>& Words() const { return fWords; }

  int Status = 0;
  int Age = 0;

  // Restricts: something is set that can hide an item.
  bool Restricts() const { return !fKeyword.empty() || Status != 0 || Age != 0; }
  // Reset clears all three (the "disable Quick Filter" answer).
  void Reset();

  // Matches tests an item against keyword, status and age, the age against the model clock.
  bool Matches(const TNewsItem& item) const override;
  bool MatchesOn(const TNewsItem& item, TDateTime today) const;
  bool AcceptsSource(const TNodeItem& /*node*/, bool /*includeAncestors*/) const override {
    return true;
  }

private:
  bool MatchesKeyword(const TNewsItem& item) const;

  std::string fKeyword;
  std::vector<std::string> fWords;
  // The terms upper-cased, as the headline is for the comparison.
  std::vector<TKeyword> fTerms;
};

// UpperText upper-cases a UTF-8 text character by character (Unicode simple case mapping).
std::string UpperText(std::string_view text);

// PushKeywordHistory moves (or inserts) text to the front of the history, keeping at most 20.
void PushKeywordHistory(std::vector<std::string>& history, const std::string& text);

} // namespace qs
