// Tests of the node properties window's logic: one node and several at once (shared values,
// grey boxes and empty fields that leave each node's value), the schedule inherited from the
// folder, the feed channel's location page, refused fields that write nothing, and Apply
// changing only what the user changed.
#include "feeds/news_feed_site.h"
#include "forms/node_properties.h"
#include "model/folder.h"

#include <gtest/gtest.h>

namespace qs {
namespace {

// A folder checking every 30 minutes holding two feed channels with their own schedules.
struct TTree {
  TFolder Root;
  TFolder* Folder;
  TNewsFeedSite* A;
  TNewsFeedSite* B;

  TTree() {
    Folder = Root.Children().Add(std::make_unique<TFolder>());
    Folder->Name = "Tech";
    Folder->InheritSchedule = false;
    Folder->Schedule.Check = true;
    // Check intervals are fractions of a day; the window shows them as whole minutes, here 30.
    Folder->Schedule.CheckInterval = 30 / 1440.0;
    A = Folder->Children().Add(std::make_unique<TNewsFeedSite>());
    B = Folder->Children().Add(std::make_unique<TNewsFeedSite>());
    for (TNewsFeedSite* feed : {A, B}) {
      // The channels keep their own schedule and blackout so the window shows the node's record,
      // 60 minutes, and not the folder's.
      feed->InheritSchedule = false;
      feed->InheritBlackout = false;
      feed->Schedule.Check = true;
      feed->Schedule.CheckInterval = 60 / 1440.0;
    }
    A->Name = "Alpha";
    A->Url = "https://a.example/feed";
    // The window shows the title with entities decoded, "Alpha & Co".
    A->Title = "Alpha &amp; Co";
    // An ETag is set so that a later test can see it dropped when the address changes.
    A->ETag = "\"1\"";
    B->Name = "Beta";
    B->Url = "https://b.example/feed";
  }
};

// A channel gets the generic caption and six pages, including Location and Maintenance. A folder's
// caption uses its name and it gets four pages.
TEST(NodePropertiesTest, OneFeedChannelShowsItsPages) {
  TTree tree;
  TNodeProperties props({tree.A});
  EXPECT_EQ(props.Caption(), "Newsfeed Channel Properties");
  EXPECT_EQ(props.Pages(), (std::vector<std::string>{"General", "Location", "Schedule", "Actions",
                                                     "Notifications", "Maintenance"}));
  EXPECT_EQ(props.Name, "Alpha");
  EXPECT_EQ(props.KindText, "Newsfeed channel");
  EXPECT_EQ(props.Url, "https://a.example/feed");
  EXPECT_EQ(props.FeedTitle, "Alpha & Co");
  EXPECT_EQ(props.CheckIntervalText, "60");
  EXPECT_TRUE(props.NameEnabled());
  EXPECT_TRUE(props.ScheduleEnabled());

  TNodeProperties folder({tree.Folder});
  EXPECT_EQ(folder.Caption(), "Tech Properties");
  EXPECT_EQ(folder.Pages(),
            (std::vector<std::string>{"General", "Schedule", "Actions", "Notifications"}));
  EXPECT_EQ(folder.KindText, "Folder");
}

// Accept returns nothing on success. The name is trimmed, the new address drops the ETag, "15"
// becomes 15/1440, and the channel is marked modified and listed as changed.
TEST(NodePropertiesTest, AcceptWritesOneChannelsChanges) {
  TTree tree;
  TNodeProperties props({tree.A});
  props.Name = "  Alpha News ";
  props.Url = "https://a.example/new";
  props.CheckIntervalText = "15";
  props.ResolveUrls = TCheckState::Checked;
  ASSERT_FALSE(props.Accept());
  EXPECT_EQ(tree.A->Name, "Alpha News");
  EXPECT_EQ(tree.A->Url, "https://a.example/new");
  EXPECT_EQ(tree.A->ETag, "") << "validators of the old address are dropped";
  EXPECT_DOUBLE_EQ(tree.A->Schedule.CheckInterval, 15 / 1440.0);
  EXPECT_TRUE(tree.A->ResolveUrls);
  EXPECT_TRUE(tree.A->Modified());
  EXPECT_EQ(props.Changed(), std::vector<TNodeItem*>{tree.A});
}

TEST(NodePropertiesTest, UnchangedWindowWritesNothing) {
  TTree tree;
  // The interval is shown rounded as "2". Accept writes it back only if the text changed, so 1.5
  // minutes survive an unchanged window.
  tree.A->Schedule.CheckInterval = 1.5 / 1440.0; // shown rounded as "2"
  TNodeProperties props({tree.A});
  ASSERT_FALSE(props.Accept());
  EXPECT_TRUE(props.Changed().empty());
  EXPECT_FALSE(tree.A->Modified());
  EXPECT_DOUBLE_EQ(tree.A->Schedule.CheckInterval, 1.5 / 1440.0);
  EXPECT_EQ(tree.A->ETag, "\"1\"");
}

TEST(NodePropertiesTest, SeveralChannelsMergeAndKeepWhatDiffers) {
  TTree tree;
  tree.A->ResolveUrls = true;
  tree.A->Schedule.CheckAtStart = true;
  tree.B->Schedule.CheckInterval = 120 / 1440.0;
  tree.B->EqualName = true;
  // Differing texts show "multiple selection" and lock the name. Differing toggles are grey and
  // agreeing ones take the shared state. Differing intervals leave the field empty.
  TNodeProperties props({tree.A, tree.B});
  EXPECT_EQ(props.Name, "multiple selection");
  EXPECT_EQ(props.Url, "multiple selection");
  EXPECT_FALSE(props.NameEnabled());
  EXPECT_EQ(props.ResolveUrls, TCheckState::Grey);
  EXPECT_EQ(props.CheckAtStart, TCheckState::Grey);
  EXPECT_EQ(props.Check, TCheckState::Checked);
  EXPECT_EQ(props.CheckIntervalText, "");
  EXPECT_FALSE(props.EqualName) << "the toggle shows the first channel's value";
  EXPECT_FALSE(props.EqualNameEnabled());

  // Only Check was changed, so it is the only value written to both channels. Grey boxes, the
  // empty interval and the locked EqualName leave each channel's own value.
  props.Check = TCheckState::Unchecked;
  props.EqualName = true; // ignored: the channels differed
  ASSERT_FALSE(props.Accept());
  EXPECT_EQ(props.Changed().size(), 2u);
  for (TNewsFeedSite* feed : {tree.A, tree.B}) {
    EXPECT_FALSE(feed->Schedule.Check);
  }
  EXPECT_TRUE(tree.A->ResolveUrls);
  EXPECT_FALSE(tree.B->ResolveUrls);
  EXPECT_TRUE(tree.A->Schedule.CheckAtStart);
  EXPECT_FALSE(tree.B->Schedule.CheckAtStart);
  EXPECT_DOUBLE_EQ(tree.A->Schedule.CheckInterval, 60 / 1440.0);
  EXPECT_DOUBLE_EQ(tree.B->Schedule.CheckInterval, 120 / 1440.0);
  EXPECT_FALSE(tree.A->EqualName);
  EXPECT_TRUE(tree.B->EqualName);
  EXPECT_EQ(tree.A->Name, "Alpha");
  EXPECT_EQ(tree.A->Url, "https://a.example/feed");
}

TEST(NodePropertiesTest, ScheduleFollowsTheFolderWhileInherited) {
  TTree tree;
  tree.A->InheritSchedule = true;
  // While inherited, the schedule fields are disabled and show the folder's 30 minutes. Switching
  // inheritance off and on swaps between the own 60 and the folder's 30 without losing either.
  TNodeProperties props({tree.A});
  EXPECT_EQ(props.InheritSchedule, TCheckState::Checked);
  EXPECT_FALSE(props.ScheduleEnabled());
  EXPECT_EQ(props.CheckIntervalText, "30") << "the folder's interval is shown";

  // Leaving the folder's schedule shows the node's own record again.
  props.SetInheritSchedule(TCheckState::Unchecked);
  EXPECT_TRUE(props.ScheduleEnabled());
  EXPECT_EQ(props.CheckIntervalText, "60");
  props.SetInheritSchedule(TCheckState::Checked);
  EXPECT_EQ(props.CheckIntervalText, "30");
  props.SetInheritSchedule(TCheckState::Unchecked);
  props.CheckIntervalText = "45";
  ASSERT_FALSE(props.Accept());
  EXPECT_FALSE(tree.A->InheritSchedule);
  EXPECT_DOUBLE_EQ(tree.A->Schedule.CheckInterval, 45 / 1440.0);

  // Going back to the folder's schedule leaves the own record as it is.
  TNodeProperties again({tree.A});
  // Back on the folder's schedule, Accept keeps the own record at 45 and ignores the disabled
  // "999". The effective schedule is the folder's 30.
  again.SetInheritSchedule(TCheckState::Checked);
  again.CheckIntervalText = "999"; // disabled: not read
  ASSERT_FALSE(again.Accept());
  EXPECT_TRUE(tree.A->InheritSchedule);
  EXPECT_DOUBLE_EQ(tree.A->Schedule.CheckInterval, 45 / 1440.0);
  EXPECT_DOUBLE_EQ(tree.A->EffectiveSchedule().CheckInterval, 30 / 1440.0);

  // The root has no folder above it, so inheritance is not offered and its schedule stays
  // editable.
  TNodeProperties root({&tree.Root});
  EXPECT_FALSE(root.InheritOffered());
  EXPECT_TRUE(root.ScheduleEnabled());
}

TEST(NodePropertiesTest, RefusedFieldsWriteNothing) {
  struct TCase {
    const char* What;
    TNodePropertiesField Field;
    const char* Message;
    void (*Edit)(TNodeProperties&);
  };
  const TCase cases[] = {
      {"empty name", TNodePropertiesField::Name, "The name must not be empty.",
       [](TNodeProperties& p) {
         p.Name = "  ";
       }},
      {"empty address", TNodePropertiesField::Url, "The channel's address must not be empty.",
       [](TNodeProperties& p) {
         p.Url = "";
       }},
      {"no number", TNodePropertiesField::CheckInterval, "'ten' is not a valid integer value",
       [](TNodeProperties& p) {
         p.CheckIntervalText = "ten";
       }},
      {"zero interval", TNodePropertiesField::CheckInterval, "Value must be between 1 and 525600",
       [](TNodeProperties& p) {
         p.CheckIntervalText = "0";
       }},
      {"negative time to live", TNodePropertiesField::UserTtl, "Value must not be negative",
       [](TNodeProperties& p) {
         p.UserTtlText = "-5";
       }},
      {"negative days", TNodePropertiesField::Maintenance, "Value must not be negative",
       [](TNodeProperties& p) {
         // The days field is checked only while deleting by age is chosen, so all three settings
         // are needed to reach the error.
         p.Maintenance()->DeleteNews = TCheckState::Checked;
         p.Maintenance()->DeleteBy = TMaintenancePage::kByAge;
         p.Maintenance()->StoreDaysText = "-1";
       }},
  };
  // Each case pairs valid changes with one refused field. Accept returns the field and message and
  // writes none of the valid changes, so the node stays unmodified.
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    TTree tree;
    TNodeProperties props({tree.A});
    props.Name = "Renamed";
    props.ResolveUrls = TCheckState::Checked;
    c.Edit(props);
    const auto error = props.Accept();
    ASSERT_TRUE(error);
    EXPECT_EQ(error->Field, c.Field);
    EXPECT_EQ(error->Message, c.Message);
    EXPECT_EQ(tree.A->Name, "Alpha");
    EXPECT_FALSE(tree.A->ResolveUrls);
    EXPECT_FALSE(tree.A->Modified());
  }
}

// Turning EqualName on disables the name, so even an empty name is neither checked nor written.
TEST(NodePropertiesTest, EqualNameLocksTheName) {
  TTree tree;
  TNodeProperties props({tree.A});
  props.EqualName = true;
  EXPECT_FALSE(props.NameEnabled());
  props.Name = ""; // read-only while the toggle is down: not checked, not written
  ASSERT_FALSE(props.Accept());
  EXPECT_TRUE(tree.A->EqualName);
  EXPECT_EQ(tree.A->Name, "Alpha");
}

TEST(NodePropertiesTest, MaintenanceChangesOnlyTheChannelsItChanged) {
  TTree tree;
  tree.B->DeleteNews = true;
  // DeleteNews is grey because only B has it. Setting AutoRead writes it to both channels and
  // leaves each one's DeleteNews as it was.
  TNodeProperties props({tree.A, tree.B});
  ASSERT_NE(props.Maintenance(), nullptr);
  EXPECT_EQ(props.Maintenance()->DeleteNews, TCheckState::Grey);
  props.Maintenance()->AutoRead = TCheckState::Checked;
  props.Maintenance()->AutoReadDaysText = "3";
  ASSERT_FALSE(props.Accept());
  EXPECT_EQ(props.Changed().size(), 2u);
  EXPECT_FALSE(tree.A->DeleteNews);
  EXPECT_TRUE(tree.B->DeleteNews);
  EXPECT_EQ(tree.A->AutoReadDays, 3);

  TNodeProperties unchanged({tree.A, tree.B});
  // The flag is cleared before Accept, so a false Modified afterwards shows that an untouched
  // window sets nothing.
  tree.A->SetModified(false);
  ASSERT_FALSE(unchanged.Accept());
  EXPECT_TRUE(unchanged.Changed().empty());
  EXPECT_FALSE(tree.A->Modified());
}

// Only a selection of channels alone gets the incoming-messages wording. Any folder in the
// selection switches to the folder wording, while the enclosure caption stays the same.
TEST(NodePropertiesTest, ActionCaptionsFollowTheNodeKind) {
  TTree tree;
  const struct {
    std::vector<TNodeItem*> Nodes;
    const char* SetRead;
    const char* ColorUse;
  } cases[] = {
      {{tree.A}, "Mark incoming messages as read", "Set messages color group to"},
      {{tree.Folder}, "Mark message as read", "Set message color group to"},
      {{tree.Folder, tree.A}, "Mark message as read", "Set message color group to"},
  };
  for (const auto& c : cases) {
    TNodeProperties props(c.Nodes);
    EXPECT_EQ(props.Switch(&TNewsActions::SetRead).Caption, c.SetRead);
    EXPECT_EQ(props.Switch(&TNewsActions::ColorUse).Caption, c.ColorUse);
    EXPECT_EQ(props.Switch(&TNewsActions::AttDownload).Caption, "Download enclosures");
  }
}

TEST(NodePropertiesTest, GreyActionSwitchesLeaveEachNodesValue) {
  TTree tree;
  tree.A->Actions.SetRead = true;
  tree.A->Actions.ShowPopup = true;
  tree.A->Actions.ColorGroup = "Work";
  tree.B->Actions.ColorGroup = "Home";
  TNodeProperties props({tree.A, tree.B});
  // SetRead differs, so it is grey; SetFlag is off on both, so it is unchecked. The summary stays
  // enabled while ShowPopup is on for either channel. Differing color groups show an empty field.
  EXPECT_EQ(props.Switch(&TNewsActions::SetRead).State, TCheckState::Grey);
  EXPECT_EQ(props.Switch(&TNewsActions::SetFlag).State, TCheckState::Unchecked);
  EXPECT_TRUE(props.ShowSummaryEnabled()) << "the balloon is on for one of them";
  EXPECT_FALSE(props.ColorGroupEnabled());
  EXPECT_EQ(props.ColorGroup, "");

  props.Switch(&TNewsActions::SetFlag).State = TCheckState::Checked;
  props.Switch(&TNewsActions::ShowPopup).State = TCheckState::Unchecked;
  // Turning ShowPopup off disables the summary option.
  EXPECT_FALSE(props.ShowSummaryEnabled());
  // The switches that were changed are written to both channels, while the grey SetRead and the
  // differing color groups keep each channel's value.
  ASSERT_FALSE(props.Accept());
  for (TNewsFeedSite* feed : {tree.A, tree.B}) {
    EXPECT_TRUE(feed->Actions.SetFlag);
    EXPECT_FALSE(feed->Actions.ShowPopup);
  }
  EXPECT_TRUE(tree.A->Actions.SetRead);
  EXPECT_FALSE(tree.B->Actions.SetRead);
  EXPECT_EQ(tree.A->Actions.ColorGroup, "Work");
  EXPECT_EQ(tree.B->Actions.ColorGroup, "Home");
}

} // namespace
} // namespace qs
