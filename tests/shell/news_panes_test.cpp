// Offscreen tests of the channel tree and the news list on a model built in memory:
// selection filling the list, the default sections and sorting, refreshing only changed
// rows, the quick filter, the mark-as-read delay on an injected clock, grouped articles,
// column sets kept in the settings file, and dragging between folders.
#include "shell/channel_tree_model.h"
#include "shell/channel_tree_pane.h"
#include "shell/news_go_to.h"
#include "shell/news_list_model.h"
#include "shell/news_list_pane.h"
#include "shell/news_row_delegate.h"
#include "tests/shell/offscreen_application.h"

#include "model/folder.h"
#include "model/model_roots.h"
#include "model/news_container.h"
#include "settings/configuration.h"
#include "settings/settings_store.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QBrush>
#include <QFontDatabase>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QMimeData>
#include <QSignalSpy>
#include <QTest>
#include <QTreeView>

#include <functional>
#include <string>
#include <vector>

namespace qs {
namespace {

class NewsPanesTest : public ::testing::Test {
protected:
  // Runs once before the first fixture is built, so the member widgets fTree and fList always find
  // an application object.
  static void SetUpTestSuite() { StartOffscreenApplication(); }

  void SetUp() override {
    fRoots = &BuildRoots();
    fFolder = fRoots->Channels().Children().Add(std::make_unique<TFolder>());
    fFolder->Name = "Tech";
    fChannel = AddChannel(*fFolder, "Gadgets");
    fOther = AddChannel(fRoots->Channels(), "Other");
    // Pear (46001.5) is newest, Apple (46000.5) next and Plum (46000.0) oldest. This gives the
    // default list order Pear, Apple, Plum. Only Apple and Pear start unread.
    fApple = AddNews(*fChannel, "Apple news", 1, 46000.5, true);
    fPear = AddNews(*fChannel, "Pear news", 2, 46001.5, true);
    fPlum = AddNews(*fChannel, "Plum news", 3, 46000.0, false);
    fTree.ApplySettings(fSettings);
    fList.ApplySettings(fSettings);
    // Without this connection a call to fTree.Select would change only the tree; the list is
    // filled because each selected node is passed on with the tree's current criterion.
    QObject::connect(&fTree, &TChannelTreePane::NodeSelected, &fList,
                     [this](TNodeItem* node) { fList.Show(node, fTree.Criterion()); });
  }
  void TearDown() override {
    // Detaches the list from its node before TearDown calls BuildRoots again, so the list is not
    // left on a node of the roots being replaced.
    fList.Show(nullptr);
    BuildRoots();
  }

  // The folder's children take ownership through the unique_ptr; the raw pointer returned stays
  // valid only as long as that folder keeps the child.
  static TNewsContainer* AddChannel(TFolder& folder, const char* name) {
    auto* channel = folder.Children().Add(std::make_unique<TNewsContainer>());
    channel->Name = name;
    return channel;
  }
  // Created is set equal to Modified. Unread state and time go to the container's AddNews. The
  // item is marked loaded, so tests work with complete items.
  static TNewsItemPtr AddNews(TNewsContainer& channel, const char* title, int id,
                              TDateTime modified, bool unread, const char* url = "") {
    auto item = std::make_shared<TNewsItem>();
    item->Title = title;
    item->Url = url;
    item->Modified = modified;
    item->Created = modified;
    channel.AddNews(item, unread, modified);
    item->Id = id;
    item->SetFlag(news_flag::kLoaded, true);
    return item;
  }
  // Reads the headline column of each row under parent. An empty parent gives the top-level rows;
  // a row's index gives the rows threaded beneath it.
  QStringList Headlines(const QModelIndex& parent = {}) const {
    const QAbstractItemModel& model = *fList.View()->model();
    QStringList rows;
    for (int row = 0; row < model.rowCount(parent); ++row) {
      // Reads through the view's model rather than fList.Model(), so the strings come in the order
      // and with the filtering the view actually shows.
      rows << model.index(row, static_cast<int>(TNewsSection::Headline), parent).data().toString();
    }
    return rows;
  }
  // A node can have several rows, since RowsOf returns a collection; this helper uses the first
  // one.
  QModelIndex TreeIndexOf(const TNodeItem* node) const {
    return fTree.Model()->IndexOf(fTree.Model()->Rows().RowsOf(node).front());
  }

