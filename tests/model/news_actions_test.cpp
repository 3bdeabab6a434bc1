// Tests of news actions on arrival: what each action does to an item, the fixed order of
// the container's, its folders' and the smart folders' actions in AddNews, the messages
// sent, and the old FLAGS bits.
#include "foundation/filer/qs_reader.h"
#include "foundation/filer/qs_writer.h"
#include "model/arrival_actions.h"
#include "model/clock.h"
#include "model/model_roots.h"
#include "model/smart_folder.h"
#include "tests/model/model_test_support.h"

#include <gtest/gtest.h>

namespace qs {
namespace {

using test::MakeItem;
using test::TRecordingNotifier;

class NewsActionsTest : public ::testing::Test {
protected:
  // Order matters: the roots are built first, then the clock is installed and the arrival actions
  // are attached to them. The folder and the channel report to fWindow, while the Channels root
  // does so only in the test that sets its notifier.
  void SetUp() override {
    fRoots = &BuildRoots();
    SetModelClock(&fClock);
    fRoots->SetArrivalActions(&fActions);
    fFolder = fRoots->Channels().Children().Add(std::make_unique<TFolder>());
    fChannel = fFolder->Children().Add(std::make_unique<TNewsContainer>());
    for (TNodeItem* node : {static_cast<TNodeItem*>(fFolder), static_cast<TNodeItem*>(fChannel)}) {
      node->SetNotifier(&fWindow);
    }
  }
  // The roots outlive the fixture, so the pointers to its members are removed before those members
  // are destroyed.
  void TearDown() override {
    fRoots->SetArrivalActions(nullptr);
    SetModelClock(nullptr);
  }

  // Creates a view whose scope is the Channels root, with a single condition, placed under the
  // Views root and reporting to fWindow.
  TSmartFolder* AddSmartFolder(int32_t code, std::string p1 = {}) {
    auto smart = MakeSmartFolder("View", false, {}, fRoots->Channels());
    smart->Filter().AddCondition(TFilterCriteria(code, std::move(p1)));
    smart->SetNotifier(&fWindow);
    return fRoots->Views().Children().Add(std::move(smart));
  }

  // Arrive sends a new item through the channel's AddNews at the clock's current time, which runs
  // the container's, the folders' and the smart folders' actions.
  TNewsItemPtr Arrive(std::string id) {
    TNewsItemPtr item = MakeItem(std::move(id), "Title");
    fChannel->AddNews(item, true, fClock.Now());
    return item;
  }

  // Gives the WParam of each message with this id in sending order; the tests compare it with
  // ToParam of the node that sent it.
  std::vector<TMessageParam> SendersOf(TMessageId id) {
    std::vector<TMessageParam> senders;
    for (const auto& m : fWindow.Messages()) {
      if (m.Id == id) {
        senders.push_back(m.WParam);
      }
    }
    return senders;
  }

