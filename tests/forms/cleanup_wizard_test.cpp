// Tests of the cleanup wizard's page flow: duplicates skip the search options, the dead-channel
// search checks its days, the results enable Next only while a row is checked, and Finish
// removes the checked channels.
#include "forms/cleanup_wizard.h"
#include "model/model_roots.h"
#include "model/news_container.h"
#include "settings/configuration.h"
#include "tests/model/model_test_support.h"

#include <gtest/gtest.h>

namespace qs {
namespace {

const TDateTime kNow = EncodeDateTime({2024, 3, 4, 12, 0, 0, 0});

class CleanupWizardTest : public ::testing::Test {
protected:
  void SetUp() override { fRoots = &BuildRoots(); }

  TNewsContainer* AddChannel(std::string name, std::string url, TDateTime arrival) {
    auto* channel = fRoots->Channels().Children().Add(std::make_unique<TNewsContainer>());
    channel->Name = std::move(name);
    channel->Url = std::move(url);
    channel->LastNewArrival = arrival;
    return channel;
  }

  static bool AnyChannel(const TNodeItem&) { return true; }

  TModelRoots* fRoots = nullptr;
  TConfiguration fSettings;
};

TEST_F(CleanupWizardTest, DuplicatesSkipTheSearchOptions) {
  AddChannel("first", "http://a/feed", 0);
  TNewsContainer* copy = AddChannel("copy", "http://a/feed", kNow);
  fSettings.SetDinosaursDays(0); // a stored value the field refuses
  TCleanupWizard wizard(fRoots->Channels(), fSettings, AnyChannel);
  EXPECT_EQ(wizard.DaysText, "30");
  EXPECT_EQ(wizard.Page(), TCleanupPage::Options);
  EXPECT_EQ(wizard.PageTitle(), "Cleanup Options");
  EXPECT_EQ(wizard.Kind, TCleanupKind::Duplicates);
  EXPECT_FALSE(wizard.CanGoBack());

  EXPECT_EQ(wizard.Next(kNow), "");
  EXPECT_EQ(wizard.Page(), TCleanupPage::Results);
  EXPECT_EQ(wizard.ResultsText(), "Please check channels subject to cleanup.");
  EXPECT_EQ(wizard.DateColumn(), "Last Updated");
  ASSERT_TRUE(wizard.CanGoNext()) << "the copy is checked";
  TCleanupFinder::CheckAll(wizard.Rows(), false);
  EXPECT_FALSE(wizard.CanGoNext());
  wizard.Next(kNow);
  EXPECT_EQ(wizard.Page(), TCleanupPage::Results) << "nothing checked: no way on";
  TCleanupFinder::InvertChecks(wizard.Rows());
  wizard.Rows()[0].Checked = false;

  wizard.Back();
  EXPECT_EQ(wizard.Page(), TCleanupPage::Options);
  EXPECT_EQ(wizard.Next(kNow), ""); // searches again
  EXPECT_EQ(wizard.Next(kNow), "");
  EXPECT_EQ(wizard.Page(), TCleanupPage::Finish);
  EXPECT_EQ(wizard.PageTitle(), "Finish Cleanup");
  EXPECT_FALSE(wizard.CanGoNext());
  ASSERT_TRUE(wizard.CanFinish());
  EXPECT_EQ(wizard.Finish(), 1);
  EXPECT_EQ(copy->Parent(), nullptr);
  EXPECT_EQ(fRoots->Channels().Children().Count(), 1u);
}

TEST_F(CleanupWizardTest, DeadChannelSearchChecksItsDays) {
  AddChannel("fresh", "", kNow - 2);
  TNewsContainer* stale = AddChannel("stale", "", kNow - 20);
  TNewsContainer* never = AddChannel("never", "", 0);
  fSettings.SetDinosaursDays(45);
  TCleanupWizard wizard(fRoots->Channels(), fSettings, AnyChannel);
  wizard.Kind = TCleanupKind::DeadChannels;
  EXPECT_EQ(wizard.Next(kNow), "");
  EXPECT_EQ(wizard.Page(), TCleanupPage::SearchOptions);
  EXPECT_EQ(wizard.DaysText, "45") << "the days of the last search";

  struct Case {
    const char* Text;
    const char* Message;
  };
  const Case refused[] = {{"0", "Value must be between 1 and 3650"},
                          {"3651", "Value must be between 1 and 3650"},
                          {"", "Value must be between 1 and 3650"},
                          {"ten", "'ten' is not a valid integer value"}};
  for (const Case& c : refused) {
    wizard.DaysText = c.Text;
    EXPECT_EQ(wizard.Next(kNow), c.Message);
    EXPECT_EQ(wizard.Page(), TCleanupPage::SearchOptions);
  }
  EXPECT_EQ(fSettings.DinosaursDays(), 45);

  wizard.DaysText = "10";
  wizard.IncludeNeverUpdated = true;
  EXPECT_EQ(wizard.Next(kNow), "");
  EXPECT_EQ(fSettings.DinosaursDays(), 10);
  ASSERT_EQ(wizard.Rows().size(), 2u);
  EXPECT_EQ(wizard.Rows()[0].Node, stale);
  EXPECT_EQ(wizard.Rows()[1].Node, never);
  test::TRecordingNotifier window;
  TCleanupWizard::Follow(window, wizard.Rows()[1]);
  ASSERT_EQ(window.Count(msg::kGoToItem), 1);
  EXPECT_EQ(window.Messages()[0].WParam, ToParam(static_cast<TNodeItem*>(never)));

  wizard.Back();
  EXPECT_EQ(wizard.Page(), TCleanupPage::SearchOptions);
  wizard.By = TDeadChannelDate::LastViewed;
  wizard.IncludeNeverUpdated = false;
  stale->LastReadDate = kNow;
  never->LastReadDate = kNow;
  EXPECT_EQ(wizard.Next(kNow), "");
  EXPECT_EQ(wizard.DateColumn(), "Last Viewed");
  EXPECT_EQ(wizard.ResultsText(), "No channels found");
  EXPECT_FALSE(wizard.CanGoNext());
  EXPECT_EQ(wizard.Finish(), 0) << "only from the last page";
}

} // namespace
} // namespace qs
