// shell/news_list_pane.h: TNewsListPane, the news list: the quick filter bar (keywords,
// status, age) over a tree view of the shown node's news in the sections and order of the
// node's column set. Focusing an unread item marks it read after the mark-as-read delay;
// Space steps to the next unread item.
#pragma once

#include "forms/columns_settings_list.h"
#include "forms/main_commands.h"
#include "forms/mark_as_read_timer.h"
#include "forms/news_rows.h"
#include "forms/quick_filter.h"
#include "model/news_item.h"
#include "settings/color_groups.h"

#include <QFont>
#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

class QAction;
class QComboBox;
class QDialog;
class QMenu;
class QModelIndex;
class QTimer;
class QLabel;
class QTreeView;

namespace qs {

class INewsFilter;
class TConfiguration;
class TNewsListModel;
class TNewsRowDelegate;
class TNodeItem;
class TSettingsStore;

class TNewsListPane : public QWidget {
  Q_OBJECT

public:
  explicit TNewsListPane(QWidget* parent = nullptr);
  ~TNewsListPane() override;

  // ApplySettings takes the preferences the list follows (threads, delays, stripes).
  void ApplySettings(const TConfiguration& settings);
  // LoadState and SaveState read and write the column sets and the quick filter's choices.
  void LoadState(const TSettingsStore& store);
  void SaveState(TSettingsStore& store);

  // Show lists the node's news through the view criterion (none: an empty list); leaving a
  // channel marks its news read when CatchUpWhenLeave is on. The focused item stays focused
  // when it is still there.
  void Show(TNodeItem* node, const INewsFilter* criterion = nullptr);
  // Refill lists the shown node's news again (after a filter change or a change of the news).
  void Refill();
  // NewsAdded gives an arriving item its row when the list shows its channel (its own, or a
  // channel inside the shown folder) and the item passes the filters; NewsChanged repaints
  // its row, or takes it out when it is no longer shown; NewsRemoved takes its row out (no
  // item: the channel's whole list went, the list is filled again). New rows are sorted in
  // at the next Resort. Messages from update threads name no item (it may be gone by the
  // time they are handled): the list is then filled again at the next Resort.
  void NewsAdded(const TNodeItem* container, TNewsItem* item);
  void NewsChanged(const TNodeItem* container, TNewsItem* item);
  void NewsRemoved(const TNodeItem* container, const TNewsItem* item);
  // Resort sorts the rows again (fills the list again when news it was not told of came).
  void Resort();
  void Repaint();
  TNodeItem* ShownNode() const { return fNode; }
  const TNewsItemPtr& SelectedItem() const;
  // SelectedItems are the items of the selected rows; with belowCollapsed also the items
  // below a selected thread row that is collapsed.
  std::vector<TNewsItemPtr> SelectedItems(bool belowCollapsed = false) const;
  // SelectedRows are the selected rows, each telling whether it is a collapsed thread with
  // an unread item below it.
  std::vector<TSelectedNews> SelectedRows() const;

  // Focus focuses, selects and scrolls to the item's row; false when it has none.
  bool Focus(const TNewsItem* item);
  // StepToUnread focuses the next (or previous) unread row of the list after the focused
  // one; false when there is none.
  bool StepToUnread(bool forward, bool fromStart = false);

  // DeleteSelected deletes (or undeletes) the selected items and everything below them.
  void DeleteSelected(bool undelete);
  // CellClicked runs the command of a picture cell (Flag, Watch, Content, Attachments, Read
  // Toggler) through RunCommand on the clicked row, which is the selection; false for other
  // cells, where a click only selects.
  bool CellClicked(const QModelIndex& index);
  // RunCommand runs a command of the window's action table by name.
  std::function<void(std::string_view name)> RunCommand;
  void SetShowDeleted(bool on);
  bool ShowDeleted() const { return fShowDeleted; }
  // SetDescriptions shows or hides two lines of each item's description below its headline.
  void SetDescriptions(bool on);
  bool Descriptions() const;
  // SetColorGroups gives the labels whose colours labelled rows take.
  void SetColorGroups(const TColorGroups* groups);

  T_Filter& Filter() { return fFilter; }
  // SetQuickFilter sets the three controls as a user would and refills.
  void SetQuickFilter(const QString& keyword, int status, int age);
  TColumnsSettingsList& Columns() { return fColumns; }

