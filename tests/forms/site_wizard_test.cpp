// Tests of the channel-wizard base: the properties page's defaults, validation messages,
// "Save as Default" and what ApplyProperties gives a channel; the folder page's Hold and
// "Create folder".
#include "forms/site_wizard.h"

#include "model/folder.h"
#include "model/model_roots.h"
#include "model/news_container.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

namespace qs {
namespace {

// TTwoPageWizard is a channel wizard with one page of its own before the base pages and a
// last page after them.
class TTwoPageWizard : public TfrmSiteWizard {
public:
  // Pages run "Own", then the base properties and folder pages, then "Finish". After Start, one
  // Next reaches the properties page and a second reaches the folder page.
  TTwoPageWizard(TFolder& root, TFolder* target, INotifier* owner, TSettingsStore store)
      : TfrmSiteWizard(root, target, owner, std::move(store)) {
    AddPage("Own");
    AddBasePages();
    AddPage("Finish");
    // Errors are recorded as "caption: text" instead of being shown, so the tests compare the
    // exact messages.
    ShowError = [this](const std::string& caption, const std::string& text) {
      Messages.push_back(caption + ": " + text);
    };
  }
  std::vector<std::string> Messages;
};

// Sent and posted messages go into one list, so the tests see every message the owner got, in
// order, whichever way it came. Send answers 0.
struct TRecordingNotifier : INotifier {
  std::vector<TMessageId> Sent;
  TMessageParam Send(TMessageId id, TMessageParam, TMessageParam) override {
    Sent.push_back(id);
    return 0;
  }
  void Post(TMessageId id, TMessageParam, TMessageParam) override { Sent.push_back(id); }
};

class SiteWizardTest : public testing::Test {
protected:
  // The roots are built before each test, since every wizard here is given Roots().Channels().
  SiteWizardTest() { BuildRoots(); }
  // The settings file lives in the test's own temporary folder, so each test starts without a
  // stored section. A later Store() in the same test reads what SaveAsDefault wrote there.
  TSettingsStore Store() const { return TSettingsStore(fFolder.Path() / "settings.ini"); }

