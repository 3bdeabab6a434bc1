// Tests of the cleanup wizard's logic on the wizard frame: duplicates skip the search
// options, each search runs on the wizard's thread and keeps the page (and its buttons) until
// it has ended, Stop breaks it off, the dead-channel search refuses bad days, the results
// enable Next only while a row is checked, and nothing is removed before Finish.
#include "forms/cleanup_wizard.h"
#include "model/model_roots.h"
#include "model/news_container.h"
#include "tests/model/model_test_support.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace qs {
namespace {

// A fixed clock, injected through Now, makes day-based searches repeatable; differences such as
// kNow - 20 count in days, as the 10-day search below shows.
const TDateTime kNow = EncodeDateTime({2024, 3, 4, 12, 0, 0, 0});

// Buttons writes the button states as four letters: P/p Prev enabled or not, N/n Next,
// C/c/- Cancel enabled, disabled or hidden, F/- Finish shown or not.
std::string Buttons(const TfrmCommonWizard& wizard) {
  const TWizardButtons b = wizard.Buttons();
  std::string text;
  text += b.PrevEnabled ? 'P' : 'p';
  text += b.NextEnabled ? 'N' : 'n';
  text += !b.CancelVisible ? '-' : (b.CancelEnabled ? 'C' : 'c');
  text += b.FinishVisible ? 'F' : '-';
  return text;
}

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

  // The filter passed in accepts every node, and lastDays is the stored value that the days field
  // starts from.
  std::unique_ptr<TfrmCleanupWizard> Wizard(int lastDays = 30) {
    auto wizard = std::make_unique<TfrmCleanupWizard>(fRoots->Channels(), lastDays,
                                                      [](const TNodeItem&) { return true; });
    wizard->Now = [] {
      return kNow;
    };
    wizard->ShowError = [this](const std::string& caption, const std::string& text) {
      fErrors.push_back(caption + ": " + text);
    };
    wizard->RememberDays = [this](int days) {
      fRemembered.push_back(days);
    };
    return wizard;
  }

