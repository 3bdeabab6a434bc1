// Tests of the conversion of an old searched.qsw when a data folder is opened: its folders and
// search channels become folders and smart folders in views.qsw, once, also during the
// upgrade of an older database; a damaged file or a views file that cannot be written keeps
// the old file for later without adding anything.
#include "storage/data_folder_session.h"

#include "foundation/base/atomic_file.h"
#include "foundation/filer/qs_writer.h"
#include "model/kept_channel.h"
#include "model/node_factory.h"
#include "model/smart_folder.h"
#include "storage/database.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace qs {
namespace {

namespace fs = std::filesystem;

// TStoredSearch writes what a search channel stores before the values of the news container.
class TStoredSearch : public TNewsContainer {
public:
  explicit TStoredSearch(std::string values) : fValues(std::move(values)) {}
  std::string ClassIdent() const override { return "SearchSite"; }
  void WriteProperties(TQSWriter& writer, bool full) const override {
    writer.WriteEncoded(fValues);
    TNewsContainer::WriteProperties(writer, full);
  }

private:
  std::string fValues;
};

// SearchValues: the words as 8-bit text, then the three switches.
std::string SearchValues(const std::string& words, bool title, bool description, bool url) {
  TQSWriter writer;
  writer.WriteIdent("SearchString");
  writer.WriteValue(TQSValueType::String);
  writer.WriteStr(words);
  writer.WriteBoolProp("InTitle", title);
  writer.WriteBoolProp("InDesc", description);
  writer.WriteBoolProp("InURL", url);
  return writer.Take();
}

// Describe writes conditions as "AND[...]" or "OR[...]", each condition as its code in
// hexadecimal, ":" and its text.
std::string Describe(const TFilterConditions& conditions, bool andAll) {
  std::string text = andAll ? "AND[" : "OR[";
  for (size_t i = 0; i < conditions.Count(); ++i) {
    const TFilterCriteria& c = conditions.At(i);
    text += i == 0 ? "" : " ";
    if (c.IsBlock()) {
      text += Describe(c.CRIT, c.CAND);
    } else {
      char code[16];
      std::snprintf(code, sizeof code, "%x:", c.T);
      text += code + c.P1;
    }
  }
  return text + "]";
}

std::vector<std::string> ChildNames(const TFolder& folder) {
  std::vector<std::string> names;
  for (const auto& child : folder.Children()) {
    names.push_back(child->Name);
  }
  return names;
}

class SearchedConversionTest : public ::testing::Test {
protected:
  void SetUp() override {
    // Other tests of this executable register stand-ins for "SearchSite"; here it loads as
    // the data folder's loading registers it when no channel kind claims it.
    for (const std::string& ident : KeptChannelIdents()) {
      RegisterNodeClass(ident, [ident] { return std::make_unique<TKeptChannel>(ident); });
    }
    fs::create_directories(fData);
  }

  // WriteDataFolder writes, through the storage layer's writer, the five trees empty and a
  // searched.qsw holding the folder "Searches" with two search channels, and notes the
  // channels' node files.
  void WriteDataFolder() {
    BuildRoots();
    TDatabase database(fData);
    database.FlushToDisk(true);
    TFolder old;
    auto folder = std::make_unique<TFolder>();
    folder->Name = "Searches";
    folder->Expanded = true;
    TFolder* searches = old.Children().Add(std::move(folder));
    auto pies =
        std::make_unique<TStoredSearch>(SearchValues("apple +pie -cake", true, true, false));
    pies->Name = "Pies";
    auto kernel = std::make_unique<TStoredSearch>(SearchValues("linux kernel", false, false, true));
    kernel->Name = "Kernel";
    const TNodeItem* channels[] = {searches->Children().Add(std::move(pies)),
                                   searches->Children().Add(std::move(kernel))};
    database.SaveDatabase(old, fData / "searched.qsw", false, true);
    for (const TNodeItem* channel : channels) {
      fOldFiles.push_back(channel->NodeFilePath());
    }
  }

  std::unique_ptr<TDatabase> Open() {
    BuildRoots();
    return OpenDataFolder(fData, UnattendedHooks(fData, [this](const std::string& line) {
                            fReport.push_back(line);
                          }));
  }

  // ExpectConverted checks that the folder holds the two smart folders.
  static void ExpectConverted(const TNodeItem* node) {
    const auto* searches = dynamic_cast<const TFolder*>(node);
    ASSERT_NE(searches, nullptr);
    ASSERT_EQ(dynamic_cast<const TSmartFolder*>(searches), nullptr) << "a plain folder";
    EXPECT_EQ(searches->Name, "Searches");
    EXPECT_TRUE(searches->Expanded);
    ASSERT_EQ(ChildNames(*searches), (std::vector<std::string>{"Pies", "Kernel"}));
    const std::string expected[] = {
        "AND[OR[10002:apple 10102:apple] OR[10002:pie 10102:pie] AND[10003:cake 10103:cake]]",
        "OR[10202:linux 10202:kernel]"};
    for (size_t i = 0; i < 2; ++i) {
      const auto* smart = dynamic_cast<const TSmartFolder*>(searches->Children().At(i));
      ASSERT_NE(smart, nullptr);
      EXPECT_TRUE(smart->Syndicate);
      EXPECT_EQ(&smart->Filter().Root(), &Roots().Channels());
      const auto state = smart->Filter().State();
      EXPECT_EQ(state->Sources, std::vector<TNodeItem*>{&Roots().Channels()});
      EXPECT_EQ(Describe(state->Conditions, state->And), expected[i]) << smart->Name;
    }
  }