  TConfiguration fSettings;
  TModelRoots* fRoots = nullptr;
  TFolder* fFolder = nullptr;
  TNewsContainer* fChannel = nullptr;
  TNewsContainer* fOther = nullptr;
  TNewsItemPtr fApple, fPear, fPlum;
  TChannelTreePane fTree;
  TNewsListPane fList;
};

TEST_F(NewsPanesTest, SelectingAChannelFillsTheListWithDefaultSectionsAndSort) {
  fTree.Rebuild();
  const QModelIndex folder = TreeIndexOf(fFolder);
  // The folder's label counts the unread news of its channel: Apple and Pear make 2. Unread
  // content makes the row bold, while Other has none and stays regular.
  EXPECT_EQ(folder.data().toString(), "Tech (2)");
  EXPECT_TRUE(folder.data(Qt::FontRole).value<QFont>().bold());
  EXPECT_FALSE(TreeIndexOf(fOther).data(Qt::FontRole).value<QFont>().bold());
  EXPECT_TRUE(fTree.View()->isExpanded(TreeIndexOf(&fRoots->Channels())));

  ASSERT_TRUE(fTree.Select(fChannel));
  EXPECT_EQ(fList.ShownNode(), fChannel);
  EXPECT_EQ(Headlines(), (QStringList{"Pear news", "Apple news", "Plum news"}))
      << "newest Modified first";
  const QHeaderView& header = *fList.View()->header();
  for (int section = 0; section < kNewsSectionCount; ++section) {
    // The default column set shows sections 0 to 5, 8 and 12; every other section starts hidden.
    const bool visible = section <= 5 || section == 8 || section == 12;
    EXPECT_EQ(!header.isSectionHidden(section), visible) << section;
  }
  // The Read Toggler (logical 12) is placed visually ahead of the Headline (logical 4), even
  // though its logical index is higher.
  EXPECT_LT(header.visualIndex(12), header.visualIndex(4)) << "Read Toggler before Headline";
  const QModelIndex pear = fList.View()->model()->index(0, 0);
  // Row 0 is Pear, which is unread, so its font is bold.
  EXPECT_TRUE(pear.data(Qt::FontRole).value<QFont>().bold());

  // A header click sorts; the columns of the common set follow at once.
  fList.View()->sortByColumn(static_cast<int>(TNewsSection::Headline), Qt::AscendingOrder);
  // Sorting by Headline ascending reorders the rows alphabetically, and SortSection then records
  // logical section 4.
  EXPECT_EQ(Headlines(), (QStringList{"Apple news", "Pear news", "Plum news"}));
  EXPECT_EQ(fList.Columns().Common().SortSection, 4);
}

TEST_F(NewsPanesTest, TheTitlePanelShowsTheShownNodeAndOffersItsLink) {
  fChannel->Title = "Gadget &amp; Weekly\nsecond line";
  fChannel->Link = "https://gadgets.example/";
  fList.resize(600, 300);
  fList.show();
  QSignalSpy clicked(&fList, &TNewsListPane::TitleLinkClicked);
  auto* title = fList.findChild<QLabel*>("TitleLabel");
  auto* caption = fList.findChild<QLabel*>("TitleCaption");
  ASSERT_NE(title, nullptr);
  ASSERT_NE(caption, nullptr);

  fList.Show(fChannel);
  // The entity is decoded and only the text before the newline becomes the title.
  EXPECT_EQ(title->text(), "Gadget & Weekly") << "the first line, as text";
  // Three items in Gadgets, two of them (Apple and Pear) unread.
  EXPECT_EQ(caption->text(), "Total: 3     Unread: 2");
  EXPECT_EQ(title->toolTip(), "https://gadgets.example/");
  // A node with a Link gets an underlined title with the link as its tooltip. A click emits
  // TitleLinkClicked carrying that link.
  EXPECT_TRUE(title->font().underline());
  QTest::mouseClick(title, Qt::LeftButton);
  ASSERT_EQ(clicked.count(), 1);
  EXPECT_EQ(clicked.at(0).at(0).toString(), "https://gadgets.example/");

  // Counts follow once the window asks again; a node without a link offers none.
  fPear->SetFlag(news_flag::kUnread, false);
  // Clearing Pear's unread flag alone leaves the caption as it was; only RefreshTitle recounts,
  // giving 3 total and 1 unread.
  fList.RefreshTitle();
  EXPECT_EQ(caption->text(), "Total: 3     Unread: 1");
  fList.Show(fOther);
  EXPECT_EQ(title->text(), "Other");
  EXPECT_FALSE(title->font().underline());
  QTest::mouseClick(title, Qt::LeftButton);
  // The count stays at 1 because Other has no Link, so the click on its title emits nothing.
  EXPECT_EQ(clicked.count(), 1);
  fList.Show(nullptr);
  EXPECT_TRUE(title->text().isEmpty());
  EXPECT_TRUE(caption->text().isEmpty());
}

TEST_F(NewsPanesTest, ACountChangeRepaintsOnlyTheRowsOfTheNodeAndItsFolders) {
  // Two hundred extra top-level channels make the tree large. A full refresh would then emit far
  // more than the three dataChanged signals expected below.
  for (int i = 0; i < 200; ++i) {
    AddChannel(fRoots->Channels(), "filler");
  }
  fTree.Rebuild();
  QSignalSpy changed(fTree.Model(), &QAbstractItemModel::dataChanged);
  fPlum->SetRead(false);
  // NodeChanged only records the channel. RefreshCounts then emits one change per row on the path
  // to the root: Gadgets, Tech and Channels.
  fTree.NodeChanged(fChannel);
  fTree.RefreshCounts();
  EXPECT_EQ(changed.count(), 3) << "the channel, its folder and the Channels root";
  EXPECT_EQ(TreeIndexOf(fFolder).data().toString(), "Tech (3)");
  // Nothing was recorded since the last RefreshCounts, so this second call emits no signal.
  fTree.RefreshCounts();
  EXPECT_EQ(changed.count(), 3) << "nothing changed since";
}

TEST_F(NewsPanesTest, QuickFilterRestrictsTheListAndThePlaceholderNeverFilters) {
  fTree.Rebuild();
  fTree.Select(fChannel);
  // The second argument is the read status: 0 lets any status through. Here only the text "apple"
  // filters, and it matches one headline.
  fList.SetQuickFilter("apple", 0, 0);
  EXPECT_EQ(Headlines(), QStringList{"Apple news"});
  // The placeholder text "(no filter)" filters nothing, so status 1 (unread only) alone leaves
  // Pear and Apple.
  fList.SetQuickFilter("(no filter)", 1, 0);
  EXPECT_EQ(Headlines(), (QStringList{"Pear news", "Apple news"}));
  // Empty text with status 2 (read only) leaves Plum, the one read item.
  fList.SetQuickFilter("", 2, 0);
  EXPECT_EQ(Headlines(), QStringList{"Plum news"});
}

TEST_F(NewsPanesTest, FocusedUnreadItemIsMarkedReadAfterTheDelayUnlessFocusMoves) {
  fTree.Rebuild();
  fTree.Select(fChannel);
  int64_t now = 0;
  // The injected clock counts milliseconds. The mark-as-read timer measures elapsed time from it
  // rather than from wall time, so each poll sees exactly the value set.
  fList.Clock = [&] {
    return now;
  };
  ASSERT_TRUE(fList.Focus(fApple.get()));
  ASSERT_TRUE(fList.MarkAsRead().Running());
  now = 5009;
  // At 5009 ms the delay has not yet run out; at 5010 it has, so the boundary is reached exactly
  // at the delay.
  fList.PollMarkAsRead();
  EXPECT_FALSE(fApple->IsRead());
  now = 5010; // MarkAsReadDelay 5 s + 10 ms
  fList.PollMarkAsRead();
  EXPECT_TRUE(fApple->IsRead());

  fList.Focus(fPear.get());
  // Moving the focus before the delay ends drops Pear's pending mark. Even a poll 60 s later
  // leaves Pear unread.
  fList.Focus(fPlum.get()); // before the delay ended: cancelled
  now += 60000;
  fList.PollMarkAsRead();
  EXPECT_FALSE(fPear->IsRead());
}

TEST_F(NewsPanesTest, NextUnreadWalksTheListThenTheTree) {
  AddNews(*fOther, "Other news", 1, 46000, true);
  fTree.Rebuild();
  fTree.Select(fChannel);
  fList.Focus(fPear.get());
  // In list order Pear, Apple, Plum, the next unread item after Pear is Apple.
  QTest::keyClick(fList.View(), Qt::Key_Space); // Space steps as "Next Unread" does
  EXPECT_EQ(fList.SelectedItem(), fApple);
  QSignalSpy notFound(&fList, &TNewsListPane::UnreadNotFound);
  // From Apple the only remaining row is Plum, which is read, so the list emits UnreadNotFound
  // instead of moving.
  QTest::keyClick(fList.View(), Qt::Key_Space);
  EXPECT_EQ(notFound.count(), 1) << "the window goes on in the tree";
  QSignalSpy requested(&fTree, &TChannelTreePane::UnreadRequested);
  QTest::keyClick(fTree.View(), Qt::Key_Space);
  EXPECT_EQ(requested.count(), 1);
  // A double-click on a channel asks for its update.
  QSignalSpy update(&fTree, &TChannelTreePane::UpdateRequested);
  // The tree must be shown, with the folder expanded and events processed, before visualRect gives
  // a real rectangle for the channel row.
  fTree.resize(300, 400);
  fTree.show();
  fTree.View()->expand(TreeIndexOf(fFolder));
  QApplication::processEvents();
  const QRect channelRow = fTree.View()->visualRect(TreeIndexOf(fChannel));
  // A single click followed by a double-click at the row centre, as a user would do. Only one
  // UpdateRequested results.
  QTest::mouseClick(fTree.View()->viewport(), Qt::LeftButton, {}, channelRow.center());
  QTest::mouseDClick(fTree.View()->viewport(), Qt::LeftButton, {}, channelRow.center());
  ASSERT_EQ(update.count(), 1);
  EXPECT_EQ(fTree.SelectedNode(), fChannel);
  EXPECT_FALSE(fList.StepToUnread(true)) << "Plum is read";
  fList.Focus(fPear.get());
  ASSERT_TRUE(fList.StepToUnread(true));
  EXPECT_EQ(fList.SelectedItem(), fApple);
  // Other received an unread item at the start of this test, so the next unread channel after
  // Gadgets is Other.
  ASSERT_TRUE(fTree.StepToUnreadChannel(true));
  EXPECT_EQ(fTree.SelectedNode(), fOther);
  fOther->SetAllRead(nullptr, nullptr, true);
  fChannel->SetAllRead(nullptr, nullptr, true);
  // Once both channels are all read, the search goes round the whole tree and returns false
  // instead of looping.
  EXPECT_FALSE(fTree.StepToUnreadChannel(true)) << "one full turn without unread news";
}

TEST_F(NewsPanesTest, ArrivingAndRemovedNewsChangeOnlyTheirRows) {
  fTree.Rebuild();
  // The folder is selected, so its rows come from Gadgets; with the unread filter only Apple and
  // Pear show.
  fTree.Select(fFolder);          // a folder lists its channels' news
  fList.SetQuickFilter("", 1, 0); // unread only
  ASSERT_EQ(Headlines().size(), 2);
  const TNewsItemPtr fresh = AddNews(*fChannel, "Fresh news", 4, 46002, true);
  const TNewsItemPtr read = AddNews(*fChannel, "Read news", 5, 46003, false);
  const TNewsItemPtr elsewhere = AddNews(*fOther, "Elsewhere", 6, 46004, true);
  for (const TNewsItemPtr& item : {fresh, read, elsewhere}) {
    // Each arrival is reported with its own container. Only items of the shown folder's channels
    // that pass the filter become rows.
    fList.NewsAdded(item->Container(), item.get());
  }
  // Resort places Fresh (46002) above Pear (46001.5) and Apple (46000.5) by newest Modified.
  fList.Resort();
  EXPECT_EQ(Headlines(), (QStringList{"Fresh news", "Pear news", "Apple news"}))
      << "the read item fails the filter, the other channel is not shown";
  fList.Focus(fPear.get());
  // Removing Apple takes out only its row; Pear keeps the focus.
  fList.NewsRemoved(fChannel, fApple.get());
  EXPECT_EQ(Headlines(), (QStringList{"Fresh news", "Pear news"}));
  EXPECT_EQ(fList.SelectedItem(), fPear) << "the focus stays";
  // From an update thread the message names no item: the next resort fills the list.
  const TNewsItemPtr late = AddNews(*fChannel, "Late news", 7, 46005, true);
  // A null item only notes that the channel changed. The row for Late news appears after the
  // following Resort.
  fList.NewsAdded(fChannel, nullptr);
  fList.Resort();
  EXPECT_EQ(Headlines().front(), "Late news");
  fApple->SetRead(false);
}

TEST_F(NewsPanesTest, ClicksOnPictureCellsRunTheirCommandsOnTheClickedRow) {
  fTree.Rebuild();
  fTree.Select(fChannel);
  std::vector<std::string> commands;
  // The hook records command names instead of running them, so the test can compare the exact
  // sequence.
  fList.RunCommand = [&](std::string_view name) {
    commands.emplace_back(name);
  };
  fList.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&fList));
  QTreeView* view = fList.View();
  const QModelIndex apple = fList.Model()->IndexOf(fApple.get());
  const auto click = [&](TNewsSection section) {
    const QRect cell = view->visualRect(apple.siblingAtColumn(static_cast<int>(section)));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cell.center());
  };
  for (const TNewsSection section : {TNewsSection::Flag, TNewsSection::Content,
                                     TNewsSection::ReadToggler, TNewsSection::Headline}) {
    // Each section is unhidden first so that it has a visible rectangle to click.
    view->header()->setSectionHidden(static_cast<int>(section), false);
    click(section);
  }
  // Flag and Content run their toggles. The Read Toggler on unread Apple runs mark-as-read, and
  // the Headline adds nothing.
  EXPECT_EQ(commands, (std::vector<std::string>{"actToggleFlagging", "actToggleDownloadLater",
                                                "actNewsMarkAsRead"}))
      << "the headline only selects";
  EXPECT_EQ(fList.SelectedItem(), fApple) << "the clicked row is the one the command acts on";
  fApple->SetRead(true);
  commands.clear();
  click(TNewsSection::ReadToggler);
  // With Apple read, the same Read Toggler cell now runs the opposite command.
  EXPECT_EQ(commands, std::vector<std::string>{"actNewsMarkAsUnread"});
  // Ctrl+click extends the selection and runs nothing.
  commands.clear();
  // A click with Ctrl held on column 0 changes only the selection; the command list stays empty.
  QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::ControlModifier,
                    view->visualRect(apple.siblingAtColumn(0)).center());
  EXPECT_TRUE(commands.empty());
}

