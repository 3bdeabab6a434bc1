// Tests of XSLT style sheets: parameters, results as text and as documents, the output
// settings, the file and network restrictions, failures, and sharing between threads.
#include "foundation/xml/xml_stylesheet.h"

#include "foundation/base/exception.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <thread>

namespace qs {
namespace {

// A parse failure is recorded as a non-fatal test failure and the empty document is still
// returned, so the caller goes on.
TXmlDocument Parse(std::string_view text, std::string baseUrl = {}) {
  TXmlDocument doc;
  TXmlLoadOptions options;
  // The base URL is what relative hrefs in the document resolve against, as the import test relies
  // on.
  options.BaseUrl = std::move(baseUrl);
  if (!doc.Load(text, options))
    ADD_FAILURE() << doc.ParseError().Reason;
  return doc;
}

TXslStylesheet CompileText(std::string_view text, TXslOptions options = {},
                           std::string baseUrl = {}) {
  return TXslStylesheet::Compile(Parse(text, std::move(baseUrl)), std::move(options));
}

// The body is wrapped in an XSLT 1.0 sheet. The default text output method gives a bare string
// with no XML declaration, so results can be compared exactly.
std::string Sheet(std::string_view body, std::string_view output = "<xsl:output method='text'/>") {
  return "<xsl:stylesheet version='1.0' xmlns:xsl='http://www.w3.org/1999/XSL/Transform'>" +
         std::string(output) + std::string(body) + "</xsl:stylesheet>";
}

// The result "[parameter|attribute t]" shows in one string both the parameter value and that the
// source document was read.
const std::string kColorSheet = Sheet("<xsl:param name='ColorsText'>unset</xsl:param>"
                                      "<xsl:template match='/'>[<xsl:value-of "
                                      "select='$ColorsText'/>|<xsl:value-of "
                                      "select='/a/@t'/>]</xsl:template>");

TEST(XslStylesheetTest, ParametersReachTheTextResult) {
  const TXslStylesheet sheet = CompileText(kColorSheet);
  const TXmlDocument source = Parse("<a t='x'/>");
  struct Case {
    const char* name;
    TXslParameters parameters;
    std::string expected;
  };
  // A parameter value is passed as a literal string: it is neither escaped nor evaluated as XPath.
  // A name matching no declaration, even one differing only in case, leaves the default in place.
  const Case cases[] = {
      {"the default", {}, "[unset|x]"},
      {"a declared name", {{"ColorsText", "#000000"}}, "[#000000|x]"},
      {"names compare case-sensitively", {{"colorstext", "#000000"}}, "[unset|x]"},
      {"quotes and markup stay literal",
       {{"ColorsText", "it's \"q\" <b>&amp;"}},
       "[it's \"q\" <b>&amp;|x]"},
      {"an expression is not evaluated", {{"ColorsText", "/a/@t"}}, "[/a/@t|x]"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(sheet.TransformToText(source, c.parameters), c.expected) << c.name;
  // A parameter name containing a space makes the transformation throw rather than being ignored.
  EXPECT_THROW(sheet.TransformToText(source, {{"bad name", "x"}}), Exception);
}

TEST(XslStylesheetTest, ParametersReachTheDocumentResult) {
  // The img attribute uses an attribute value template, so the parameter is spliced into the
  // literal "logo.png" path.
  const TXslStylesheet sheet =
      CompileText(Sheet("<xsl:param name='AppImagesPath'/>"
                        "<xsl:template match='/'><page img='{$AppImagesPath}logo.png'>"
                        "<xsl:copy-of select='/a/*'/></page></xsl:template>",
                        "<xsl:output method='xml'/>"));
  const TXmlDocument result = sheet.TransformToDocument(Parse("<a><b>one</b><b>two</b></a>"),
                                                        {{"AppImagesPath", "/tmp/img/"}});
  const TXmlNode page = result.DocumentElement();
  ASSERT_TRUE(page);
  EXPECT_EQ(page.Name(), "page");
  EXPECT_EQ(page.Attribute("img"), "/tmp/img/logo.png");
  EXPECT_EQ(page.SelectAll("b").size(), 2u);
  // Text joins the text of all descendants, here the two copied "b" elements.
  EXPECT_EQ(page.Text(), "onetwo");
}

TEST(XslStylesheetTest, TextResultHonoursTheOutputSettings) {
  const TXmlDocument source = Parse("<a>caf\xC3\xA9</a>");
  const std::string body =
      "<xsl:template match='/'><p><xsl:value-of select='a'/></p></xsl:template>";
  // With method xml the text result carries a declaration naming the output encoding, and the
  // two-byte UTF-8 input character is written as one ISO-8859-1 byte.
  EXPECT_EQ(CompileText(Sheet(body, "<xsl:output method='xml' encoding='ISO-8859-1'/>"))
                .TransformToText(source),
            "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<p>caf\xE9</p>\n");
  // Characters the output encoding lacks become character references.
  EXPECT_EQ(CompileText(Sheet(body, "<xsl:output method='xml' encoding='windows-1252'/>"))
                .TransformToText(Parse("<a>\xE2\x82\xAC \xE2\x86\x92</a>")),
            "<?xml version=\"1.0\" encoding=\"windows-1252\"?>\n<p>\x80 &#8594;</p>\n");
  // Without an encoding the output stays UTF-8, and the declaration is left out on request.
  EXPECT_EQ(CompileText(Sheet(body, "<xsl:output method='xml' omit-xml-declaration='yes'/>"))
                .TransformToText(source),
            "<p>caf\xC3\xA9</p>\n");
  const std::string html = CompileText(Sheet(body, "<xsl:output method='html' encoding='UTF-8'/>"))
                               .TransformToText(source);
  // Only a substring is checked, so whatever else the HTML method adds does not matter. It must
  // not emit an XML declaration.
  EXPECT_NE(html.find("<p>caf\xC3\xA9</p>"), std::string::npos) << html;
  EXPECT_EQ(html.find("<?xml"), std::string::npos);
}

// The loader's identity copy: a sheet held as UTF-16 text with carriage returns.
TEST(XslStylesheetTest, IdentitySheetFromUtf16TextCopiesTheDocument) {
  // Bare carriage returns are the only line breaks in this sheet.
  const std::u16string identity =
      u"<?xml version=\"1.0\" ?>\r<xsl:stylesheet "
      u"xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\" version=\"1.0\">\r<xsl:output "
      u"method=\"xml\" encoding=\"utf-8\" standalone=\"yes\"/>\r<xsl:template "
      u"match=\"/\"><xsl:copy-of select=\"/\"/></xsl:template>\r</xsl:stylesheet>";
  TXmlDocument sheetDoc;
  ASSERT_TRUE(sheetDoc.LoadUtf16(identity)) << sheetDoc.ParseError().Reason;
  const TXslStylesheet sheet = TXslStylesheet::Compile(sheetDoc);
  // The source's internal DTD declares an entity, so the copy shows whether it was expanded and
  // whether the DOCTYPE is carried over.
  const TXmlDocument source =
      Parse("<!DOCTYPE rss [<!ENTITY co 'Co'>]><rss xmlns:dc='urn:dc'><dc:x>&co;</dc:x></rss>");
  const TXmlDocument copy = sheet.TransformToDocument(source);
  // The copy keeps the namespace declaration and expanded entity text but has no DOCTYPE.
  EXPECT_EQ(copy.DocumentElement().OuterXml(), "<rss xmlns:dc=\"urn:dc\"><dc:x>Co</dc:x></rss>");
  // As text, the same result gains the declaration with encoding and standalone from xsl:output,
  // plus a trailing newline.
  EXPECT_EQ(sheet.TransformToText(source),
            "<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"yes\"?>\n"
            "<rss xmlns:dc=\"urn:dc\"><dc:x>Co</dc:x></rss>\n");
}

// Fields initialise in declaration order, so fDir exists before the files are written into it.
// fStyles is the allowed folder holding shared.xsl and data.xml, and fPrivate lies in a sibling
// folder outside it.
class XslFilesTest : public ::testing::Test {
protected:
  test::TempDir fDir;
  std::filesystem::path fStyles = fDir.Path() / "styles";
  std::filesystem::path fPrivate = fDir.Write("private/secret.xml", "<s>TOPSECRET</s>");
  std::filesystem::path fShared =
      fDir.Write("styles/shared.xsl", Sheet("<xsl:template name='hello'>hello</xsl:template>"));
  std::filesystem::path fData = fDir.Write("styles/data.xml", "<d>DATA</d>");
  TXmlDocument fSource = Parse("<a/>");

  // The sheet built here reads the file with document() when it runs and prints its string value
  // in brackets.
  std::string ReadSheet(const std::filesystem::path& file) {
    return Sheet("<xsl:template match='/'>[<xsl:value-of select=\"document('" + file.string() +
                 "')\"/>]</xsl:template>");
  }
};

TEST_F(XslFilesTest, DocumentReadsOnlyInsideTheAllowedFolders) {
  TXslOptions options;
  options.ReadableFolders = {fStyles};
  // A file inside the allowed folder is read in full.
  EXPECT_EQ(CompileText(ReadSheet(fData), options).TransformToText(fSource), "[DATA]");
  // A refused read fails the transformation and says which file it was.
  try {
    // If the forbidden read succeeds, the leaked content is shown in the failure.
    const std::string leaked = CompileText(ReadSheet(fPrivate), options).TransformToText(fSource);
    ADD_FAILURE() << "read outside the allowed folders: " << leaked;
  } catch (const Exception& error) {
    EXPECT_NE(std::string(error.what()).find("secret.xml"), std::string::npos) << error.what();
  }
  // Nothing is readable when no folder is named.
  EXPECT_THROW(CompileText(ReadSheet(fData)).TransformToText(fSource), Exception);
}

TEST_F(XslFilesTest, ImportsComeOnlyFromTheAllowedFolders) {
  const std::string importing =
      "<xsl:stylesheet version='1.0' xmlns:xsl='http://www.w3.org/1999/XSL/Transform'>"
      "<xsl:import href='shared.xsl'/><xsl:output method='text'/>"
      "<xsl:template match='/'><xsl:call-template name='hello'/></xsl:template>"
      "</xsl:stylesheet>";
  const std::string base = (fStyles / "main.xsl").string();
  TXslOptions options;
  options.ReadableFolders = {fStyles};
  EXPECT_EQ(CompileText(importing, options, base).TransformToText(fSource), "hello");
  // Without allowed folders the compile itself throws: imports are resolved while compiling,
  // whereas document() fails only when transforming.
  EXPECT_THROW(CompileText(importing, {}, base), Exception);
}

TEST_F(XslFilesTest, WritingFilesIsRefused) {
  const std::filesystem::path target = fDir.Path() / "written.txt";
  const std::string writing =
      "<xsl:stylesheet version='1.1' xmlns:xsl='http://www.w3.org/1999/XSL/Transform'>"
      "<xsl:template match='/'><xsl:document href='" +
      target.string() + "' method='text'>pwned</xsl:document></xsl:template></xsl:stylesheet>";
  TXslOptions options;
  // The whole temporary folder is readable, so only the write itself can cause the refusal.
  options.ReadableFolders = {fDir.Path()};
  EXPECT_THROW(CompileText(writing, options).TransformToText(fSource), Exception);
  // The refusal happens before anything is written, so no file is left behind.
  EXPECT_FALSE(std::filesystem::exists(target));
}

TEST(XslStylesheetTest, FailuresCarryTheProcessorsMessages) {
  try {
    CompileText("<xsl:stylesheet version='1.0' xmlns:xsl='http://www.w3.org/1999/XSL/Transform'>"
                "<xsl:template match='/'><xsl:value-of select='(('/></xsl:template>"
                "</xsl:stylesheet>");
    ADD_FAILURE() << "compiled a broken sheet";
  } catch (const Exception& error) {
    // Compile errors carry this prefix ahead of the processor's own text.
    EXPECT_NE(std::string(error.what()).find("Invalid style sheet:"), std::string::npos)
        << error.what();
  }
  const TXslStylesheet stopping = CompileText(
      Sheet("<xsl:template match='/'><xsl:message terminate='yes'>no content</xsl:message>"
            "</xsl:template>"));
  try {
    stopping.TransformToText(Parse("<a/>"));
    ADD_FAILURE() << "a terminating message did not fail the transformation";
  } catch (const Exception& error) {
    // A terminating xsl:message fails the transformation, and its text becomes part of the
    // exception message.
    EXPECT_NE(std::string(error.what()).find("no content"), std::string::npos) << error.what();
  }
  // A document with no content cannot be compiled.
  EXPECT_THROW(TXslStylesheet::Compile(TXmlDocument()), Exception);
}

TEST(XslStylesheetTest, OneCompiledSheetServesSeveralThreadsAtOnce) {
  const TXslStylesheet sheet = CompileText(kColorSheet);
  constexpr int kThreads = 4;
  constexpr int kRounds = 50;
  // Each thread writes only its own slot, and all are joined before the vector is read, so no lock
  // is needed.
  std::vector<int> mismatches(kThreads, 0);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < kRounds; ++i) {
        const std::string tag = std::to_string(t) + "-" + std::to_string(i);
        TXmlDocument source;
        // Each run uses its own tag as both parameter and attribute, so any crossing of parameters
        // or sources between threads shows as a mismatch. A failed load counts as one too.
        if (!source.Load("<a t='" + tag + "'/>") ||
            sheet.TransformToText(source, {{"ColorsText", tag}}) != "[" + tag + "|" + tag + "]")
          ++mismatches[t];
      }
    });
  }
  for (std::thread& thread : threads)
    thread.join();
  // Comparing the whole vector shows in the failure which thread had mismatches.
  EXPECT_EQ(mismatches, std::vector<int>(kThreads, 0));
}

} // namespace
} // namespace qs
