// Tests of TContent::Transform: the chain of pre-transformations named by qs:applyxslt,
// depth first and in document order, the parameters given to every sheet, and the error
// texts of sheets that do not load or fail, from a temporary Templates/Styles folder.
#include "model/folder.h"
#include "presentation/content.h"
#include "presentation/node_content.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace qs {
namespace {

constexpr const char* kSheetStart =
    "<xsl:stylesheet version=\"1.0\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\" "
    "xmlns:qs=\"http://quillstream.org/content/1.0/\">\n";

// StepSheet copies the content document and appends <step>label</step> to its root; pre is
// put first, as the sheet's pre-transformation elements.
std::string StepSheet(const std::string& label, const std::string& pre = {}) {
  return std::string(kSheetStart) + pre +
         "<xsl:param name=\"ColorsText\"/>\n"
         "<xsl:template match=\"@*|node()\"><xsl:copy><xsl:apply-templates "
         "select=\"@*|node()\"/></xsl:copy></xsl:template>\n"
         "<xsl:template match=\"/content\"><xsl:copy><xsl:apply-templates "
         "select=\"@*|node()\"/><step>" +
         label + "</step></xsl:copy></xsl:template>\n</xsl:stylesheet>\n";
}

// MainSheet writes the steps, the channel's title and the ColorsText parameter as text.
std::string MainSheet(const std::string& pre) {
  return std::string(kSheetStart) + pre +
         "<xsl:output method=\"text\"/>\n"
         "<xsl:param name=\"ColorsText\"/>\n"
         "<xsl:template match=\"/\"><xsl:for-each select=\"content/step\"><xsl:value-of "
         "select=\".\"/>,</xsl:for-each><xsl:value-of select=\"content/channel/title\"/>|"
         "<xsl:value-of select=\"$ColorsText\"/></xsl:template>\n</xsl:stylesheet>\n";
}

std::string Apply(const std::string& href) {
  return "<qs:applyxslt href=\"" + href + "\"/>\n";
}

class ContentTransformTest : public ::testing::Test {
protected:
  ContentTransformTest() : fStyles(fTemp.Path() / "Templates" / "Styles") {
    fEnvironment.StylesFolder = fStyles;
    fEnvironment.Parameters = {{"ColorsText", "#000000"}};
    fEnvironment.ShowError = [this](const std::string& caption, const std::string& message) {
      fErrors.emplace_back(caption, message);
    };
  }

  std::filesystem::path WriteSheet(const std::string& name, const std::string& text) {
    return fTemp.Write("Templates/Styles/" + name, text);
  }

  // Content is the "channel" document of a folder named Example.
  TContent Content() {
    TContent content(fEnvironment);
    TFolder folder;
    folder.Name = "Example";
    BuildContent(folder, content, {});
    return content;
  }

