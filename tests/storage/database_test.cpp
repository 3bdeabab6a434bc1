// Tests of the tree files and node files: round trips of every node class, the tree layout,
// absent and old keys, damaged files with the storage prompt, node file names from files,
// tree-only loads, and exports and imports.
#include "storage/database.h"

#include "foundation/filer/qs_reader.h"
#include "foundation/filer/qs_writer.h"
#include "model/node_factory.h"
#include "tests/storage/database_test_support.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>

namespace qs {
namespace {

namespace fs = std::filesystem;
using test::TempDir;

// TFeedChannel stands in for the feed channel kind, which registers itself with the factory.
class TFeedChannel : public TNewsContainer {
public:
  // This is the ident registered in SetUp, so trees that name "NewsFeedSite" load as this class
  // and are saved back under that name.
  std::string ClassIdent() const override { return "NewsFeedSite"; }
};

class DatabaseTest : public ::testing::Test {
protected:
  // The roots are rebuilt before each test because Roots() is shared state.
  void SetUp() override {
    BuildRoots();
    RegisterNodeClass("NewsFeedSite", [] { return std::make_unique<TFeedChannel>(); });
  }

  // Open makes a database on the temporary folder whose prompt records each problem and
  // gives the next of `answers` (Ignore once they run out).
  std::unique_ptr<TDatabase> Open(std::vector<TStorageAnswer> answers = {}) {
    fAnswers = std::move(answers);
    TDatabaseHooks hooks;
    // Answers are used front to back. For example, Open({Abort}) answers Abort to the first
    // problem and Ignore to every later one.
    hooks.Prompt = [this](const TStorageProblem& problem) {
      fProblems.push_back(problem);
      if (fAnswers.empty()) {
        return TStorageAnswer::Ignore;
      }
      const TStorageAnswer answer = fAnswers.front();
      fAnswers.erase(fAnswers.begin());
      return answer;
    };
    return std::make_unique<TDatabase>(fDir.Path(), hooks);
  }

  fs::path Feeds() const { return fDir.Path() / "Feeds"; }

  // A small tree in Channels: a folder with a filled channel and a feed list, and a channel
  // at the top.
  void BuildTree() {
    TFolder& channels = Roots().Channels();
    auto folder = std::make_unique<TFolder>();
    test::FillNode(*folder, "Folder");
    folder->Syndicate = true;
    // Add returns the node it took ownership of, and the folder is filled through that pointer.
    TFolder* added = channels.Children().Add(std::move(folder));
    added->Children().Add(test::FilledContainer("Inner", 3));
    added->Children().Add(test::FilledFeedList("Server"));
    channels.Children().Add(test::FilledContainer("Top", 2));
  }

  // Snapshot is the stored bytes of every node below a root, in tree order, with the
  // classes.
  static std::vector<std::string> Snapshot(TFolder& root) {
    std::vector<std::string> snapshot;
    ForEachNode(root, [&](TNodeItem& node) {
      // Each entry joins the class ident and the stored bytes, so two snapshots differ if a node
      // changes class, order or any stored field.
      snapshot.push_back(node.ClassIdent() + ":" + test::StableBytes(node));
    });
    return snapshot;
  }