  // EditColumns opens the "Columns" window on the list's header; after OK the header shows
  // the chosen sections, widths and order, and the active column set keeps them. False when
  // cancelled.
  bool EditColumns(QWidget* parent);
  // SaveColumnsAs asks a name ("Save Columns Settings as") and keeps the list's columns as a
  // new named set, which the shown node then uses instead of private columns. False when
  // cancelled.
  bool SaveColumnsAs(QWidget* parent);
  // ManageColumnSets opens the window that renames and deletes the named sets; afterwards the
  // header shows the shown node's active set (the common set once its set is deleted).
  void ManageColumnSets(QWidget* parent);
  // SetColumnCommands gives the actions of "Edit News List Columns...", "Save News List
  // Columns As..." and "Manage Columns Settings..." for the header's pop-up menu (null: left
  // out of the menu).
  void SetColumnCommands(QAction* edit, QAction* saveAs, QAction* manage);
  // PopulateHeaderMenu fills the header's pop-up menu: "Sort Ascending" and "Sort Descending"
  // for the sorted column; whether the shown node keeps "Private Columns Settings", uses the
  // "Common Columns Settings" or one of the named sets (a disabled "No Global Columns
  // Settings Defined" when there are none); then the three column commands.
  void PopulateHeaderMenu(QMenu& menu);

  // RunDialog runs a window of the pane modally and returns its result (exec() by default;
  // tests drive the window instead).
  std::function<int(QDialog& dialog)> RunDialog;
  // AskName asks a name in a box with the title, proposing text (an input box by default;
  // tests replace it); nothing when cancelled or left blank.
  std::function<std::optional<QString>(QWidget* parent, const QString& title, const QString& text)>
      AskName;
  QTreeView* View() const { return fView; }
  TNewsListModel* Model() const { return fModel; }

  // The mark-as-read clock (milliseconds); tests replace it and call PollMarkAsRead.
  std::function<int64_t()> Clock;
  void PollMarkAsRead();
  const TMarkAsReadTimer& MarkAsRead() const { return fMarkAsRead; }

  // RefreshTitle shows the shown node's title, counts and link in the panel above the list.
  void RefreshTitle();

signals:
  void ItemSelected();
  // TitleLinkClicked: the title of a node with a link was clicked.
  void TitleLinkClicked(const QString& link);
  // ItemMarkedRead: the delay passed and an item was marked read.
  void ItemMarkedRead();
  // UnreadNotFound: Space found no further unread row in this list.
  void UnreadNotFound();
  // ItemActivated: a double-click (not on a picture cell, whose click acted already) or
  // Enter on the selected item's row.
  void ItemActivated(const TNewsItemPtr& item);

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void BuildTitlePanel();
  void BuildFilterBar();
  void PaintFilterControls();
  void ApplyHeader(const THeaderState& header);
  // ReloadHeader shows the active set of the shown node.
  void ReloadHeader();
  THeaderState CaptureHeader();
  void HeaderChanged();
  // StoreHeader writes the header into the active set; a private set marks its node modified.
  void StoreHeader(const THeaderState& header);
  void FocusChanged();
  void ArmTimer();
  void KeywordEntered();
  bool ShowsNewsOf(const TNodeItem* container) const;
  bool Passes(const TNewsItem& item) const;

  TNewsListModel* fModel;
  QTreeView* fView;
  QWidget* fTitlePanel = nullptr;
  QLabel* fTitle = nullptr;
  QLabel* fTitleCaption = nullptr;
  QString fTitleLink;
  QComboBox* fKeyword;
  QComboBox* fStatus;
  QComboBox* fAge;
  QTimer* fTimer;
  TNodeItem* fNode = nullptr;
  const INewsFilter* fCriterion = nullptr;
  T_Filter fFilter;
  TNewsRowOptions fRowOptions;
  TColumnsSettingsList fColumns;
  TMarkAsReadTimer fMarkAsRead;
  std::vector<std::string> fKeywordHistory;
  QPointer<QAction> fEditColumns;
  QPointer<QAction> fSaveColumnsAs;
  QPointer<QAction> fManageColumns;
  bool fShowDeleted = false;
  TNewsRowDelegate* fRows = nullptr;
  QFont fDescriptionFont;
  int32_t fDescriptionColour = 0;
  bool fCatchUpWhenLeave = false;
  bool fMarkAsReadUrl = true;
  bool fRetainLastFocused = true;
  bool fLoadingHeader = false;
  bool fStale = false; // news arrived that only a refill shows
};

} // namespace qs
