// foundation/text/keywords.cpp: the query splitter of the search and quick filter.
#include "foundation/text/keywords.h"

namespace qs {

std::vector<TKeyword> SplitKeywords(std::string_view query) {
  std::vector<TKeyword> terms;
  std::string term;
  int sign = 0;
  bool quoted = false;
  // A sign is reset only when a term takes it, so it survives empty finishes: in "+ apple" the
  // blank after "+" finishes nothing and apple still gets +1.
  auto finish = [&] {
    if (!term.empty()) {
      terms.push_back({term, sign});
      sign = 0;
    }
    term.clear();
  };
  for (size_t i = 0; i < query.size(); ++i) {
    const char c = query[i];
    if (c == '"') {
      // Checked before the quote toggles, so "" is one literal quote even outside quotes: a""b
      // gives the single term a"b.
      if (i + 1 < query.size() && query[i + 1] == '"') {
        term += '"';
        ++i;
      } else {
        finish();
        quoted = !quoted;
      }
    } else if (!quoted && (c == ' ' || c == '\t')) {
      finish();
    } else if (!quoted && (c == '+' || c == '-')) {
      finish();
      sign = c == '+' ? 1 : -1;
    } else {
      term += c;
    }
  }
  finish();
  return terms;
}

} // namespace qs