  // Search presses Next and waits, as the window's timer does, until the search has ended.
  static void Search(TfrmCleanupWizard& wizard) {
    // Next starts the search on the wizard's thread and returns at once; Poll is called until it
    // reports the end, for at most 5000 one-millisecond waits.
    wizard.Next();
    ASSERT_TRUE(wizard.Searching());
    EXPECT_EQ(Buttons(wizard), "pnC-") << "the page holds the user while it searches";
    for (int i = 0; i < 5000 && !wizard.Poll(); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_FALSE(wizard.Searching());
  }

  TModelRoots* fRoots = nullptr;
  std::vector<std::string> fErrors;
  std::vector<int> fRemembered;
};

TEST_F(CleanupWizardTest, DuplicatesSkipTheSearchOptionsAndAreRemovedOnlyOnFinish) {
  // Two channels share one address; the duplicate search groups them under the first and offers
  // the copy.
  AddChannel("first", "http://a/feed", 0);
  TNewsContainer* copy = AddChannel("copy", "http://a/feed", kNow);
  // A stored 0 lies outside the allowed days, so the field falls back to 30.
  auto wizard = Wizard(0); // a stored value the field refuses
  EXPECT_EQ(wizard->DaysText, "30");
  EXPECT_EQ(wizard->ActivePage(), TfrmCleanupWizard::kOptions);
  EXPECT_EQ(wizard->Title(), "Cleanup Options");
  EXPECT_EQ(wizard->Kind(), TCleanupKind::Duplicates);
  EXPECT_EQ(Buttons(*wizard), "pNC-");

  Search(*wizard);
  EXPECT_EQ(wizard->ActivePage(), TfrmCleanupWizard::kResults) << "search options skipped";
  EXPECT_EQ(wizard->Title(), "Search Results");
  EXPECT_EQ(wizard->ResultsText(), "Please check channels subject to cleanup.");
  EXPECT_EQ(wizard->NameColumn(), "Title");
  EXPECT_EQ(wizard->DateColumn(), "Last Updated");
  // The duplicate search never stores days.
  EXPECT_TRUE(fRemembered.empty());
  ASSERT_EQ(wizard->Rows().size(), 1u);
  ASSERT_EQ(wizard->Rows()[0].Children.size(), 1u);
  EXPECT_EQ(wizard->Rows()[0].Children[0].Node, copy);
  EXPECT_EQ(Buttons(*wizard), "PNC-") << "the copy is checked";

  // With nothing checked, Next is disabled and pressing it leaves the page as it is.
  wizard->CheckAll(false);
  EXPECT_EQ(Buttons(*wizard), "PnC-");
  wizard->Next();
  EXPECT_EQ(wizard->ActivePage(), TfrmCleanupWizard::kResults) << "nothing checked: no way on";
  EXPECT_EQ(Buttons(*wizard), "PnC-");
  wizard->InvertChecks();
  // InvertChecks checks everything again, and unchecking the group row still leaves its child
  // checked, so Next comes back; only the child's check decides.
  wizard->SetChecked(wizard->Rows()[0], false);
  EXPECT_EQ(Buttons(*wizard), "PNC-");

  wizard->Next();
  EXPECT_EQ(wizard->ActivePage(), TfrmCleanupWizard::kFinish);
  EXPECT_EQ(wizard->Title(), "Finish Cleanup");
  // On the finish page Cancel is hidden, Finish is shown and Next is off.
  EXPECT_EQ(Buttons(*wizard), "Pn-F");
  EXPECT_EQ(copy->Parent(), &fRoots->Channels()) << "nothing is removed before Finish";
  wizard->Prev();
  EXPECT_EQ(wizard->ActivePage(), TfrmCleanupWizard::kResults);
  EXPECT_EQ(Buttons(*wizard), "PNC-") << "the checks are kept going back";
  wizard->Next();

  // Finish returns the removed nodes; the copy is detached from its parent and moved to
  // DeletedNodes.
  EXPECT_EQ(wizard->Finish(), std::vector<TNodeItem*>{copy});
  EXPECT_EQ(copy->Parent(), nullptr);
  EXPECT_EQ(fRoots->Channels().Children().Count(), 1u);
  EXPECT_EQ(fRoots->DeletedNodes().Count(), 1u);
}

TEST_F(CleanupWizardTest, DeadChannelSearchRefusesBadDays) {
  // Arrivals two and twenty days before kNow, and 0 for a channel that was never updated.
  AddChannel("fresh", "", kNow - 2);
  TNewsContainer* stale = AddChannel("stale", "", kNow - 20);
  TNewsContainer* never = AddChannel("never", "", 0);
  auto wizard = Wizard(45);
  wizard->SetKind(TCleanupKind::DeadChannels);
  // From the options page, Next for dead channels only moves on to the search options without
  // searching.
  wizard->Next();
  EXPECT_FALSE(wizard->Searching()) << "the options page only leads on";
  EXPECT_EQ(wizard->ActivePage(), TfrmCleanupWizard::kSearchOptions);
  EXPECT_EQ(wizard->DaysText, "45") << "the days of the last search";

  struct Case {
    const char* Text;
    const char* Message;
  };
  // The allowed range is 1 to 3650; empty and negative text get the range message, and text that
  // is not a number gets its own message.
  const Case refused[] = {{"0", "Error: Value must be between 1 and 3650"},
                          {"3651", "Error: Value must be between 1 and 3650"},
                          {"", "Error: Value must be between 1 and 3650"},
                          {"-5", "Error: Value must be between 1 and 3650"},
                          {"ten", "Error: 'ten' is not a valid integer value"}};
  for (const Case& c : refused) {
    fErrors.clear();
    wizard->DaysText = c.Text;
    wizard->Next();
    EXPECT_EQ(fErrors, std::vector<std::string>{c.Message}) << c.Text;
    // A refused value keeps the page and its buttons, starts no search and is not passed to
    // RememberDays.
    EXPECT_TRUE(wizard->DaysRefused());
    EXPECT_FALSE(wizard->Searching());
    EXPECT_EQ(wizard->ActivePage(), TfrmCleanupWizard::kSearchOptions);
    EXPECT_EQ(Buttons(*wizard), "PNC-");
  }
  EXPECT_TRUE(fRemembered.empty()) << "a refused field stores nothing";

  wizard->DaysText = "10";
  wizard->IncludeNeverUpdated = true;
  // With 10 days, "fresh" (2 days old) stays out, while "stale" (20) and "never" (0, included by
  // the option) are found in that order.
  Search(*wizard);
  EXPECT_FALSE(wizard->DaysRefused());
  EXPECT_EQ(fRemembered, std::vector<int>{10});
  ASSERT_EQ(wizard->Rows().size(), 2u);
  EXPECT_EQ(wizard->Rows()[0].Node, stale);
  EXPECT_EQ(wizard->Rows()[1].Node, never);
  test::TRecordingNotifier window;
  // Follow posts one kGoToItem message to the window, with the node's pointer as WParam.
  TfrmCleanupWizard::Follow(window, wizard->Rows()[1]);
  ASSERT_EQ(window.Count(msg::kGoToItem), 1);
  EXPECT_EQ(window.Messages()[0].WParam, ToParam(static_cast<TNodeItem*>(never)));

  wizard->Prev();
  EXPECT_EQ(wizard->ActivePage(), TfrmCleanupWizard::kSearchOptions);
  // Both channels are now marked read at kNow, and never-updated channels are excluded, so nothing
  // is found and Next stays disabled.
  wizard->By = TDeadChannelDate::LastViewed;
  wizard->IncludeNeverUpdated = false;
  stale->LastReadDate = kNow;
  never->LastReadDate = kNow;
  Search(*wizard);
  EXPECT_EQ(wizard->NameColumn(), "Name");
  EXPECT_EQ(wizard->DateColumn(), "Last Viewed");
  EXPECT_EQ(wizard->ResultsText(), "No channels found");
  EXPECT_EQ(Buttons(*wizard), "PnC-");
  // Finish from the results page removes nothing.
  EXPECT_TRUE(wizard->Finish().empty()) << "only from the last page";
}

TEST_F(CleanupWizardTest, StopBreaksOffTheSearchAndKeepsThePage) {
  // Two thousand channels with one address keep the search running when Stop is called;
  // ProgressMaximum equals that count.
  for (int i = 0; i < 2000; ++i) {
    AddChannel("same", "http://a/feed", 0);
  }
  auto wizard = Wizard();
  wizard->Next();
  ASSERT_TRUE(wizard->Searching());
  EXPECT_EQ(wizard->StatusText(), "Searching for duplicate channels...");
  EXPECT_EQ(wizard->ProgressMaximum(), 2000);
  // Stop ends the search at once: Poll reports nothing more, the page stays on the options and no
  // rows are left.
  wizard->Stop();
  EXPECT_FALSE(wizard->Searching());
  EXPECT_FALSE(wizard->Poll());
  EXPECT_EQ(wizard->StatusText(), "Search stopped.");
  EXPECT_EQ(wizard->ActivePage(), TfrmCleanupWizard::kOptions);
  EXPECT_EQ(Buttons(*wizard), "pNC-");
  EXPECT_TRUE(wizard->Rows().empty());

  Search(*wizard); // Next searches again
  EXPECT_EQ(wizard->StatusText(), "");
  ASSERT_EQ(wizard->Rows().size(), 1u);
  // The repeated search completes with one group holding the 1999 copies under the first channel.
  EXPECT_EQ(wizard->Rows()[0].Children.size(), 1999u);

  // A wizard closed while it searches stops its thread.
  wizard->Prev();
  wizard->Next();
  ASSERT_TRUE(wizard->Searching());
  // Destroying the wizard mid-search stops its thread, and since Finish was never called, every
  // channel remains.
  wizard.reset();
  EXPECT_EQ(fRoots->Channels().Children().Count(), 2000u);
}

} // namespace
} // namespace qs
