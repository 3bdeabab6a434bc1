// Tests of what a browser frame needs to show a page: the sheets' parameters (folders,
// palette of the desktop colours), the cache of compiled sheets, the page file and its
// retries, the writing of each kind of content, and the choice of the style sheet.
#include "model/folder.h"
#include "presentation/content.h"
#include "presentation/node_content.h"
#include "presentation/page_file.h"
#include "presentation/style_sheet_parameters.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <map>
#include <stdexcept>
#include <thread>

namespace qs {
namespace {

namespace fs = std::filesystem;

// Turns the ordered list of name and value pairs into a map, so the checks below can look values
// up by name; if a name appeared twice, the map would keep its first value.
std::map<std::string, std::string> AsMap(const TXslParameters& parameters) {
  return {parameters.begin(), parameters.end()};
}

// Fixed desktop colours make the palette's hex values predictable: Window 32,32,32 gives #202020
// for the background, and Highlight 61,174,233 gives #3daee9 for links.
TEST(StyleSheetParametersTest, PaletteOfTheDesktopColours) {
  TSystemColors colors;
  colors.Window = RgbColor(32, 32, 32);
  colors.WindowText = RgbColor(240, 240, 240);
  colors.Highlight = RgbColor(61, 174, 233);
  colors.GrayText = RgbColor(120, 120, 120);
  colors.HighlightText = RgbColor(252, 252, 252);
  colors.ActiveCaption = RgbColor(49, 54, 59);
  const TPalette palette = SystemPalette(colors);

  // The first, fourth and sixth paths come back as AppStartupPath, AppTemplatesPath and
  // AppImagesPath: the leading slash is dropped, a space becomes %20, and a trailing slash is
  // added.
  TRenderFolders folders{"/opt/Quill stream",
                         "/home/ann/data",
                         "/run/user/1000/quillstream",
                         "/opt/Quill stream/Templates",
                         "/opt/Quill stream/Templates/Styles",
                         "/run/user/1000/quillstream/Images"};
  // The third argument has five fields; with "Ann" in the first and "Song" in the third, the WMP
  // value joins them as "Ann - Song" and the WinAmp value stays empty.
  const auto values = AsMap(StyleSheetParameters(folders, palette, {"Ann", "", "Song", "", ""}));
  const std::map<std::string, std::string> expected = {
      {"AppStartupPath", "opt/Quill%20stream/"},
      {"AppTemplatesPath", "opt/Quill%20stream/Templates/"},
      {"AppImagesPath", "run/user/1000/quillstream/Images/"},
      {"ColorsBackground", "#202020"},
      {"ColorsText", "#f0f0f0"},
      {"ColorsLink", "#3daee9"},
      {"ColorsLinkDark", "#787878"},
      {"ColorsLinkLight", "#fcfcfc"},
      // (32 + 49) / 2 = 40.5 rounds to even 40; (32 + 54) / 2 = 43; (32 + 59) / 2 = 45.5 -> 46
      {"ColorsTitlebackground", "#282b2e"},
      {"ColorsTitlebackgroundLight", "#242627"},
      {"ColorsTitlebackgroundDark", "#8c8e8f"},
      {"ColorsQuote1", "#800080"},
      {"ColorsQuote2", "#008080"},
      {"ColorsQuote3", "#808000"},
      {"ColorsSign", "#0000ff"},
      {"NowPlayingWMP", "Ann - Song"},
      {"NowPlayingWinAmp", ""},
  };
  // Only the names listed here are checked, so the result may hold other parameters.
  for (const auto& [name, value] : expected) {
    EXPECT_EQ(values.at(name), value) << name;
  }
  // The parameter list has a fixed order, with NowPlayingAuthor at index 18; with no first field,
  // the WMP value is the title alone, without " - ".
  EXPECT_EQ(StyleSheetParameters(folders, palette, {"", "", "Song", "", ""})[18].first,
            "NowPlayingAuthor");
  EXPECT_EQ(
      AsMap(StyleSheetParameters(folders, palette, {"", "", "Song", "", ""}))["NowPlayingWMP"],
      "Song");
}

// A text-output sheet that prints two parameters: one spelled ColorsText exactly and one differing
// only in letter case, whose own default is "none". The output shows which of the two the renderer
// filled.
constexpr const char* kColourSheet =
    "<xsl:stylesheet version=\"1.0\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\">\n"
    "<xsl:output method=\"text\"/>\n"
    "<xsl:param name=\"ColorsText\"/><xsl:param name=\"colorstext\">none</xsl:param>\n"
    "<xsl:template match=\"/\"><xsl:value-of select=\"$ColorsText\"/>|"
    "<xsl:value-of select=\"$colorstext\"/></xsl:template>\n</xsl:stylesheet>\n";

// Each test gets fresh Styles and tmp folders inside its temporary folder, and a sheet cache of
// its own, so its compilation count starts from zero.
class PageRenderingTest : public ::testing::Test {
protected:
  PageRenderingTest() : fStyles(fTemp.Path() / "Styles") {
    fs::create_directories(fStyles);
    fs::create_directories(fTemp.Path() / "tmp");
    fEnvironment.StylesFolder = fStyles;
    fEnvironment.SheetCache = std::make_shared<TStyleSheetCache>();
    // Called without a now-playing record, and with the palette built from default desktop
    // colours.
    fEnvironment.Parameters = StyleSheetParameters({}, SystemPalette({}));
  }

