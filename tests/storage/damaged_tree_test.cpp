// Tests of tree files that cannot be read whole (truncated, random bytes, a header of no known
// version) and of read-only opening: the damaged file is kept aside and never overwritten until
// the user restores its backup or accepts what was read; a read-only open writes nothing.
#include "storage/database.h"

#include "foundation/base/atomic_file.h"
#include "foundation/filer/qs_writer.h"
#include "storage/data_folder.h"
#include "storage/data_folder_session.h"
#include "tests/storage/database_test_support.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <random>

namespace qs {
namespace {

namespace fs = std::filesystem;

// Listing records one TFileState per entry, and the defaulted == compares size, write time and
// bytes together, so a rewrite with the same bytes still shows up as a change through its time.
struct TFileState {
  uintmax_t Size;
  fs::file_time_type Time;
  std::string Bytes;
  friend bool operator==(const TFileState&, const TFileState&) = default;
};

// Listing is every file and folder below `folder` with its size, time and bytes.
std::map<std::string, TFileState> Listing(const fs::path& folder) {
  std::map<std::string, TFileState> files;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    const std::string name = fs::relative(entry.path(), folder).string();
    if (entry.is_regular_file()) {
      files[name] = {entry.file_size(), entry.last_write_time(), ReadWholeFile(entry.path())};
    } else {
      // A folder is keyed with a trailing "/" so it cannot clash with a file of the same name, and
      // only its time is compared.
      files[name + "/"] = {0, entry.last_write_time(), {}};
    }
  }
  return files;
}

// The ways a tree file is met damaged.
struct TDamageCase {
  const char* Name;
  std::string (*Damage)(const std::string& good);
};

// Each case turns the bytes of a good news.qsw into damaged bytes. The first test runs all three
// in turn, and HeaderOfNoKnownVersionIsNotConverted takes the third by index 2.
const TDamageCase kDamages[] = {
    {"truncated",
     [](const std::string& good) {
       // Keeps the first two thirds, so 900 bytes become 600 and the tree ends part-way through.
       return good.substr(0, good.size() * 2 / 3);
     }},
    {"random bytes",
     [](const std::string& good) {
       // The fixed seed gives the same bytes on every run, so a failure repeats. The length stays
       // that of the good file.
       std::mt19937 random(7);
       std::string bytes(good.size(), '\0');
       for (char& c : bytes) {
         c = static_cast<char>(random());
       }
       return bytes;
     }},
    {"header of no known version",
     [](const std::string& good) {
       // The same tree behind a header that an older reader took for version 1.5 and
       // converted.
       TQSWriter writer;
       writer.WriteIdent("Quillstream x.5");
       TQSWriter original;
       original.WriteIdent("Quillstream 1.9");
       // original.Data() is the encoded size of the "Quillstream 1.9" ident, so cutting that many
       // bytes from the front of `good` removes its header and keeps the tree. The tree is then
       // put behind the new ident. This relies on the good file starting with that exact ident.
       return writer.Take() + good.substr(original.Data().size());
     }},
};

class DamagedTreeTest : public ::testing::Test {
protected:
  fs::path Data() const { return fDir.Path() / "data"; }
  fs::path NewsFile() const { return Data() / "news.qsw"; }

  // WriteGoodFolder writes a data folder whose Channels hold two channels.
  void WriteGoodFolder() {
    // BuildRoots resets the shared roots that Roots() returns, so every later Roots() call in a
    // test sees what the last database put there.
    BuildRoots();
    fs::create_directories(Data() / "Feeds");
    TDatabase database(Data());
    Roots().Channels().Children().Add(test::FilledContainer("One", 2));
    Roots().Channels().Children().Add(test::FilledContainer("Two", 1));
    // The flush writes the tree files and node files, which gives news.qsw the good bytes that
    // each damage case starts from.
    database.FlushToDisk(true);
  }

