// Tests of the upgrade of files written by older versions, from small trees that a
// generator writes in the old layouts; of the "Database Update" dialog's backup; and of the
// data folder's resolution.
#include "storage/data_folder.h"
#include "storage/database.h"

#include "foundation/filer/qs_reader.h"
#include "foundation/filer/qs_writer.h"
#include "model/node_factory.h"
#include "model/smart_folder.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace qs {
namespace {

namespace fs = std::filesystem;
using test::TempDir;

// Gives a news container the class ident "SearchSite", so that the factory registration in SetUp
// can build a node for each "SearchSite" entry in the old tree files.
class TSearchChannel : public TNewsContainer {
public:
  std::string ClassIdent() const override { return "SearchSite"; }
};

// TOldFileWriter writes a tree file and its node files as a given older version did: up to
// 1.6 texts are 8-bit String values, later ones Utf8String.
class TOldFileWriter {
public:
  // The data folder receives the tree files directly, and the node files go into its Feeds
  // subfolder; the version text decides the text encoding and becomes the tree header.
  TOldFileWriter(fs::path dataFolder, std::string version)
      : fFolder(std::move(dataFolder)), fVersion(std::move(version)) {}

  // Writes one named text property in either layout: for versions that ParseDatabaseVersion places
  // at or below 1.6, a String value tag followed by the raw 8-bit bytes; otherwise a Utf8String
  // value.
  void Text(TQSWriter& writer, const char* name, const std::string& value) const {
    writer.WriteIdent(name);
    if (LegacyTexts()) {
      writer.WriteValue(TQSValueType::String);
      writer.WriteStr(value);
    } else {
      writer.WriteUtf8(value);
    }
  }

  // Channel writes a news container's node file with one item (null GUID, only a modified
  // date) and returns the file name.
  std::string Channel(const std::string& name, const std::string& title,
                      const std::string& itemTitle, bool check) const {
    // The node file is one property list. NEWS holds a list of item lists, here a single item with
    // only TITLE and MDFDATE, so the item has no GUID and no other date. The upgrade tests check
    // what the conversion fills in for it.
    TQSWriter writer;
    writer.WriteListBegin();
    Text(writer, "NAME", name);
    Text(writer, "TITLE", title);
    writer.WriteBoolProp("CHECK", check);
    writer.WriteIdent("NEWS");
    writer.WriteListBegin();
    writer.WriteListBegin();
    Text(writer, "TITLE", itemTitle);
    writer.WriteFloatProp("MDFDATE", 45000.5);
    writer.WriteListEnd();
    writer.WriteListEnd();
    writer.WriteListEnd();
    // The returned name is what a parent's FILENAME entry must hold for the loader to find this
    // file.
    return Save(writer);
  }

  std::string Folder(const std::string& name) const {
    TQSWriter writer;
    writer.WriteListBegin();
    Text(writer, "NAME", name);
    writer.WriteListEnd();
    return Save(writer);
  }

  // Tree writes a tree file whose root holds the children (ident, node file, grandchildren).
  struct TChild {
    std::string Ident, File;
    std::vector<TChild> Children;
  };
  // The tree file starts with the version header ident, which Header reads back. After it comes
  // the root node, which refers to a freshly saved folder node named "Root".
  void Tree(const char* file, const std::vector<TChild>& children) const {
    TQSWriter writer;
    writer.WriteIdent("Quillstream " + fVersion);
    WriteNode(writer, Folder("Root"), children);
    std::ofstream(fFolder / file, std::ios::binary) << writer.Data();
  }

private:
  bool LegacyTexts() const { return ParseDatabaseVersion(fVersion).AtMost(1, 6); }

