// Tests of the streaming XML writer: its exact output, escaping, and refused misuse.
#include "foundation/xml/xml_writer.h"

#include "foundation/base/exception.h"
#include "foundation/xml/xml_document.h"

#include <gtest/gtest.h>

namespace qs {
namespace {

// The output is compared byte for byte, so indentation, attribute order and line endings are all
// part of the contract.
TEST(XmlWriterTest, WritesIndentedUtf8ByteForByte) {
  TXmlWriter writer;
  writer.StartDocument();
  writer.StartElement("opml", {{"version", "1.0"}, {"xmlns:qs", "urn:example:qs"}});
  writer.StartElement("head");
  writer.StartElement("title");
  // "&", "<", ">" and the double quote are all escaped in text, while UTF-8 bytes pass through as
  // they are.
  writer.Characters("News & <views> \"quoted\" caf\xC3\xA9");
  writer.EndElement();
  // Mixed content gets no indentation: white space there would change the text.
  writer.StartElement("description");
  writer.Characters("mixed ");
  writer.StartElement("b");
  writer.Characters("bold");
  writer.EndElement();
  writer.Characters(" text");
  writer.EndElement();
  writer.EndElement();
  writer.StartElement("body");
  // Within attribute values the tab is written as "&#9;", so a parser's attribute normalisation
  // cannot turn it into a space.
  writer.StartElement("outline", {{"text", "A \"B\" & <C>\tD"}, {"qs:id", "7"}});
  // An element ended with no content is written self-closing.
  writer.EndElement();
  writer.StartElement("outline", {{"text", "folder"}});
  writer.StartElement("outline", {{"text", "inner"}});
  writer.EndElement();
  writer.EndElement();
  writer.EndElement();
  writer.EndElement();
  writer.EndDocument();

  // Each level indents by two spaces, and the document ends with a newline after the root's end
  // tag.
  const std::string expected =
      "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
      "<opml version=\"1.0\" xmlns:qs=\"urn:example:qs\">\n"
      "  <head>\n"
      "    <title>News &amp; &lt;views&gt; &quot;quoted&quot; caf\xC3\xA9</title>\n"
      "    <description>mixed <b>bold</b> text</description>\n"
      "  </head>\n"
      "  <body>\n"
      "    <outline text=\"A &quot;B&quot; &amp; &lt;C&gt;&#9;D\" qs:id=\"7\"/>\n"
      "    <outline text=\"folder\">\n"
      "      <outline text=\"inner\"/>\n"
      "    </outline>\n"
      "  </body>\n"
      "</opml>\n";
  EXPECT_EQ(writer.Output(), expected);
}

TEST(XmlWriterTest, CharactersThatXmlForbidsNeverReachTheOutput) {
  TXmlWriter writer;
  writer.StartDocument();
  // The attribute's control byte and the three-byte sequence are both dropped, leaving "xyz".
  writer.StartElement("a", {{"v", "x\x01y\xEF\xBF\xBFz"}});
  // Per the expected output, bell and form feed are dropped, and each byte of an invalid UTF-8
  // sequence becomes \xEF\xBF\xBD: one for the lone \xC3, three for \xED\xA0\x80. The carriage
  // return is written as "&#13;" so parsing keeps it.
  writer.Characters("bell\x07 form\x0C bad\xC3(utf8) \xED\xA0\x80 ok\r\n");
  writer.EndDocument(); // also closes <a>
  const std::string output = writer.Output();
  EXPECT_EQ(output, "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
                    "<a v=\"xyz\">bell form bad\xEF\xBF\xBD(utf8) \xEF\xBF\xBD\xEF\xBF\xBD"
                    "\xEF\xBF\xBD ok&#13;\n</a>\n");
  TXmlDocument doc;
  // Parsing the output back proves it is well-formed XML.
  ASSERT_TRUE(doc.Load(output)) << doc.ParseError().Reason;
  EXPECT_EQ(doc.DocumentElement().Attribute("v"), "xyz");
}

TEST(XmlWriterTest, EventsOutOfOrderAreRefused) {
  struct Case {
    const char* name;
    // The lambdas capture nothing, so they convert to this plain function pointer.
    void (*events)(TXmlWriter&);
  };
  const Case cases[] = {
      {"element before the document",
       [](TXmlWriter& w) {
         w.StartElement("a");
       }},
      {"text outside the document element",
       [](TXmlWriter& w) {
         w.StartDocument();
         w.Characters("x");
       }},
      {"end without start",
       [](TXmlWriter& w) {
         w.StartDocument();
         w.EndElement();
       }},
      {"second document element",
       [](TXmlWriter& w) {
         w.StartDocument();
         w.StartElement("a");
         w.EndElement();
         w.StartElement("b");
       }},
      {"bad element name",
       [](TXmlWriter& w) {
         w.StartDocument();
         w.StartElement("a b");
       }},
      {"bad attribute name",
       [](TXmlWriter& w) {
         w.StartDocument();
         w.StartElement("a", {{"1x", "v"}});
       }},
      {"event after the end",
       [](TXmlWriter& w) {
         w.StartDocument();
         w.StartElement("a");
         w.EndDocument();
         w.StartElement("b");
       }},
  };
  // Each case gets a fresh writer, so one case's state cannot cause another's exception. The
  // exception is expected from the last call in each sequence.
  for (const Case& c : cases) {
    TXmlWriter writer;
    EXPECT_THROW(c.events(writer), Exception) << c.name;
  }
}

} // namespace
} // namespace qs
