// Offscreen tests of the "Cleanup Wizard" window and the recycle bin's properties window on a
// real session, a temporary data folder and a loopback server. The channels are updated
// first: two share one address, one answers 404 and was last updated long ago. Tools >
// Cleanup... finds the duplicate and the dead channel, removes nothing before Finish (nor on
// Cancel), and after a reload the removed channels and their node files are gone. Every page
// is saved as a picture (cleanup_wizard_*.png, recycle_bin_*.png in the working folder).
#include "shell/cleanup_wizard_dialog.h"
#include "tests/shell/session_window_test.h"

#include "feeds/news_feed_site.h"
#include "forms/cleanup_wizard.h"
#include "model/clock.h"
#include "model/folder.h"
#include "model/model_options.h"
#include "model/model_roots.h"
#include "session/application_session.h"
#include "settings/configuration.h"
#include "settings/settings_store.h"
#include "settings/system_environment.h"
#include "shell/channel_tree_pane.h"
#include "shell/main_form.h"
#include "shell/recycle_bin_properties_dialog.h"
#include "shell/window_notifier.h"
#include "storage/database.h"
#include "tests/support/loopback_http_server.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTreeWidget>

#include <filesystem>
#include <memory>

namespace qs {
namespace {

constexpr const char* kFeed = R"(<?xml version="1.0" encoding="utf-8"?>
<rss version="2.0"><channel><title>Loopback</title><link>http://example.org/</link>
<item><title>First</title><link>http://example.org/1</link><guid>one</guid></item>
</channel></rss>)";

class CleanupWizardDialogTest : public SessionWindowTest {
protected:
  void SetUp() override {
    SessionWindowTest::SetUp();
    fSaveAtClose = true; // as the program does when it ends
    fServer.Serve("/feed.xml", 200, kFeed, "application/rss+xml");
    Open();
  }

  TNewsFeedSite* AddChannel(TFolder& folder, const std::string& name, const std::string& path) {
    auto site = std::make_unique<TNewsFeedSite>();
    site->Guid = TGuid::NewGuid();
    site->Name = name;
    site->Url = fServer.Url(path);
    TNewsFeedSite* added = folder.Children().Add(std::move(site));
    return added;
  }

  void SaveAll() {
    TDatabase& database = fSession->Database();
    Roots().Channels().ForEach(
        [&](TNodeItem& node) {
          database.SaveNodeFile(node);
          return true;
        },
        true);
    database.SaveDatabase(Roots().Channels(), database.DatabaseFileOf(Roots().Channels()), false,
                          false);
  }

  void ShowWindow() {
    fWindow = std::make_unique<TQuillstreamMainForm>(*fSession);
    fWindow->show();
    fWindow->ChannelTree()->Rebuild();
  }

  // OpenWizard runs Tools > Cleanup... and returns the window it opened.
  TCleanupWizardDialog& OpenWizard() {
    QAction* action = fWindow->findChild<QAction*>(QStringLiteral("actCleanupWizard"));
    EXPECT_NE(action, nullptr);
    EXPECT_EQ(action->text(), QStringLiteral("Cleanup..."));
    action->trigger();
    auto* dialog = fWindow->findChild<TCleanupWizardDialog*>();
    EXPECT_NE(dialog, nullptr);
    dialog->ShowError = [this](const QString& caption, const QString& text) {
      fErrors << caption + QStringLiteral(": ") + text;
    };
    EXPECT_TRUE(QTest::qWaitForWindowExposed(dialog));
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Cleanup Wizard"));
    return *dialog;
  }

  static void Picture(QWidget& window, const std::string& name) {
    window.grab().save(QString::fromStdString(name + ".png"));
  }

