// Tests of loading with repair: each repairable mistake, the repair limit, UTF-16 text, HTML
// pages, unrepairable errors and the fresh copy.
#include "feeds/xml_loader.h"

#include "foundation/base/exception.h"

#include <gtest/gtest.h>

namespace qs {
namespace {

// LoadError is the message LoadXmlDocument raises for text ("" when it loads).
std::string LoadError(std::string_view text, const TXmlLoaderOptions& options = {}) {
  TXmlDocument doc;
  // Only Exception is caught; any other exception type leaves the helper and fails the test.
  try {
    LoadXmlDocument(doc, text, options);
  } catch (const Exception& e) {
    return e.Message();
  }
  // A successful load gives an empty string, which is how the tests tell success from a failure.
  return {};
}

// The result is a byte-order mark (FF FE for little-endian, FE FF for big-endian) followed by
// every code unit split into two bytes in that order; characters outside the basic plane are
// already two units in the input.
std::string Utf16Bytes(std::u16string_view text, bool littleEndian) {
  std::string bytes = littleEndian ? "\xFF\xFE" : "\xFE\xFF";
  for (char16_t unit : text) {
    // For example, unit 0x2013 gives low 0x13 and high 0x20, written as 13 20 in little-endian and
    // 20 13 in big-endian.
    const char low = static_cast<char>(unit & 0xFF);
    const char high = static_cast<char>(unit >> 8);
    bytes += littleEndian ? low : high;
    bytes += littleEndian ? high : low;
  }
  return bytes;
}

TEST(XmlLoaderTest, RepairsEachKindAndKeepsTheText) {
  struct Case {
    const char* name;
    std::string xml;
    int repairs;
    std::string text; // the root's text after loading
  };
  // Repairs are counted per spot mended, not per kind: "x &= y && z" has three bad ampersands and
  // counts 3, and undefined entities come back as literal text rather than being dropped.
  const Case cases[] = {
      {"undefined entity and lone ampersand", "<a>Tom &nbsp;Jerry & Spike</a>", 2,
       "Tom &nbsp;Jerry & Spike"},
      {"Windows-1252 byte in UTF-8 text", "<a>1990 \x96 2000</a>", 1, "1990 \xE2\x80\x93 2000"},
      {"name without semicolon is escaped", "<a>AT&T<b/>?a=1&b=2</a>", 2, "AT&T?a=1&b=2"},
      {"predefined entity without semicolon", "<a>Tom &amp Jerry</a>", 1, "Tom & Jerry"},
      {"character reference without semicolon", "<a>1990&#8211 2000</a>", 1,
       "1990\xE2\x80\x93 2000"},
      {"invalid name start is escaped", "<a>x &= y && z</a>", 3, "x &= y && z"},
      {"white space after ampersand", "<a>\n AT & T</a>", 1, "\n AT & T"},
      {"forbidden control character is dropped", "<a>bell\x07!</a>", 1, "bell!"},
      {"reference in an attribute", "<a href=\"x?a=1&nbsp;\">t</a>", 1, "t"},
      {"blank lines before the declaration",
       "\n\n<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a>caf\xE9</a>", 1, "caf\xC3\xA9"},
      {"US-ASCII declared, UTF-8 written",
       "<?xml version=\"1.0\" encoding=\"us-ascii\"?><a>caf\xC3\xA9</a>", 1, "caf\xC3\xA9"},
      {"ASCII declared, Windows-1252 written",
       "<?xml version='1.0' encoding='ASCII'?><a>caf\xE9 \x93q\x94</a>", 1,
       "caf\xC3\xA9 \xE2\x80\x9Cq\xE2\x80\x9D"},
      {"blanks between byte-order mark and declaration",
       "\xEF\xBB\xBF \r\n<?xml version=\"1.0\"?><a>x</a>", 1, "x"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TXmlDocument doc;
    // Starting at -1 means a count that was never assigned cannot match any expected value.
    int repairs = -1;
    // ASSERT ends the loop on a throw, since the text check below would otherwise read an unloaded
    // document.
    ASSERT_NO_THROW(repairs = LoadXmlDocument(doc, c.xml));
    EXPECT_EQ(repairs, c.repairs);
    EXPECT_EQ(doc.DocumentElement().Text(), c.text);
  }
}

// A document that names no encoding is read in the transport's charset when there is one;
// without one, bytes that are not UTF-8 are read as the 8-bit code page as a whole (one
// repair), so a Latin-1 feed does not run into the repair limit letter by letter.
TEST(XmlLoaderTest, DocumentsThatNameNoEncoding) {
  // Each of these 150 bytes would be its own mistake if mended one at a time; the expected single
  // repair shows that the whole document is reread in the code page.
  std::string manyAccents;
  for (int i = 0; i < 150; ++i)
    manyAccents += "\xE9";
  // The same 150 letters as two-byte UTF-8 sequences, which is the text expected after that
  // rereading.
  std::string manyAccentsUtf8;
  for (int i = 0; i < 150; ++i)
    manyAccentsUtf8 += "\xC3\xA9";
  struct Case {
    const char* name;
    std::string xml;
    std::string charset;
    int repairs;
    std::string text;
  };
  // A declared encoding and a byte-order mark each override the transport's charset, an unknown or
  // malformed charset is ignored with no repair, and a transport "utf-8" over Latin-1 bytes counts
  // one repair per stray byte (2), while "us-ascii" counts 1.
  const Case cases[] = {
      {"Latin-1 letters without a declaration", "<a>" + manyAccents + "</a>", "", 1,
       manyAccentsUtf8},
      {"Latin-1 letters, declaration without encoding",
       "<?xml version=\"1.0\" standalone=\"yes\"?><a>" + manyAccents + " \x93q\x94</a>", "", 1,
       manyAccentsUtf8 + " \xE2\x80\x9Cq\xE2\x80\x9D"},
      {"UTF-8 text with one stray code-page byte", "<a>caf\xC3\xA9 na\xC3\xAFve 1990 \x96 2000</a>",
       "", 1, "caf\xC3\xA9 na\xC3\xAFve 1990 \xE2\x80\x93 2000"},
      {"Latin-1 named by the transport", "<a>caf\xE9 \x80</a>", "ISO-8859-1", 0,
       "caf\xC3\xA9 \xE2\x82\xAC"},
      {"UTF-8 named by the transport, Latin-1 written", "<a>\xE9t\xE9</a>", "utf-8", 2,
       "\xC3\xA9t\xC3\xA9"},
      {"US-ASCII named by the transport, Latin-1 written", "<a>\xE9t\xE9</a>", "us-ascii", 1,
       "\xC3\xA9t\xC3\xA9"},
      {"a charset nobody knows", "<a>caf\xC3\xA9</a>", "x-no-such-charset", 0, "caf\xC3\xA9"},
      {"a charset that is no name", "<a>caf\xC3\xA9</a>", "koi8-r\"?><evil/", 0, "caf\xC3\xA9"},
      {"the declaration wins over the transport",
       "<?xml version='1.0' encoding='KOI8-R'?><a>\xF0\xD2\xC9\xD7\xC5\xD4</a>", "windows-1255", 0,
       "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82"},
      {"the transport's charset goes into the declaration",
       "<?xml version='1.0' standalone='yes'?><a>\xF0\xD2\xC9\xD7\xC5\xD4</a>", "koi8-r", 0,
       "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82"},
      {"a byte-order mark wins over the transport", "\xEF\xBB\xBF<a>caf\xC3\xA9</a>", "koi8-r", 0,
       "caf\xC3\xA9"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TXmlDocument doc;
    int repairs = -1;
    // Only the transport charset is set; the other options keep their defaults.
    ASSERT_NO_THROW(repairs = LoadXmlDocument(doc, c.xml, {.Charset = c.charset}));
    EXPECT_EQ(repairs, c.repairs);
    EXPECT_EQ(doc.DocumentElement().Text(), c.text);
  }
}

TEST(XmlLoaderTest, AttributeKeepsItsAddressAfterRepair) {
  TXmlDocument doc;
  // One unescaped "&b" is mended and the existing "&amp;" is left alone, so after loading both
  // read as plain ampersands within an otherwise unchanged address.
  EXPECT_EQ(LoadXmlDocument(doc, "<a href=\"http://x/?a=1&b=2&amp;c=3\"/>"), 1);
  EXPECT_EQ(doc.DocumentElement().Attribute("href"), "http://x/?a=1&b=2&c=3");
}

TEST(XmlLoaderTest, HundredRepairsLoadAndOneMoreIsTooMany) {
  // Each "&nbsp;" is an undefined entity, so count entities need exactly count repairs.
  auto withErrors = [](int count) {
    std::string xml = "<a>";
    for (int i = 0; i < count; ++i)
      xml += "&nbsp;";
    return xml + "</a>";
  };
  TXmlDocument doc;
  // Exactly kMaxXmlRepairs repairs still load and report that count; one more raises "Too many
  // errors".
  EXPECT_EQ(LoadXmlDocument(doc, withErrors(kMaxXmlRepairs)), kMaxXmlRepairs);
  EXPECT_EQ(LoadError(withErrors(kMaxXmlRepairs + 1)), "Too many errors");
}

TEST(XmlLoaderTest, Utf16TextIsRepairedInUnits) {
  // The text mixes a letter, a character that takes a surrogate pair in UTF-16, an undefined
  // entity and an ampersand without a semicolon; the entity and the ampersand are the two repairs,
  // and the result is compared as UTF-8.
  const std::u16string text = u"<a>\u00E9\U0001F600 &nbsp;AT&T\u2013x</a>";
  for (bool little : {true, false}) {
    SCOPED_TRACE(little ? "little-endian" : "big-endian");
    TXmlDocument doc;
    EXPECT_EQ(LoadXmlDocument(doc, Utf16Bytes(text, little)), 2);
    EXPECT_EQ(doc.DocumentElement().Text(), "\xC3\xA9\xF0\x9F\x98\x80 &nbsp;AT&T\xE2\x80\x93x");
    TXmlDocument late;
    // White space before a late declaration counts as one repair in UTF-16 too, as it does for
    // 8-bit text.
    EXPECT_EQ(LoadXmlDocument(late, Utf16Bytes(u"\n <?xml version=\"1.0\"?><a>x</a>", little)), 1);
    EXPECT_EQ(late.DocumentElement().Text(), "x");
  }
}

TEST(XmlLoaderTest, HtmlPagesAreToldApart) {
  // Mixed-case tags and the unclosed <br> make this page fail to load, and the HTML message
  // replaces the parser's error; the frameset page shows that a page without an html element
  // counts too.
  EXPECT_EQ(LoadError("<HTML><Head><title>x</title></head><body><br></body></html>"),
            "This is HTML document, not a XML document.");
  EXPECT_EQ(LoadError("<frameset><frame src=a></frameset>"),
            "This is HTML document, not a XML document.");
  // Well-formed XHTML is a document like any other.
  EXPECT_EQ(LoadError("<html><head/><body/></html>"), "");
  EXPECT_TRUE(LooksLikeHtml("<!doctype html><HTML><HEAD>"));
  // A nested html element inside rss is not taken for an HTML page.
  EXPECT_FALSE(LooksLikeHtml("<rss><html>"));
}

TEST(XmlLoaderTest, UnrepairableErrorsNameTheFirstCodeAndTheLastPlace) {
  // The first load fails on the entity (repaired), the second on the mismatched tag.
  const std::string message = LoadError("<rss>\n<a>&nbsp;<b></a>\n</rss>");
  EXPECT_EQ(message.rfind("Parsing error 3222069250 in line 2, position ", 0), 0u) << message;
  EXPECT_NE(message.find(" : "), std::string::npos);
  // A repairable kind with nothing to mend there gives up at once.
  const std::string tag = LoadError("<a><1b/></a>");
  EXPECT_EQ(tag.rfind("Parsing error ", 0), 0u) << tag;
  // Only white space is dropped before a late declaration, never a script's warning.
  const std::string warning = LoadError("Warning: x\n<?xml version=\"1.0\"?><a/>");
  EXPECT_EQ(warning.rfind("Parsing error ", 0), 0u) << warning;
  // Without repair the parser's own reason is raised.
  const std::string reason = LoadError("<a>&nbsp;</a>", {.Repair = false});
  EXPECT_NE(reason.find("nbsp"), std::string::npos) << reason;
}

TEST(XmlLoaderTest, EmptyTextLeavesTheDocumentAlone) {
  TXmlDocument doc;
  ASSERT_TRUE(doc.Load("<kept/>"));
  // Empty text reports no repair and keeps what the document already held.
  EXPECT_EQ(LoadXmlDocument(doc, ""), 0);
  EXPECT_EQ(doc.DocumentElement().Name(), "kept");
}

TEST(XmlLoaderTest, FreshCopyExpandsEntitiesAndDropsTheDocumentType) {
  const std::string xml = "<!DOCTYPE rss [<!ENTITY who \"World\">]><rss>Hello &who;</rss>";
  TXmlDocument doc;
  // An entity defined in the internal subset needs no repair; the loaded copy holds the expanded
  // text and no document type.
  EXPECT_EQ(LoadXmlDocument(doc, xml), 0);
  EXPECT_EQ(doc.DocumentElement().Text(), "Hello World");
  EXPECT_EQ(doc.Xml().find("DOCTYPE"), std::string::npos) << doc.Xml();
}

TEST(XmlLoaderTest, ExternalEntitiesAreNeverRead) {
  const std::string xml = "<!DOCTYPE a [<!ENTITY x SYSTEM \"file:///etc/passwd\">]><a>[&x;]</a>";
  // Both settings are tried, and either a throw or a load is accepted, as long as the serialized
  // document never contains "root:".
  for (bool resolve : {false, true}) {
    SCOPED_TRACE(resolve ? "resolving externals" : "not resolving externals");
    TXmlDocument doc;
    try {
      LoadXmlDocument(doc, xml, {.ResolveExternals = resolve});
    } catch (const Exception&) {
      // Refusing the document is as good as leaving the entity out.
    }
    EXPECT_EQ(doc.Xml().find("root:"), std::string::npos);
  }
}

} // namespace
} // namespace qs