  TempDir fDir;
  std::vector<TStorageAnswer> fAnswers;
  std::vector<TStorageProblem> fProblems;
};

TEST_F(DatabaseTest, EveryNodeClassSurvivesASaveAndLoadWithEveryFieldSet) {
  auto db = Open();
  BuildTree();
  const auto before = Snapshot(Roots().Channels());
  db->SaveDatabase(Roots().Channels(), db->PathOf("news.qsw"), false, true);

  // The saved tree is dropped from memory, so anything the snapshot finds after the reload came
  // from disk.
  BuildRoots();
  auto reopened = Open();
  reopened->LoadDatabase(Roots().Channels(), reopened->PathOf("news.qsw"), true);
  EXPECT_EQ(Snapshot(Roots().Channels()), before);
  EXPECT_TRUE(fProblems.empty());
  auto* inner = dynamic_cast<TNewsContainer*>(
      dynamic_cast<TFolder*>(Roots().Channels().Children().At(0))->Children().At(0));
  ASSERT_NE(inner, nullptr);
  EXPECT_EQ(inner->News().Count(), 3u);
  // These zeros differ from the defaults of 10 and 1 seen in the next test, so reading 0 shows
  // that a zero was stored and not replaced by the default.
  EXPECT_EQ(inner->StoreDays, 0);
  EXPECT_EQ(inner->Charset, 0);
  EXPECT_EQ(inner->Password, "s3cret");
}

TEST_F(DatabaseTest, NodesAtTheirDefaultsSurviveASaveAndLoad) {
  auto db = Open();
  TFolder& channels = Roots().Channels();
  channels.Children().Add(std::make_unique<TFolder>());
  channels.Children().Add(std::make_unique<TSite>());
  channels.Children().Add(std::make_unique<TNewsContainer>());
  channels.Children().Add(std::make_unique<TNewsHolder>());
  channels.Children().Add(std::make_unique<TFeedList>());
  const auto before = Snapshot(channels);
  // This round trip goes through FlushToDisk and LoadRoots for every root, not through a single
  // file.
  db->FlushToDisk(true);

  BuildRoots();
  Open()->LoadRoots(true);
  EXPECT_EQ(Snapshot(Roots().Channels()), before);
  const auto* site = dynamic_cast<TSite*>(Roots().Channels().Children().At(1));
  EXPECT_EQ(site->StoreDays, 10);
  EXPECT_EQ(site->StoreNumber, 50);
  EXPECT_EQ(site->Charset, 1);
  EXPECT_EQ(dynamic_cast<TFeedList*>(Roots().Channels().Children().At(4))->Port, 119);
}

// WriteNodeFile writes a hand-made node file of properties into Feeds/.
std::string WriteNodeFile(const fs::path& feeds, const std::function<void(TQSWriter&)>& body) {
  TQSWriter writer;
  writer.WriteListBegin();
  body(writer);
  writer.WriteListEnd();
  // A fresh GUID name passes IsNodeFileName, so the loader accepts the file.
  const std::string name = TGuid::NewGuid().ToString() + ".qsn";
  fs::create_directories(feeds);
  // The file is written directly, not through the database, so it holds exactly the properties the
  // body wrote.
  std::ofstream(feeds / name, std::ios::binary) << writer.Data();
  return name;
}

// WriteTreeFile writes a tree file with the header and a root whose children are the given
// (ident, node file name) pairs.
void WriteTreeFile(const fs::path& path, const std::string& header,
                   const std::vector<std::pair<std::string, std::string>>& children) {
  TQSWriter writer;
  // The header ident comes first, then the root's list with ITEMS only. Each child is its class
  // ident followed by a list holding just FILENAME.
  writer.WriteIdent(header);
  writer.WriteListBegin();
  writer.WriteIdent("ITEMS");
  writer.WriteListBegin();
  for (const auto& [ident, file] : children) {
    writer.WriteIdent(ident);
    writer.WriteListBegin();
    writer.WriteIdent("FILENAME");
    writer.WriteUtf8(file);
    writer.WriteListEnd();
  }
  writer.WriteListEnd();
  writer.WriteListEnd();
  std::ofstream(path, std::ios::binary) << writer.Data();
}

TEST_F(DatabaseTest, AbsentKeysReadAsTheStoredDefaultsAndOldKeysAreUnderstood) {
  const std::string site = WriteNodeFile(Feeds(), [](TQSWriter& w) {
    w.WriteTextProp("NAME", "Old site");
    w.WriteTextProp("PASSWORD", "clear");
    w.WriteIntProp("FLAGS", 5);
  });
  const std::string feedList =
      WriteNodeFile(Feeds(), [](TQSWriter& w) { w.WriteTextProp("NAME", "Server"); });
  WriteTreeFile(fDir.Path() / "news.qsw", "Quillstream 1.9",
                {{"NewsContainer", site}, {"FeedList", feedList}});
  // The first node file is read as a NewsContainer; it has no schedule, retention or character set
  // keys, and FLAGS stands in for newer ones.
  Open()->LoadDatabase(Roots().Channels(), fDir.Path() / "news.qsw", true);

  ASSERT_EQ(Roots().Channels().Children().Count(), 2u);
  const auto* read = dynamic_cast<TNewsContainer*>(Roots().Channels().Children().At(0));
  // A new node inherits its schedule; an absent key means it does not. Retention and the
  // character set keep their defaults.
  EXPECT_FALSE(read->InheritSchedule);
  EXPECT_FALSE(read->InheritBlackout);
  EXPECT_EQ(read->Schedule.CheckInterval, 0);
  EXPECT_EQ(read->Charset, 1);
  EXPECT_EQ(read->StoreDays, 10);
  EXPECT_EQ(read->StoreNumber, 50);
  EXPECT_EQ(read->Password, "clear");
  EXPECT_TRUE(read->Actions.ShowPopup);
  EXPECT_FALSE(read->Actions.ShowSummary);
  EXPECT_TRUE(read->Actions.ShowTicker);
  // The feed list had only NAME, so its port reads as 119, the same as for a new TFeedList.
  EXPECT_EQ(dynamic_cast<TFeedList*>(Roots().Channels().Children().At(1))->Port, 119);
}

TEST_F(DatabaseTest, TreeFileHoldsTheHeaderFileNamesAndItemsOnly) {
  auto db = Open();
  BuildTree();
  // Saving the tree also writes each node's file, which the walk below checks through FILENAME.
  db->SaveDatabase(Roots().Channels(), db->PathOf("news.qsw"), false, true);
  const std::string bytes = TempDir::Read(db->PathOf("news.qsw"));
  TQSReader reader(bytes);
  EXPECT_EQ(reader.ReadIdent(), "Quillstream 1.9");
  // The root: FILENAME, then ITEMS with Folder (FILENAME, ITEMS ...) and NewsContainer.
  std::vector<std::string> names;
  // `node` reads one node's property list. For each child of ITEMS it pushes the class ident and
  // then recurses, so `names` comes out in tree order.
  std::function<void()> node = [&] {
    reader.ReadListBegin();
    while (!reader.EndOfList()) {
      const std::string name = reader.ReadIdent();
      names.push_back(name);
      if (name == "FILENAME") {
        const std::string file = reader.ReadUtf8();
        EXPECT_TRUE(IsNodeFileName(file)) << file;
        EXPECT_TRUE(fs::exists(Feeds() / file)) << file;
      } else if (name == "ITEMS") {
        reader.ReadListBegin();
        while (!reader.EndOfList()) {
          names.push_back(reader.ReadIdent());
          node();
        }
        reader.ReadListEnd();
      } else {
        ADD_FAILURE() << "unexpected value " << name;
        // Skipping the unexpected value keeps the reader in step, so the rest of the file is still
        // checked.
        reader.SkipValue();
      }
    }
    reader.ReadListEnd();
  };
  node();
  // Nothing may follow the root's list.
  EXPECT_TRUE(reader.AtEnd());
  EXPECT_EQ(names, (std::vector<std::string>{"FILENAME", "ITEMS", "Folder", "FILENAME", "ITEMS",
                                             "NewsContainer", "FILENAME", "FeedList", "FILENAME",
                                             "NewsContainer", "FILENAME"}));
}

TEST_F(DatabaseTest, AMissingTreeFileIsCreatedFromTheEmptyRoot) {
  auto db = Open();
  // On an empty folder, loading writes a file for each of the five roots plus the Feeds and
  // Favicons folders, and reports no problem.
  db->LoadRoots(true);
  for (const char* file :
       {"news.qsw", "outgoing.qsw", "weblogs.qsw", "favourites.qsw", "views.qsw"}) {
    EXPECT_TRUE(fs::exists(fDir.Path() / file)) << file;
  }
  EXPECT_TRUE(fs::is_directory(Feeds()));
  EXPECT_TRUE(fs::is_directory(fDir.Path() / "Favicons"));
  EXPECT_EQ(db->DatabaseFileOf(Roots().Views()), fDir.Path() / "views.qsw");
  EXPECT_TRUE(fProblems.empty());
}

TEST_F(DatabaseTest, AnUnregisteredChildIdentLeavesTheOtherChildrenLoaded) {
  const std::string a =
      WriteNodeFile(Feeds(), [](TQSWriter& w) { w.WriteTextProp("NAME", "First"); });
  const std::string b =
      WriteNodeFile(Feeds(), [](TQSWriter& w) { w.WriteTextProp("NAME", "Second"); });
  WriteTreeFile(fDir.Path() / "news.qsw", "Quillstream 1.9",
                {{"Folder", a}, {"NoSuchKind", b}, {"Site", b}});
  Open()->LoadDatabase(Roots().Channels(), fDir.Path() / "news.qsw", true);
  ASSERT_EQ(Roots().Channels().Children().Count(), 2u);
  EXPECT_EQ(Roots().Channels().Children().At(0)->Name, "First");
  EXPECT_EQ(Roots().Channels().Children().At(1)->Name, "Second");
}

TEST_F(DatabaseTest, NodeFileNamesThatLeadOutsideFeedsAreNeverUsed) {
  // A node file elsewhere in the data folder that a hostile tree points at.
  TQSWriter outside;
  outside.WriteListBegin();
  outside.WriteTextProp("NAME", "Secret");
  outside.WriteListEnd();
  // The file is placed one level above Feeds, where "../secret.qsn" taken from Feeds would lead.
  fDir.Write("secret.qsn", outside.Data());
  const std::string good =
      WriteNodeFile(Feeds(), [](TQSWriter& w) { w.WriteTextProp("NAME", "Good"); });
  WriteTreeFile(fDir.Path() / "news.qsw", "Quillstream 1.9",
                {{"Site", "../secret.qsn"}, {"Site", good}, {"Site", good}});

  auto db = Open();
  db->LoadDatabase(Roots().Channels(), fDir.Path() / "news.qsw", true);
  TNodeList& children = Roots().Channels().Children();
  ASSERT_EQ(children.Count(), 3u);
  // The node whose file name was refused still loads, but with no name and no file name.
  EXPECT_EQ(children.At(0)->Name, "");
  EXPECT_EQ(children.At(0)->FileName, "");
  // The second node that claims the same file gets a file of its own.
  EXPECT_EQ(children.At(2)->Name, "Good");
  EXPECT_NE(children.At(2)->FileName, children.At(1)->FileName);
  // There is one warning for the refused name and one for the shared file.
  EXPECT_EQ(db->Warnings().size(), 2u);

  // Renaming makes the first node need saving. The flush must give it a new file inside Feeds and
  // leave secret.qsn unchanged.
  children.At(0)->Name = "Renamed";
  db->FlushToDisk(true);
  EXPECT_EQ(TempDir::Read(fDir.Path() / "secret.qsn"), outside.Data());
  for (size_t i = 0; i < children.Count(); ++i) {
    EXPECT_TRUE(IsNodeFileName(children.At(i)->FileName));
    EXPECT_TRUE(fs::exists(Feeds() / children.At(i)->FileName));
  }
}

TEST_F(DatabaseTest, ADamagedNodeFileIsCopiedAsideAndNotWrittenOverAfterIgnore) {
  const std::string bytes = test::PropertyBytes(*test::FilledContainer("Damaged", 5));
  const std::string name = TGuid::NewGuid().ToString() + ".qsn";
  // Two thirds of a node file's bytes make a file that ends part-way through.
  const std::string truncated = bytes.substr(0, bytes.size() * 2 / 3);
  fDir.Write("Feeds/" + name, truncated);
  WriteTreeFile(fDir.Path() / "news.qsw", "Quillstream 1.9", {{"NewsContainer", name}});

  auto db = Open({TStorageAnswer::Ignore});
  db->LoadDatabase(Roots().Channels(), fDir.Path() / "news.qsw", true);
  ASSERT_EQ(fProblems.size(), 1u);
  EXPECT_EQ(fProblems[0].Operation, TStorageOperation::Read);
  EXPECT_EQ(fProblems[0].Path, (Feeds() / name).string());
  EXPECT_EQ(fProblems[0].BadCopy, (Feeds() / (name + ".bad")).string());
  // The prompt text puts CR LF between the error, the file and the name of the copy.
  EXPECT_EQ(fProblems[0].Text(), "Stream read error\r\nFile: " + fProblems[0].Path +
                                     "\r\nA copy of the file was kept as " + fProblems[0].BadCopy +
                                     ".");
  EXPECT_EQ(TempDir::Read(Feeds() / (name + ".bad")), truncated);

  TNodeItem* node = Roots().Channels().Children().At(0);
  EXPECT_FALSE(node->FullyLoaded);
  // Marking the node modified asks for a write. The flush and SaveNodeFile both decline
  // (SaveNodeFile returns false) because the node is not fully loaded, so the truncated bytes
  // stay.
  node->SetModified(true);
  db->FlushToDisk(true);
  EXPECT_FALSE(db->SaveNodeFile(*node));
  EXPECT_EQ(TempDir::Read(Feeds() / name), truncated);
}

TEST_F(DatabaseTest, RetryRereadsAFileAndAbortEndsTheLoad) {
  const std::string name = TGuid::NewGuid().ToString() + ".qsn";
  WriteTreeFile(fDir.Path() / "news.qsw", "Quillstream 1.9", {{"Site", name}});
  {
    // The file appears between the first attempt and the retry.
    TDatabaseHooks hooks;
    // The prompt creates the missing file before answering Retry, so the second read finds it and
    // the prompt runs only once.
    hooks.Prompt = [&](const TStorageProblem& problem) {
      fProblems.push_back(problem);
      TQSWriter writer;
      writer.WriteListBegin();
      writer.WriteTextProp("NAME", "Found");
      writer.WriteListEnd();
      fDir.Write("Feeds/" + name, writer.Data());
      return TStorageAnswer::Retry;
    };
    TDatabase retrying(fDir.Path(), hooks);
    retrying.LoadDatabase(Roots().Channels(), fDir.Path() / "news.qsw", true);
    ASSERT_EQ(fProblems.size(), 1u);
    EXPECT_EQ(Roots().Channels().Children().At(0)->Name, "Found");
    EXPECT_TRUE(Roots().Channels().Children().At(0)->FullyLoaded);
  }
  fs::remove(Feeds() / name);
  BuildRoots();
  auto db = Open({TStorageAnswer::Abort});
  // With the file gone, Abort makes the load throw EStorageAbort instead of going on without the
  // node.
  EXPECT_THROW(db->LoadDatabase(Roots().Channels(), fDir.Path() / "news.qsw", true), EStorageAbort);
}

TEST_F(DatabaseTest, ATreeOnlyLoadNeverWritesNodeFilesWithLess) {
  auto db = Open();
  BuildTree();
  db->FlushToDisk(true);
  // Child 1 is "Top", a channel with two items.
  const TNodeItem& top = *Roots().Channels().Children().At(1);
  const std::string before = TempDir::Read(Feeds() / top.FileName);

  BuildRoots();
  auto light = Open();
  // With false only the tree files are read: the nodes get their file names but no items.
  light->LoadRoots(false);
  auto* reloaded = dynamic_cast<TNewsContainer*>(Roots().Channels().Children().At(1));
  EXPECT_EQ(reloaded->News().Count(), 0u);
  EXPECT_FALSE(reloaded->FullyLoaded);
  // The not fully loaded node is skipped by the flush, so its file keeps the two items instead of
  // being overwritten with none.
  light->FlushToDisk(true);
  EXPECT_EQ(TempDir::Read(Feeds() / reloaded->FileName), before);

  // A node added since gets its node file even from a save of the tree alone.
  TNodeItem* added = Roots().Channels().Children().Add(std::make_unique<TSite>());
  // Even a save of the tree alone writes a node file for the new node, which had none on disk.
  light->FlushToDisk(false);
  EXPECT_TRUE(fs::exists(Feeds() / added->FileName));
}

TEST_F(DatabaseTest, AnOldTemporaryOfTheSameNameIsReplaced) {
  auto db = Open();
  // A stale temporary under the name the save uses for news.qsw. The save replaces it and leaves
  // none behind.
  fDir.Write("news.qst", "left over from a crash");
  BuildTree();
  db->SaveDatabase(Roots().Channels(), db->PathOf("news.qsw"), false, true);
  EXPECT_FALSE(fs::exists(fDir.Path() / "news.qst"));
  BuildRoots();
  Open()->LoadDatabase(Roots().Channels(), fDir.Path() / "news.qsw", true);
  EXPECT_EQ(Roots().Channels().Children().Count(), 2u);
}

TEST_F(DatabaseTest, AChannelFileExportHoldsTheWholeSubtreeAndImportsWithFreshGuids) {
  auto db = Open();
  BuildTree();
  db->FlushToDisk(true);
  auto* folder = dynamic_cast<TFolder*>(Roots().Channels().Children().At(0));
  const fs::path file = fDir.Path() / "export.qsw";
  db->ExportChannelFile(*folder, file);
  const std::string exported = TempDir::Read(file);
  // Nodes and items are written inline, with no FILENAME key, so item text such as "Title 3"
  // appears in the export.
  EXPECT_EQ(exported.find("FILENAME"), std::string::npos);
  EXPECT_NE(exported.find("Title 3"), std::string::npos);

  // The same file imported twice into this database: the GUIDs are in use both times.
  TFolder& first = *Roots().Channels().Children().Add(db->ReadChannelFile(file));
  TFolder& second = *Roots().Channels().Children().Add(db->ReadChannelFile(file));
  db->FlushToDisk(true);
  // Importing leaves the exported file unchanged.
  EXPECT_EQ(TempDir::Read(file), exported);
  EXPECT_EQ(first.Name, "Folder");
  ASSERT_EQ(second.Children().Count(), 2u);
  std::set<TGuid> guids;
  std::set<std::string> files;
  size_t nodes = 0;
  ForEachNode(Roots().Channels(), [&](TNodeItem& node) {
    ++nodes;
    guids.insert(node.Guid);
    files.insert(node.FileName);
    EXPECT_TRUE(fs::exists(Feeds() / node.FileName)) << node.Name;
  });
  EXPECT_EQ(guids.size(), nodes);
  EXPECT_EQ(files.size(), nodes);
  // Every property and item came across.
  auto* inner = dynamic_cast<TNewsContainer*>(second.Children().At(0));
  auto* original = dynamic_cast<TNewsContainer*>(folder->Children().At(0));
  // Copying the GUID removes the one expected difference, so the byte comparison checks every
  // other field and item.
  inner->Guid = original->Guid;
  EXPECT_EQ(test::StableBytes(*inner), test::StableBytes(*original));

  // Once the exported folder is deleted (its node files go at exit), an import of it takes
  // none of its GUIDs, which name those node files.
  Roots().MoveToDeleted(*folder);
  std::set<TGuid> deleted;
  ForEachNode(*folder, [&](TNodeItem& node) { deleted.insert(node.Guid); });
  const std::unique_ptr<TFolder> third = db->ReadChannelFile(file);
  ForEachNode(*third, [&](TNodeItem& node) { EXPECT_EQ(deleted.count(node.Guid), 0u); });

  // A channel file cut short is refused whole: an import takes all of it or nothing.
  const fs::path cut = fDir.Write("cut.qsw", exported.substr(0, exported.size() / 2));
  EXPECT_THROW(db->ReadChannelFile(cut), Exception);
  // A refused import leaves no .bad copy, unlike a damaged database file.
  EXPECT_FALSE(fs::exists(cut.string() + ".bad"));
}

TEST_F(DatabaseTest, ATextListExportsFeedAddressesAndImportsOnlyAddressLines) {
  auto db = Open();
  auto feed = std::make_unique<TFeedChannel>();
  feed->Url = "http://example.org/a.xml";
  auto* folder = Roots().Channels().Children().Add(std::make_unique<TFolder>());
  folder->Children().Add(std::move(feed));
  folder->Children().Add(test::FilledContainer("NotAFeed", 0));
  const fs::path out = fDir.Path() / "out.txt";
  db->ExportTextList(Roots().Channels(), out);
  // Only the feed channel's address is written, on a line ending in LF. The plain container adds
  // nothing.
  EXPECT_EQ(TempDir::Read(out), "http://example.org/a.xml\n");

  const fs::path list = fDir.Write("My Feeds.txt", "http://example.org/one.xml\r\n\r\n"
                                                   "not an address\n  https://b.example/x  \n"
                                                   "javascript:alert(1)\nfile:///etc/passwd\n");
  // ReadTextList needs no database, and it names the folder after the file without its extension.
  TFolder& imported = *Roots().Channels().Children().Add(TDatabase::ReadTextList(list));
  db->FlushToDisk(true);
  EXPECT_EQ(imported.Name, "My Feeds");
  // Only the http and https lines become channels. The blank line, the plain text and the
  // javascript: and file: lines are dropped, and the spaces around the second address are trimmed.
  ASSERT_EQ(imported.Children().Count(), 2u);
  const auto* one = dynamic_cast<TSite*>(imported.Children().At(0));
  // Imported channels are made through the registered "NewsFeedSite" class, and each is named
  // after its address.
  EXPECT_EQ(one->ClassIdent(), "NewsFeedSite");
  EXPECT_EQ(one->Name, "http://example.org/one.xml");
  EXPECT_EQ(one->Url, "http://example.org/one.xml");
  EXPECT_EQ(dynamic_cast<TSite*>(imported.Children().At(1))->Url, "https://b.example/x");
  // The flush gave the imported channel its own node file.
  EXPECT_TRUE(fs::exists(Feeds() / one->FileName));
}

} // namespace
} // namespace qs
