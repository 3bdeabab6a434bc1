// Tests of reading the node files a tree names: only "{GUID}.qsn" names are followed even
// when a tree is read without the database's checks, inline properties start from the
// defaults, and node files read together still reach the storage prompt one at a time, in
// tree order and on the calling thread.
#include "storage/database.h"

#include "foundation/filer/qs_reader.h"
#include "foundation/filer/qs_writer.h"
#include "model/node_factory.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

namespace qs {
namespace {

namespace fs = std::filesystem;
using test::TempDir;

class NodeFileLoadingTest : public ::testing::Test {
protected:
  void SetUp() override {
    BuildRoots();
    Roots().SetDataFolder(fDir.Path().string());
    fs::create_directories(fDir.Path() / "Feeds");
  }

  // NodeBytes is a node file that holds only a NAME.
  static std::string NodeBytes(const std::string& nodeName) {
    TQSWriter writer;
    writer.WriteListBegin();
    writer.WriteTextProp("NAME", nodeName);
    writer.WriteListEnd();
    return writer.Take();
  }

  // NodeFile writes a node file of NodeBytes into Feeds/ and returns its name.
  std::string NodeFile(const std::string& nodeName) const {
    const std::string file = TGuid::NewGuid().ToString() + ".qsn";
    fDir.Write("Feeds/" + file, NodeBytes(nodeName));
    return file;
  }

  // TreeBytes is a tree file whose root has a Site child for each node file name; a
  // `cutAt` below the number of children ends the stream inside that child.
  static std::string TreeBytes(const std::vector<std::string>& files, size_t cutAt = SIZE_MAX) {
    TQSWriter writer;
    writer.WriteIdent("Quillstream 1.9");
    writer.WriteListBegin();
    writer.WriteIdent("ITEMS");
    writer.WriteListBegin();
    size_t cut = 0;
    for (size_t i = 0; i < files.size(); ++i) {
      if (i == cutAt) {
        cut = writer.Data().size();
      }
      writer.WriteIdent("Site");
      writer.WriteListBegin();
      writer.WriteIdent("FILENAME");
      writer.WriteUtf8(files[i]);
      writer.WriteListEnd();
    }
    writer.WriteListEnd();
    writer.WriteListEnd();
    std::string bytes = writer.Take();
    return cutAt < files.size() ? bytes.substr(0, cut + 3) : bytes;
  }

