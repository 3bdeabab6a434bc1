// Tests of tag stripping, reference decoding, HTML escaping and body extraction.
#include "foundation/text/html_text.h"

#include <gtest/gtest.h>

#include <string>

namespace qs {
namespace {

struct TextCase {
  std::string in, out;
};

// A '<' begins a tag only when a tag can follow it. So "3 < 5", "<=" and a lone "<" stay, while a
// tag left open at the end is cut off with the rest of the text. Escaped markup is not decoded
// here.
TEST(StripTags, RemovesTagsButNotComparisons) {
  const TextCase cases[] = {
      {"", ""},
      {"<p>Hello <b>world</b></p>", "Hello world"},
      {"a<br/>b<!-- c -->d<?pi?>e", "abde"},
      {"3 < 5 and 7 > 6", "3 < 5 and 7 > 6"},
      {"x <= y", "x <= y"},
      {"cut off <a href=\"x", "cut off "},
      {"&lt;b&gt; stays", "&lt;b&gt; stays"},
      {"<", "<"},
  };
  for (const TextCase& c : cases)
    EXPECT_EQ(StripTags(c.in), c.out) << c.in;
}

// Names match case-sensitively and must end in ';', so "&Amp;", "&amp" and "&thetasymx;" stay.
// Numbers may be decimal or hexadecimal, and "&#$41;" reads as hex like "&#x41;". Zero,
// surrogates, values past U+10FFFF and overflowing numbers become U+FFFD. After a failed match the
// scan resumes at the next '&', so "AT&T&amp;" still decodes its last reference.
TEST(DecodeEntities, NamedNumericAndMalformedReferences) {
  const TextCase cases[] = {
      {"a&nbsp;b", "a b"},
      {"&macr;", "\u203E"},
      {"&Amp;", "&Amp;"},
      {"&amp;&lt;&gt;&quot;&apos;", "&<>\"'"},
      {"&eacute;&Eacute;&yuml;&copy;", "\u00E9\u00C9\u00FF\u00A9"},
      {"&lsquo;&rsquo;&ldquo;&rdquo;&hellip;&trade;", "\u2018\u2019\u201C\u201D\u2026\u2122"},
      {"&mdash;&euro;&alpha;&hearts;", "\u2014\u20AC\u03B1\u2665"},
      {"&#65;&#x41;&#X41;&#$41;", "AAAA"},
      {"&#x1F600;", "\U0001F600"},
      {"&#zz;", "&#zz;"},
      {"&#;&#x;", "&#;&#x;"},
      {"R&D; x", "R&D; x"},
      {"fish & chips; peas", "fish & chips; peas"},
      {"AT&T&amp;", "AT&T&"},
      {"no semicolon &amp", "no semicolon &amp"},
      {"&;", "&;"},
      {"&#0;&#xD800;&#x110000;&#99999999999999999999;", "\uFFFD\uFFFD\uFFFD\uFFFD"},
      {"&thetasym;&thetasymx;", "\u03D1&thetasymx;"},
  };
  for (const TextCase& c : cases)
    EXPECT_EQ(DecodeEntities(c.in), c.out) << c.in;
}

TEST(DecodeEntities, HostileInputsStayIntactAndFinish) {
  // Many "&" with one ";" far away would rescan the text for every "&" if the scan were
  // not linear; the result must also keep every byte.
  const std::string ampersands = std::string(200000, '&') + ";";
  // None of these runs forms a valid reference, so the output must match the input byte for byte.
  EXPECT_EQ(DecodeEntities(ampersands), ampersands);
  std::string blanks;
  for (int i = 0; i < 50000; ++i)
    blanks += "&x ";
  blanks += ";";
  EXPECT_EQ(DecodeEntities(blanks), blanks);
}

// Tags are removed before references are decoded, so "&amp;" inside the bold text and "&lt;3"
// after it both become plain characters.
TEST(HtmlToText, StripsThenDecodes) {
  EXPECT_EQ(HtmlToText("<b>Tom &amp; Jerry</b> &lt;3"), "Tom & Jerry <3");
  EXPECT_EQ(HtmlToText("&lt;script&gt;"), "<script>") << "decoded text must not be stripped";
}

// Outside preformatted mode, each space in a run except the last becomes &nbsp;, so "a   b" keeps
// one real space before b. CRLF, LF and CR each become "<br/>" plus CRLF. U+00A9 is written as its
// named entity while é stays raw. Preformatted text keeps its spaces and line ends.
TEST(TextToHtml, EscapesPlainText) {
  struct Case {
    std::string in;
    bool preformatted;
    std::string out;
  };
  const Case cases[] = {
      {"a   b", false, "a&nbsp;&nbsp; b"},
      {"a   b", true, "a   b"},
      {"a\r\nb", false, "a<br/>\r\nb"},
      {"a\r\nb", true, "a\r\nb"},
      {"a\nb", false, "a<br/>\r\nb"},
      {"a\rb", false, "a<br/>\r\nb"},
      {"<b> \"x\" & y", false, "&lt;b&gt; &quot;x&quot; &amp; y"},
      {"\u00A9 2003", false, "&copy; 2003"},
      {"caf\u00E9", false, "caf\u00E9"},
      {"", false, ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(TextToHtml(c.in, c.preformatted), c.out) << c.in;
}

// In a plain string the \x01 and \x02 markers are simply dropped. In TMarkedText they become '<'
// and '>', and the text between them is written unescaped, so the href keeps its bare '&'. Text
// outside the markers is still escaped.
TEST(TextToHtml, PlaceholdersBecomeTagsOnlyInMarkedText) {
  const std::string text = "\x01script\x02x\x01/script\x02 & \"y\"";
  EXPECT_EQ(TextToHtml(text, false), "scriptx/script &amp; &quot;y&quot;");
  EXPECT_EQ(TextToHtml(TMarkedText{"\x01"
                                   "a href=\"u?a=1&b=2\"\x02"
                                   "<go>\x01/a\x02"},
                       false),
            "<a href=\"u?a=1&b=2\">&lt;go&gt;</a>");
}

// The body tag is found whatever its case and attributes. With no closing tag the rest is kept,
// and with no body tag the whole input comes back. A body tag never closed by '>' gives an empty
// result.
TEST(ExtractBody, KeepsWhatLiesBetweenTheBodyTags) {
  const TextCase cases[] = {
      {"<html><BODY class=x>hi <b>there</b></Body></html>", "hi <b>there</b>"},
      {"<body>open ended", "open ended"},
      {"no body here", "no body here"},
      {"<body never closed", ""},
  };
  for (const TextCase& c : cases)
    EXPECT_EQ(ExtractBody(c.in), c.out) << c.in;
}

} // namespace
} // namespace qs