  test::TempDir fFolder;
  TRecordingNotifier fOwner;
};

TEST_F(SiteWizardTest, DefaultsWithoutStoredSection) {
  TTwoPageWizard wizard(Roots().Channels(), &Roots().Channels(), &fOwner, Store());
  wizard.Start();
  wizard.Next();
  ASSERT_EQ(wizard.ActivePage(), wizard.PropertiesPage());
  EXPECT_EQ(wizard.Title(), "Channel maintenance & appearance");
  EXPECT_TRUE(wizard.SaveAsDefaultVisible());
  const TSiteProperties& p = wizard.Properties;
  EXPECT_FALSE(p.ParentSchedule);
  EXPECT_TRUE(p.CheckEnabled);
  // The default period is 0 days, 1 hour and 0 minutes.
  EXPECT_EQ(p.CheckD + "/" + p.CheckH + "/" + p.CheckM, "0/1/0");
  EXPECT_FALSE(p.DeleteNews);
  EXPECT_EQ(p.DeleteBy, TDeleteChoice::ByNumber); // both stored true: "Store" wins
  EXPECT_EQ(p.StoreNum, "50");
  EXPECT_EQ(p.StoreDays, "7");
  EXPECT_TRUE(p.ShowNewsPopup);
  EXPECT_TRUE(p.ShowNewsTicker);
  EXPECT_FALSE(p.ShowSummary);
  // Enabling follows the boxes.
  EXPECT_TRUE(p.PeriodEnabled());
  // DeleteNews is off in the defaults, and the stored-count field is disabled with it.
  EXPECT_FALSE(p.StoreNumEnabled());
  // A copy with ParentSchedule on shows that both the own-check box and the period are disabled
  // when the parent's schedule is used.
  TSiteProperties parent = p;
  parent.ParentSchedule = true;
  EXPECT_FALSE(parent.CheckEnabledEnabled());
  EXPECT_FALSE(parent.PeriodEnabled());
  // The folder page is not the properties page, so "Save as Default" is hidden there.
  wizard.Next();
  EXPECT_FALSE(wizard.SaveAsDefaultVisible());
}

TEST_F(SiteWizardTest, ValidationMessagesInFieldOrder) {
  struct TCase {
    const char *D, *H, *M, *Days, *Num;
    TPropertiesField Field;
    const char* Message;
  };
  // Only the first bad field in the order Days, Hours, Minutes, StoreDays, StoreNum is reported;
  // "x" with "24" reports Days alone. The last case shows that surrounding spaces are accepted,
  // that 23 and 59 are the top bounds, and that 0 passes both store fields, so "positive" here
  // admits zero.
  const std::vector<TCase> cases = {
      {"-1", "1", "0", "7", "50", TPropertiesField::Days, "Value should be positive"},
      {"0", "24", "0", "7", "50", TPropertiesField::Hours, "Value should be between 0 and 23"},
      {"0", "-1", "0", "7", "50", TPropertiesField::Hours, "Value should be between 0 and 23"},
      {"0", "1", "x", "7", "50", TPropertiesField::Minutes, "You should enter valid number"},
      {"0", "1", "60", "7", "50", TPropertiesField::Minutes, "Value should be between 0 and 59"},
      {"0", "1", "0", "-3", "50", TPropertiesField::StoreDays, "Value should be positive"},
      {"0", "1", "0", "7", "", TPropertiesField::StoreNum, "You should enter valid number"},
      {"x", "24", "0", "7", "50", TPropertiesField::Days, "You should enter valid number"},
      {" 2 ", "23", "59", "0", "0", TPropertiesField::None, nullptr},
  };
  for (const TCase& c : cases) {
    TTwoPageWizard wizard(Roots().Channels(), &Roots().Channels(), &fOwner, Store());
    wizard.Start();
    wizard.Next();
    wizard.Properties.CheckD = c.D;
    wizard.Properties.CheckH = c.H;
    wizard.Properties.CheckM = c.M;
    wizard.Properties.StoreDays = c.Days;
    wizard.Properties.StoreNum = c.Num;
    // Next validates the page. On failure it shows one message and stays on the properties page;
    // otherwise it moves to the folder page.
    wizard.Next();
    EXPECT_EQ(wizard.ErrorField(), c.Field) << c.D << c.H << c.M;
    if (c.Message != nullptr) {
      EXPECT_EQ(wizard.Messages, std::vector<std::string>{std::string("Error: ") + c.Message});
      EXPECT_EQ(wizard.ActivePage(), wizard.PropertiesPage());
    } else {
      EXPECT_TRUE(wizard.Messages.empty());
      EXPECT_EQ(wizard.ActivePage(), wizard.FolderPage());
    }
  }
}

TEST_F(SiteWizardTest, SaveAsDefaultIsWhatTheNextWizardShowsAndApplies) {
  {
    TTwoPageWizard wizard(Roots().Channels(), &Roots().Channels(), &fOwner, Store());
    wizard.Start();
    wizard.Next();
    TSiteProperties& p = wizard.Properties;
    p.CheckD = "1";
    p.CheckH = "12";
    p.CheckM = "30";
    p.DeleteNews = true;
    p.DeleteBy = TDeleteChoice::ByDays;
    p.StoreDays = "14";
    p.ShowNewsPopup = false;
    p.ShowSummary = true;
    p.ShowNewsTicker = false;
    ASSERT_TRUE(wizard.SaveAsDefault());
  }
  TTwoPageWizard wizard(Roots().Channels(), &Roots().Channels(), &fOwner, Store());
  wizard.Start();
  wizard.Next();
  // The second wizard starts from the saved values, and the days field is enabled because
  // DeleteNews is on and ByDays is chosen.
  EXPECT_EQ(wizard.Properties.DeleteBy, TDeleteChoice::ByDays);
  EXPECT_EQ(wizard.Properties.StoreDays, "14");
  EXPECT_TRUE(wizard.Properties.StoreDaysEnabled());

  TNewsContainer channel;
  wizard.ApplyProperties(channel);
  // The channel's notifier is the wizard's owner.
  EXPECT_EQ(channel.Notifier(), &fOwner);
  EXPECT_GT(channel.AddDate, 0);
  EXPECT_FALSE(channel.InheritSchedule);
  EXPECT_TRUE(channel.Schedule.Check);
  // The interval is counted in days: 1 day, 12 hours and 30 minutes gives 1 + 0.5 + 0.0208333 =
  // 1.5208333.
  EXPECT_NEAR(channel.Schedule.CheckInterval, 1 + 12 / 24.0 + 30 / 1440.0, 1e-9);
  EXPECT_TRUE(channel.DeleteNews);
  // ByDays is stored on the channel as 0.
  EXPECT_EQ(channel.DeleteBy, 0);
  EXPECT_EQ(channel.StoreDays, 14);
  // The count of 50 was not edited and stays at its default.
  EXPECT_EQ(channel.StoreNumber, 50);
  EXPECT_FALSE(channel.Actions.ShowPopup);
  EXPECT_TRUE(channel.Actions.ShowSummary);
  EXPECT_FALSE(channel.Actions.ShowTicker);
}

TEST_F(SiteWizardTest, FolderPageHoldsWithoutAFolderAndCreatesFolders) {
  TFolder& root = Roots().Channels();
  // No target folder is given, so nothing is chosen on the folder page when it opens.
  TTwoPageWizard wizard(root, nullptr, &fOwner, Store());
  wizard.Start();
  // The default properties are valid, so two Nexts go from the own page through the properties
  // page to the folder page.
  wizard.Next();
  wizard.Next();
  ASSERT_EQ(wizard.ActivePage(), wizard.FolderPage());
  // Hold is true while no folder is chosen, and Next stays on the folder page.
  EXPECT_TRUE(wizard.Hold());
  wizard.Next();
  EXPECT_EQ(wizard.ActivePage(), wizard.FolderPage());

  // Nothing focused: the new folder goes directly under the root and becomes the target.
  TFolder& first = wizard.CreateFolder(TfrmSiteWizard::kNewFolderName);
  EXPECT_EQ(first.Parent(), &root);
  EXPECT_EQ(first.Name, "New Folder");
  EXPECT_TRUE(first.Expanded);
  EXPECT_EQ(wizard.TargetFolder(), &first);
  EXPECT_FALSE(wizard.Hold());
  // With a folder focused it goes inside that one.
  TFolder& second = wizard.CreateFolder("Inner");
  EXPECT_EQ(second.Parent(), &first);
  // Each CreateFolder sends the owner one kRebuildTree.
  EXPECT_EQ(fOwner.Sent, (std::vector<TMessageId>{msg::kRebuildTree, msg::kRebuildTree}));
  // The target follows the focus: clearing it brings Hold back, and focusing a folder lets Next
  // pass.
  wizard.FocusFolder(nullptr);
  EXPECT_TRUE(wizard.Hold());
  wizard.FocusFolder(&first);
  wizard.Next();
  // Next leads to the page after the folder page, "Finish", where the Finish button shows.
  EXPECT_EQ(wizard.ActivePage(), wizard.FolderPage() + 1);
  EXPECT_TRUE(wizard.Buttons().FinishVisible);
}

} // namespace
} // namespace qs