TEST_F(NewsPanesTest, RowsOfRightToLeftChannelsAreRightAlignedAndReadRightToLeft) {
  // UseRtl drives the direction of the list rows, while NameRtl is what the tree row reports.
  fChannel->UseRtl = true;
  fChannel->NameRtl = true;
  fPear->Title = "\u05D7\u05D3\u05E9\u05D5\u05EA"; // Hebrew "news"
  fTree.Rebuild();
  fTree.Select(fChannel);
  const QAbstractItemModel& model = *fList.View()->model();
  const QModelIndex pear = fList.Model()->IndexOf(fPear.get());
  const auto cell = [&](TNewsSection section) {
    return model.index(pear.row(), static_cast<int>(section));
  };
  for (const TNewsSection section : {TNewsSection::Headline, TNewsSection::Author,
                                     TNewsSection::Category, TNewsSection::Channel}) {
    // Text columns report right-to-left and are right-aligned with AlignAbsolute, so the alignment
    // does not flip again with the layout direction.
    EXPECT_TRUE(cell(section).data(TNewsRowDelegate::kRightToLeftRole).toBool());
    EXPECT_EQ(cell(section).data(Qt::TextAlignmentRole).value<int>() & Qt::AlignHorizontal_Mask,
              Qt::AlignRight | Qt::AlignAbsolute);
  }
  // The Modified column and column 0 are not text from the feed, so they keep left-to-right.
  EXPECT_FALSE(cell(TNewsSection::Modified).data(TNewsRowDelegate::kRightToLeftRole).toBool());
  EXPECT_FALSE(model.index(fList.Model()->IndexOf(fPear.get()).row(), 0)
                   .data(TNewsRowDelegate::kRightToLeftRole)
                   .toBool());
  EXPECT_TRUE(TreeIndexOf(fChannel).data(TChannelTreeModel::kRightToLeftRole).toBool());
  EXPECT_FALSE(TreeIndexOf(fOther).data(TChannelTreeModel::kRightToLeftRole).toBool());

  // Drawn: the headline's ink lies at the right end of its cell, as another channel's lies at
  // the left.
  fList.resize(900, 300);
  fList.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&fList));
  QTreeView* view = fList.View();
  view->header()->resizeSection(static_cast<int>(TNewsSection::Headline), 400);
  // Grabs the cell's pixels and takes the background from the middle of its top pixel row. It then
  // averages the x of every differing pixel over the width: 0 is the left edge, 1 the right, and
  // -1 means nothing was drawn.
  const auto inkCentre = [&](const QModelIndex& index) {
    const QRect rect = view->visualRect(index);
    const QImage image = view->viewport()->grab(rect).toImage();
    const QColor background = image.pixelColor(image.width() / 2, 1);
    double sum = 0;
    int count = 0;
    for (int x = 0; x < image.width(); ++x) {
      for (int y = 0; y < image.height(); ++y) {
        if (image.pixelColor(x, y) != background) {
          sum += x;
          ++count;
        }
      }
    }
    return count > 0 ? sum / count / image.width() : -1.0;
  };
  // Clears selection and current index so no highlight changes the sampled background.
  view->clearSelection();
  view->setCurrentIndex({});
  EXPECT_GT(inkCentre(cell(TNewsSection::Headline)), 0.6);
  // The flag is read again at paint time, so switching it on the same model and repainting moves
  // the ink to the left.
  fChannel->UseRtl = false;
  view->viewport()->update();
  EXPECT_LT(inkCentre(cell(TNewsSection::Headline)), 0.4);
}