  // Builds the content of a folder named Example; the sheets used here match "/", so any document
  // gives the same colour line.
  TContent FolderContent() {
    TContent content(fEnvironment);
    TFolder folder;
    folder.Name = "Example";
    BuildContent(folder, content, {});
    return content;
  }

  test::TempDir fTemp;
  fs::path fStyles;
  TContentEnvironment fEnvironment;
};

TEST_F(PageRenderingTest, ParametersAreFilledByExactName) {
  const fs::path sheet = fTemp.Write("Styles/Colours.qsxsl", kColourSheet);
  const TContent content = FolderContent();
  // The default desktop text colour is black; a parameter named in other letter case is
  // left with its own default.
  EXPECT_EQ(content.RenderPage(sheet).value_or("?"), "#000000|none");
}

// Three renders of an unchanged file compile the sheet once; rewriting the file with '|' replaced
// by '/' makes the next render compile it again, so the count becomes 2.
TEST_F(PageRenderingTest, CompiledSheetIsReusedUntilItsFileChanges) {
  const fs::path sheet = fTemp.Write("Styles/Colours.qsxsl", kColourSheet);
  const TContent content = FolderContent();
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(content.RenderPage(sheet).value_or("?"), "#000000|none");
  }
  EXPECT_EQ(fEnvironment.SheetCache->Compilations(), 1);

  std::string edited = kColourSheet;
  edited.replace(edited.find("|"), 1, "/");
  fTemp.Write("Styles/Colours.qsxsl", edited);
  EXPECT_EQ(content.RenderPage(sheet).value_or("?"), "#000000/none");
  EXPECT_EQ(fEnvironment.SheetCache->Compilations(), 2);

