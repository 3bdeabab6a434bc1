// bench/text_bench.cpp: throughput of the text helpers on ordinary and hostile input.
//
// Each helper runs on texts of growing size; a per-byte time that stays flat as the size
// grows shows linear cost (hostile inputs: runs of "&", unclosed tags, deep nesting).
#include "foundation/text/article_markup.h"
#include "foundation/text/feed_date.h"
#include "foundation/text/html_normalizer.h"
#include "foundation/text/html_text.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

std::string Repeat(const std::string& unit, size_t bytes) {
  std::string out;
  while (out.size() < bytes)
    out += unit;
  return out;
}

const std::string kArticleHtml =
    "<p>News &amp; views: <a href=\"http://example.com/a?b=1&amp;c=2\">link</a> &hellip; "
    "caf&eacute; &#8220;quoted&#8221;</p>\n";

// Run builds the input once, before the timed loop, from state.range(0). DoNotOptimize keeps each
// result from being thrown away. The bytes processed are the iterations times the real text
// length, which can exceed the requested size by up to one unit less a byte, so the per-byte time
// is comparable across sizes.
template <typename F> void Run(benchmark::State& state, const std::string& unit, F f) {
  const std::string text = Repeat(unit, static_cast<size_t>(state.range(0)));
  for (auto _ : state)
    benchmark::DoNotOptimize(f(text));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

void HtmlToTextArticle(benchmark::State& s) {
  Run(s, kArticleHtml, qs::HtmlToText);
}
void DecodeManyAmpersands(benchmark::State& s) {
  // The closing ";" is appended inside the timed call, so each iteration also copies the whole run
  // of "&" once.
  Run(s, "&", [](const std::string& t) { return qs::DecodeEntities(t + ";"); });
}
void StripUnclosedTags(benchmark::State& s) {
  Run(s, "<a", qs::StripTags);
}
void NormalizeArticle(benchmark::State& s) {
  Run(s, kArticleHtml, qs::NormalizeHtmlTags);
}
void NormalizeDeepNesting(benchmark::State& s) {
  // Repeating "<div>" opens nesting that never closes. At 1,048,576 bytes the loop stops after
  // 209,716 copies (1,048,580 bytes), so the depth is that many levels.
  Run(s, "<div>", qs::NormalizeHtmlTags);
}
void MarkUpArticle(benchmark::State& s) {
  Run(s, "> quoted http://example.com/x and ann@example.org\r\nplain line\r\n",
      [](const std::string& t) {
        // Each iteration marks up the quoted line, the link, the mail address and the CRLF line
        // with a default palette, then renders the result to HTML.
        return qs::TextToHtml(qs::ArticleToMarkedText(t, qs::TPalette{}), false);
      });
}
void LinkifyLongLine(benchmark::State& s) {
  Run(s, "@@..://", [](const std::string& t) {
    // The copy is made inside the timed loop, so its cost is counted, and both passes get the same
    // long line of address-like fragments.
    std::string line = t;
    qs::LinkifyUrl(line);
    qs::LinkifyMailAndNews(line);
    return line;
  });
}

void ParseDates(benchmark::State& state) {
  const char* dates[] = {"Tue, 10 Jun 2003 09:41:01 GMT", "2003-06-10T09:41:01.123+02:00",
                         "not a date at all"};
  for (auto _ : state)
    for (const char* d : dates)
      benchmark::DoNotOptimize(qs::FeedDateParse(d, true));
  // Three dates are parsed per iteration: a mail-style date, an ISO one with fraction and offset,
  // and a non-date.
  state.SetItemsProcessed(state.iterations() * 3);
}

} // namespace

// With the library's default multiplier of 8, Range gives sizes of 1 KiB, 8 KiB, 64 KiB, 512 KiB
// and 1 MiB.
BENCHMARK(HtmlToTextArticle)->Range(1 << 10, 1 << 20);
BENCHMARK(DecodeManyAmpersands)->Range(1 << 10, 1 << 20);
BENCHMARK(StripUnclosedTags)->Range(1 << 10, 1 << 20);
BENCHMARK(NormalizeArticle)->Range(1 << 10, 1 << 20);
BENCHMARK(NormalizeDeepNesting)->Range(1 << 10, 1 << 20);
BENCHMARK(MarkUpArticle)->Range(1 << 10, 1 << 20);
BENCHMARK(LinkifyLongLine)->Range(1 << 10, 1 << 20);
BENCHMARK(ParseDates);

BENCHMARK_MAIN();