  TempDir fDir;
};

TEST_F(NodeFileLoadingTest, ReadNodeFollowsOnlyNodeFileNamesInsideFeeds) {
  // Node files outside Feeds/ that a hostile tree points at.
  const std::string good = NodeFile("Good");
  const std::string stem = good.substr(0, 38);
  fDir.Write("Feeds/sub/" + good, NodeBytes("Outside"));
  fDir.Write(stem + ".qsn", NodeBytes("Outside"));
  struct {
    std::string FileName;
    bool Followed;
  } const cases[] = {
      {good, true},
      {"../" + good, false},
      {"sub/" + good, false},
      {"/" + (fDir.Path() / "Feeds" / good).string(), false},
      {stem + ".qsn/../../" + stem + ".qsn", false},
      {stem + ".txt", false},
      {stem.substr(1, 36) + ".qsn", false},
      {"", false},
  };
  for (const auto& c : cases) {
    TFolder root;
    const std::string tree = TreeBytes({c.FileName});
    TQSReader reader(tree);
    reader.ReadIdent();
    root.ReadNode(reader, true);
    ASSERT_EQ(root.Children().Count(), 1u) << c.FileName;
    const TNodeItem& child = *root.Children().At(0);
    EXPECT_EQ(child.Name, c.Followed ? "Good" : "") << c.FileName;
    EXPECT_EQ(child.FileName, c.Followed ? good : "") << c.FileName;
    EXPECT_EQ(child.Guid == *TGuid::FromString(stem), c.Followed) << c.FileName;
  }
}

TEST_F(NodeFileLoadingTest, AnExportedNodeReadsLeftOutValuesAsDefaults) {
  // PSCHEDULE and PBLACKOUT are written only when true; a new node inherits both, so an
  // exported node that did not inherit must come back not inheriting.
  TDatabase database(fDir.Path());
  TFolder& channels = Roots().Channels();
  auto folder = std::make_unique<TFolder>();
  folder->Name = "Exported";
  auto site = std::make_unique<TSite>();
  site->Name = "Own schedule";
  site->InheritSchedule = false;
  site->InheritBlackout = false;
  site->Schedule.CheckInterval = 0.25;
  folder->Children().Add(std::move(site));
  TFolder& exported = *channels.Children().Add(std::move(folder));
  database.ExportChannelFile(exported, fDir.Path() / "export.qsw");

  TFolder& imported =
      *channels.Children().Add(database.ReadChannelFile(fDir.Path() / "export.qsw"));
  ASSERT_EQ(imported.Children().Count(), 1u);
  const TNodeItem& read = *imported.Children().At(0);
  EXPECT_EQ(read.Name, "Own schedule");
  EXPECT_FALSE(read.InheritSchedule);
  EXPECT_FALSE(read.InheritBlackout);
  EXPECT_EQ(read.Schedule.CheckInterval, 0.25);
}

TEST_F(NodeFileLoadingTest, FailedNodeFilesArePromptedInTreeOrderOnTheCallingThread) {
  // Enough node files for every reading thread to meet some, with failures spread out.
  constexpr size_t kNodes = 40;
  std::vector<std::string> files;
  const size_t broken[] = {3, 17, 18, 39};
  for (size_t i = 0; i < kNodes; ++i) {
    files.push_back(NodeFile("Node " + std::to_string(i)));
  }
  TQSWriter unfinished;
  unfinished.WriteListBegin();
  for (size_t i : broken) {
    fDir.Write("Feeds/" + files[i], unfinished.Data());
  }
  fDir.Write("news.qsw", TreeBytes(files));

  // Node 17 is mended before the Retry; every other failure is ignored.
  std::vector<std::string> prompted;
  const std::thread::id caller = std::this_thread::get_id();
  TDatabaseHooks hooks;
  hooks.Prompt = [&](const TStorageProblem& problem) {
    EXPECT_EQ(std::this_thread::get_id(), caller);
    prompted.push_back(fs::path(problem.Path).filename().string());
    if (prompted.back() == files[17] && prompted.size() == 2) {
      fDir.Write("Feeds/" + files[17], NodeBytes("Mended"));
      return TStorageAnswer::Retry;
    }
    return TStorageAnswer::Ignore;
  };
  TDatabase database(fDir.Path(), hooks);
  database.LoadDatabase(Roots().Channels(), fDir.Path() / "news.qsw", true);

  EXPECT_EQ(prompted, (std::vector<std::string>{files[3], files[17], files[18], files[39]}));
  TNodeList& children = Roots().Channels().Children();
  ASSERT_EQ(children.Count(), kNodes);
  for (size_t i = 0; i < kNodes; ++i) {
    const bool ignored = i == 3 || i == 18 || i == 39;
    const std::string name = i == 17 ? "Mended" : ignored ? "" : "Node " + std::to_string(i);
    EXPECT_EQ(children.At(i)->Name, name) << i;
    EXPECT_EQ(children.At(i)->FullyLoaded, !ignored) << i;
  }
}

TEST_F(NodeFileLoadingTest, NodeFilesNamedBeforeADamagedEndOfTheTreeAreRead) {
  const std::vector<std::string> files = {NodeFile("First"), NodeFile("Second"), NodeFile("Third")};
  fDir.Write("news.qsw", TreeBytes(files, 2));
  std::vector<std::string> prompted;
  TDatabaseHooks hooks;
  hooks.Prompt = [&](const TStorageProblem& problem) {
    prompted.push_back(problem.Path);
    return TStorageAnswer::Ignore;
  };
  TDatabase database(fDir.Path(), hooks);
  database.LoadDatabase(Roots().Channels(), fDir.Path() / "news.qsw", true);

  EXPECT_EQ(prompted, std::vector<std::string>{(fDir.Path() / "news.qsw").string()});
  TNodeList& children = Roots().Channels().Children();
  ASSERT_GE(children.Count(), 2u);
  EXPECT_EQ(children.At(0)->Name, "First");
  EXPECT_EQ(children.At(1)->Name, "Second");
}

} // namespace
} // namespace qs
