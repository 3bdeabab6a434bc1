// Tests of the settings store: stored forms of the value kinds, lists, window placements, and
// saving that never loses a file it could not read.
#include "settings/settings_store.h"

#include "foundation/base/exception.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sys/stat.h>

namespace qs {
namespace {

TEST(SettingsStoreTest, ParsesTheStoredFormsAndRejectsOtherKinds) {
  struct IntCase {
    const char* text;
    std::optional<int32_t> value;
  };
  const IntCase ints[] = {
      {"42", 42},
      {" -7 ", -7},
      {"+3", 3},
      {"-2147483648", INT32_MIN},
      {"4278190082", static_cast<int32_t>(0xFF000002u)}, // a colour written unsigned
      {"0xFF000002", static_cast<int32_t>(0xFF000002u)},
      {"4294967296", std::nullopt},
      {"-2147483649", std::nullopt},
      {"abc", std::nullopt},
      {"12abc", std::nullopt},
      {"", std::nullopt},
      {"--5", std::nullopt},
      {"0x", std::nullopt},
      {"1.5", std::nullopt},
  };
  for (const IntCase& c : ints)
    EXPECT_EQ(ParseInteger(c.text), c.value) << c.text;

  struct BoolCase {
    const char* text;
    std::optional<bool> value;
  };
  const BoolCase bools[] = {{"1", true},       {"0", false},        {"True", true},
                            {"FALSE", false},  {"2", std::nullopt}, {"yes", std::nullopt},
                            {"", std::nullopt}};
  for (const BoolCase& c : bools)
    EXPECT_EQ(ParseBool(c.text), c.value) << c.text;

  struct FloatCase {
    const char* text;
    std::optional<double> value;
  };
  const FloatCase floats[] = {{"45000.5", 45000.5},    {"45000,5", 45000.5},
                              {"-1e-3", -0.001},       {"nan", std::nullopt},
                              {"inf", std::nullopt},   {"1e999", std::nullopt},
                              {"1,2.3", std::nullopt}, {"x", std::nullopt}};
  for (const FloatCase& c : floats)
    EXPECT_EQ(ParseFloat(c.text), c.value) << c.text;

  EXPECT_EQ(ParseHex("0a1BfF"), (std::vector<uint8_t>{0x0A, 0x1B, 0xFF}));
  EXPECT_EQ(ParseHex(""), std::vector<uint8_t>{});
  EXPECT_EQ(ParseHex("ABC"), std::nullopt);
  EXPECT_EQ(ParseHex("zz"), std::nullopt);
  EXPECT_EQ(ParseHex("-1"), std::nullopt);
}

TEST(SettingsStoreTest, WrongKindOrMissingValueGivesTheDefault) {
  test::TempDir dir;
  TSettingsStore store(dir.Write("s.ini", "[General]\nCount=abc\nFlag=2\nWhen=soon\nBytes=XYZ\n"));
  EXPECT_EQ(store.ReadInteger("General", "Count", 5), 5);
  EXPECT_TRUE(store.ReadBool("General", "Flag", true));
  EXPECT_FALSE(store.ReadBool("General", "Flag", false));
  EXPECT_EQ(store.ReadFloat("General", "When", 1.5), 1.5);
  EXPECT_EQ(store.ReadBinary("General", "Bytes"), std::nullopt);
  EXPECT_EQ(store.ReadString("General", "Missing", "dflt"), "dflt");
  EXPECT_EQ(store.ReadInteger("Missing", "Count", -1), -1);
}

TEST(SettingsStoreTest, ValuesSurviveSavingAndReopening) {
  test::TempDir dir;
  const auto file = dir.Path() / "Tallowmere" / "Quillstream.ini";
  const std::vector<double> floats = {0.1, 1e-300, 45000.123456789, -0.0, 1.0 / 3.0};
  {
    TSettingsStore store(file);
    EXPECT_FALSE(store.HoldsSettings());
    store.WriteBool("General", "On", true);
    store.WriteInteger("General", "Min", INT32_MIN);
    store.WriteInteger("General", "Max", INT32_MAX);
    store.WriteString("User", "Signature", "  -- \nRenée; a=b [x]  ");
    store.WriteBinary("Colors", "Palette", {0x00, 0x7F, 0xFF});
    for (size_t i = 0; i < floats.size(); ++i)
      store.WriteFloat("Floats", "F" + std::to_string(i), floats[i]);
    store.Save();
  }
  struct stat info {};
  ASSERT_EQ(::stat(file.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u) << "the file holds passwords";
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(file.parent_path()),
                          std::filesystem::directory_iterator()),
            1)
      << "no temporary is left beside the file";