  test::TempDir fTemp;
  std::filesystem::path fStyles;
  TContentEnvironment fEnvironment;
  std::vector<std::pair<std::string, std::string>> fErrors;
};

TEST_F(ContentTransformTest, PreTransformationsRunDepthFirstInDocumentOrder) {
  WriteSheet("C.xsl", StepSheet("C"));
  WriteSheet("A.xsl", StepSheet("A", Apply("C.xsl")));
  WriteSheet("B.xsl", StepSheet("B<xsl:value-of select=\"$ColorsText\"/>"));
  // A missing sheet, an element without href and a sheet outside the styles folder named by
  // its absolute path are passed over.
  const auto outside = fTemp.Write("Outside.xsl", StepSheet("X"));
  const auto main =
      WriteSheet("View.qsxsl", MainSheet(Apply("A.xsl") + Apply("B.xsl") + Apply("missing.xsl") +
                                         "<qs:applyxslt/>\n" + Apply(outside.string())));

  TContent content = Content();
  EXPECT_TRUE(content.Transform(main));
  EXPECT_EQ(content.Kind(), TContentKind::Html);
  EXPECT_EQ(content.HtmlText(), "C,A,B#000000,Example|#000000");
  EXPECT_TRUE(fErrors.empty());

  // With an output file the result goes there and the document stays.
  TContent second = Content();
  const auto page = fTemp.Path() / "fra1.html";
  EXPECT_TRUE(second.Transform(main, page));
  EXPECT_EQ(test::TempDir::Read(page), "C,A,B#000000,Example|#000000");
  EXPECT_EQ(second.Kind(), TContentKind::Document);
}

TEST_F(ContentTransformTest, BrokenStyleSheetGivesTheLoadErrorText) {
  const auto main =
      WriteSheet("Broken.qsxsl", std::string(kSheetStart) + "<xsl:template match=\"/\">\n"
                                                            "</xsl:stylesheet>\n");
  TXmlDocument probe;
  ASSERT_FALSE(probe.Load(test::TempDir::Read(main)));
  const TXmlParseError& error = probe.ParseError();
  EXPECT_EQ(error.Line, 3);
  const std::string expected = "Error loading file: '" + main.string() + "'\r\n\r\n" +
                               error.Reason +
                               "\r\nError at line: 3, col: " + std::to_string(error.LinePosition) +
                               "\r\nSource: " + error.SourceText;
  EXPECT_EQ(StyleSheetLoadError(main, error), expected);

  TContent content = Content();
  EXPECT_FALSE(content.Transform(main));
  ASSERT_EQ(fErrors.size(), 1u);
  EXPECT_EQ(fErrors[0].first, "Error");
  EXPECT_EQ(fErrors[0].second, expected);
  // The page shows the message escaped, one line per line.
  EXPECT_EQ(content.Kind(), TContentKind::Html);
  EXPECT_TRUE(content.HtmlText().starts_with("<p>Error loading file: '")) << content.HtmlText();
  EXPECT_NE(content.HtmlText().find("'<br/>\r\n<br/>\r\n"), std::string::npos);
  EXPECT_NE(content.HtmlText().find("Source: &lt;/xsl:stylesheet&gt;"), std::string::npos);
  EXPECT_TRUE(content.HtmlText().ends_with("</p>"));

  // With an output file the message goes into the file and no box is shown.
  fErrors.clear();
  TContent second = Content();
  const auto page = fTemp.Path() / "fra2.html";
  EXPECT_FALSE(second.Transform(main, page));
  EXPECT_TRUE(fErrors.empty());
  EXPECT_EQ(test::TempDir::Read(page), content.HtmlText());
  EXPECT_EQ(second.Kind(), TContentKind::Document);
}

TEST_F(ContentTransformTest, BrokenPreTransformationEndsItsLevelOnly) {
  WriteSheet("Broken.xsl", "<xsl:stylesheet><oops></xsl:stylesheet>");
  WriteSheet("B.xsl", StepSheet("B"));
  WriteSheet("A.xsl", StepSheet("A", Apply("Broken.xsl") + Apply("B.xsl")));
  WriteSheet("D.xsl", StepSheet("D"));
  const auto main = WriteSheet("View.qsxsl", MainSheet(Apply("A.xsl") + Apply("D.xsl")));

  TContent content = Content();
  EXPECT_TRUE(content.Transform(main));
  // B, after the broken sheet inside A, is not run; A itself and D still are.
  EXPECT_EQ(content.HtmlText(), "A,D,Example|#000000");
  ASSERT_EQ(fErrors.size(), 1u);
  EXPECT_EQ(fErrors[0].first, "Error");
  EXPECT_TRUE(fErrors[0].second.starts_with("Error loading file: '" +
                                            (fStyles / "Broken.xsl").string() + "'\r\n\r\n"))
      << fErrors[0].second;
}

TEST_F(ContentTransformTest, SheetThatAppliesItselfIsSkipped) {
  WriteSheet("Loop.xsl", StepSheet("L", Apply("Loop.xsl")));
  const auto main = WriteSheet("View.qsxsl", MainSheet(Apply("Loop.xsl")));

  TContent content = Content();
  EXPECT_TRUE(content.Transform(main));
  EXPECT_EQ(content.HtmlText(), "L,Example|#000000");
  ASSERT_EQ(fErrors.size(), 1u);
  EXPECT_NE(fErrors[0].second.find("Loop.xsl' applies itself"), std::string::npos);
}

TEST_F(ContentTransformTest, FailingTransformationIsReportedInThePage) {
  const auto main = WriteSheet(
      "Stop.qsxsl", std::string(kSheetStart) +
                        "<xsl:template match=\"/\"><xsl:message terminate=\"yes\">stopped "
                        "&lt;here&gt;</xsl:message></xsl:template>\n</xsl:stylesheet>\n");
  TContent content = Content();
  EXPECT_FALSE(content.Transform(main));
  ASSERT_EQ(fErrors.size(), 1u);
  EXPECT_NE(fErrors[0].second.find("stopped <here>"), std::string::npos) << fErrors[0].second;
  EXPECT_NE(content.HtmlText().find("stopped &lt;here&gt;"), std::string::npos);
}

TEST_F(ContentTransformTest, NothingHappensWithoutSheetOrDocument) {
  TContent content = Content();
  const std::string before = content.Document().Xml();
  EXPECT_FALSE(content.Transform(fStyles / "absent.qsxsl"));
  EXPECT_FALSE(content.Transform({}));
  EXPECT_EQ(content.Kind(), TContentKind::Document);
  EXPECT_EQ(content.Document().Xml(), before);

  const auto main = WriteSheet("View.qsxsl", MainSheet({}));
  TContent address(fEnvironment);
  address.SetAddress("http://example.org/");
  EXPECT_FALSE(address.Transform(main));
  EXPECT_EQ(address.Kind(), TContentKind::Address);
  EXPECT_TRUE(fErrors.empty());
}

} // namespace
} // namespace qs