  void ExpectOldFilesGone() const {
    EXPECT_FALSE(fs::exists(fData / "searched.qsw"));
    for (const fs::path& file : fOldFiles) {
      EXPECT_FALSE(fs::exists(file)) << file;
    }
  }

  test::TempDir fDir;
  fs::path fData = fDir.Path() / "Quillstream";
  std::vector<fs::path> fOldFiles;
  std::vector<std::string> fReport;
};

TEST_F(SearchedConversionTest, OpeningConvertsTheSearchChannelsOnce) {
  WriteDataFolder();
  {
    auto database = Open();
    EXPECT_TRUE(database->Warnings().empty()) << database->Warnings().front();
    ASSERT_EQ(Roots().Views().Children().Count(), 1u);
    ExpectConverted(Roots().Views().Children().At(0));
    EXPECT_EQ(database->ConversionPending(), false);
  }
  ExpectOldFilesGone();
  // What was converted is in views.qsw, and opening again adds nothing.
  for (int run = 0; run < 2; ++run) {
    auto database = Open();
    ASSERT_EQ(ChildNames(Roots().Views()), std::vector<std::string>{"Searches"});
    ExpectConverted(Roots().Views().Children().At(0));
  }
  EXPECT_TRUE(fReport.empty());
}

TEST_F(SearchedConversionTest, TheUpgradeOfAnOlderDatabaseConvertsThemOnceBesideMyViews) {
  WriteDataFolder();
  fs::remove(fData / "views.qsw");
  // The Channels tree as a version that is upgraded (the header's length is unchanged).
  std::string channels = ReadWholeFile(fData / "news.qsw");
  const size_t header = channels.find("Quillstream 1.9");
  ASSERT_NE(header, std::string::npos);
  channels.replace(header, 15, "Quillstream 1.7");
  WriteFileAtomically(fData / "news.qsw", channels);
  for (int run = 0; run < 2; ++run) {
    auto database = Open();
    ASSERT_EQ(ChildNames(Roots().Views()),
              (std::vector<std::string>{"Status", "Recent", "Searches"}));
    ExpectConverted(Roots().Views().Children().At(2));
    ExpectOldFilesGone();
  }
  ASSERT_EQ(fReport.size(), 1u) << "the upgrade's backup, once";
}

TEST_F(SearchedConversionTest, ADamagedOldFileIsKeptAndNothingIsAdded) {
  WriteDataFolder();
  std::string bytes = ReadWholeFile(fData / "searched.qsw");
  bytes.resize(bytes.size() - 3);
  WriteFileAtomically(fData / "searched.qsw", bytes);
  for (int run = 0; run < 2; ++run) {
    auto database = Open();
    EXPECT_EQ(Roots().Views().Children().Count(), 0u);
    EXPECT_EQ(ReadWholeFile(fData / "searched.qsw"), bytes);
    for (const fs::path& file : fOldFiles) {
      EXPECT_TRUE(fs::exists(file)) << file;
    }
    ASSERT_FALSE(database->Warnings().empty());
    EXPECT_NE(database->Warnings().back().find("kept for a later conversion"), std::string::npos);
  }
}

TEST_F(SearchedConversionTest, AViewsFileThatCannotBeWrittenKeepsTheOldFileForLater) {
  WriteDataFolder();
  // A folder where the temporary of views.qsw would be written makes its save fail; the
  // prompt gives the write up.
  fs::create_directories(fData / "views.qst" / "blocked");
  const auto feedsBefore = std::distance(fs::directory_iterator(fData / "Feeds"), {});
  {
    BuildRoots();
    TDatabaseHooks hooks;
    hooks.Prompt = [](const TStorageProblem&) {
      return TStorageAnswer::Ignore;
    };
    auto database = OpenDataFolder(fData, hooks);
    EXPECT_EQ(Roots().Views().Children().Count(), 0u) << "what was added is taken back";
    ASSERT_FALSE(database->Warnings().empty());
    EXPECT_NE(database->Warnings().back().find("kept for a later conversion"), std::string::npos);
  }
  EXPECT_TRUE(fs::exists(fData / "searched.qsw"));
  EXPECT_EQ(std::distance(fs::directory_iterator(fData / "Feeds"), {}), feedsBefore)
      << "no node file of the taken-back smart folders stays behind";
  for (const fs::path& file : fOldFiles) {
    EXPECT_TRUE(fs::exists(file)) << file;
  }

  fs::remove_all(fData / "views.qst");
  for (int run = 0; run < 2; ++run) {
    auto database = Open();
    ASSERT_EQ(Roots().Views().Children().Count(), 1u);
    ExpectConverted(Roots().Views().Children().At(0));
  }
  ExpectOldFilesGone();
}

} // namespace
} // namespace qs
