// Tests of the shared node helpers: address combination, xml:base resolution, child text.
#include "feeds/xml_helpers.h"

#include <gtest/gtest.h>

namespace qs {
namespace {

TEST(XmlHelpersTest, CombineUrlResolvesLikeABrowser) {
  struct Case {
    const char* base;
    std::string relative;
    std::string expected;
  };
  // The 3000-character relative path checks that the combined address is not cut short at any
  // length.
  const std::string longPath(3000, 'p');
  const Case cases[] = {
      {"http://a/b/c/d;p?q", "g", "http://a/b/c/g"},
      {"http://a/b/c/d;p?q", "../g", "http://a/b/g"},
      {"http://a/b/c/d;p?q", "/g", "http://a/g"},
      {"http://a/b/c/d;p?q", "?y", "http://a/b/c/d;p?y"},
      {"http://a/b/c/d;p?q", "#s", "http://a/b/c/d;p?q#s"},
      {"http://a/b/c/d;p?q", "//g/x", "http://g/x"},
      {"http://a/b/", "https://other.example/x?y=1", "https://other.example/x?y=1"},
      {"http://a/b/", "mailto:me@example.org", "mailto:me@example.org"},
      {"http://a/b/", "a b.html", "http://a/b/a%20b.html"},
      {"http://a/", longPath, "http://a/" + longPath},
      // Nothing to combine with: the relative address comes back unchanged.
      {"", "x/y.html", "x/y.html"},
      {"not an address", "y.html", "y.html"},
  };
  for (const Case& c : cases) {
    // The trace keeps only the first 40 characters of the relative part, so a failure in the
    // long-path case still prints a short label.
    SCOPED_TRACE(std::string(c.base) + " + " + c.relative.substr(0, 40));
    // The cases cover resolution against a base that has path parameters and a query,
    // scheme-relative and absolute references, a space escaped as %20, and bases that cannot be
    // combined with.
    EXPECT_EQ(CombineUrl(c.base, c.relative), c.expected);
  }
}

TEST(XmlHelpersTest, ResolveBaseUrlAppliesXmlBaseOutermostFirst) {
  TXmlDocument doc;
  ASSERT_TRUE(doc.Load("<feed xml:base='/blog/'><entry xml:base='2005/'>"
                       "<link/><n XML:Base='x/'><m/></n></entry></feed>"));
  const TXmlNode entry = doc.DocumentElement().SelectSingle("entry");
  EXPECT_EQ(ResolveBaseUrl("http://example.com/feeds/atom", entry.SelectSingle("link")),
            "http://example.com/blog/2005/");
  // An unbound "XML:Base" counts as well (names in any letter case).
  EXPECT_EQ(ResolveBaseUrl("http://example.com/", entry.SelectSingle("n/m")),
            "http://example.com/blog/2005/x/");
  // HasXmlBase is asked of the entry, which carries the attribute itself, while the plain
  // document's entry has none on it.
  EXPECT_TRUE(HasXmlBase(entry));

  TXmlDocument plain;
  ASSERT_TRUE(plain.Load("<feed><entry/></feed>"));
  // With no xml:base on the path, the document's own address comes back unchanged.
  EXPECT_EQ(ResolveBaseUrl("http://example.com/f", plain.DocumentElement()),
            "http://example.com/f");
  EXPECT_FALSE(HasXmlBase(plain.DocumentElement().SelectSingle("entry")));
}

TEST(XmlHelpersTest, ChildTextIsEmptyForWhatIsNotThere) {
  TXmlDocument doc;
  ASSERT_TRUE(doc.Load("<p xml:lang='de'><name> Ann </name><link href='h'/></p>"));
  const TXmlNode root = doc.DocumentElement();
  // The surrounding spaces stay, so ChildText does not trim.
  EXPECT_EQ(ChildText(root, "name"), " Ann ");
  // A path may end in an attribute step, both below a child element and on the node itself,
  // including a name with the xml: prefix.
  EXPECT_EQ(ChildText(root, "link/@href"), "h");
  EXPECT_EQ(ChildText(root, "@xml:lang"), "de");
  EXPECT_EQ(ChildText(root, "email"), "");
  // An empty path and a default-constructed node both give an empty string rather than an error.
  EXPECT_EQ(ChildText(root, ""), "");
  EXPECT_EQ(NodeText(TXmlNode()), "");
}

} // namespace
} // namespace qs