TEST_F(NewsPanesTest, RowsTakeTheListFontAndAFontForTheirCharset) {
  // Sizes 13 for the list and 15 for the tree show that each pane takes its own size from the
  // settings.
  fSettings.SetNewsListFont("DejaVu Serif");
  fSettings.SetNewsListFontSize(13);
  fSettings.SetChannelsFontSize(15);
  fList.ApplySettings(fSettings);
  fTree.ApplySettings(fSettings);
  fChannel->Charset = 2; // a symbol font
  fTree.Rebuild();
  fTree.Select(fChannel);
  const QAbstractItemModel& model = *fList.View()->model();
  const QFont font = model.index(0, 0).data(Qt::FontRole).value<QFont>();
  EXPECT_EQ(font.pointSize(), 13);
  EXPECT_TRUE(font.bold()) << "unread rows stay bold";
  EXPECT_EQ(TreeIndexOf(fOther).data(Qt::FontRole).value<QFont>().pointSize(), 15);
  const QStringList symbolFamilies = QFontDatabase::families(QFontDatabase::Symbol);
  // This check is skipped where no symbol family is installed or where the list font already
  // covers Symbol, since no substitute would be chosen then.
  if (!symbolFamilies.isEmpty() &&
      !QFontDatabase::writingSystems("DejaVu Serif").contains(QFontDatabase::Symbol)) {
    EXPECT_EQ(font.families().value(0), symbolFamilies.front());
  }
  // The font is worked out on each data call, so changing Charset without a rebuild already gives
  // back the list's own family.
  fChannel->Charset = 1; // the default: the list's own font
  EXPECT_EQ(model.index(0, 0).data(Qt::FontRole).value<QFont>().family(), "DejaVu Serif");
}

