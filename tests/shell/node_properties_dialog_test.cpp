// Offscreen test of the node properties window on a real session and data folder: File >
// Properties opens it on the selected channel, a refused interval keeps it open on that
// field, and OK renames the channel and changes its interval, which the tree shows and a
// session opened again reads back. Each page is saved as a picture (node_properties_*.png in
// the working folder) for review.
#include "shell/node_properties_dialog.h"
#include "tests/shell/session_window_test.h"

#include "feeds/news_feed_site.h"
#include "forms/node_properties.h"
#include "model/folder.h"
#include "model/model_roots.h"
#include "session/application_session.h"
#include "shell/channel_tree_pane.h"
#include "shell/main_form.h"
#include "shell/window_notifier.h"
#include "storage/database.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeView>

#include <memory>

namespace qs {
namespace {

// Each test starts with a session already open. The tests build and show the main window
// themselves, once their channels exist. Close followed by Open gives a fresh session that reads
// back only what was saved.
class NodePropertiesDialogTest : public SessionWindowTest {
protected:
  void SetUp() override {
    SessionWindowTest::SetUp();
    // Open runs after the base SetUp, so fSession and Roots() are ready before any test body adds
    // channels.
    Open();
  }

  // The field's text is selected first so the typed keys replace it rather than append to it.
  // Typing "15" into a field holding "0" leaves "15", not "015". An ASSERT here leaves only this
  // helper, not the calling test.
  static void Type(QLineEdit* edit, const QString& text) {
    ASSERT_NE(edit, nullptr);
    edit->selectAll();
    QTest::keyClicks(edit, text);
  }
};

TEST_F(NodePropertiesDialogTest, RenamesAChannelAndChangesItsIntervalForGood) {
  // The channel is added to the model and then saved as both a node file and the database. Without
  // both saves, a session opened again would not find it.
  auto site = std::make_unique<TNewsFeedSite>();
  site->Guid = TGuid::NewGuid();
  site->Name = "Example";
  site->Url = "https://example.org/feed.xml";
  TNodeItem* channel = Roots().Channels().Children().Add(std::move(site));
  TDatabase& database = fSession->Database();
  database.SaveNodeFile(*channel);
  database.SaveDatabase(Roots().Channels(), database.DatabaseFileOf(Roots().Channels()), false,
                        false);
  // The guid is kept because the channel pointer belongs to the session that Close ends. After
  // Open, the channel is found again by this guid.
  const TGuid guid = channel->Guid;
  fWindow = std::make_unique<TQuillstreamMainForm>(*fSession);
  fWindow->show();
  // The tree is rebuilt after the channel was added, so Select can find its row. The action works
  // on the selected channel.
  fWindow->ChannelTree()->Rebuild();
  ASSERT_TRUE(fWindow->ChannelTree()->Select(channel));

  QAction* action = fWindow->findChild<QAction*>(QStringLiteral("actSiteProps"));
  ASSERT_NE(action, nullptr);
  EXPECT_EQ(action->shortcut(), QKeySequence(Qt::ALT | Qt::Key_Return));
  action->trigger();
  // The dialog is looked up as a child of the main window, so the properties action must parent it
  // there.
  auto* dialog = fWindow->findChild<TNodePropertiesDialog*>();
  ASSERT_NE(dialog, nullptr);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
  EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Newsfeed Channel Properties"));
  QStringList errors;
  // Refusal texts are collected here, so the test can check the exact wording and count them.
  dialog->ShowError = [&](const QString&, const QString& text) {
    errors << text;
  };
  // Every page is shown and saved as a picture, lower-cased: "Schedule" becomes
  // node_properties_schedule.png.
  for (const char* page :
       {"General", "Location", "Schedule", "Actions", "Notifications", "Maintenance"}) {
    dialog->ShowPage(QString::fromLatin1(page));
    ASSERT_EQ(dialog->CurrentPage(), QString::fromLatin1(page));
    dialog->grab().save(QStringLiteral("node_properties_%1.png").arg(page).toLower());
  }

  dialog->ShowPage(QStringLiteral("General"));
  Type(dialog->findChild<QLineEdit*>(QStringLiteral("Name")), QStringLiteral("Renamed"));
  dialog->ShowPage(QStringLiteral("Schedule"));
  auto* inherit = dialog->findChild<QCheckBox*>(QStringLiteral("InheritSchedule"));
  ASSERT_TRUE(inherit->isChecked()) << "a new channel uses its folder's schedule";
  inherit->setFocus();
  // Space clears the inherit box. That must enable the interval field, which the next check needs
  // before typing into it.
  QTest::keyClick(inherit, Qt::Key_Space);
  auto* interval = dialog->findChild<QLineEdit*>(QStringLiteral("CheckInterval"));
  ASSERT_TRUE(interval->isEnabled());
  Type(interval, QStringLiteral("0"));
  auto* buttons = dialog->findChild<QDialogButtonBox*>();
  // OK with "0" must be refused. The window stays open on Schedule, and the name typed on General
  // is not written yet.
  QTest::mouseClick(buttons->button(QDialogButtonBox::Ok), Qt::LeftButton);
  EXPECT_EQ(errors, QStringList{QStringLiteral("Value must be between 1 and 525600")});
  EXPECT_TRUE(dialog->isVisible()) << "a refused field keeps the window open";
  EXPECT_EQ(dialog->CurrentPage(), QStringLiteral("Schedule"));
  EXPECT_EQ(channel->Name, "Example") << "nothing is written while a field is refused";

  Type(interval, QStringLiteral("15"));
  QTest::mouseClick(buttons->button(QDialogButtonBox::Ok), Qt::LeftButton);
  // The count stays at one: "15" is accepted, so OK adds no new refusal.
  EXPECT_EQ(errors.size(), 1);
  EXPECT_EQ(channel->Name, "Renamed");
  EXPECT_FALSE(channel->Modified()) << "Apply saved the node file";
  EXPECT_EQ(fWindow->ChannelTree()->View()->currentIndex().data().toString(),
            QStringLiteral("Renamed"));

  Close();
  Open();
  TNodeItem* read = nullptr;
  // The callback returns true for every node, so the walk visits all of them. It keeps the node
  // whose guid matches and ignores the others.
  Roots().Channels().ForEach(
      [&](TNodeItem& node) {
        read = node.Guid == guid ? &node : read;
        return true;
      },
      true);
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(read->Name, "Renamed");
  EXPECT_FALSE(read->InheritSchedule);
  // The interval is read back as a fraction of a day. 15 minutes gives 15 / 1440 ≈ 0.0104, and
  // multiplying by 1440 returns 15 within 1e-9.
  EXPECT_NEAR(read->Schedule.CheckInterval * 1440.0, 15.0, 1e-9);
}

TEST_F(NodePropertiesDialogTest, ActionsOfTwoChannelsChangeOnlyWhatTheUserSwitched) {
  TNodeItem* channels[2] = {};
  for (int i = 0; i < 2; ++i) {
    auto site = std::make_unique<TNewsFeedSite>();
    site->Guid = TGuid::NewGuid();
    site->Name = "Channel " + std::to_string(i);
    site->Url = "https://example.org/" + std::to_string(i);
    // Only the first channel marks as read, so the two channels differ on that switch.
    site->Actions.SetRead = i == 0;
    channels[i] = Roots().Channels().Children().Add(std::move(site));
    fSession->Database().SaveNodeFile(*channels[i]);
  }
  TDatabase& database = fSession->Database();
  database.SaveDatabase(Roots().Channels(), database.DatabaseFileOf(Roots().Channels()), false,
                        false);
  const TGuid guids[2] = {channels[0]->Guid, channels[1]->Guid};
  fWindow = std::make_unique<TQuillstreamMainForm>(*fSession);
  fWindow->show();
  fWindow->ChannelTree()->Rebuild();
  ASSERT_TRUE(fWindow->ChannelTree()->Select(channels[0]));
  QTreeView* view = fWindow->ChannelTree()->View();
  // The row below the current one joins the selection, which opens the dialog on two nodes. The
  // size check that follows confirms this.
  view->selectionModel()->select(view->indexBelow(view->currentIndex()),
                                 QItemSelectionModel::Select | QItemSelectionModel::Rows);
  fWindow->findChild<QAction*>(QStringLiteral("actSiteProps"))->trigger();
  auto* dialog = fWindow->findChild<TNodePropertiesDialog*>();
  ASSERT_NE(dialog, nullptr);
  ASSERT_EQ(dialog->Properties().Nodes().size(), 2u);
  dialog->ShowPage(QStringLiteral("Actions"));
  // box finds a check box by its caption. If none matches, it records a failure and returns null.
  const auto box = [&](const char* caption) {
    for (QCheckBox* candidate : dialog->findChildren<QCheckBox*>()) {
      if (candidate->text() == QString::fromLatin1(caption)) {
        return candidate;
      }
    }
    ADD_FAILURE() << caption;
    return static_cast<QCheckBox*>(nullptr);
  };
  // A click on the box's indicator: a box may be wider than its caption.
  const auto click = [](QCheckBox* target) {
    // The click lands 6 pixels from the left edge at half the box's height. For a 20-pixel-high
    // box that is (6, 10), on the indicator.
    QTest::mouseClick(target, Qt::LeftButton, {}, QPoint(6, target->height() / 2));
  };
  QCheckBox* markRead = box("Mark incoming messages as read");
  ASSERT_NE(markRead, nullptr);
  // The box is grey because one channel has the switch on and the other off.
  EXPECT_EQ(markRead->checkState(), Qt::PartiallyChecked) << "the channels differ";
  auto* colorGroup = dialog->findChild<QComboBox*>(QStringLiteral("ColorGroup"));
  ASSERT_NE(colorGroup, nullptr);
  EXPECT_EQ(colorGroup->count(), 6) << "the default colour groups";
  EXPECT_EQ(colorGroup->itemText(5), QStringLiteral("<Manage Color Groups...>"));
  EXPECT_FALSE(colorGroup->isEnabled());
  click(box("Set messages color group to"));
  ASSERT_TRUE(colorGroup->isEnabled());
  colorGroup->setCurrentIndex(colorGroup->findText(QStringLiteral("Important")));
  // setCurrentIndex does not emit activated, so the signal is sent by hand, as a user's choice
  // would send it.
  emit colorGroup->activated(colorGroup->currentIndex());
  click(box("Flag incoming messages"));
  dialog->grab().save(QStringLiteral("node_properties_actions_two.png"));

  dialog->ShowPage(QStringLiteral("Notifications"));
  QCheckBox* summary = box("Show only summary");
  // The summary box becomes usable only once the balloon box is checked.
  EXPECT_FALSE(summary->isEnabled()) << "only with the balloon";
  click(box("Show message headline in News Balloon"));
  EXPECT_TRUE(summary->isEnabled());
  QTest::mouseClick(dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok),
                    Qt::LeftButton);
  EXPECT_FALSE(dialog->isVisible());

  Close();
  Open();
  for (int i = 0; i < 2; ++i) {
    TNodeItem* read = nullptr;
    Roots().Channels().ForEach(
        [&](TNodeItem& node) {
          read = node.Guid == guids[i] ? &node : read;
          return true;
        },
        true);
    ASSERT_NE(read, nullptr);
    // The grey box was never clicked, so each channel keeps its own value. The switches the user
    // did click apply to both channels.
    EXPECT_EQ(read->Actions.SetRead, i == 0) << "a grey switch leaves each channel's value";
    EXPECT_TRUE(read->Actions.SetFlag);
    EXPECT_TRUE(read->Actions.ColorUse);
    EXPECT_EQ(read->Actions.ColorGroup, "Important");
    EXPECT_TRUE(read->Actions.ShowPopup);
    // The summary box was enabled but never clicked, so it stays off for both channels.
    EXPECT_FALSE(read->Actions.ShowSummary);
  }
}

} // namespace
} // namespace qs