  // Writes each node recursively as a list of FILENAME and ITEMS. ITEMS pairs every child's class
  // ident with the child's own node list, depth first in vector order.
  static void WriteNode(TQSWriter& writer, const std::string& file,
                        const std::vector<TChild>& children) {
    writer.WriteListBegin();
    writer.WriteIdent("FILENAME");
    writer.WriteUtf8(file);
    writer.WriteIdent("ITEMS");
    writer.WriteListBegin();
    for (const TChild& child : children) {
      writer.WriteIdent(child.Ident);
      WriteNode(writer, child.File, child.Children);
    }
    writer.WriteListEnd();
    writer.WriteListEnd();
  }

  // Each call picks a new GUID-based ".qsn" name, so several saves never overwrite one another.
  // create_directories makes Feeds on the first save and does nothing later.
  std::string Save(const TQSWriter& writer) const {
    const std::string name = TGuid::NewGuid().ToString() + ".qsn";
    fs::create_directories(fFolder / "Feeds");
    std::ofstream(fFolder / "Feeds" / name, std::ios::binary) << writer.Data();
    return name;
  }

  fs::path fFolder;
  std::string fVersion;
};

class DatabaseUpgradeTest : public ::testing::Test {
protected:
  // BuildRoots resets the shared roots that Roots() returns, so each test starts from empty trees.
  void SetUp() override {
    BuildRoots();
    RegisterNodeClass("SearchSite", [] { return std::make_unique<TSearchChannel>(); });
  }

  // Hooks count the dialogs.
  TDatabaseHooks Hooks(bool proceed = true) {
    TDatabaseHooks hooks;
    // Every time the database asks for the update dialog, the hook counts the call and answers
    // with `proceed`. Answering false makes LoadDatabase throw EUpdateCancelled, as the cancelling
    // test checks.
    hooks.UpdateDialog = [this, proceed] {
      ++fDialogs;
      return proceed;
    };
    return hooks;
  }

  // Relative paths resolve against the temp directory. The first ident in a tree file is the
  // version header that Tree writes.
  std::string Header(const fs::path& file) const {
    const std::string bytes = TempDir::Read(file.is_absolute() ? file : fDir.Path() / file);
    TQSReader reader(bytes);
    return reader.ReadIdent();
  }

  // The dynamic_cast on a reference throws std::bad_cast if the first child of the channels root
  // is not a news container.
  TNewsContainer& FirstChannel() {
    return dynamic_cast<TNewsContainer&>(*Roots().Channels().Children().At(0));
  }

