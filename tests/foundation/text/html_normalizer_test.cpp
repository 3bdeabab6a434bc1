// Tests of HTML tag normalisation on the real libxml2 HTML parser.
#include "foundation/text/html_normalizer.h"

#include <gtest/gtest.h>

#include <string>

namespace qs {
namespace {

// Each case pairs raw HTML with its exact re-serialised form. Tag and attribute names are
// lowercased and values double-quoted. Void elements close themselves, and a bare attribute takes
// its own name as its value. Comments and processing instructions vanish, and open elements are
// closed. &amp; and &lt; stay escaped, other references such as &eacute; become UTF-8, and script
// content is kept raw.
TEST(NormalizeHtmlTags, RewritesTagsAndAttributes) {
  struct Case {
    std::string in, out;
  };
  const Case cases[] = {
      {"Hello <B Class=x>bold</b> text", "Hello <b class=\"x\">bold</b> text"},
      {"<P ALIGN=center>a<P>b", "<p align=\"center\">a</p><p>b</p>"},
      {"line<BR>next<br/>last", "line<br />next<br />last"},
      {"<IMG SRC='a.png' ALT=\"say &quot;hi&quot;\">",
       "<img src=\"a.png\" alt=\"say &quot;hi&quot;\" />"},
      {"<input checked>", "<input checked=\"checked\" />"},
      {"a<!-- note -->b<?php x ?>c", "abc"},
      {"Tom &amp; Jerry &lt;3", "Tom &amp; Jerry &lt;3"},
      {"<script>if (a<b) x = \"&amp;\";</script>", "<script>if (a<b) x = \"&amp;\";</script>"},
      {"<div><span>unclosed", "<div><span>unclosed</span></div>"},
      {"caf\u00E9 &eacute;", "caf\u00E9 \u00E9"},
      {"", ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(NormalizeHtmlTags(c.in), c.out) << c.in;
}

// The doctype is dropped, while the html, head and body elements from the input are written back
// in lower case.
TEST(NormalizeHtmlTags, WholeDocumentsKeepTheirFrame) {
  EXPECT_EQ(NormalizeHtmlTags("<!DOCTYPE html><HTML><HEAD><TITLE>t</TITLE></HEAD>"
                              "<BODY BGCOLOR=white>x</BODY></HTML>"),
            "<html><head><title>t</title></head><body bgcolor=\"white\">x</body></html>");
}

// The search resumes one byte after each hit, so overlapping occurrences are counted too.
size_t Count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
    ++n;
  return n;
}

TEST(NormalizeHtmlTags, HostileNestingEndsInBalancedOutput) {
  // The parser gives up below its depth limit; what it read is still written and closed.
  std::string deep;
  for (int i = 0; i < 100000; ++i)
    deep += "<div>";
  const std::string out = NormalizeHtmlTags(deep + "x");
  // More than 100 opening tags shows that the parsed prefix was written out, and equal counts show
  // that each one was closed.
  EXPECT_GT(Count(out, "<div>"), 100u);
  EXPECT_EQ(Count(out, "<div>"), Count(out, "</div>"));
}

} // namespace
} // namespace qs
