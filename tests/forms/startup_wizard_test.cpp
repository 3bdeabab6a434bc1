// Tests of the first-start wizard: page order, what Finish stores, and the choice to
// replace a database in the chosen folder.
#include "forms/startup_wizard.h"

#include "settings/settings_store.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace qs {
namespace {

// Next is called until IsLastPage, so the recorded list is the whole page order from the first
// page on; Back from the last page must then land on Location.
TEST(StartupWizardTest, PagesInOrder) {
  TStartupWizard wizard("/home/u/.local/share/Tallowmere/Quillstream/");
  EXPECT_EQ(TStartupWizard::Caption(), "Welcome to Quillstream 1.9");
  EXPECT_FALSE(wizard.CanGoBack());
  std::vector<TStartupPage> pages{wizard.Page()};
  while (!wizard.IsLastPage()) {
    wizard.Next();
    pages.push_back(wizard.Page());
  }
  EXPECT_EQ(pages, (std::vector<TStartupPage>{TStartupPage::Welcome, TStartupPage::Introduction,
                                              TStartupPage::Layout, TStartupPage::Location,
                                              TStartupPage::ThankYou}));
  wizard.Back();
  EXPECT_EQ(wizard.Page(), TStartupPage::Location);
}

class StartupWizardStoreTest : public testing::Test {
protected:
  void SetUp() override {
    // The folder name joins gtest's random seed and the test name, so each test of this fixture
    // writes into a folder of its own under the temp directory, and TearDown deletes it with all
    // it holds.
    fFolder = std::filesystem::temp_directory_path() /
              ("qs-startup-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
               testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(fFolder);
  }
  void TearDown() override { std::filesystem::remove_all(fFolder); }
  std::filesystem::path fFolder;
};

TEST_F(StartupWizardStoreTest, FinishStoresTheChoices) {
  TStartupWizard wizard("/proposed/");
  // The defaults are checked first, so a stored value that differs from them shows that the change
  // was saved.
  EXPECT_EQ(wizard.Layout, TBrowserLayout::FullHeightTree);
  EXPECT_TRUE(wizard.ShowTicker);
  EXPECT_FALSE(wizard.ShowAgent);
  wizard.Layout = TBrowserLayout::FullHeightBrowser;
  wizard.ShowTicker = false;
  wizard.ChooseFolder(fFolder / "data");
  TSettingsStore store(fFolder / "settings.ini");
  // Finish returns the chosen folder with a slash appended, the same text it stores under
  // General/Database.
  EXPECT_EQ(wizard.Finish(store), (fFolder / "data").string() + "/");
  const TSettingsStore reread(fFolder / "settings.ini");
  EXPECT_EQ(reread.ReadString("General", "Database", ""), (fFolder / "data").string() + "/");
  // FullHeightBrowser is stored as the integer 3.
  EXPECT_EQ(reread.ReadInteger("View", "BrowserLayout", 0), 3);
  // These reads pass true as the default, so a false result proves that false was written: the
  // changed ShowTicker and the untouched ShowAgent.
  EXPECT_FALSE(reread.ReadBool("Ticker", "Visible", true));
  EXPECT_FALSE(reread.ReadBool("Agent", "Visible", true));
}

// AnswerSwitch(false) marks the database as replaced; choosing the same folder again keeps the
// mark, typing a folder clears it, and AnswerSwitch(true) leaves it unmarked.
TEST_F(StartupWizardStoreTest, ReplacingIsOnlyMarkedUntilFinishAndTypingClearsIt) {
  TStartupWizard wizard("/proposed/");
  wizard.ChooseFolder(fFolder);
  wizard.AnswerSwitch(false);
  EXPECT_TRUE(wizard.ReplacesDatabase());
  wizard.ChooseFolder(fFolder);
  EXPECT_TRUE(wizard.ReplacesDatabase()) << "the same folder again keeps the answer";
  wizard.SetFolderText("/elsewhere/");
  EXPECT_FALSE(wizard.ReplacesDatabase());
  wizard.ChooseFolder(fFolder);
  wizard.AnswerSwitch(true);
  EXPECT_FALSE(wizard.ReplacesDatabase());
}

} // namespace
} // namespace qs
