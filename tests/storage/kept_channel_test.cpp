// Tests of channels of kinds not built yet in a data folder: a folder holding every stored node
// kind loads them all, their tree file entries and node files come back byte for byte after a
// flush, their news is kept, and they are never queued for an update.
#include "model/kept_channel.h"

#include "foundation/base/atomic_file.h"
#include "foundation/filer/qs_writer.h"
#include "model/node_factory.h"
#include "model/smart_folder.h"
#include "storage/data_folder_session.h"
#include "storage/database.h"
#include "tests/storage/database_test_support.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

namespace qs {
namespace {

namespace fs = std::filesystem;

// TStoredKind stands in for a channel kind that writes values of its own before (and, for
// some kinds, after) those of the news container, as the real kinds do.
class TStoredKind : public TNewsContainer {
public:
  TStoredKind(std::string ident, std::string before, std::string after)
      : fIdent(std::move(ident)), fBefore(std::move(before)), fAfter(std::move(after)) {}
  std::string ClassIdent() const override { return fIdent; }
  void WriteProperties(TQSWriter& writer, bool full) const override {
    writer.WriteEncoded(fBefore);
    TNewsContainer::WriteProperties(writer, full);
    writer.WriteEncoded(fAfter);
  }

private:
  std::string fIdent, fBefore, fAfter;
};

// Values of the kinds' own, written as those kinds write them.
std::string NewsgroupValues() {
  TQSWriter w;
  w.WriteTextProp("HOST", "news.example.org");
  w.WriteIntProp("PORT", 563);
  w.WriteBoolProp("USESSL", true);
  w.WriteIdent("RANGE");
  w.WriteListBegin();
  for (int n : {1, 900, 4, 1, 10, 20, 30}) {
    w.WriteInteger(n);
  }
  w.WriteListEnd();
  return w.Take();
}

std::string WebPageValues() {
  TQSWriter w;
  w.WriteTextProp("HTML", "<html><base href=\"http://watched/\">page</html>");
  w.WriteBoolProp("UNREAD", true);
  w.WriteBoolProp("SHOWUNREAD", true);
  return w.Take();
}

std::string WeblogAccountValues() {
  TQSWriter w;
  w.WriteIntProp("SERVERCFGINDEX", -1);
  w.WriteBoolProp("LOCAL", true);
  w.WriteIdent("CUSTOMSERVERCFG");
  w.WriteListBegin();
  w.WriteTextProp("NAME", "Custom");
  w.WriteTextProp("HOSTNAME", "blog.example.org");
  w.WriteListEnd();
  w.WriteIdent("WEBLOGS");
  w.WriteListBegin();
  w.WriteListBegin();
  w.WriteTextProp("BLOG_NAME", "Diary");
  w.WriteIntProp("RECENTPOSTSNUMBER", 9);
  w.WriteListEnd();
  w.WriteListEnd();
  return w.Take();
}

std::string OutgoingValues() {
  TQSWriter w;
  w.WriteTextProp("OUTFILE", "/srv/out.xml");
  w.WriteFloat(1.5); // a value no name claims, kept with the name before it
  return w.Take();
}

std::string SearchValues() {
  TQSWriter w;
  w.WriteTextProp("SEARCHTEXT", "linux kernel");
  w.WriteBoolProp("SEARCHTITLE", true);
  return w.Take();
}

struct TKeptCase {
  const char* Ident;
  std::string Before, After;
  int Items;
};

std::vector<TKeptCase> KeptCases() {
  return {{"NNTPSite", NewsgroupValues(), "", 3},
          {"HTTPSite", WebPageValues(), "", 0},
          {"WeblogSite", "", WeblogAccountValues(), 0},
          {"OutgoingSite", OutgoingValues(), "", 2},
          {"SearchSite", SearchValues(), "", 0}};
}

// FileBytes is every file of the data folder (its path relative to the folder) with its
// bytes.
std::map<std::string, std::string> FileBytes(const fs::path& folder) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    if (entry.is_regular_file()) {
      files[fs::relative(entry.path(), folder).string()] = ReadWholeFile(entry.path());
    }
  }
  return files;
}

class KeptChannelTest : public ::testing::Test {
protected:
  // Other tests of this executable register stand-ins for some of these idents; here they
  // are what the data folder's loading registers when no channel kind claims them.
  void SetUp() override {
    for (const std::string& ident : KeptChannelIdents()) {
      RegisterNodeClass(ident, [ident] { return std::make_unique<TKeptChannel>(ident); });
    }
  }

