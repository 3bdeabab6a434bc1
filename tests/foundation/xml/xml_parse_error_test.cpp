// Tests of the load error details: the kinds the loader's repair tells apart and the
// positions its repair actions depend on, for byte and UTF-16 input.
#include "foundation/xml/xml_document.h"

#include <gtest/gtest.h>

namespace qs {
namespace {

// RepairTarget is the index that the repair of each kind works on: the "&" found searching
// back from P - 1, the "&" just before P, or P itself.
size_t RepairTarget(TXmlParseKind kind, std::string_view text, size_t p) {
  // The repair target depends on where the loader reports each kind. For UndefinedEntity the
  // position lies anywhere after the "&" up to the end of the entity, so the search runs back from
  // P - 1. For InvalidNameStart and WhiteSpaceNotAllowed the position is one past the "&": in
  // "<a>x &= y</a>" the "&" is at 5 and the error at 6. Every other kind points at the character
  // itself.
  switch (kind) {
  case TXmlParseKind::UndefinedEntity:
    // P must be above 0: at 0, P - 1 wraps to npos and rfind would search the whole text, which is
    // why the test asserts a positive position first.
    return text.rfind('&', p - 1);
  case TXmlParseKind::InvalidNameStart:
  case TXmlParseKind::WhiteSpaceNotAllowed:
    return p - 1;
  default:
    return p;
  }
}

// Repair applies the repair action of each kind, as the loader will.
std::string Repair(TXmlParseKind kind, std::string text, size_t p) {
  // The target is found before the switch, so each case edits one index, and the repaired text
  // loads only if that index was right.
  const size_t at = RepairTarget(kind, text, p);
  switch (kind) {
  case TXmlParseKind::UndefinedEntity:
  case TXmlParseKind::WhiteSpaceNotAllowed:
    // A lone "&" becomes "&amp;", so "&nbsp;" turns into the literal text "&amp;nbsp;" and "AT &
    // T" into "AT &amp; T".
    return text.replace(at, 1, "&amp;");
  case TXmlParseKind::InvalidNameStart:
    // The stray "&" is dropped, so "x &= y" becomes "x = y".
    return text.erase(at, 1);
  case TXmlParseKind::InvalidCharacter:
    return text.replace(at, 1, "&#8211;"); // the fixtures use the Windows-1252 dash 0x96
  case TXmlParseKind::MissingSemicolon:
    // The ";" goes in at the reported position, so "&amp Jerry" becomes "&amp; Jerry" and "&#8211
    // 2000" becomes "&#8211; 2000".
    return text.insert(at, ";");
  default:
    // Kinds without a repair come back unchanged and would fail to load again.
    return text;
  }
}

TEST(XmlParseErrorTest, EachRepairableKindPointsAtTheCharacterToMend) {
  struct Case {
    const char* name;
    std::string text;
    TXmlParseKind kind;
    size_t target; // the index the repair must touch
  };
  // The two-byte character before the entity makes a byte count and a character count differ, so a
  // position in the wrong unit misses the "&".
  const std::string nbsp = "<a>Tom\xC3\xA9 &nbsp;Jerry</a>";
  const std::string invalidName = "<a>x &= y</a>";
  const std::string dash = "<a>\xC3\xA9t\xC3\xA9 \x96 hiver</a>";
  const std::string semicolon = "<a>Tom &amp Jerry</a>";
  const std::string charRef = "<a>1990&#8211 2000</a>";
  // An "&" followed by a space is the white-space kind, not an undefined entity.
  const std::string blank = "<rss>\n <t>AT & T</t>\n</rss>";
  const std::string inAttribute = "<a href=\"x?a=1&nbsp;\"/>";
  const Case cases[] = {
      {"undefined entity", nbsp, TXmlParseKind::UndefinedEntity, nbsp.find('&')},
      {"undefined entity in attribute", inAttribute, TXmlParseKind::UndefinedEntity,
       inAttribute.find('&')},
      {"invalid name start", invalidName, TXmlParseKind::InvalidNameStart, invalidName.find('&')},
      {"invalid character", dash, TXmlParseKind::InvalidCharacter, dash.find('\x96')},
      {"missing semicolon", semicolon, TXmlParseKind::MissingSemicolon, semicolon.find(" Jerry")},
      {"missing semicolon after a character reference", charRef, TXmlParseKind::MissingSemicolon,
       charRef.find(" 2000")},
      {"white space not allowed", blank, TXmlParseKind::WhiteSpaceNotAllowed, blank.find('&')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TXmlDocument doc;
    // An ASSERT inside the loop returns from the whole test, so a fixture that unexpectedly loads
    // also skips the cases after it.
    ASSERT_FALSE(doc.Load(c.text));
    const TXmlParseError& error = doc.ParseError();
    EXPECT_TRUE(error.Failed());
    EXPECT_EQ(error.Kind, c.kind) << error.Reason;
    EXPECT_FALSE(error.Reason.empty());
    EXPECT_FALSE(doc.DocumentElement()) << "a failed load leaves the document empty";
    // This guards RepairTarget against P - 1 wrapping when the position is 0.
    ASSERT_GT(error.AbsolutePosition, 0u);
    EXPECT_EQ(RepairTarget(c.kind, c.text, error.AbsolutePosition), c.target);
    // The repaired text loads: the position was right for the repair to work.
    TXmlDocument repaired;
    // A successful load of the repaired text shows the position is usable for the loader's repair,
    // not just near the fault.
    EXPECT_TRUE(repaired.Load(Repair(c.kind, c.text, error.AbsolutePosition)))
        << repaired.ParseError().Reason;
  }
}

TEST(XmlParseErrorTest, ControlCharacterIsAnInvalidCharacterAtItsPlace) {
  const std::string text = "<a>bell\x07</a>";
  TXmlDocument doc;
  ASSERT_FALSE(doc.Load(text));
  EXPECT_EQ(doc.ParseError().Kind, TXmlParseKind::InvalidCharacter);
  // "<a>bell" is 7 bytes, so the control character sits at index 7, and the position names that
  // byte itself, as the default repair expects.
  EXPECT_EQ(doc.ParseError().AbsolutePosition, text.find('\x07'));
}

TEST(XmlParseErrorTest, OtherErrorsCarryLineColumnAndSourceText) {
  // Carriage return and line feed pairs check that line counting and SourceText treat "\r\n" as
  // one break.
  const std::string text = "<rss>\r\n  <channel>\r\n    <title>x</titel>\r\n</rss>";
  TXmlDocument doc;
  ASSERT_FALSE(doc.Load(text));
  const TXmlParseError& error = doc.ParseError();
  EXPECT_EQ(error.Kind, TXmlParseKind::Other);
  EXPECT_NE(error.Code, 0);
  EXPECT_NE(error.Reason.find("title"), std::string::npos) << error.Reason;
  // The reason is checked to hold no line break.
  EXPECT_EQ(error.Reason.find('\n'), std::string::npos);
  EXPECT_EQ(error.Line, 3);
  // SourceText is the third line without its "\r\n".
  EXPECT_EQ(error.SourceText, "    <title>x</titel>");
  // The column and the absolute position agree about where the parser stopped.
  const size_t lineStart = text.find("    <title>");
  // The column is 1-based within the line, so a stop at the line's first character gives column 1
  // and position lineStart.
  EXPECT_EQ(static_cast<size_t>(error.LinePosition), error.AbsolutePosition - lineStart + 1);
}

TEST(XmlParseErrorTest, EmptyInputIsAnError) {
  TXmlDocument doc;
  EXPECT_FALSE(doc.Load(""));
  EXPECT_TRUE(doc.ParseError().Failed());
  EXPECT_EQ(doc.ParseError().Kind, TXmlParseKind::Other);
}

TEST(XmlParseErrorTest, SuccessfulLoadClearsTheError) {
  TXmlDocument doc;
  // The first load leaves an UndefinedEntity error behind, which the second, successful load must
  // reset.
  ASSERT_FALSE(doc.Load("<a>&nbsp;</a>"));
  ASSERT_TRUE(doc.Load("<a>ok</a>"));
  EXPECT_FALSE(doc.ParseError().Failed());
  EXPECT_EQ(doc.ParseError().Kind, TXmlParseKind::None);
}

// Positions count bytes of the input as given, whatever encoding the parser decoded.
TEST(XmlParseErrorTest, PositionsCountInputBytesInEveryEncoding) {
  // The BOM FF FE comes first, then each UTF-16 unit low byte first. A surrogate pair yields two
  // units and so four bytes.
  auto utf16le = [](std::u16string_view text) {
    std::string bytes = "\xFF\xFE";
    for (char16_t unit : text) {
      bytes += static_cast<char>(unit & 0xFF);
      bytes += static_cast<char>(unit >> 8);
    }
    return bytes;
  };
  struct Case {
    const char* name;
    std::string bytes;
    size_t ampersand; // byte index of the "&" of "&nbsp;"
  };
  // Each high byte here is one input byte but two bytes once decoded to UTF-8, so a position
  // counted after decoding would land past the allowed range.
  const std::string latin1 =
      "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<a>caf\xE9 \xE9t\xE9 &nbsp;</a>";
  const std::string bom8 = "\xEF\xBB\xBF<a>caf\xC3\xA9 &nbsp;</a>";
  const std::string wide = utf16le(u"<a>caf\u00E9 \U0001F600 &nbsp;</a>");
  const std::string ansi =
      "<?xml version=\"1.0\" encoding=\"windows-1252\"?>\n<a>\x80\x81\x96 &nbsp;</a>";
  const Case cases[] = {
      {"ISO-8859-1", latin1, latin1.find('&')},
      {"windows-1252", ansi, ansi.find('&')},
      {"UTF-8 with byte-order mark", bom8, bom8.find('&')},
      {"UTF-16LE with byte-order mark", wide,
       2 + 2 * std::u16string_view(u"<a>caf\u00E9 \U0001F600 ").size()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TXmlDocument doc;
    ASSERT_FALSE(doc.Load(c.bytes));
    ASSERT_EQ(doc.ParseError().Kind, TXmlParseKind::UndefinedEntity);
    const size_t p = doc.ParseError().AbsolutePosition;
    // The position must lie strictly after the "&", the range the repair's backward search from P
    // - 1 relies on.
    EXPECT_GT(p, c.ampersand);
    // The six-character entity spans 12 bytes in UTF-16 and 6 elsewhere. Only the UTF-16 fixture
    // starts with 0xFF, which picks the factor.
    EXPECT_LE(p, c.ampersand + std::string("&nbsp;").size() * (c.bytes[0] == '\xFF' ? 2 : 1));
  }
}

TEST(XmlParseErrorTest, Utf16TextPositionsCountUtf16Units) {
  const std::u16string text = u"<a>\U0001F600 x &= y</a>";
  TXmlDocument doc;
  // Input given as UTF-16 text has no byte encoding, so here positions count UTF-16 units.
  ASSERT_FALSE(doc.LoadUtf16(text));
  EXPECT_EQ(doc.ParseError().Kind, TXmlParseKind::InvalidNameStart);
  // "<a>" is 3 units, the emoji 2 and " x " 3, so the "&" is at 8. As for every InvalidNameStart,
  // the reported position is one past it, 9.
  EXPECT_EQ(doc.ParseError().AbsolutePosition - 1, text.find(u'&'));
}

TEST(XmlParseErrorTest, LongLinesKeepAWindowOfSourceText) {
  // The whole input is one line of over 10000 characters, far longer than the source text kept.
  const std::string text =
      "<a>" + std::string(5000, 'x') + "&nbsp;" + std::string(5000, 'y') + "</a>";
  TXmlDocument doc;
  ASSERT_FALSE(doc.Load(text));
  const std::string& source = doc.ParseError().SourceText;
  // SourceText is capped at 1001 bytes but must still include the text around the error on both
  // sides.
  EXPECT_LE(source.size(), 1001u);
  EXPECT_NE(source.find("x&nbsp;y"), std::string::npos);
}

} // namespace
} // namespace qs