TEST_F(NewsPanesTest, LabelledRowsTakeTheirGroupsColour) {
  TColorGroups groups{{"Urgent", 0x0000FF, TColorGroupKind::Foreground},
                      {"Calm", 0xFF0000, TColorGroupKind::Background}};
  // The pane keeps a pointer to groups, so later changes to this vector are seen without another
  // SetColorGroups call.
  fList.SetColorGroups(&groups);
  fTree.Rebuild();
  fTree.Select(fChannel);
  const QAbstractItemModel& model = *fList.View()->model();
  const QModelIndex apple = fList.Model()->IndexOf(fApple.get());
  const auto colour = [&](int role) {
    return model.data(model.index(apple.row(), static_cast<int>(TNewsSection::Headline)), role);
  };
  struct Case {
    const char* Label;
    QVariant Foreground, Background;
  };
  // Stored colours are read with red in the low byte. So 0x0000FF for Urgent becomes
  // QColor(255,0,0) and 0xFF0000 for Calm becomes QColor(0,0,255). A Foreground group sets only
  // the foreground role and a Background group only the background role.
  const Case cases[] = {
      {"", QVariant(), QVariant()},
      {"Urgent", QBrush(QColor(255, 0, 0)), QVariant()},
      {"Calm", QVariant(), QBrush(QColor(0, 0, 255))},
      {"Nobody's", QVariant(), QVariant()}, // a group that does not exist draws plainly
  };
  for (const Case& c : cases) {
    fApple->ColorGroup = c.Label;
    EXPECT_EQ(colour(Qt::ForegroundRole), c.Foreground) << c.Label;
    EXPECT_EQ(colour(Qt::BackgroundRole), c.Background) << c.Label;
  }
  // Adding the group later colours the row.
  groups.push_back({"Nobody's", 0x00FF00, TColorGroupKind::Foreground});
  EXPECT_EQ(colour(Qt::ForegroundRole), QVariant(QBrush(QColor(0, 255, 0))));
}