  const TSettingsStore store(file);
  EXPECT_TRUE(store.HoldsSettings());
  EXPECT_TRUE(store.Problems().empty());
  EXPECT_TRUE(store.ReadBool("General", "On", false));
  EXPECT_EQ(store.ReadInteger("General", "Min", 0), INT32_MIN);
  EXPECT_EQ(store.ReadInteger("General", "Max", 0), INT32_MAX);
  EXPECT_EQ(store.ReadString("User", "Signature", ""), "  -- \nRenée; a=b [x]  ");
  EXPECT_EQ(store.ReadBinary("Colors", "Palette"), (std::vector<uint8_t>{0x00, 0x7F, 0xFF}));
  for (size_t i = 0; i < floats.size(); ++i) {
    const double back = store.ReadFloat("Floats", "F" + std::to_string(i), 99);
    EXPECT_EQ(std::memcmp(&back, &floats[i], sizeof back), 0) << floats[i];
  }
}

TEST(SettingsStoreTest, ShrunkListLeavesNoStaleItems) {
  test::TempDir dir;
  const auto file = dir.Path() / "s.ini";
  {
    TSettingsStore store(file);
    store.WriteList("View\\KeywordFilter", {"a", "b", "c", "d", "e"});
    store.WriteString("View\\KeywordFilter\\Below", "X", "1");
    store.WriteString("View\\KeywordFilterOther", "Keep", "1");
    store.Save();
  }
  {
    TSettingsStore store(file);
    store.WriteList("View\\KeywordFilter", {"one", "two", "three"});
    store.Save();
  }
  const TSettingsStore store(file);
  EXPECT_EQ(store.ReadValueNames("View\\KeywordFilter"),
            (std::vector<std::string>{"Item0", "Item1", "Item2"}));
  EXPECT_EQ(store.ReadList("View\\KeywordFilter"),
            (std::vector<std::string>{"one", "two", "three"}));
  EXPECT_FALSE(store.SectionExists("View\\KeywordFilter\\Below"));
  EXPECT_TRUE(store.ValueExists("View\\KeywordFilterOther", "Keep")) << "only the section and "
                                                                        "the sections below it go";
}

TEST(SettingsStoreTest, ListsWriteAPrefixAndReadUpToTheFirstGap) {
  test::TempDir dir;
  TSettingsStore store(dir.Path() / "s.ini");
  store.WriteWideList("History", {u"ä", u"b", u"c"}, 2);
  EXPECT_EQ(store.ReadWideList("History"), (std::vector<std::u16string>{u"ä", u"b"}));
  store.DeleteValue("History", "Item0");
  EXPECT_TRUE(store.ReadList("History").empty());
  store.WriteList("Empty", {});
  EXPECT_FALSE(store.SectionExists("Empty"));
}

TEST(SettingsStoreTest, SectionsBelowBelongToTheirParent) {
  test::TempDir dir;
  TSettingsStore store(dir.Write("s.ini", "[MainForm\\Bands\\Band0]\nA=1\n[MainFormX]\nB=2\n"));
  EXPECT_TRUE(store.SectionExists("MainForm"));
  EXPECT_TRUE(store.SectionExists("mainform\\bands"));
  EXPECT_FALSE(store.SectionExists("MainForm\\Band"));
  store.DeleteSection("MainForm");
  EXPECT_FALSE(store.SectionExists("MainForm\\Bands\\Band0"));
  EXPECT_TRUE(store.SectionExists("MainFormX"));
}

TEST(SettingsStoreTest, WindowPlacementRoundTrip) {
  test::TempDir dir;
  const auto file = dir.Path() / "s.ini";
  const TWindowPlacement normal{10, 20, 640, 480, false};
  {
    TSettingsStore store(file);
    store.SaveWindow("MainForm", normal);
    store.Save();
  }
  {
    TSettingsStore store(file);
    EXPECT_EQ(store.RestoreWindow("MainForm", 1, 1, 1, 1), normal);
    // Maximising stores only the state; the normal bounds stay for when it is restored.
    store.SaveWindow("MainForm", {0, 0, 1920, 1080, true});
    EXPECT_EQ(store.ReadValueNames("MainForm\\Dimensions"),
              (std::vector<std::string>{"MyWindowState", "Top", "Left", "Width", "Height"}));
    store.Save();
  }
  const TSettingsStore store(file);
  EXPECT_EQ(store.ReadString("MainForm\\Dimensions", "MyWindowState", ""), "True");
  EXPECT_EQ(store.RestoreWindow("MainForm", 1, 1, 1, 1),
            (TWindowPlacement{10, 20, 640, 480, true}));
  EXPECT_EQ(store.RestoreWindow("Missing", 300, 200, 5, 6),
            (TWindowPlacement{5, 6, 300, 200, false}));
}

TEST(SettingsStoreTest, RestoreWindowIgnoresDamagedSizes) {
  test::TempDir dir;
  const TSettingsStore store(dir.Write(
      "s.ini", "[Search\\Dimensions]\nMyWindowState=true\nLeft=-30\nWidth=0\nHeight=-5\nTop=x\n"));
  EXPECT_EQ(store.RestoreWindow("Search", 400, 300, 1, 2),
            (TWindowPlacement{-30, 2, 400, 300, true}));
}

TEST(SettingsStoreTest, DamagedFileIsCopiedAsideBeforeItIsReplaced) {
  test::TempDir dir;
  const std::string damaged = "[General]\nno equals here\nA=1\n";
  const auto file = dir.Write("s.ini", damaged);
  dir.Write("s.ini.bad", "an older copy");
  {
    TSettingsStore store(file);
    EXPECT_EQ(store.Problems(), std::vector<std::string>{"line 2: no \"=\" in a value line"});
    store.WriteString("General", "B", "2");
    store.Save();
    store.WriteString("General", "C", "3");
    store.Save(); // the copy is taken once
  }
  EXPECT_EQ(test::TempDir::Read(dir.Path() / "s.ini.bad"), "an older copy");
  EXPECT_EQ(test::TempDir::Read(dir.Path() / "s.ini.bad.1"), damaged);
  EXPECT_FALSE(std::filesystem::exists(dir.Path() / "s.ini.bad.2"));
  EXPECT_EQ(test::TempDir::Read(file), "[General]\nA=1\nB=2\nC=3\n");
}

TEST(SettingsStoreTest, SoundFileIsReplacedWithoutACopy) {
  test::TempDir dir;
  const auto file = dir.Write("s.ini", "[General]\nA=1\n");
  TSettingsStore store(file);
  store.WriteString("General", "A", "2");
  store.Save();
  EXPECT_FALSE(std::filesystem::exists(dir.Path() / "s.ini.bad"));
}

TEST(SettingsStoreTest, UnreadableFileIsNeverOverwritten) {
  test::TempDir dir;
  const auto file = dir.Path() / "s.ini";
  std::filesystem::create_directory(file); // exists, but cannot be read as a file
  TSettingsStore store(file);
  ASSERT_EQ(store.Problems().size(), 1u);
  EXPECT_EQ(store.Problems()[0], "cannot read the file: Is a directory");
  store.WriteString("General", "A", "1");
  try {
    store.Save();
    FAIL() << "saving over an unreadable file succeeded";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message().rfind(
                  "Cannot keep a copy of the damaged settings file \"" + file.string() + "\": ", 0),
              0u)
        << e.Message();
  }
  EXPECT_TRUE(std::filesystem::is_directory(file));
}

TEST(SettingsStoreTest, FailedSaveIsReported) {
  test::TempDir dir;
  const auto notAFolder = dir.Write("plain-file", "x");
  TSettingsStore store(notAFolder / "s.ini");
  store.WriteString("General", "A", "1");
  try {
    store.Save();
    FAIL() << "saving below a plain file succeeded";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), "Cannot save the settings file \"" + (notAFolder / "s.ini").string() +
                               "\": Not a directory");
  }
}

TEST(SettingsStoreTest, SavingThroughASymbolicLinkKeepsTheLink) {
  test::TempDir dir;
  const auto real = dir.Write("dotfiles/Quillstream.ini", "[General]\nA=1\n");
  const auto link = dir.Path() / "Quillstream.ini";
  std::filesystem::create_symlink(real, link);
  TSettingsStore store(link);
  store.WriteString("General", "A", "2");
  store.Save();
  EXPECT_TRUE(std::filesystem::is_symlink(link));
  EXPECT_EQ(test::TempDir::Read(real), "[General]\nA=2\n");
}

} // namespace
} // namespace qs
