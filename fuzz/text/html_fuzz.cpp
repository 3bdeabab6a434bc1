// fuzz/text/html_fuzz.cpp: feeds arbitrary text to the HTML and text conversions.
//
// HtmlToText and NormalizeHtmlTags must finish on anything; TextToHtml of plain text and
// of an article marked up by the program must let no tag of the input through, and a
// link's address must never close its attribute early.
#include "foundation/text/article_markup.h"
#include "foundation/text/html_normalizer.h"
#include "foundation/text/html_text.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <initializer_list>
#include <string>
#include <string_view>

namespace {

// CheckTags aborts unless every "<" of html starts one of the allowed tags, and every link
// attribute is followed by the end of the tag the program writes.
void CheckTags(std::string_view html, std::initializer_list<std::string_view> allowed) {
  for (size_t at = html.find('<'); at != std::string_view::npos; at = html.find('<', at + 1)) {
    const std::string_view tag = html.substr(at);
    bool known = false;
    for (const std::string_view a : allowed)
      known = known || tag.starts_with(a);
    if (!known)
      std::abort();
    if (tag.starts_with("<a href=\"")) {
      const std::string_view rest = tag.substr(9);
      const std::string_view after = rest.substr(rest.find('"') + 1);
      if (!after.starts_with(">") && !after.starts_with(" target=\"_blank\">"))
        std::abort();
    }
  }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::string plain = qs::HtmlToText(text);
  qs::NormalizeHtmlTags(text);

  CheckTags(qs::TextToHtml(text, false), {"<br/>"});
  CheckTags(qs::TextToHtml(plain, true), {});
  CheckTags(qs::TextToHtml(qs::ArticleToMarkedText(text, qs::TPalette{}), false),
            {"<a href=\"", "</a>", "<font color=\"", "</font>", "<br/>"});
  return 0;
}