TEST_F(NewsPanesTest, DescriptionsAddTwoLinesBelowEveryHeadline) {
  fApple->Description = "<p>Crisp <b>and</b> sweet</p>";
  fTree.Rebuild();
  fTree.Select(fChannel);
  QTreeView* view = fList.View();
  const QModelIndex apple = fList.Model()->IndexOf(fApple.get());
  const int plain = view->visualRect(apple).height();
  fList.SetDescriptions(true);
  EXPECT_TRUE(fList.Descriptions());
  // With descriptions on, the row grows to more than twice its plain height to make room for the
  // two extra lines.
  EXPECT_GT(view->visualRect(apple).height(), plain * 2);
  // The description role gives the text with its HTML tags stripped.
  EXPECT_EQ(view->model()
                ->data(view->model()->index(apple.row(), static_cast<int>(TNewsSection::Headline)),
                       TNewsRowDelegate::kDescriptionRole)
                .toString(),
            QStringLiteral("Crisp and sweet"));
  fList.SetDescriptions(false);
  EXPECT_EQ(view->visualRect(apple).height(), plain);
}

TEST_F(NewsPanesTest, EnterAndDoubleClickActivateTheRowButNotOnAPictureCell) {
  fTree.Rebuild();
  fTree.Select(fChannel);
  std::vector<TNewsItem*> activated;
  QObject::connect(&fList, &TNewsListPane::ItemActivated,
                   [&](const TNewsItemPtr& item) { activated.push_back(item.get()); });
  ASSERT_TRUE(fList.Focus(fApple.get()));
  // Return activates the focused item, Apple.
  QTest::keyClick(fList.View(), Qt::Key_Return);
  const QModelIndex apple = fList.Model()->IndexOf(fApple.get());
  const QModelIndex flag = apple.siblingAtColumn(static_cast<int>(TNewsSection::Flag));
  // A double-click on the Flag picture cell activates nothing. The one on the Headline adds the
  // second entry for Apple.
  emit fList.View()->doubleClicked(flag);
  emit fList.View()->doubleClicked(apple.siblingAtColumn(static_cast<int>(TNewsSection::Headline)));
  EXPECT_EQ(activated, (std::vector<TNewsItem*>{fApple.get(), fApple.get()}));
}

TEST_F(NewsPanesTest, SimilarArticlesShowAsAThreadBelowTheFirst) {
  fSettings.SetGroupArticles(false);
  fList.ApplySettings(fSettings);
  // The two URLs differ only after the '#'. The list shows one top-level row with the other item
  // threaded beneath it.
  AddNews(*fOther, "Story", 1, 46000, true, "http://x/story#a");
  AddNews(*fOther, "Story again", 2, 46001, true, "http://x/story#b");
  fTree.Rebuild();
  fTree.Select(fOther);
  ASSERT_EQ(Headlines().size(), 1);
  const QModelIndex top = fList.View()->model()->index(0, 0);
  EXPECT_EQ(Headlines(top).size(), 1);
}