  TFixedClock fClock{EncodeDateTime({2024, 3, 4, 12, 0, 0, 0})};
  TModelRoots* fRoots = nullptr;
  TArrivalActions fActions;
  TRecordingNotifier fWindow;
  TFolder* fFolder = nullptr;
  TNewsContainer* fChannel = nullptr;
};

TEST_F(NewsActionsTest, ApplyToItemChangesOnlyFlagsAndColour) {
  TNewsActions actions;
  actions.SetRead = actions.SetFlag = actions.SetOfflineHTML = actions.SetWatch = true;
  actions.ColorUse = true;
  actions.ColorGroup = "Red";
  TNewsItemPtr item = MakeItem("a");
  item->SetFlag(news_flag::kUnread, true);
  // SetRead clears the unread flag, and the other three actions set their flags alongside the
  // colour.
  actions.ApplyToItem(*item);
  EXPECT_EQ(item->Flags(),
            news_flag::kLoaded | news_flag::kFlagged | news_flag::kOffline | news_flag::kWatch);
  EXPECT_EQ(item->ColorGroup, "Red");

  TNewsActions deleting;
  deleting.SetDeleted = true;
  TNewsItemPtr other = MakeItem("b");
  other->SetFlag(news_flag::kUnread, true);
  // Deleting also clears the unread flag, leaving only the loaded and deleted flags.
  deleting.ApplyToItem(*other);
  EXPECT_EQ(other->Flags(), news_flag::kLoaded | news_flag::kDeleted);
}

TEST_F(NewsActionsTest, DeletingActionSuppressesThePopUp) {
  fChannel->Actions.SetRead = true;
  fChannel->Actions.SetDeleted = true;
  fChannel->Actions.ShowPopup = true;
  // The item is marked deleted on arrival, so no pop-up is sent for it.
  TNewsItemPtr item = Arrive("a");
  EXPECT_TRUE(item->IsRead());
  EXPECT_TRUE(item->IsDeleted());
  EXPECT_EQ(fWindow.Count(msg::kActionShowPopup), 0);

  // The same channel without deleting announces it; ShowSummary suppresses the per-item one.
  fChannel->Actions.SetDeleted = false;
  Arrive("b");
  EXPECT_EQ(fWindow.Count(msg::kActionShowPopup), 1);
  // Once ShowSummary is set, no further per-item pop-up is sent: the count stays at 1.
  fChannel->Actions.ShowSummary = true;
  Arrive("c");
  EXPECT_EQ(fWindow.Count(msg::kActionShowPopup), 1);
}

TEST_F(NewsActionsTest, SmartFolderActsOnlyOnItemsMatchingAfterTheContainersActions) {
  TSmartFolder* unread = AddSmartFolder(0x40001); // is unread
  unread->Actions.SetFlag = true;
  unread->Actions.ShowPopup = true;

  // The test expects the plain arrival to be flagged, that is, to match "is unread".
  EXPECT_TRUE(Arrive("a")->IsFlagged()) << "an unread arrival is flagged by the view";

  fChannel->Actions.SetRead = true;
  TNewsItemPtr read = Arrive("b");
  EXPECT_FALSE(read->IsFlagged()) << "the channel marked it read before the view was asked";
  // The pop-up that is recorded is the view's own from the first arrival. The second arrival was
  // already read when the view was asked, so it sent nothing.
  EXPECT_EQ(SendersOf(msg::kActionShowPopup), std::vector<TMessageParam>{ToParam(unread)});
}

// The colours trace the order: the channel sets A, the folder sets B, and the view accepts only B
// and sets C.
TEST_F(NewsActionsTest, ActionsRunContainerThenFoldersThenSmartFolders) {
  fChannel->Actions.ColorUse = true;
  fChannel->Actions.ColorGroup = "A";
  fFolder->Actions.ColorUse = true;
  fFolder->Actions.ColorGroup = "B";
  fRoots->Channels().Actions.ShowPopup = true;
  // This view only accepts what the folder coloured, and colours it last.
  TSmartFolder* smart = AddSmartFolder(0x50000, "B");
  smart->Actions.ColorUse = true;
  smart->Actions.ColorGroup = "C";
  TSmartFolder* elsewhere = AddSmartFolder(0x50000, "B");
  // A view with an empty scope never acts, so its pop-up must not appear.
  elsewhere->Filter().SetSources({}); // no scope: never acts
  elsewhere->Actions.ShowPopup = true;
  for (TNodeItem* node : {static_cast<TNodeItem*>(fChannel), static_cast<TNodeItem*>(fFolder),
                          static_cast<TNodeItem*>(smart)}) {
    node->Actions.ShowPopup = true;
  }
  // The Channels root must report to fWindow, or its pop-up would go unrecorded.
  fRoots->Channels().SetNotifier(&fWindow);

  TNewsItemPtr item = Arrive("a");
  EXPECT_EQ(item->ColorGroup, "C");
  // The notifications ask the smart folder again: the item is now "C", so it is left out.
  const std::vector<TMessageParam> expected{ToParam(fChannel), ToParam(fFolder),
                                            ToParam(&fRoots->Channels())};
  // The smart folder's pop-up is missing because the notification checks the filter again and the
  // item is now C. The root's pop-up comes after the folder's.
  EXPECT_EQ(SendersOf(msg::kActionShowPopup), expected);
  for (const auto& m : fWindow.Messages()) {
    if (m.Id == msg::kActionShowPopup) {
      // LParam carries the item the pop-up is about.
      EXPECT_EQ(m.LParam, ToParam(item.get()));
    }
  }
}

// A smart folder is asked about an arriving item only when its actions do something, so
// each single action of a view must still count as doing something.
TEST_F(NewsActionsTest, EachSingleActionOfASmartFolderRuns) {
  // An action that changes the item is told by Took; one that notifies by its Message.
  struct TCase {
    // Exactly one of Took and Message is used per row.
    const char* Name;
    void (*Choose)(TNewsActions&);
    bool (*Took)(const TNewsItem&) = nullptr;
    TMessageId Message = 0;
  };
  const TCase cases[] = {
      {"read", [](TNewsActions& a) { a.SetRead = true; },
       [](const TNewsItem& i) {
         return i.IsRead();
       }},
      {"flag", [](TNewsActions& a) { a.SetFlag = true; },
       [](const TNewsItem& i) {
         return i.IsFlagged();
       }},
      {"offline", [](TNewsActions& a) { a.SetOfflineHTML = true; },
       [](const TNewsItem& i) {
         return i.IsOffline();
       }},
      {"watch", [](TNewsActions& a) { a.SetWatch = true; },
       [](const TNewsItem& i) {
         return i.IsWatched();
       }},
      {"delete", [](TNewsActions& a) { a.SetDeleted = true; },
       [](const TNewsItem& i) {
         return i.IsDeleted();
       }},
      {"colour",
       [](TNewsActions& a) {
         a.ColorUse = true;
         a.ColorGroup = "Red";
       },
       [](const TNewsItem& i) {
         return i.ColorGroup == "Red";
       }},
      {"pop-up", [](TNewsActions& a) { a.ShowPopup = true; }, nullptr, msg::kActionShowPopup},
      {"pronounce", [](TNewsActions& a) { a.Pronounce = true; }, nullptr, msg::kActionPronounce},
      {"e-mail",
       [](TNewsActions& a) {
         a.EmailSend = true;
         a.EmailAddress = "me@example.org";
       },
       nullptr, msg::kActionEmail},
      {"print", [](TNewsActions& a) { a.PrintMessage = true; }, nullptr, msg::kActionPrint},
      {"program",
       [](TNewsActions& a) {
         a.PrgRun = true;
         a.PrgCommand = "true";
       },
       nullptr, msg::kActionRunProgram},
  };
  TSmartFolder* unread = AddSmartFolder(0x40001); // is unread: every arrival
  int n = 0;
  for (const TCase& c : cases) {
    // Reset clears the previous row's choice, so only one action is on for each arrival.
    unread->Actions.Reset();
    c.Choose(unread->Actions);
    fWindow.Clear();
    // Each arrival gets its own message ID.
    TNewsItemPtr item = Arrive("a" + std::to_string(n++));
    if (c.Took != nullptr) {
      EXPECT_TRUE(c.Took(*item)) << c.Name;
    } else {
      EXPECT_EQ(fWindow.Count(c.Message), 1) << c.Name;
    }
  }
}

TEST_F(NewsActionsTest, NotifyItemSendsItsMessagesAndQueuesAttachments) {
  TNewsActions& a = fChannel->Actions;
  a.Pronounce = a.PrintMessage = a.AttDownload = true;
  // E-mail needs an address and a program needs a command. Without them their flags send nothing.
  a.EmailSend = a.PrgRun = true; // without an address or a command: nothing
  TNewsItemPtr item = MakeItem("a");
  item->Attachments.push_back({"http://example.org/a.mp3"});
  fChannel->AddNews(item, true, fClock.Now());
  EXPECT_EQ(fWindow.Count(msg::kActionPronounce), 1);
  EXPECT_EQ(fWindow.Count(msg::kActionPrint), 1);
  EXPECT_EQ(fWindow.Count(msg::kActionEmail), 0);
  EXPECT_EQ(fWindow.Count(msg::kActionRunProgram), 0);
  EXPECT_EQ(fWindow.Count(msg::kDownloadAttachments), 1);
  // The queued flag is set after the download message because the recording notifier answers 0.
  EXPECT_TRUE(item->HasFlag(news_flag::kAttachmentsQueued)) << "the window answered 0";

  a.EmailAddress = "me@example.org";
  a.PrgCommand = "notify-send";
  Arrive("b");
  EXPECT_EQ(fWindow.Count(msg::kActionEmail), 1);
  EXPECT_EQ(fWindow.Count(msg::kActionRunProgram), 1);
}

TEST_F(NewsActionsTest, NotifyArrivalOnlyAfterNews) {
  fChannel->Actions.ShowSummary = true;
  fChannel->Actions.PlaySound = true;
  fChannel->Actions.PlaySoundFileName = "ding.wav";
  fChannel->NewCount = 0;
  // With no new items, neither the summary nor the sound is sent.
  fChannel->NotifyNewsArrived();
  EXPECT_EQ(fWindow.Count(msg::kActionShowSummary), 0);
  EXPECT_EQ(fWindow.Count(msg::kActionPlaySound), 0);
  fChannel->NewCount = 2;
  fChannel->NotifyNewsArrived();
  EXPECT_EQ(fWindow.Count(msg::kActionShowSummary), 1);
  EXPECT_EQ(fWindow.Count(msg::kActionPlaySound), 1);
}

TEST_F(NewsActionsTest, TickerInPathAndOldFlags) {
  EXPECT_FALSE(HasTickerInPath(*fChannel));
  fRoots->Channels().Actions.ShowTicker = true;
  // A ticker on the Channels root counts for every channel below it.
  EXPECT_TRUE(HasTickerInPath(*fChannel));

  TQSWriter writer;
  writer.WriteInteger(5);
  const std::string bytes = writer.Take();
  TQSReader reader(bytes);
  TNewsActions actions;
  actions.SetRead = true;
  // Reading the old FLAGS integer sets only the pop-up, summary and ticker actions from it.
  ASSERT_TRUE(actions.ReadProperty("FLAGS", reader));
  EXPECT_TRUE(actions.ShowPopup);
  EXPECT_FALSE(actions.ShowSummary);
  EXPECT_TRUE(actions.ShowTicker);
  EXPECT_TRUE(actions.SetRead) << "the other actions keep their values";
}

} // namespace
} // namespace qs