  // WriteEveryKind writes a Channels tree holding every stored node kind, the kinds not built
  // yet with values of their own and news, through the storage layer's writer.
  void WriteEveryKind() {
    BuildRoots();
    TDatabase database(fDir.Path());
    fs::create_directories(fDir.Path() / "Feeds");
    TFolder& channels = Roots().Channels();
    auto folder = std::make_unique<TFolder>();
    test::FillNode(*folder, "Folder");
    TFolder* inner = channels.Children().Add(std::move(folder));
    inner->Children().Add(test::FilledContainer("Container", 2));
    auto site = std::make_unique<TSite>();
    test::FillSite(*site, "Site");
    inner->Children().Add(std::move(site));
    auto holder = std::make_unique<TNewsHolder>();
    holder->Name = "Holder";
    inner->Children().Add(std::move(holder));
    inner->Children().Add(test::FilledFeedList("Server"));
    auto smart = std::make_unique<TSmartFolder>();
    smart->Name = "Smart";
    channels.Children().Add(std::move(smart));
    for (const TKeptCase& c : KeptCases()) {
      auto kept = std::make_unique<TStoredKind>(c.Ident, c.Before, c.After);
      test::FillSite(*kept, c.Ident);
      kept->News().SetNumberGenerator(c.Items + 1);
      for (int i = 1; i <= c.Items; ++i) {
        kept->News().Add(test::MakeFullItem(i));
      }
      channels.Children().Add(std::move(kept));
    }
    database.SaveDatabase(channels, fDir.Path() / "news.qsw", false, true);
  }

  std::map<std::string, TNodeItem*> ChannelsByName() {
    std::map<std::string, TNodeItem*> nodes;
    ForEachNode(Roots().Channels(), [&](TNodeItem& node) { nodes[node.Name] = &node; });
    return nodes;
  }

  test::TempDir fDir;
};

TEST_F(KeptChannelTest, EveryStoredKindLoadsAndFlushesBackByteForByte) {
  WriteEveryKind();
  const auto written = FileBytes(fDir.Path());

  std::vector<std::string> lines;
  auto database = OpenDataFolder(
      fDir.Path(),
      UnattendedHooks(fDir.Path(), [&](const std::string& line) { lines.push_back(line); }));
  EXPECT_TRUE(lines.empty());
  auto nodes = ChannelsByName();
  for (const char* name : {"Folder", "Container", "Site", "Holder", "Smart"}) {
    EXPECT_EQ(nodes.count(name), 1u) << name;
  }
  for (const TKeptCase& c : KeptCases()) {
    SCOPED_TRACE(c.Ident);
    ASSERT_EQ(nodes.count(c.Ident), 1u);
    auto* kept = dynamic_cast<TKeptChannel*>(nodes[c.Ident]);
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->ClassIdent(), c.Ident);
    EXPECT_EQ(kept->Url, "http://example.org/" + std::string(c.Ident) + ".xml");
    EXPECT_EQ(kept->News().Count(), c.Items);
    EXPECT_EQ(kept->GetUnreadCount(), c.Items);
    // Never updated: the scheduler passes it over and a queue request does nothing.
    EXPECT_TRUE(kept->NoUpdate);
    kept->QueueUpdate();
    EXPECT_FALSE(kept->IsWaiting());
  }

  // The tree file, and the node files of the kinds not built yet (the others hold a
  // password whose stored form starts with a fresh random byte).
  std::vector<std::string> compared = {"news.qsw"};
  for (const TKeptCase& c : KeptCases()) {
    compared.push_back("Feeds/" + nodes[c.Ident]->FileName);
  }
  database->FlushToDisk(true);
  const auto flushed = FileBytes(fDir.Path());
  for (const std::string& file : compared) {
    ASSERT_EQ(written.count(file), 1u) << file;
    ASSERT_EQ(flushed.count(file), 1u) << file;
    EXPECT_EQ(flushed.at(file), written.at(file)) << file;
  }
}

TEST_F(KeptChannelTest, ChangesThroughTheModelKeepTheUnknownValuesInPlace) {
  WriteEveryKind();
  const auto written = FileBytes(fDir.Path());
  auto database =
      OpenDataFolder(fDir.Path(), UnattendedHooks(fDir.Path(), [](const std::string&) {}));
  auto* kept = dynamic_cast<TKeptChannel*>(ChannelsByName()["NNTPSite"]);
  ASSERT_NE(kept, nullptr);
  const std::vector<std::string> order = kept->StoredNames();
  kept->Name = "Renamed";
  kept->News().Items().front()->SetFlags(0);
  ASSERT_TRUE(database->SaveNodeFile(*kept));

  // Read back: the change is there, and the unknown values sit where they were.
  database.reset();
  BuildRoots();
  auto reread =
      OpenDataFolder(fDir.Path(), UnattendedHooks(fDir.Path(), [](const std::string&) {}));
  auto* again = dynamic_cast<TKeptChannel*>(ChannelsByName()["Renamed"]);
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->StoredNames(), order);
  EXPECT_EQ(again->GetUnreadCount(), 2);
  const std::string bytes = ReadWholeFile(again->NodeFilePath());
  EXPECT_NE(bytes.find(NewsgroupValues()), std::string::npos);
  EXPECT_EQ(bytes.rfind(NewsgroupValues(), 1), 1u) << "the kind's values still come first";
}

} // namespace
} // namespace qs
