// foundation/text/keywords.h: splitting a search query into signed terms.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace qs {

// TKeyword is one term of a query; Sign is +1 (required), -1 (excluded) or 0 (optional).
struct TKeyword {
  std::string Text;
  int Sign = 0;

  friend bool operator==(const TKeyword&, const TKeyword&) = default;
};

// SplitKeywords splits a query at blanks and tabs outside double quotes. A "+" or "-"
// outside quotes ends the current term and signs the next one; inside quotes blanks belong
// to the term and a doubled quote stands for one quote character. Empty terms are dropped.
// Example: +apple -"red pie" tart -> apple (+1), red pie (-1), tart (0).
std::vector<TKeyword> SplitKeywords(std::string_view query);

} // namespace qs