TEST_F(NewsPanesTest, ColumnSetsRoundTripThroughTheSettingsFile) {
  // The store is saved and destroyed inside the inner scope, so the new pane below reads only what
  // reached the file.
  test::TempDir folder;
  {
    TSettingsStore store(folder.Path() / "qs.ini");
    // Logical section 5 is moved to visual position 0, resized to 222 pixels and used for an
    // ascending sort, and section 10 is unhidden. Each of these is checked after loading.
    fList.View()->header()->moveSection(fList.View()->header()->visualIndex(5), 0);
    fList.View()->header()->resizeSection(5, 222);
    fList.View()->header()->setSectionHidden(10, false);
    fList.View()->sortByColumn(5, Qt::AscendingOrder);
    fList.SaveState(store);
    store.Save();
  }
  TNewsListPane loaded;
  loaded.LoadState(TSettingsStore(folder.Path() / "qs.ini"));
  const QHeaderView& header = *loaded.View()->header();
  EXPECT_EQ(header.logicalIndex(0), 5);
  EXPECT_EQ(header.sectionSize(5), 222);
  EXPECT_FALSE(header.isSectionHidden(10));
  EXPECT_EQ(header.sortIndicatorSection(), 5);
  EXPECT_EQ(header.sortIndicatorOrder(), Qt::AscendingOrder);
}

TEST_F(NewsPanesTest, DraggingMovesNodesWithinTheirRootAndCopiesNews) {
  fTree.Rebuild();
  // Nodes can move only within their own root, and a folder cannot be dropped into its own
  // channel.
  EXPECT_FALSE(TChannelTreePane::CanDropNodes({fChannel}, fRoots->Favourites())) << "another root";
  EXPECT_FALSE(TChannelTreePane::CanDropNodes({fFolder}, *fChannel)) << "into itself";
  fTree.DropNodes({fOther}, *fFolder);
  EXPECT_EQ(fOther->Parent(), fFolder);
  // A drop on a channel puts the node just before that channel in the channel's folder. Gadgets
  // was at index 0, so Other takes 0.
  fTree.DropNodes({fOther}, *fChannel); // before the channel, in its folder
  EXPECT_EQ(fFolder->Children().IndexOf(fOther), 0);
  // The tree model's rows move too: Other's first row now has the folder as its parent.
  EXPECT_EQ(fTree.Model()->Rows().RowsOf(fOther).front()->Parent->Node, fFolder);

  // News dropped on a channel that keeps copies (Favourites).
  auto* favourites = fRoots->Favourites().Children().Add(std::make_unique<TNewsHolder>());
  EXPECT_FALSE(fTree.DropNews({fApple}, *fOther)) << "a feed takes no dropped news";
  ASSERT_TRUE(fTree.DropNews({fApple}, *favourites));
  ASSERT_EQ(favourites->News().Count(), 1u);
  EXPECT_EQ(favourites->News().At(0)->Title, "Apple news");
  // The copy gets a new Guid but keeps Title and Received.
  EXPECT_NE(favourites->News().At(0)->Guid, fApple->Guid);
  EXPECT_EQ(favourites->News().At(0)->Received, fApple->Received);
}