  // A sheet broken while the program runs shows its error; mended, it renders again.
  fTemp.Write("Styles/Colours.qsxsl", "<xsl:stylesheet>");
  // A broken sheet still yields a page holding the error text, not an empty result; with no value,
  // value_or("") would make this check fail.
  EXPECT_TRUE(content.RenderPage(sheet).value_or("").starts_with("<p>Error loading file"));
  fTemp.Write("Styles/Colours.qsxsl", kColourSheet);
  EXPECT_EQ(content.RenderPage(sheet).value_or("?"), "#000000|none");
}

// Two page files in the same folder get different names. Each file is readable and writable by its
// owner alone (mode 0600). Renew deletes the old file and makes a new one, and the object's end
// deletes its current file.
TEST_F(PageRenderingTest, PageFileIsPrivateUniqueAndGoesWithItsFrame) {
  fs::path path;
  {
    TPageFile first(fTemp.Path() / "tmp");
    TPageFile second(fTemp.Path() / "tmp");
    path = first.Path();
    EXPECT_NE(first.Path(), second.Path());
    EXPECT_TRUE(IsPageFileName(path.filename().string())) << path;
    struct stat info {};
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    first.Renew();
    EXPECT_FALSE(fs::exists(path));
    EXPECT_TRUE(fs::exists(first.Path()));
    path = first.Path();
  }
  EXPECT_FALSE(fs::exists(path));
  // Each rejected name differs from an accepted one in a single way: the .htm extension, path
  // separators, the "frb" prefix, or one digit fewer.
  for (const char* name : {"fra123456.htm", "fra../../x.html", "frb123456.html", "fra12345.html"}) {
    EXPECT_FALSE(IsPageFileName(name)) << name;
  }
  // A page file cannot be made in a folder that does not exist; the constructor throws.
  EXPECT_THROW(TPageFile(fTemp.Path() / "absent"), std::exception);
}

// The writer is called ten times with the same name. After the tenth failure a new name is taken,
// the file of the old name is removed, and the page keeps the name that worked.
TEST_F(PageRenderingTest, WritingIsRetriedThenTakesNewNames) {
  TPageFile page(fTemp.Path() / "tmp");
  const fs::path firstName = page.Path();
  std::vector<fs::path> tried;
  // Ten failures on the first name, then success on the second.
  page.Write([&tried](const fs::path& file) {
    tried.push_back(file);
    if (tried.size() <= 10) {
      throw std::runtime_error("busy");
    }
  });
  ASSERT_EQ(tried.size(), 11u);
  EXPECT_EQ(tried[9], firstName);
  EXPECT_NE(tried[10], firstName);
  EXPECT_EQ(page.Path(), tried[10]);
  EXPECT_FALSE(fs::exists(firstName));

  tried.clear();
  // When every call fails, writing stops after 100 calls and a runtime_error reaches the caller.
  EXPECT_THROW(page.Write([&tried](const fs::path& file) {
    tried.push_back(file);
    throw std::runtime_error("full");
  }),
               std::runtime_error);
  EXPECT_EQ(tried.size(), 100u);
}

// Empty content needs no file (StartPage), and an address is shown as it is (Address). A stored
// page is written byte for byte. HTML is written as UTF-16LE with a byte order mark, so UTF-8 é
// (C3 A9) becomes FF FE E9 00.
TEST_F(PageRenderingTest, EachKindOfContentIsWrittenAsAFrameShowsIt) {
  TPageFile page(fTemp.Path() / "tmp");
  TContent content(fEnvironment);
  EXPECT_EQ(WriteContentPage(content, {}, page), TPageTarget::StartPage);
  content.SetAddress("https://example.org/");
  EXPECT_EQ(WriteContentPage(content, {}, page), TPageTarget::Address);

  content.SetStoredPage("<p>caf\xe9</p>"); // a stored page keeps its own bytes
  EXPECT_EQ(WriteContentPage(content, {}, page), TPageTarget::PageFile);
  EXPECT_EQ(test::TempDir::Read(page.Path()), "<p>caf\xe9</p>");

  content.SetHtml("\xc3\xa9");
  WriteContentPage(content, {}, page);
  EXPECT_EQ(test::TempDir::Read(page.Path()), std::string("\xff\xfe\xe9\x00", 4));

  const fs::path sheet = fTemp.Write("Styles/Colours.qsxsl", kColourSheet);
  TContent document = FolderContent();
  EXPECT_EQ(WriteContentPage(document, sheet, page), TPageTarget::PageFile);
  EXPECT_EQ(test::TempDir::Read(page.Path()), "#000000|none");
  // Without a sheet nothing is rendered and the page file keeps what it held.
  WriteContentPage(document, fStyles / "absent.qsxsl", page);
  EXPECT_EQ(test::TempDir::Read(page.Path()), "#000000|none");
  EXPECT_EQ(document.Kind(), TContentKind::Document);

  // An address is saved as an internet shortcut with CRLF line ends.
  const fs::path saved = fTemp.Path() / "saved.url";
  content.SetAddress("https://example.org/a");
  SaveContent(content, {}, saved);
  EXPECT_EQ(test::TempDir::Read(saved), "[InternetShortcut]\r\nURL=https://example.org/a\r\n");
}

// A node's sheet is chosen only when it names an existing file inside the styles folder. Otherwise
// the global sheet is used, or an empty path when the global name is empty. A folder with a
// sheet's name does not count as a file.
TEST_F(PageRenderingTest, NodeStyleWinsOnlyWhenItsFileExists) {
  fTemp.Write("Styles/Quillstream.qsxsl", "x");
  fTemp.Write("Styles/Dark.QSXSL", "x");
  fTemp.Write("Outside.qsxsl", "x");
  fs::create_directories(fStyles / "Folder.qsxsl");
  const struct {
    std::string NodeStyle;
    std::string GlobalStyle;
    std::string Chosen;
  } cases[] = {
      {"Dark.QSXSL", "Quillstream.qsxsl", "Dark.QSXSL"},
      {"Missing.qsxsl", "Quillstream.qsxsl", "Quillstream.qsxsl"},
      {"", "Quillstream.qsxsl", "Quillstream.qsxsl"},
      {"../Outside.qsxsl", "Quillstream.qsxsl", "Quillstream.qsxsl"},
      {"Folder.qsxsl", "", ""},
      {"", "", ""},
  };
  for (const auto& c : cases) {
    // An empty result, meaning no sheet, is compared as "".
    const fs::path chosen = ChooseStyleSheet(fStyles, c.NodeStyle, c.GlobalStyle);
    EXPECT_EQ(chosen.empty() ? "" : chosen.filename().string(), c.Chosen) << c.NodeStyle;
  }
  // ViewStyles lists names ending in .qsxsl in either letter case, here in this order; the text
  // file and the folder are left out.
  fTemp.Write("Styles/notes.txt", "x");
  EXPECT_EQ(ViewStyles(fStyles), (std::vector<std::string>{"Dark.QSXSL", "Quillstream.qsxsl"}));
}

} // namespace
} // namespace qs