  // Press clicks a button of the wizard and waits until the page is `page`.
  static void PressUntil(TCleanupWizardDialog& dialog, QPushButton* button, int page) {
    ASSERT_TRUE(button->isVisible() && button->isEnabled());
    QTest::mouseClick(button, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog.Wizard().ActivePage() == page; }, 20000))
        << "on page " << dialog.Wizard().ActivePage();
  }

  static bool InTree(const TNodeItem* node) { return Roots().Channels().IsAncestorOf(node, true); }

  static TNodeItem* Find(const TGuid& guid) { return Roots().FindNode(guid, root_set::kChannels); }

  test::TLoopbackHttpServer fServer;
  QStringList fErrors;
};

TEST_F(CleanupWizardDialogTest, RemovesADuplicateAndADeadChannelOnlyOnFinish) {
  auto folder = std::make_unique<TFolder>();
  folder->Guid = TGuid::NewGuid();
  folder->Name = "News";
  TFolder* news = Roots().Channels().Children().Add(std::move(folder));
  TNewsFeedSite* kept = AddChannel(*news, "Example", "/feed.xml");
  TNewsFeedSite* copy = AddChannel(Roots().Channels(), "Example again", "/feed.xml");
  TNewsFeedSite* dead = AddChannel(Roots().Channels(), "Silent", "/gone.xml");
  dead->LastNewArrival = ModelNow() - 100;
  SaveAll();
  const TGuid keptGuid = kept->Guid, copyGuid = copy->Guid, deadGuid = dead->Guid;
  const std::filesystem::path copyFile = copy->NodeFilePath(), deadFile = dead->NodeFilePath();
  ASSERT_TRUE(std::filesystem::exists(copyFile));

  // The feed answers for both channels of its address; the other one is gone (404).
  ShowWindow();
  fSession->Update({&Roots().Channels()});
  ASSERT_TRUE(QTest::qWaitFor([&] { return !fSession->Activity().Busy(); }, 30000));
  ASSERT_GT(copy->LastNewArrival, ModelNow() - 1);
  ASSERT_LT(dead->LastNewArrival, ModelNow() - 99);

  // Duplicates: the options page leads straight to the results.
  TCleanupWizardDialog& first = OpenWizard();
  EXPECT_EQ(first.Wizard().ActivePage(), TfrmCleanupWizard::kOptions);
  EXPECT_FALSE(first.PrevButton()->isEnabled());
  EXPECT_FALSE(first.FinishButton()->isVisible());
  Picture(first, "cleanup_wizard_1_options");
  QTest::mouseClick(first.NextButton(), Qt::LeftButton);
  EXPECT_TRUE(first.StopButton()->isVisible()) << "the search shows its progress and Stop";
  EXPECT_FALSE(first.NextButton()->isEnabled());
  EXPECT_TRUE(first.CancelButton()->isEnabled());
  Picture(first, "cleanup_wizard_1_searching");
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return first.Wizard().ActivePage() == TfrmCleanupWizard::kResults; }, 20000));
  EXPECT_FALSE(first.StopButton()->isVisible());
  QTreeWidget* results = first.Results();
  ASSERT_EQ(results->topLevelItemCount(), 1);
  QTreeWidgetItem* group = results->topLevelItem(0);
  EXPECT_EQ(group->text(0), QStringLiteral("Loopback")) << "the feed's title";
  EXPECT_EQ(group->text(1), QStringLiteral("\\Channels\\News"));
  EXPECT_EQ(group->checkState(0), Qt::Unchecked) << "the first channel is kept";
  ASSERT_EQ(group->childCount(), 1);
  EXPECT_EQ(group->child(0)->text(1), QStringLiteral("\\Channels"));
  EXPECT_EQ(group->child(0)->checkState(0), Qt::Checked);
  EXPECT_EQ(results->headerItem()->text(2), QStringLiteral("Last Updated"));
  Picture(first, "cleanup_wizard_3_results_duplicates");
  PressUntil(first, first.NextButton(), TfrmCleanupWizard::kFinish);
  EXPECT_TRUE(first.FinishButton()->isVisible());
  EXPECT_FALSE(first.CancelButton()->isVisible());
  Picture(first, "cleanup_wizard_4_finish");
  EXPECT_TRUE(InTree(copy)) << "nothing is removed before Finish";
  EXPECT_TRUE(InTree(dead));
  QTest::mouseClick(first.FinishButton(), Qt::LeftButton);
  ASSERT_TRUE(
      QTest::qWaitFor([&] { return fWindow->findChild<TCleanupWizardDialog*>() == nullptr; }, 5000))
      << "Finish closes the window";
  EXPECT_FALSE(InTree(copy));
  EXPECT_TRUE(InTree(kept));
  EXPECT_TRUE(InTree(dead));

  // Dead channels: a refused number keeps the page; going back from the last page and
  // cancelling removes nothing.
  TCleanupWizardDialog& second = OpenWizard();
  for (QRadioButton* choice : second.findChildren<QRadioButton*>()) {
    if (choice->text() == QStringLiteral("Remove \"dead\" channels")) {
      choice->click();
    }
  }
  ASSERT_EQ(second.Wizard().Kind(), TCleanupKind::DeadChannels);
  PressUntil(second, second.NextButton(), TfrmCleanupWizard::kSearchOptions);
  auto* days = second.findChild<QLineEdit*>(QStringLiteral("Days"));
  ASSERT_NE(days, nullptr);
  EXPECT_EQ(days->text(), QStringLiteral("30"));
  days->selectAll();
  QTest::keyClicks(days, QStringLiteral("0"));
  QTest::mouseClick(second.NextButton(), Qt::LeftButton);
  EXPECT_EQ(fErrors, QStringList{QStringLiteral("Error: Value must be between 1 and 3650")});
  EXPECT_EQ(second.Wizard().ActivePage(), TfrmCleanupWizard::kSearchOptions);
  EXPECT_TRUE(days->hasFocus());
  days->selectAll();
  QTest::keyClicks(days, QStringLiteral("45"));
  Picture(second, "cleanup_wizard_2_search_options");
  PressUntil(second, second.NextButton(), TfrmCleanupWizard::kResults);
  results = second.Results();
  ASSERT_EQ(results->topLevelItemCount(), 1);
  EXPECT_EQ(results->topLevelItem(0)->text(0), QStringLiteral("Silent"));
  EXPECT_EQ(results->topLevelItem(0)->checkState(0), Qt::Checked);
  EXPECT_EQ(results->headerItem()->text(0), QStringLiteral("Name"));
  Picture(second, "cleanup_wizard_3_results_dead");
  // "Follow" shows the channel in the main window.
  TfrmCleanupWizard::Follow(*fSession->Window(), second.Wizard().Rows()[0]);
  EXPECT_EQ(fWindow->ChannelTree()->SelectedNode(), dead);
  // The space bar toggles the focused row; Next needs a checked row.
  results->setFocus();
  results->setCurrentItem(results->topLevelItem(0));
  QTest::keyClick(results, Qt::Key_Space);
  EXPECT_EQ(results->topLevelItem(0)->checkState(0), Qt::Unchecked);
  EXPECT_FALSE(second.NextButton()->isEnabled());
  QTest::keyClick(results, Qt::Key_Space);
  EXPECT_TRUE(second.NextButton()->isEnabled());
  PressUntil(second, second.NextButton(), TfrmCleanupWizard::kFinish);
  QTest::mouseClick(second.PrevButton(), Qt::LeftButton);
  QTest::mouseClick(second.CancelButton(), Qt::LeftButton);
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return fWindow->findChild<TCleanupWizardDialog*>() == nullptr; }, 5000));
  EXPECT_TRUE(InTree(dead)) << "Cancel removes nothing";
  EXPECT_EQ(LoadSettings(TSettingsStore(ProgramStoreLocation().File)).DinosaursDays(), 45);

  TCleanupWizardDialog& third = OpenWizard();
  third.Wizard().SetKind(TCleanupKind::DeadChannels);
  PressUntil(third, third.NextButton(), TfrmCleanupWizard::kSearchOptions);
  EXPECT_EQ(third.findChild<QLineEdit*>(QStringLiteral("Days"))->text(), QStringLiteral("45"))
      << "the days of the last search";
  PressUntil(third, third.NextButton(), TfrmCleanupWizard::kResults);
  PressUntil(third, third.NextButton(), TfrmCleanupWizard::kFinish);
  QTest::mouseClick(third.FinishButton(), Qt::LeftButton);
  EXPECT_FALSE(InTree(dead));
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return fWindow->findChild<TCleanupWizardDialog*>() == nullptr; }, 5000));

  // Nothing left to clean up.
  TCleanupWizardDialog& fourth = OpenWizard();
  PressUntil(fourth, fourth.NextButton(), TfrmCleanupWizard::kResults);
  EXPECT_FALSE(fourth.Results()->isVisible());
  EXPECT_FALSE(fourth.NextButton()->isEnabled());
  Picture(fourth, "cleanup_wizard_3_results_none");
  fourth.close();

  // After a reload the removed channels and their node files are gone.
  Close();
  Open();
  EXPECT_NE(Find(keptGuid), nullptr);
  EXPECT_EQ(Find(copyGuid), nullptr);
  EXPECT_EQ(Find(deadGuid), nullptr);
  EXPECT_FALSE(std::filesystem::exists(copyFile));
  EXPECT_FALSE(std::filesystem::exists(deadFile));
  EXPECT_TRUE(fErrors.size() == 1) << fErrors.join(QStringLiteral("; ")).toStdString();
}