  TempDir fDir;
  int fDialogs = 0;
};

TEST_F(DatabaseUpgradeTest, VeryOldFilesAreConvertedToUtf8AndTheNewLayout) {
  // Each version runs in its own subfolder. BuildRoots and the reset of fDialogs keep the second
  // pass from seeing the first pass's tree or its dialog count.
  for (const char* version : {"1.4", "1.x"}) {
    SCOPED_TRACE(version);
    BuildRoots();
    fDialogs = 0;
    const fs::path data = fDir.Path() / version;
    TOldFileWriter old(data, version);
    old.Tree("news.qsw",
             {{"NewsContainer", old.Channel("Caf\xE9", "Caf\xE9 news", "\xE9t\xE9", false)}});
    // The upgrade is expected to delete these two folders; the checks after the load confirm that
    // they are gone.
    fDir.Write(std::string(version) + "/Exports/old.html", "x");
    fDir.Write(std::string(version) + "/TemplateImages/a.bmp", "x");

    TDatabase db(data, Hooks());
    db.LoadDatabase(Roots().Channels(), data / "news.qsw", true);
    // One dialog covers the whole upgrade, and afterwards no conversion is left pending.
    EXPECT_EQ(fDialogs, 1);
    EXPECT_FALSE(db.ConversionPending());
    TNewsContainer& channel = FirstChannel();
    EXPECT_EQ(channel.Name, "Café");
    EXPECT_EQ(channel.Title, "Café news");
    // For these versions the upgrade turns both inherit flags on; the 1.8 test expects them to
    // stay off.
    EXPECT_TRUE(channel.InheritSchedule);
    EXPECT_TRUE(channel.InheritBlackout);
    const TNewsItemPtr item = channel.News().At(0);
    EXPECT_EQ(item->Title, "été");
    // The upgrade gives the GUID-less item a GUID, copies its only date (MDFDATE 45000.5) into
    // Created, and sets a positive LastSeen.
    EXPECT_FALSE(item->Guid.IsNull());
    EXPECT_EQ(item->Created, 45000.5);
    EXPECT_GT(item->LastSeen, 0);

    // All three tree files carry the current header afterwards, although only news.qsw was written
    // before the load.
    EXPECT_EQ(Header(data / "news.qsw"), "Quillstream 1.9");
    EXPECT_EQ(Header(data / "ocs.qsw"), "Quillstream 1.9");
    EXPECT_EQ(Header(data / "nntp.qsw"), "Quillstream 1.9");
    EXPECT_FALSE(fs::exists(data / "Exports"));
    EXPECT_FALSE(fs::exists(data / "TemplateImages"));

    // The default views, saved into views.qsw.
    TFolder& views = Roots().Views();
    EXPECT_EQ(views.Name, "My Views");
    ASSERT_EQ(views.Children().Count(), 2u);
    EXPECT_EQ(views.Children().At(0)->Name, "Status");
    EXPECT_EQ(views.Children().At(1)->Name, "Recent");
    // The smart folders of both default groups are collected in order: first group, then second.
    std::vector<const TSmartFolder*> smart;
    for (size_t g = 0; g < 2; ++g) {
      const auto& group = dynamic_cast<const TFolder&>(*views.Children().At(g));
      for (size_t i = 0; i < group.Children().Count(); ++i)
        smart.push_back(dynamic_cast<const TSmartFolder*>(group.Children().At(i)));
    }
    ASSERT_EQ(smart.size(), 6u);
    for (const TSmartFolder* folder : smart) {
      ASSERT_NE(folder, nullptr);
      // Every default view accepts the channels root as a source.
      EXPECT_TRUE(folder->Filter().AcceptsSource(Roots().Channels(), false));
    }
    const auto unread = smart[0]->Filter().State();
    EXPECT_EQ(smart[0]->Name, "Unread");
    EXPECT_EQ(unread->Conditions.At(0).T, 0x40001);
    const auto yesterday = smart[4]->Filter().State();
    EXPECT_EQ(smart[4]->Name, "Yesterday");
    EXPECT_EQ(yesterday->Conditions.At(0).P2, 1);
    const auto lastWeek = smart[5]->Filter().State();
    EXPECT_EQ(smart[5]->Name, "Last Week");
    EXPECT_TRUE(lastWeek->And);
    ASSERT_EQ(lastWeek->Conditions.Count(), 2u);
    EXPECT_EQ(lastWeek->Conditions.At(0).T, 0x30003);
    EXPECT_EQ(lastWeek->Conditions.At(0).P2, -1);
    EXPECT_EQ(lastWeek->Conditions.At(1).P2, 7);

    // What was upgraded loads as a current file, without another dialog.
    BuildRoots();
    // The second load finds current headers, so no dialog opens and the count stays at 1.
    TDatabase again(data, Hooks());
    again.LoadRoots(true);
    EXPECT_EQ(fDialogs, 1);
    EXPECT_EQ(FirstChannel().News().At(0)->Title, "été");
    EXPECT_EQ(Roots().Views().Children().At(1)->Name, "Recent");
  }
}

// For 1.8 files the upgrade only adds item GUIDs. Created stays 0, both inherit flags stay off,
// and no views.qsw is written.
TEST_F(DatabaseUpgradeTest, Version18FilesOnlyGiveItemsTheirGuids) {
  TOldFileWriter old(fDir.Path(), "1.8");
  old.Tree("news.qsw", {{"NewsContainer", old.Channel("Café", "T", "été", false)}});
  TDatabase db(fDir.Path(), Hooks());
  db.LoadDatabase(Roots().Channels(), fDir.Path() / "news.qsw", true);
  EXPECT_EQ(fDialogs, 1);
  TNewsContainer& channel = FirstChannel();
  EXPECT_EQ(channel.Name, "Café");
  EXPECT_FALSE(channel.InheritSchedule);
  EXPECT_FALSE(channel.InheritBlackout);
  EXPECT_FALSE(channel.News().At(0)->Guid.IsNull());
  EXPECT_EQ(channel.News().At(0)->Created, 0);
  EXPECT_EQ(Header("news.qsw"), "Quillstream 1.9");
  EXPECT_FALSE(fs::exists(fDir.Path() / "views.qsw"));
}

// A "2.0" header is read as it stands: no dialog, no GUID for the item, and news.qsw keeps its
// exact bytes.
TEST_F(DatabaseUpgradeTest, ANewerMajorVersionIsReadWithoutAnyUpgrade) {
  TOldFileWriter newer(fDir.Path(), "2.0");
  newer.Tree("news.qsw", {{"NewsContainer", newer.Channel("Café", "T", "été", false)}});
  const std::string before = TempDir::Read(fDir.Path() / "news.qsw");
  TDatabase db(fDir.Path(), Hooks());
  db.LoadDatabase(Roots().Channels(), fDir.Path() / "news.qsw", true);
  EXPECT_EQ(fDialogs, 0);
  EXPECT_TRUE(FirstChannel().News().At(0)->Guid.IsNull());
  EXPECT_EQ(TempDir::Read(fDir.Path() / "news.qsw"), before);
}

// Cancelling leaves news.qsw byte for byte as it was, and ocs.qsw is never created.
TEST_F(DatabaseUpgradeTest, CancellingTheUpdateDialogEndsWithoutWritingAnything) {
  TOldFileWriter old(fDir.Path(), "1.7");
  old.Tree("news.qsw", {{"NewsContainer", old.Channel("A", "T", "x", false)}});
  const std::string before = TempDir::Read(fDir.Path() / "news.qsw");
  TDatabase db(fDir.Path(), Hooks(false));
  EXPECT_THROW(db.LoadDatabase(Roots().Channels(), fDir.Path() / "news.qsw", true),
               EUpdateCancelled);
  EXPECT_EQ(TempDir::Read(fDir.Path() / "news.qsw"), before);
  EXPECT_FALSE(fs::exists(fDir.Path() / "ocs.qsw"));
}

TEST_F(DatabaseUpgradeTest, OldSearchChannelsBecomeSmartFoldersInTheirFolders) {
  TOldFileWriter old(fDir.Path(), "1.7");
  const std::string search = old.Channel("Find me", "", "hit", false);
  old.Tree("searched.qsw", {{"Folder", old.Folder("Searches"), {{"SearchSite", search}}}});
  old.Tree("news.qsw", {});
  TDatabaseHooks hooks = Hooks();
  // The converter returns the node that replaces the search channel inside its folder; here it is
  // a plain folder named after the channel.
  hooks.ConvertSearchChannel = [](TNodeItem& channel, TFolder&) {
    auto smart = std::make_unique<TFolder>();
    smart->Name = "Smart " + channel.Name;
    return smart;
  };
  {
    TDatabase db(fDir.Path(), hooks);
    db.LoadDatabase(Roots().Channels(), fDir.Path() / "news.qsw", true);
    TFolder& views = Roots().Views();
    // The folder from searched.qsw becomes a third child of Views, with its converted channel
    // inside.
    ASSERT_EQ(views.Children().Count(), 3u);
    auto* searches = dynamic_cast<TFolder*>(views.Children().At(2));
    ASSERT_NE(searches, nullptr);
    EXPECT_EQ(searches->Name, "Searches");
    ASSERT_EQ(searches->Children().Count(), 1u);
    EXPECT_EQ(searches->Children().At(0)->Name, "Smart Find me");
  }
  EXPECT_FALSE(fs::exists(fDir.Path() / "searched.qsw"));
  EXPECT_FALSE(fs::exists(fDir.Path() / "Feeds" / search));
}

// Without a ConvertSearchChannel hook, searched.qsw stays on disk and the load records a warning
// instead of failing.
TEST_F(DatabaseUpgradeTest, WithoutAConverterTheOldSearchFileIsKept) {
  TOldFileWriter old(fDir.Path(), "1.7");
  old.Tree("searched.qsw", {{"SearchSite", old.Channel("Find me", "", "hit", false)}});
  old.Tree("news.qsw", {});
  TDatabase db(fDir.Path(), Hooks());
  db.LoadDatabase(Roots().Channels(), fDir.Path() / "news.qsw", true);
  EXPECT_TRUE(fs::exists(fDir.Path() / "searched.qsw"));
  EXPECT_FALSE(db.Warnings().empty());
}

TEST(DataFolderBackupTest, CopiesTheWholeFolderAndRefusesAFolderInsideIt) {
  TempDir dir;
  const fs::path data = dir.Path() / "Quillstream";
  dir.Write("Quillstream/news.qsw", "tree");
  dir.Write("Quillstream/Feeds/a.qsn", "node");
  dir.Write("Quillstream.Bak/news.qsw", "older");
  // The default backup folder is a sibling of the data folder with ".Bak" appended; a trailing
  // slash on the data folder does not change it.
  EXPECT_EQ(DefaultBackupFolder(data.string() + "/"), dir.Path() / "Quillstream.Bak");

  // The copy overwrites the older news.qsw already in the backup folder and includes subfolders.
  BackupDataFolder(data, DefaultBackupFolder(data));
  EXPECT_EQ(TempDir::Read(dir.Path() / "Quillstream.Bak/news.qsw"), "tree");
  EXPECT_EQ(TempDir::Read(dir.Path() / "Quillstream.Bak/Feeds/a.qsn"), "node");

  // A target equal to the data folder or inside it is refused, even when reached through "..". A
  // refusal creates nothing.
  for (const fs::path& inside : {data, data / "Backup", data / "Feeds" / ".." / "x"}) {
    EXPECT_THROW(BackupDataFolder(data, inside), Exception) << inside;
  }
  EXPECT_FALSE(fs::exists(data / "Backup"));
  EXPECT_THROW(BackupDataFolder(data, "/proc/no-such/backup"), Exception);
}

TEST(DataFolderTest, ResolvesConfiguredFileModeAndPerUserFolders) {
  TempDir dir;
  // The probe answers only XDG_DATA_HOME, with the given value, and HOME, with the temp directory;
  // every other variable is unset.
  const auto probe = [&](std::optional<std::string> xdg) {
    TSystemProbe p;
    p.GetEnv = [=, home = dir.Path().string()](const char* name) -> std::optional<std::string> {
      if (std::string_view(name) == "XDG_DATA_HOME") {
        return xdg;
      }
      if (std::string_view(name) == "HOME") {
        return home;
      }
      return std::nullopt;
    };
    return p;
  };
  const fs::path program = dir.Path() / "bin";
  // A configured folder is returned as given. The second argument set to true puts the folder
  // under the program directory's Database subfolder.
  EXPECT_EQ(ResolveDataFolder("/data/mine/", false, program, probe({})), "/data/mine/");
  EXPECT_EQ(ResolveDataFolder("", true, program, probe({})), program / "Database" / "");
  EXPECT_EQ(ResolveDataFolder("", false, program, probe((dir.Path() / "xdg").string())),
            dir.Path() / "xdg/Tallowmere/Quillstream/");
  // A relative XDG_DATA_HOME is ignored in favour of HOME/.local/share, and the resolved folder is
  // created.
  EXPECT_EQ(ResolveDataFolder("", false, program, probe("relative")),
            dir.Path() / ".local/share/Tallowmere/Quillstream/");
  EXPECT_TRUE(fs::is_directory(dir.Path() / ".local/share/Tallowmere/Quillstream"));
}

} // namespace
} // namespace qs
