// Offscreen tests of the first-start wizard's window: the switch question for a folder that
// holds a database, and that answering No replaces nothing before Finish.
#include "shell/startup_wizard_dialog.h"
#include "tests/shell/offscreen_application.h"

#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>

namespace qs {
namespace {

// Fixture for the wizard tests: the offscreen application is started once for the whole suite, and
// each test gets a fresh temporary folder in fFolder.
class StartupWizardDialogTest : public ::testing::Test {
protected:
  // Runs once before the first test of the suite, so every dialog below is built after
  // StartOffscreenApplication has been called.
  static void SetUpTestSuite() { StartOffscreenApplication(); }
  test::TempDir fFolder;
};

TEST_F(StartupWizardDialogTest, FolderWithADatabaseAsksWhetherToSwitch) {
  // Only "existing" gets a database file, and "empty" is never created, so the first ChooseFolder
  // below sees a folder that holds no database.
  fFolder.Write("existing/news.qsw", "tree");
  TStartupWizard wizard("/proposed/");
  TStartupWizardDialog dialog(wizard);
  EXPECT_EQ(dialog.windowTitle(), "Welcome to Quillstream 1.9");
  std::vector<QString> asked;
  // The recorder stands in for the question box and always answers No, so the test reads each
  // question's text without a user.
  dialog.AskSwitch = [&](const QString& text) {
    asked.push_back(text);
    return false;
  };
  // A folder without a database asks nothing and leaves ReplacesDatabase false.
  dialog.ChooseFolder(QString::fromStdString((fFolder.Path() / "empty").string()));
  EXPECT_TRUE(asked.empty());
  EXPECT_FALSE(wizard.ReplacesDatabase());

  // Here the question is asked exactly once, and the No answer (false) makes the wizard report
  // that it will replace the database.
  dialog.ChooseFolder(QString::fromStdString((fFolder.Path() / "existing").string()));
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0], "This folder already contains Quillstream database.\rDo you want to "
                      "switch to the existing database?\rAnswer NO if you want to overwrite "
                      "all files with the new ones.");
  EXPECT_TRUE(wizard.ReplacesDatabase());
  // The chosen folder appears in the DatabaseFolder field with a trailing slash added.
  EXPECT_EQ(dialog.findChild<QLineEdit*>("DatabaseFolder")->text().toStdString(),
            (fFolder.Path() / "existing").string() + "/");
  EXPECT_TRUE(std::filesystem::exists(fFolder.Path() / "existing/news.qsw"))
      << "nothing is touched before Finish";
}

// Presses Next until the wizard's own logic reports its last page, checking at each step that the
// page changed and that the dialog's page id equals the wizard's page as an int.
TEST_F(StartupWizardDialogTest, TheDialogWalksThePagesOfTheWizardsLogic) {
  TStartupWizard wizard("/proposed/");
  TStartupWizardDialog dialog(wizard);
  dialog.show();
  std::vector<TStartupPage> seen = {wizard.Page()};
  while (!wizard.IsLastPage()) {
    const TStartupPage before = wizard.Page();
    dialog.next();
    // Without this check the loop would never end if next() left the page unchanged.
    ASSERT_NE(wizard.Page(), before) << "the dialog went nowhere";
    EXPECT_EQ(dialog.currentId(), static_cast<int>(wizard.Page()));
    seen.push_back(wizard.Page());
  }
  EXPECT_EQ(seen, (std::vector<TStartupPage>{TStartupPage::Welcome, TStartupPage::Introduction,
                                             TStartupPage::Layout, TStartupPage::Location,
                                             TStartupPage::ThankYou}));
  // A nextId of -1 means the dialog has no following page; Finish is shown in place of Next, and
  // back() returns the wizard to Location.
  EXPECT_EQ(dialog.nextId(), -1);
  EXPECT_TRUE(dialog.button(QWizard::FinishButton)->isVisible());
  EXPECT_FALSE(dialog.button(QWizard::NextButton)->isVisible());
  dialog.back();
  EXPECT_EQ(wizard.Page(), TStartupPage::Location);
}

} // namespace
} // namespace qs
