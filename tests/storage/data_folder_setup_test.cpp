// Tests of setting up a data folder: a new folder is filled from the program's Defaults
// without replacing what is there (so an interrupted first start just starts again), and a
// database the user chose to replace is set aside, leaving the user's other files alone.
#include "storage/data_folder.h"

#include "model/folder.h"
#include "model/model_roots.h"
#include "storage/data_folder_session.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace qs {
namespace {

class DataFolderSetupTest : public ::testing::Test {
protected:
  test::TempDir fFolder;
};

TEST_F(DataFolderSetupTest, InterruptedFirstStartIsCompletedWithoutReplacingFiles) {
  // Program defaults made by a first data folder.
  const std::filesystem::path program = fFolder.Path() / "program";
  {
    auto database = OpenDataFolder(program / "Defaults", {});
    auto folder = std::make_unique<TFolder>();
    folder->Guid = TGuid::NewGuid();
    folder->Name = "Starter";
    Roots().Channels().Children().Add(std::move(folder));
    database->SaveDatabase(Roots().Channels(), database->DatabaseFileOf(Roots().Channels()), false,
                           false);
  }
  fFolder.Write("program/Defaults/Favicons/a.ico", "icon");
  setenv("QS_DATA_DIR", program.c_str(), 1);

  // A first start cut short: one file copied, one half-written, no tree file yet.
  const std::filesystem::path data = fFolder.Path() / "data";
  fFolder.Write("data/Favicons/a.ico", "the user's own");
  fFolder.Write("data/views.qsw.part", "half");
  ASSERT_FALSE(HoldsDatabase(data));
  {
    auto database = OpenDataFolder(data, {}, true);
    ASSERT_EQ(Roots().Channels().Children().Count(), 1u);
    EXPECT_EQ(Roots().Channels().Children().At(0)->Name, "Starter");
  }
  {
    // Without the Defaults (the headless front end) a new folder starts empty.
    auto database = OpenDataFolder(fFolder.Path() / "headless", {});
    EXPECT_EQ(Roots().Channels().Children().Count(), 0u);
  }
  unsetenv("QS_DATA_DIR");
  EXPECT_TRUE(HoldsDatabase(data));
  EXPECT_EQ(test::TempDir::Read(data / "Favicons/a.ico"), "the user's own");
  EXPECT_TRUE(std::filesystem::exists(data / "views.qsw"));
}

TEST_F(DataFolderSetupTest, SetAsideMovesOnlyTheProgramsFiles) {
  const std::filesystem::path data = fFolder.Path();
  fFolder.Write("news.qsw", "tree");
  fFolder.Write("views.qsw", "views");
  fFolder.Write("Feeds/{00000000-0000-0000-0000-000000000001}.qsn", "node");
  fFolder.Write("downloads.xml", "<downloads/>");
  fFolder.Write("thesis.odt", "the user's own");
  fFolder.Write("Photos/cat.jpg", "the user's own");
  const std::filesystem::path aside = SetAsideDatabase(data);
  EXPECT_EQ(aside.parent_path(), data);
  EXPECT_TRUE(aside.filename().string().starts_with("Replaced "));
  EXPECT_FALSE(HoldsDatabase(data));
  for (const char* moved : {"news.qsw", "views.qsw", "Feeds", "downloads.xml"}) {
    EXPECT_FALSE(std::filesystem::exists(data / moved)) << moved;
    EXPECT_TRUE(std::filesystem::exists(aside / moved)) << moved;
  }
  EXPECT_EQ(test::TempDir::Read(data / "thesis.odt"), "the user's own");
  EXPECT_EQ(test::TempDir::Read(data / "Photos/cat.jpg"), "the user's own");
  EXPECT_NE(SetAsideDatabase(data), aside) << "a second replacement gets a folder of its own";
}

} // namespace
} // namespace qs