TEST_F(CleanupWizardDialogTest, RecycleBinPropertiesKeepDeletedNewsForTheDaysGiven) {
  ShowWindow();
  ASSERT_TRUE(fWindow->ChannelTree()->Select(&Roots().Recycler()));
  fWindow->findChild<QAction*>(QStringLiteral("actSiteProps"))->trigger();
  auto* dialog = fWindow->findChild<TRecycleBinPropertiesDialog*>();
  ASSERT_NE(dialog, nullptr);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
  EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Recycle Bin Properties"));
  QStringList errors;
  dialog->ShowError = [&](const QString& caption, const QString& text) {
    errors << caption + QStringLiteral(": ") + text;
  };
  QLineEdit* days = dialog->KeepDays();
  EXPECT_EQ(days->text(), QStringLiteral("30"));
  Picture(*dialog, "recycle_bin_properties");
  auto* buttons = dialog->findChild<QDialogButtonBox*>();

  days->selectAll();
  QTest::keyClicks(days, QStringLiteral("-1"));
  QTest::mouseClick(buttons->button(QDialogButtonBox::Ok), Qt::LeftButton);
  EXPECT_EQ(errors, QStringList{QStringLiteral("Error: Value must not be negative")});
  EXPECT_TRUE(dialog->isVisible()) << "a refused field keeps the window open";
  EXPECT_EQ(fSession->Settings().DeletedNewsStoreDays(), 30);

  days->selectAll();
  QTest::keyClicks(days, QStringLiteral("12"));
  QTest::mouseClick(buttons->button(QDialogButtonBox::Ok), Qt::LeftButton);
  EXPECT_EQ(errors.size(), 1);
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return fWindow->findChild<TRecycleBinPropertiesDialog*>() == nullptr; }, 5000));
  EXPECT_EQ(fSession->Settings().DeletedNewsStoreDays(), 12) << "in force at once";
  EXPECT_EQ(ModelOptions()->DeletedNewsStoreDays, 12);
  EXPECT_EQ(LoadSettings(TSettingsStore(ProgramStoreLocation().File)).DeletedNewsStoreDays(), 12);
}

} // namespace
} // namespace qs
