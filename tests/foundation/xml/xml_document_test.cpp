// Tests of loading, navigation, selection and building of XML documents, and of the
// load's defences against external entities and entity expansion.
#include "foundation/xml/xml_document.h"

#include "foundation/base/exception.h"
#include "tests/support/fixtures.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

namespace qs {
namespace {

// These are the namespace names that NamespaceUri must report for elements in the MRSS and Atom
// namespaces.
constexpr const char* kMrss = "http://search.yahoo.com/mrss/";
constexpr const char* kAtom = "http://www.w3.org/2005/Atom";

// A parse failure is reported with its reason, but the document is still returned, so the test
// goes on and fails on its own checks.
TXmlDocument LoadFixture(std::string_view name) {
  TXmlDocument doc;
  if (!doc.Load(test::ReadFixture(name)))
    ADD_FAILURE() << name << ": " << doc.ParseError().Reason;
  return doc;
}

// Collects Text() of each node in order, so a selection result can be compared as one vector.
std::vector<std::string> Texts(const std::vector<TXmlNode>& nodes) {
  std::vector<std::string> texts;
  for (const TXmlNode& node : nodes)
    texts.push_back(node.Text());
  return texts;
}

// Paths are steps separated by '/', matched from the node they are called on. SelectAll returns
// every match in document order. SelectSingle returns the first match, or a handle that tests
// false when nothing matches.
TEST(XmlDocumentTest, RssWithMediaAndDublinCoreIsSelectedByLocalName) {
  const TXmlDocument doc = LoadFixture("xml/rss_media_dc.xml");
  const TXmlNode rss = doc.DocumentElement();
  ASSERT_TRUE(rss);
  EXPECT_EQ(rss.Name(), "rss");
  EXPECT_EQ(rss.Attribute("version"), "2.0");

  const std::vector<TXmlNode> items = rss.SelectAll("channel/item");
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(Texts(rss.SelectAll("channel/item/title")),
            (std::vector<std::string>{"First", "Second"}));
  EXPECT_EQ(rss.SelectSingle("channel/title").Text(), "Example & Co");

  // Prefixed and plain steps both find the media element; the attribute step ends a path.
  EXPECT_EQ(items[0].SelectSingle("media:content/@url").Text(), "http://example.com/a.mp3");
  EXPECT_EQ(items[0].SelectSingle("content/@url").Text(), "http://example.com/a.mp3");
  EXPECT_FALSE(items[1].SelectSingle("media:content/@url"));
  EXPECT_EQ(Texts(rss.SelectAll("channel/item/dc:creator")),
            (std::vector<std::string>{"Ann", "Bob"}));

  // Name keeps the prefix and LocalName drops it. An unprefixed attribute has no namespace, and a
  // missing attribute reads as "".
  const TXmlNode media = items[0].SelectSingle("media:content");
  EXPECT_EQ(media.Type(), TXmlNodeType::Element);
  EXPECT_EQ(media.Name(), "media:content");
  EXPECT_EQ(media.LocalName(), "content");
  EXPECT_EQ(media.NamespaceUri(), kMrss);
  const TXmlNode url = media.AttributeNode("url");
  EXPECT_EQ(url.Type(), TXmlNodeType::Attribute);
  EXPECT_EQ(url.NamespaceUri(), "");
  EXPECT_EQ(media.Attribute("missing"), "");

  // CDATA text is part of the node text.
  EXPECT_EQ(items[0].SelectSingle("content:encoded").Text(), "<p>Body</p>");
  // The first child of the encoded element is the CDATA section itself, kept as its own node type.
  EXPECT_EQ(items[0].SelectSingle("encoded").Children().front().Type(), TXmlNodeType::CData);
}

// A comment appears as a child named "#comment" in source order. Parent walks up, and the document
// element's parent compares equal to the document node.
TEST(XmlDocumentTest, ChildrenKeepDocumentOrderAndNodeTypes) {
  const TXmlDocument doc = LoadFixture("xml/rss_media_dc.xml");
  const TXmlNode second = doc.DocumentElement().SelectAll("channel/item")[1];
  std::vector<std::pair<TXmlNodeType, std::string>> seen;
  for (const TXmlNode& child : second.Children()) {
    if (child.Type() != TXmlNodeType::Text) // skip the indentation
      seen.emplace_back(child.Type(), child.Name());
  }
  const std::vector<std::pair<TXmlNodeType, std::string>> expected = {
      {TXmlNodeType::Element, "title"},
      {TXmlNodeType::Comment, "#comment"},
      {TXmlNodeType::Element, "dc:creator"},
  };
  EXPECT_EQ(seen, expected);
  EXPECT_EQ(second.Parent().Name(), "channel");
  EXPECT_EQ(doc.Node().Type(), TXmlNodeType::Document);
  EXPECT_EQ(doc.DocumentElement().Parent(), doc.Node());
}

// xml:base is found both by its qualified name and by the XML namespace plus its local name.
TEST(XmlDocumentTest, AtomDefaultNamespaceAndPrefixBinding) {
  const TXmlDocument doc = LoadFixture("xml/atom_with_media.xml");
  const TXmlNode feed = doc.DocumentElement();
  EXPECT_EQ(feed.LocalName(), "feed");
  EXPECT_EQ(feed.NamespaceUri(), kAtom);
  EXPECT_EQ(feed.Attribute("xml:base"), "http://example.org/");
  EXPECT_EQ(feed.AttributeNs("http://www.w3.org/XML/1998/namespace", "base"),
            "http://example.org/");

  const TXmlNode entry = feed.SelectSingle("entry");
  EXPECT_EQ(entry.SelectSingle("link/@href").Text(), "one.html");
  EXPECT_EQ(entry.SelectSingle("content").Text(), "<b>bold</b>");
  // A plain step matches both content elements; a prefix bound in the document picks the
  // one in its namespace, whatever prefix the document itself uses.
  EXPECT_EQ(entry.SelectAll("content").size(), 2u);
  const std::vector<TXmlNode> media = entry.SelectAll("m:content");
  ASSERT_EQ(media.size(), 1u);
  EXPECT_EQ(media[0].NamespaceUri(), kMrss);
  // An unbound prefix falls back to the local name.
  EXPECT_EQ(entry.SelectAll("media:content").size(), 2u);
}

// rdf:about can be reached by its local name alone, by its qualified name, and as the last step of
// a path.
TEST(XmlDocumentTest, RdfAboutIsFoundByItsLocalName) {
  const TXmlDocument doc = LoadFixture("xml/rdf_items.xml");
  const TXmlNode item = doc.DocumentElement().SelectSingle("item");
  EXPECT_EQ(item.Attribute("about"), "http://example.net/1");
  EXPECT_EQ(item.Attribute("rdf:about"), "http://example.net/1");
  EXPECT_EQ(doc.DocumentElement().SelectSingle("channel/@about").Text(), "http://example.net/");
}

// A prefix with no declaration does not fail the load. The element keeps "creator" as its local
// name and has an empty namespace.
TEST(XmlDocumentTest, UndeclaredPrefixStillLoads) {
  TXmlDocument doc;
  ASSERT_TRUE(doc.Load("<rss><item><dc:creator>Ann</dc:creator></item></rss>"))
      << doc.ParseError().Reason;
  const TXmlNode creator = doc.DocumentElement().SelectSingle("item/dc:creator");
  EXPECT_EQ(creator.Text(), "Ann");
  EXPECT_EQ(creator.LocalName(), "creator");
  EXPECT_EQ(creator.NamespaceUri(), "");
}

// These paths are empty, hold an empty step, start with a slash, put an attribute step before the
// end, name no attribute, or end in a slash. A valid attribute path still works afterwards.
TEST(XmlDocumentTest, MalformedPathsAreRejected) {
  TXmlDocument doc;
  ASSERT_TRUE(doc.Load("<a><b x='1'/></a>"));
  for (const char* path : {"", "b//c", "/b", "@x/b", "b/@", "b/"})
    EXPECT_THROW(doc.DocumentElement().SelectSingle(path), Exception) << path;
  EXPECT_EQ(doc.DocumentElement().SelectSingle("b/@x").Text(), "1");
}

// OuterXml of a nested element repeats the xmlns declaration it inherits, so the fragment parses
// on its own. An attribute gives name="value", and text escapes '&'.
TEST(XmlDocumentTest, OuterXmlCarriesInheritedNamespaces) {
  const TXmlDocument doc = LoadFixture("xml/rss_media_dc.xml");
  const TXmlNode media = doc.DocumentElement().SelectSingle("channel/item/media:content");
  EXPECT_EQ(media.OuterXml(), "<media:content xmlns:media=\"http://search.yahoo.com/mrss/\" "
                              "url=\"http://example.com/a.mp3\" type=\"audio/mpeg\"/>");
  EXPECT_EQ(media.AttributeNode("url").OuterXml(), "url=\"http://example.com/a.mp3\"");
  EXPECT_EQ(doc.DocumentElement().SelectSingle("channel/title").OuterXml(),
            "<title>Example &amp; Co</title>");
}

// Each input must come out as the UTF-8 bytes of "café". The UTF-16 cases are 24 bytes: a two-byte
// mark plus eleven two-byte characters.
TEST(XmlDocumentTest, EncodingComesFromByteOrderMarkAndDeclaration) {
  struct Case {
    const char* name;
    std::string bytes;
    std::string text;
  };
  const std::string cafe = "caf\xC3\xA9";
  const Case cases[] = {
      {"no declaration", "<a>caf\xC3\xA9</a>", cafe},
      {"UTF-8 byte-order mark", "\xEF\xBB\xBF<a>caf\xC3\xA9</a>", cafe},
      {"ISO-8859-1 declared", "<?xml version='1.0' encoding='ISO-8859-1'?><a>caf\xE9</a>", cafe},
      {"UTF-16LE byte-order mark", std::string("\xFF\xFE<\0a\0>\0c\0a\0f\0\xE9\0<\0/\0a\0>\0", 24),
       cafe},
      {"UTF-16BE byte-order mark", std::string("\xFE\xFF\0<\0a\0>\0c\0a\0f\0\xE9\0<\0/\0a\0>", 24),
       cafe},
      // The five bytes Windows-1252 leaves undefined become the C1 controls of that value
      // instead of failing the whole document.
      {"windows-1252 declared",
       "<?xml version='1.0' encoding='windows-1252'?><a>caf\xE9 \x80\x96\x81\x9D</a>",
       cafe + " \xE2\x82\xAC\xE2\x80\x93\xC2\x81\xC2\x9D"},
  };
  for (const Case& c : cases) {
    TXmlDocument doc;
    // The parse reason is printed, so a failing case shows why it failed.
    ASSERT_TRUE(doc.Load(c.bytes)) << c.name << ": " << doc.ParseError().Reason;
    EXPECT_EQ(doc.DocumentElement().Text(), c.text) << c.name;
  }
}

// The text is already UTF-16, so the windows-1252 declaration is not applied and U+20AC stays the
// euro sign.
TEST(XmlDocumentTest, Utf16TextIgnoresTheDeclaredEncoding) {
  TXmlDocument doc;
  ASSERT_TRUE(doc.LoadUtf16(u"<?xml version=\"1.0\" encoding=\"windows-1252\"?><a>\u20AC</a>"))
      << doc.ParseError().Reason;
  EXPECT_EQ(doc.DocumentElement().Text(), "\xE2\x82\xAC");
}

// The reference is replaced by the entity's text, itself decoded, and the first child is a Text
// node rather than a reference node.
TEST(XmlDocumentTest, InternalEntitiesAreReplacedByTheirText) {
  TXmlDocument doc;
  ASSERT_TRUE(doc.Load("<!DOCTYPE a [<!ENTITY co 'Example &amp; Co'>]><a>&co;!</a>"));
  const std::vector<TXmlNode> children = doc.DocumentElement().Children();
  ASSERT_FALSE(children.empty());
  EXPECT_EQ(children.front().Type(), TXmlNodeType::Text);
  EXPECT_EQ(doc.DocumentElement().Text(), "Example & Co!");
}

// The external entity and DTD fixtures: a secret file that a hostile document points at,
// and a local DTD that stands in for a well-known public one.
class XmlExternalTest : public ::testing::Test {
protected:
  // Members initialise in declaration order, so fDir must come first: the files below are written
  // into it while the fixture is built.
  test::TempDir fDir;
  std::filesystem::path fSecret = fDir.Write("secret.txt", "TOPSECRET");
  std::filesystem::path fDtd = fDir.Write("rss-0.91.dtd", "<!ENTITY nbsp '&#160;'>");
  std::string fHostile =
      "<!DOCTYPE a [<!ENTITY x SYSTEM 'file://" + fSecret.string() + "'>]><a>[&x;]</a>";
  // nbsp is defined only in the DTD, and the DTD is named by an http address.
  std::string fRss091 = "<!DOCTYPE rss SYSTEM 'http://my.example.com/rss-0.91.dtd'>"
                        "<rss>a&nbsp;b</rss>";
};

// Resolving alone is not enough: without an ExternalFiles entry the entity yields no text. The
// load may fail instead, so Xml() is checked either way.
TEST_F(XmlExternalTest, SystemEntityIsNotReadUnlessAsked) {
  for (bool resolve : {false, true}) {
    SCOPED_TRACE(resolve ? "resolving, file not named" : "not resolving");
    TXmlLoadOptions options;
    options.ResolveExternals = resolve;
    TXmlDocument doc;
    if (doc.Load(fHostile, options)) {
      EXPECT_EQ(doc.DocumentElement().Text(), "[]");
    }
    EXPECT_EQ(doc.Xml().find("TOPSECRET"), std::string::npos);
  }
}

TEST_F(XmlExternalTest, NamedLocalFileIsReadWhenResolving) {
  TXmlLoadOptions options;
  options.ResolveExternals = true;
  // ExternalFiles is keyed by the system identifier as written in the document and names the local
  // file to read in its place.
  options.ExternalFiles["file://" + fSecret.string()] = fSecret;
  TXmlDocument doc;
  ASSERT_TRUE(doc.Load(fHostile, options)) << doc.ParseError().Reason;
  EXPECT_EQ(doc.DocumentElement().Text(), "[TOPSECRET]");
}

TEST_F(XmlExternalTest, NetworkDtdComesOnlyFromTheNamedLocalCopy) {
  TXmlDocument doc;
  // Without the DTD the entity is undefined, which the repair can mend.
  ASSERT_FALSE(doc.Load(fRss091));
  EXPECT_EQ(doc.ParseError().Kind, TXmlParseKind::UndefinedEntity);

  TXmlLoadOptions options;
  options.ResolveExternals = true;
  ASSERT_FALSE(doc.Load(fRss091, options)) << "the network is never used";

  options.ExternalFiles["http://my.example.com/rss-0.91.dtd"] = fDtd;
  // Only with the mapping does the DTD supply nbsp, which becomes U+00A0, written in UTF-8 as C2
  // A0.
  ASSERT_TRUE(doc.Load(fRss091, options)) << doc.ParseError().Reason;
  EXPECT_EQ(doc.DocumentElement().Text(), "a\xC2\xA0"
                                          "b");
}

// lol9 expands to 10^9 copies of "lol", about 3 × 10^9 bytes. The quadratic case is 50000
// references to a 50000-character entity, 2.5 × 10^9 characters. Both must fail, with or without
// external resolution.
TEST(XmlDocumentTest, EntityExpansionBombsAreRefused) {
  std::string laughs = "<?xml version='1.0'?><!DOCTYPE lolz [<!ENTITY lol0 'lol'>";
  for (int i = 1; i <= 9; ++i) {
    laughs += "<!ENTITY lol" + std::to_string(i) + " '";
    for (int j = 0; j < 10; ++j)
      laughs += "&lol" + std::to_string(i - 1) + ";";
    laughs += "'>";
  }
  laughs += "]><lolz>&lol9;</lolz>";
  // One large entity referenced very often grows the text quadratically.
  const std::string quadratic = "<!DOCTYPE q [<!ENTITY a '" + std::string(50000, 'a') + "'>]><q>" +
                                [] {
                                  std::string refs;
                                  for (int i = 0; i < 50000; ++i)
                                    refs += "&a;";
                                  return refs;
                                }() +
                                "</q>";
  const std::string* bombs[] = {&laughs, &quadratic};
  for (const std::string* bomb : bombs) {
    for (bool resolve : {false, true}) {
      TXmlLoadOptions options;
      options.ResolveExternals = resolve;
      TXmlDocument doc;
      EXPECT_FALSE(doc.Load(*bomb, options));
      EXPECT_TRUE(doc.ParseError().Failed());
    }
  }
}

// CreateElement takes a namespace and a qualified name. Each namespace is declared once, on the
// first element that needs it, so qs:item and qs:read reuse the root's binding while m:thumbnail
// declares its own. The xml prefix needs no declaration.
TEST(XmlDocumentTest, BuildsANamespacedDocument) {
  constexpr const char* kQs = "urn:example:quillstream";
  TXmlDocument doc;
  // Appending to the document node makes this element the document element.
  const TXmlNode root = doc.Node().AppendChild(doc.CreateElement(kQs, "qs:content"));
  root.SetAttribute("version", "1.0");
  root.SetAttributeNs("http://www.w3.org/XML/1998/namespace", "xml:lang", "en");
  const TXmlNode item = root.AppendChild(doc.CreateElement(kQs, "qs:item"));
  item.SetAttributeNs(kQs, "qs:read", "1");
  item.SetAttribute("title", "Tom & \"Jerry\" <3\x01");
  item.AppendChild(doc.CreateTextNode("a < b"));
  item.AppendChild(doc.CreateTextNode(" & c\x0B"));
  const TXmlNode plain = root.AppendChild(doc.CreateElement("", "plain"));
  plain.AppendChild(doc.CreateElement(kMrss, "m:thumbnail")).SetAttribute("url", "u");
  doc.CreateElement(kQs, "qs:orphan").AppendChild(doc.CreateTextNode("never appended"));

  // The \x01 and \x0B control characters are absent from the output. '&', '"' and '<' are escaped
  // in the attribute, and '<' and '&' in the text. The element that was created but never appended
  // does not appear.
  EXPECT_EQ(doc.Xml(), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                       "<qs:content xmlns:qs=\"urn:example:quillstream\" version=\"1.0\" "
                       "xml:lang=\"en\"><qs:item qs:read=\"1\" "
                       "title=\"Tom &amp; &quot;Jerry&quot; &lt;3\">a &lt; b &amp; c</qs:item>"
                       "<plain><m:thumbnail xmlns:m=\"http://search.yahoo.com/mrss/\" "
                       "url=\"u\"/></plain></qs:content>\n");
  // The built tree reads back like a loaded one.
  TXmlDocument reloaded;
  ASSERT_TRUE(reloaded.Load(doc.Xml()));
  // The reloaded document finds the prefixed attribute by its local name.
  EXPECT_EQ(reloaded.DocumentElement().SelectSingle("item/@read").Text(), "1");
  EXPECT_EQ(item.Children().size(), 2u) << "appended text nodes stay separate handles";
}

// CreateElement refuses a name starting with a digit and a prefix without a namespace, and the
// document node takes only one element. SetAttribute refuses an unbound prefix and a name with a
// space. A node cannot take its own ancestor, and nothing can be appended to a text node. The
// final output shows that the failed calls left the tree unchanged.
TEST(XmlDocumentTest, BuildingRejectsWhatWouldBeMalformed) {
  TXmlDocument doc;
  const TXmlNode root = doc.Node().AppendChild(doc.CreateElement("", "root"));
  EXPECT_THROW(doc.CreateElement("", "1bad"), Exception);
  EXPECT_THROW(doc.CreateElement("", "p:x"), Exception);
  EXPECT_THROW(doc.Node().AppendChild(doc.CreateElement("", "second")), Exception);
  EXPECT_THROW(root.SetAttribute("un:bound", "x"), Exception);
  EXPECT_THROW(root.SetAttribute("a b", "x"), Exception);
  const TXmlNode child = root.AppendChild(doc.CreateElement("", "child"));
  EXPECT_THROW(child.AppendChild(root), Exception);
  EXPECT_THROW(doc.CreateTextNode("t").AppendChild(child), Exception);
  EXPECT_EQ(doc.Xml(), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<root><child/></root>\n");
}

} // namespace
} // namespace qs