TEST_F(NewsPanesTest, DropsOnTheRecycleBinAreHandedOverToBeDeleted) {
  fTree.Rebuild();
  TRecycler& recycler = fRoots->Recycler();
  std::vector<TNodeItem*> recycledNodes;
  std::vector<TNewsItemPtr> recycledNews;
  // The hooks capture what is handed over, so the test can check that nothing is moved or copied
  // into the bin itself.
  fTree.RecycleNodes = [&](const std::vector<TNodeItem*>& nodes) {
    recycledNodes = nodes;
  };
  fTree.RecycleNews = [&](const std::vector<TNewsItemPtr>& items) {
    recycledNews = items;
  };

  // Nodes from any root may go to the recycle bin, but not a root itself or the bin.
  EXPECT_TRUE(TChannelTreePane::CanDropNodes({fOther, fFolder}, recycler)) << "any root";
  EXPECT_FALSE(TChannelTreePane::CanDropNodes({&fRoots->Channels()}, recycler)) << "a root";
  EXPECT_FALSE(TChannelTreePane::CanDropNodes({&recycler}, recycler));
  fTree.DropNodes({fOther}, recycler);
  EXPECT_EQ(recycledNodes, std::vector<TNodeItem*>{fOther});
  EXPECT_EQ(fOther->Parent(), &fRoots->Channels()) << "not moved";

  fPlum->SetFlag(news_flag::kDeleted, true);
  // One deleted item in the set is enough to refuse the whole drop on the bin.
  EXPECT_FALSE(TChannelTreePane::CanDropNews({fApple, fPlum}, recycler))
      << "deleted items are the recycle bin's own rows";
  ASSERT_TRUE(fTree.DropNews({fApple}, recycler));
  EXPECT_EQ(recycledNews, std::vector<TNewsItemPtr>{fApple});
  EXPECT_EQ(recycler.News().Count(), 0u) << "no copy lands in the recycle bin";

  // A real drop of news rows on the recycle bin's row.
  recycledNews.clear();
  // The MIME data carries only a marker; the dragged items themselves come from this hook.
  fTree.DraggedNews = [&] {
    return std::vector<TNewsItemPtr>{fPear};
  };
  fTree.resize(300, 400);
  fTree.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&fTree));
  const QPoint at = fTree.View()->visualRect(TreeIndexOf(&recycler)).center();
  QMimeData mime;
  mime.setData(QString::fromLatin1(kNewsMimeType), QByteArray("x"));
  // Move and drop go to the widget that took the enter.
  QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(fTree.View()->viewport(), &enter);
  QDragMoveEvent move(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(fTree.View()->viewport(), &move);
  // Checks that the point really lies on the bin's row before trusting the accepted move.
  ASSERT_EQ(fTree.Model()->RowOf(fTree.View()->indexAt(at))->Node, &recycler);
  EXPECT_TRUE(move.isAccepted());
  QDropEvent drop(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(fTree.View()->viewport(), &drop);
  // Waits up to 2000 ms, so a handover that runs later from the event loop still counts.
  EXPECT_TRUE(QTest::qWaitFor([&] { return !recycledNews.empty(); }, 2000));
  EXPECT_EQ(recycledNews, std::vector<TNewsItemPtr>{fPear});
}

TEST_F(NewsPanesTest, GoingToAnItemAsksForWhatHidesItThenFocusesIt) {
  fFolder->Guid = TGuid::NewGuid(); // the root selector keeps its choice by GUID
  auto* lone = AddChannel(fRoots->Channels(), "Lone");
  const TNewsItemPtr far = AddNews(*lone, "Far away", 1, 46000, true);
  fTree.Rebuild();
  std::vector<std::string> asked;
  bool answer = true;
  // Records only the first sentence of each question, up to the first '.', and answers with the
  // current value of answer.
  const auto ask = [&](const QString& question) {
    asked.push_back(question.section('.', 0, 0).toStdString());
    return answer;
  };
  struct Case {
    const char* Name;
    bool Answer;
    bool Ask;
    std::vector<std::string> Questions;
    bool Reached;
  };
  const std::string filter = "The news item could not be displayed because of the current "
                             "Quick Filter options";
  const std::string root = "The channel could not be displayed in current root folder";
  // The channel root is set to Tech, which hides Lone, and the read-only filter hides the unread
  // far item. So going there needs both the filter and the root cleared. With no answerer nothing
  // is asked and nothing changes.
  const Case cases[] = {
      {"No to the filter stops", false, true, {filter}, false},
      {"without questions nothing changes", true, false, {}, false},
      {"Yes clears the filter and the root", true, true, {filter, root}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    // Every case starts from the same tab, root, selection and filter, so one case's changes
    // cannot carry into the next.
    fTree.SetTab(TTreeTab::ChannelTree);
    fTree.SetRoot(fFolder);
    fTree.Select(fChannel);
    fList.SetQuickFilter({}, 2, 0); // read news only: the far item is unread
    asked.clear();
    answer = c.Answer;
    EXPECT_EQ(GoToNews(fTree, fList, lone, far,
                       c.Ask ? std::function<bool(const QString&)>(ask) : nullptr),
              c.Reached);
    EXPECT_EQ(asked, c.Questions);
    EXPECT_EQ(fTree.SelectedNode(), c.Reached ? lone : fChannel);
    EXPECT_EQ(fTree.RootChosen(), !c.Reached);
    // Reaching the item clears the filter status to 0; otherwise it stays at 2.
    EXPECT_EQ(fList.Filter().Status, c.Reached ? 0 : 2);
    EXPECT_EQ(fList.SelectedItem(), c.Reached ? far : nullptr);
  }

  // A deleted item: Yes shows deleted news and focuses it.
  fPlum->SetFlag(news_flag::kDeleted, true);
  // Plum's channel is not selected and no channel is passed, so GoToNews must find Gadgets from
  // the item itself.
  fTree.Select(fOther);
  asked.clear();
  answer = true;
  EXPECT_TRUE(GoToNews(fTree, fList, nullptr, fPlum, ask));
  EXPECT_EQ(asked, std::vector<std::string>{"The news item could not be displayed because it "
                                            "has been deleted"});
  EXPECT_TRUE(fList.ShowDeleted());
  EXPECT_EQ(fTree.SelectedNode(), fChannel);
  EXPECT_EQ(fList.SelectedItem(), fPlum);
  // The deleted item ends as the only selected row.
  EXPECT_EQ(fList.View()->selectionModel()->selectedRows().size(), 1);

  // An item the list shows already is focused where it is, without changing the tree.
  fTree.Select(fFolder); // a folder that syndicates its channels' news
  // Tech syndicates its channels' news, so the shown list already holds Apple. It is focused there
  // without questions and without a tree change.
  fFolder->Syndicate = true;
  fList.Show(fFolder);
  asked.clear();
  EXPECT_TRUE(GoToNews(fTree, fList, nullptr, fApple, ask));
  EXPECT_TRUE(asked.empty());
  EXPECT_EQ(fList.ShownNode(), fFolder);
  EXPECT_EQ(fList.SelectedItem(), fApple);
}

} // namespace
} // namespace qs