  std::unique_ptr<TDatabase> OpenReporting() {
    // Each line the open reports is appended to fLines, so tests can count and inspect the
    // messages.
    return OpenDataFolder(Data(), UnattendedHooks(Data(), [this](const std::string& line) {
                            fLines.push_back(line);
                          }));
  }

  test::TempDir fDir;
  std::vector<std::string> fLines;
};

TEST_F(DamagedTreeTest, DamagedTreeFileIsKeptAsideAndNeverOverwrittenUntilAccepted) {
  for (const TDamageCase& damage : kDamages) {
    SCOPED_TRACE(damage.Name);
    // Each pass starts from an empty folder and an empty message list, so no case sees the .bad
    // copy or the lines left by the case before.
    fs::remove_all(Data());
    fLines.clear();
    WriteGoodFolder();
    const std::string damaged = damage.Damage(ReadWholeFile(NewsFile()));
    WriteFileAtomically(NewsFile(), damaged);

    auto database = OpenReporting();
    // The copy sits beside the original and is named by appending ".bad" to its full path.
    const std::string copy = NewsFile().string() + ".bad";
    ASSERT_TRUE(database->IsDamaged(Roots().Channels()));
    // Only the root whose file was damaged is marked. Favourites loaded from its own intact file.
    EXPECT_FALSE(database->IsDamaged(Roots().Favourites()));
    ASSERT_EQ(database->DamagedFiles().size(), 1u);
    EXPECT_EQ(database->DamagedFiles()[0].File, NewsFile());
    EXPECT_EQ(database->DamagedFiles()[0].BadCopy, copy);
    EXPECT_EQ(ReadWholeFile(copy), damaged);
    // One line naming the file and its copy.
    ASSERT_EQ(fLines.size(), 1u);
    EXPECT_NE(fLines[0].find("Damaged file " + NewsFile().string()), std::string::npos);
    EXPECT_NE(fLines[0].find(copy), std::string::npos);
    EXPECT_EQ(fLines[0].find_first_of("\r\n"), std::string::npos);
    EXPECT_EQ(ReadWholeFile(NewsFile()), damaged) << "after load";

    // A flush does not throw on the damaged root; it skips it, and the file keeps its damaged
    // bytes.
    database->FlushToDisk(true);
    EXPECT_EQ(ReadWholeFile(NewsFile()), damaged) << "after a flush";
    try {
      // An explicit save of the damaged root throws instead of writing what was read.
      database->SaveDatabase(Roots().Channels(), NewsFile(), false, true);
      ADD_FAILURE() << "a damaged root was saved";
    } catch (const Exception& error) {
      EXPECT_NE(error.Message().find(NewsFile().string() + " could not be read whole"),
                std::string::npos)
          << error.Message();
    }
    EXPECT_EQ(ReadWholeFile(NewsFile()), damaged) << "after a refused save";

    // This changes another root so the next flush has something to write. It shows that saves of
    // other roots go on while Channels stays damaged.
    auto holder = std::make_unique<TNewsHolder>();
    holder->Name = "Kept news";
    Roots().Favourites().Children().Add(std::move(holder));
    database->FlushToDisk(true);
    EXPECT_EQ(ReadWholeFile(NewsFile()), damaged) << "after a save of another root";
    EXPECT_NE(ReadWholeFile(Data() / "favourites.qsw").find("NewsHolder"), std::string::npos);

    // No backup was made, so there is nothing to restore and RestoreBackup throws.
    EXPECT_FALSE(database->NewestBackupOf(Roots().Channels()));
    EXPECT_THROW(database->RestoreBackup(Roots().Channels()), Exception);

    // Once accepted, the next flush writes what was read over the damaged file, and a reopen loads
    // it without any report.
    database->AcceptDamaged(Roots().Channels());
    EXPECT_FALSE(database->IsDamaged(Roots().Channels()));
    database->FlushToDisk(true);
    EXPECT_NE(ReadWholeFile(NewsFile()), damaged);
    database.reset();
    fLines.clear();
    auto reopened = OpenReporting();
    EXPECT_FALSE(reopened->IsDamaged(Roots().Channels()));
    EXPECT_TRUE(fLines.empty());
  }
}

TEST_F(DamagedTreeTest, HeaderOfNoKnownVersionIsNotConverted) {
  WriteGoodFolder();
  const std::string damaged = kDamages[2].Damage(ReadWholeFile(NewsFile()));
  WriteFileAtomically(NewsFile(), damaged);
  auto database = OpenReporting();
  EXPECT_TRUE(database->IsDamaged(Roots().Channels()));
  // No upgrade backup exists, so the file was not treated as an old version to convert.
  EXPECT_FALSE(fs::exists(DefaultBackupFolder(Data()))) << "no upgrade backup was made";
  EXPECT_EQ(Roots().Channels().Children().Count(), 0);
  EXPECT_EQ(ReadWholeFile(NewsFile()), damaged);
}

TEST_F(DamagedTreeTest, RestoreBackupPutsTheBackupInPlaceAndLoadsIt) {
  WriteGoodFolder();
  const std::string good = ReadWholeFile(NewsFile());
  // The backup is taken while news.qsw is still good; the cut made afterwards is what the load
  // finds.
  BackupDataFolder(Data(), DefaultBackupFolder(Data()));
  WriteFileAtomically(NewsFile(), good.substr(0, good.size() / 2));

  auto database = OpenReporting();
  ASSERT_TRUE(database->IsDamaged(Roots().Channels()));
  EXPECT_EQ(database->NewestBackupOf(Roots().Channels()), DefaultBackupFolder(Data()) / "news.qsw");
  // Restoring puts the backup's bytes in news.qsw and reloads the two channels, while the half
  // file stays in news.qsw.bad.
  database->RestoreBackup(Roots().Channels());
  EXPECT_FALSE(database->IsDamaged(Roots().Channels()));
  EXPECT_EQ(Roots().Channels().Children().Count(), 2);
  EXPECT_EQ(ReadWholeFile(NewsFile()), good);
  EXPECT_EQ(ReadWholeFile(NewsFile().string() + ".bad"), good.substr(0, good.size() / 2));
}

TEST_F(DamagedTreeTest, ReadOnlyOpenWritesNothing) {
  WriteGoodFolder();
  // Missing pieces a writable open would create, and a damaged file it would copy aside.
  fs::remove(Data() / "views.qsw");
  fs::remove_all(Data() / "Favicons");
  const std::string weblogs = ReadWholeFile(Data() / "weblogs.qsw");
  // Dropping the last byte damages weblogs.qsw, the file of MyBlogs.
  WriteFileAtomically(Data() / "weblogs.qsw", weblogs.substr(0, weblogs.size() - 1));
  // The listing is taken after every change, so the one taken after the database closes must match
  // it exactly, write times included.
  const auto before = Listing(Data());

  auto database = OpenDataFolderReadOnly(
      Data(), UnattendedHooks(Data(), [this](const std::string& line) { fLines.push_back(line); }));
  EXPECT_EQ(Roots().Channels().Children().Count(), 2);
  EXPECT_TRUE(database->IsDamaged(Roots().MyBlogs()));
  EXPECT_EQ(fLines.size(), 1u);
  // In read-only mode both saves throw instead of writing.
  EXPECT_THROW(database->FlushToDisk(true), Exception);
  EXPECT_THROW(database->SaveNodeFile(*Roots().Channels().Children().At(0)), Exception);
  database.reset();
  EXPECT_EQ(Listing(Data()), before);
}

TEST_F(DamagedTreeTest, ReadOnlyOpenOfAMissingFolderFailsWithoutCreatingIt) {
  const fs::path missing = fDir.Path() / "nowhere";
  try {
    OpenDataFolderReadOnly(missing, {});
    ADD_FAILURE() << "a missing folder was opened";
  } catch (const Exception& error) {
    EXPECT_EQ(error.Message(), "The data folder " + missing.string() + " does not exist.");
  }
  // The failed open created no folder.
  EXPECT_FALSE(fs::exists(missing));
}

} // namespace
} // namespace qs
