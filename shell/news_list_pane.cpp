// shell/news_list_pane.cpp: the quick filter bar, the list view, its columns and the
// mark-as-read delay.
#include "shell/news_list_pane.h"
#include "shell/colour_values.h"
#include "shell/news_row_delegate.h"

#include "forms/news_row_look.h"
#include "foundation/text/html_text.h"
#include "model/folder.h"
#include "model/model_roots.h"
#include "model/news_container.h"
#include "model/node_item.h"
#include "model/site.h"
#include "model/smart_folder.h"
#include "settings/configuration.h"
#include "settings/settings_store.h"
#include "shell/columns_dialog.h"
#include "shell/header_sections.h"
#include "shell/manage_columns_dialog.h"
#include "shell/news_list_model.h"
#include "shell/script_fonts.h"

#include <QActionGroup>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>
#include <unordered_set>

namespace qs {
namespace {

// The colour of a quick filter control while it restricts the list.
const QColor kRestrictingColour(0xFF, 0x80, 0x80);

void Tint(QWidget* control, bool restricting) {
  // Base colours an edit field and Button colours a combo box. Both go back to the application
  // palette when the control stops restricting the list.
  QPalette palette = control->palette();
  palette.setColor(QPalette::Base, restricting ? kRestrictingColour
                                               : QApplication::palette().color(QPalette::Base));
  palette.setColor(QPalette::Button, restricting ? kRestrictingColour
                                                 : QApplication::palette().color(QPalette::Button));
  control->setPalette(palette);
}

// IsShownNews: the node's list shows the item's news at all (not deleted or hidden, unless
// deleted items are shown).
bool IsShownNews(const TNewsItem& item, bool showDeleted) {
  // When deleted news is shown, everything except sync-marked items is listed; otherwise the
  // item's own visibility decides.
  return showDeleted ? !item.IsSyncMarked() : item.IsVisible();
}

} // namespace

TNewsListPane::TNewsListPane(QWidget* parent)
    : QWidget(parent), fModel(new TNewsListModel(this)), fView(new QTreeView),
      fKeyword(new QComboBox), fStatus(new QComboBox), fAge(new QComboBox),
      fTimer(new QTimer(this)) {
  setObjectName("NewsList");
  // Clock, RunDialog and AskName are replaceable hooks. By default the clock counts milliseconds
  // from its first call, on one timer shared by all panes.
  Clock = [] {
    static QElapsedTimer clock = [] {
      QElapsedTimer started;
      started.start();
      return started;
    }();
    return static_cast<int64_t>(clock.elapsed());
  };
  RunDialog = [](QDialog& dialog) {
    return dialog.exec();
  };
  AskName = &AskNameBox;
  // The layout must exist before the Build functions run, since they add to layout(). The order of
  // the calls sets the top-to-bottom order: title, filter bar, list.
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(2);
  BuildTitlePanel();
  BuildFilterBar();
  layout->addWidget(fView);

  fView->setObjectName("NewsListView");
  fView->setModel(fModel);
  fView->setUniformRowHeights(true);
  fRows = new TNewsRowDelegate(static_cast<int>(TNewsSection::Headline), this);
  fView->setItemDelegate(fRows);
  fView->setSelectionMode(QAbstractItemView::ExtendedSelection);
  fView->setAllColumnsShowFocus(true);
  fView->setSortingEnabled(true);
  fView->setDragEnabled(true);
  fView->setDragDropMode(QAbstractItemView::DragOnly);
  // The filter catches Space, Delete and Enter in the list view; see eventFilter.
  fView->installEventFilter(this);
  fView->header()->setSectionsMovable(true);
  fView->header()->setFirstSectionMovable(true);
  fView->header()->setStretchLastSection(false);
  // The expansion arrows of threads follow the headline section wherever it is moved.
  fView->setTreePosition(static_cast<int>(TNewsSection::Headline));
  fView->header()->setContextMenuPolicy(Qt::CustomContextMenu);
  // The default header is applied before the header signals are connected, so it is not stored as
  // the node's columns.
  ApplyHeader(DefaultNewsHeader());

  connect(fView->header(), &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
    // Each context menu deletes itself when closed, so repeated right-clicks do not pile up menus.
    auto* menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    PopulateHeaderMenu(*menu);
    menu->popup(fView->header()->mapToGlobal(at));
  });

  connect(fView->selectionModel(), &QItemSelectionModel::currentChanged, this,
          [this] { FocusChanged(); });
  // Sorting, moving and resizing a section each store the whole header into the active column set.
  connect(fView->header(), &QHeaderView::sortIndicatorChanged, this, [this] { HeaderChanged(); });
  connect(fView->header(), &QHeaderView::sectionMoved, this, [this] { HeaderChanged(); });
  connect(fView->header(), &QHeaderView::sectionResized, this, [this] { HeaderChanged(); });
  connect(fView, &QTreeView::expanded, this, [this](const QModelIndex& index) {
    // The expanded state is copied into the row itself, so the row keeps it apart from the view.
    if (TNewsRow* row = fModel->RowOf(index)) {
      row->Expanded = true;
    }
  });
  connect(fView, &QTreeView::collapsed, this, [this](const QModelIndex& index) {
    if (TNewsRow* row = fModel->RowOf(index)) {
      row->Expanded = false;
    }
  });
  // The timer fires once. ArmTimer starts it again for each wait.
  fTimer->setSingleShot(true);
  connect(fTimer, &QTimer::timeout, this, &TNewsListPane::PollMarkAsRead);
  connect(fView, &QTreeView::clicked, this, [this](const QModelIndex& index) {
    // Only a plain click runs a cell's command; clicks with Ctrl or Shift just change the
    // selection.
    if (QApplication::keyboardModifiers() == Qt::NoModifier) {
      CellClicked(index);
    }
  });
  connect(fView, &QTreeView::doubleClicked, this, [this](const QModelIndex& index) {
    // If the column has a cell command, the first click of the double click has already run it, so
    // the double click does not also open the item.
    if (CellClickCommand(static_cast<TNewsSection>(index.column()), false) != nullptr) {
      return; // the click ran the cell's command
    }
    if (SelectedItem() != nullptr) {
      emit ItemActivated(SelectedItem());
    }
  });
}

TNewsListPane::~TNewsListPane() = default;

void TNewsListPane::BuildTitlePanel() {
  // The shown node's title, its counts on the right; a title with a link opens it on a click.
  fTitlePanel = new QWidget;
  fTitlePanel->setObjectName("TitlePanel");
  auto* bar = new QHBoxLayout(fTitlePanel);
  bar->setContentsMargins(4, 2, 4, 0);
  fTitle = new QLabel;
  fTitle->setObjectName("TitleLabel");
  // Plain text keeps feed titles from being read as markup by the label.
  fTitle->setTextFormat(Qt::PlainText);
  // The title label's mouse releases go to eventFilter, which opens the link.
  fTitle->installEventFilter(this);
  fTitleCaption = new QLabel;
  fTitleCaption->setObjectName("TitleCaption");
  fTitleCaption->setTextFormat(Qt::PlainText);
  bar->addWidget(fTitle, 1);
  bar->addWidget(fTitleCaption);
  static_cast<QVBoxLayout*>(layout())->addWidget(fTitlePanel);
}

void TNewsListPane::RefreshTitle() {
  // The title comes from the hint's Title, the right-hand caption from Line4, and the link from
  // Line3. A site's own title is preferred, with its markup turned into text.
  const THint hint = fNode != nullptr ? fNode->GetHint() : THint{};
  const auto firstLine = [](const std::string& text) {
    // Cuts at the first CR or LF; for example "A\nB" gives "A". With no line break, find_first_of
    // gives npos and the whole text is kept.
    return text.substr(0, text.find_first_of("\r\n"));
  };
  // A feed's title is markup (entities, tags); the panel shows its text.
  const auto* site = dynamic_cast<const TSite*>(fNode);
  fTitle->setText(QString::fromStdString(site != nullptr && !site->Title.empty()
                                             ? TrimmedHtmlText(firstLine(site->Title))
                                             : firstLine(hint.Title)));
  fTitleCaption->setText(QString::fromStdString(firstLine(hint.Line4)).trimmed());
  fTitleLink = QString::fromStdString(hint.Line3).trimmed();
  fTitle->setToolTip(fTitleLink);
  QFont font = fView->font();
  // A news container's title uses the font for the script of its character set. Any other node
  // keeps the view's font.
  if (auto* container = dynamic_cast<const TNewsContainer*>(fNode)) {
    TScriptFonts fonts;
    fonts.SetBase(font);
    font = fonts.For(CharsetScript(container->Charset));
  }
  // An underline and a pointing cursor show that the title opens a link.
  font.setUnderline(!fTitleLink.isEmpty());
  fTitle->setFont(font);
  if (fTitleLink.isEmpty()) {
    fTitle->unsetCursor();
  } else {
    fTitle->setCursor(Qt::PointingHandCursor);
  }
}

void TNewsListPane::BuildFilterBar() {
  auto* bar = new QHBoxLayout;
  bar->setContentsMargins(2, 2, 2, 0);
  fKeyword->setObjectName("QuickFilterKeyword");
  fKeyword->setEditable(true);
  // Typed keywords are not inserted by the combo itself; KeywordEntered rebuilds the list from the
  // history.
  fKeyword->setInsertPolicy(QComboBox::NoInsert);
  fKeyword->lineEdit()->setPlaceholderText(QString::fromUtf8(kNoFilterText));
  fKeyword->setMinimumWidth(160);
  fStatus->setObjectName("QuickFilterStatus");
  // Index 0 of status and of age means no restriction; PaintFilterControls tints a box only when
  // its index is non-zero.
  fStatus->addItems({tr("All status"), tr("Unread"), tr("Read"), tr("Unflagged"), tr("Flagged")});
  fAge->setObjectName("QuickFilterAge");
  fAge->addItems({tr("All dates"), tr("Today"), tr("2 Days"), tr("Week"), tr("Month")});
  bar->addWidget(fKeyword, 1);
  bar->addWidget(fStatus);
  bar->addWidget(fAge);
  static_cast<QVBoxLayout*>(layout())->addLayout(bar);

  connect(fKeyword->lineEdit(), &QLineEdit::returnPressed, this, [this] { KeywordEntered(); });
  connect(fKeyword, &QComboBox::activated, this, [this] { KeywordEntered(); });
  connect(fStatus, &QComboBox::currentIndexChanged, this, [this](int index) {
    // A status change takes effect at once: filter, tint and list.
    fFilter.Status = index;
    PaintFilterControls();
    Refill();
  });
  connect(fAge, &QComboBox::currentIndexChanged, this, [this](int index) {
    fFilter.Age = index;
    PaintFilterControls();
    Refill();
  });
}

void TNewsListPane::KeywordEntered() {
  const QString text = fKeyword->currentText();
  fFilter.SetKeyword(text.toStdString());
  // An empty keyword clears the filter and leaves the history alone.
  if (!fFilter.Keyword().empty()) {
    PushKeywordHistory(fKeywordHistory, fFilter.Keyword());
    // The box is rebuilt with its signals blocked, so clearing and refilling it does not re-enter
    // the filter.
    const QSignalBlocker quiet(fKeyword);
    fKeyword->clear();
    for (const std::string& entry : fKeywordHistory) {
      fKeyword->addItem(QString::fromStdString(entry));
    }
    fKeyword->setCurrentIndex(0);
    fKeyword->lineEdit()->selectAll();
  }
  PaintFilterControls();
  Refill();
}

// Status and age are set with their signals blocked, so their handlers do not each refill the
// list. The single Refill comes from KeywordEntered.
void TNewsListPane::SetQuickFilter(const QString& keyword, int status, int age) {
  {
    const QSignalBlocker quietStatus(fStatus);
    const QSignalBlocker quietAge(fAge);
    fStatus->setCurrentIndex(status);
    fAge->setCurrentIndex(age);
    fKeyword->setEditText(keyword);
  }
  fFilter.Status = status;
  fFilter.Age = age;
  KeywordEntered();
}

void TNewsListPane::PaintFilterControls() {
  Tint(fKeyword, !fFilter.Keyword().empty());
  Tint(fStatus, fFilter.Status != 0);
  Tint(fAge, fFilter.Age != 0);
}

void TNewsListPane::ApplySettings(const TConfiguration& settings) {
  // Changed grouping options take effect at the next Refill.
  fRowOptions = {settings.GroupArticles(), settings.GroupSimilarArticles(),
                 settings.AutoExpandThreads()};
  fMarkAsRead.SetDelaySeconds(settings.MarkAsReadDelay());
  fCatchUpWhenLeave = settings.CatchUpWhenLeave();
  fMarkAsReadUrl = settings.MarkAsReadURL();
  fRetainLastFocused = settings.NewsRetainLastFocused();
  fView->setAlternatingRowColors(settings.StripedNews());
  fModel->SetFont(PaneFont(settings.NewsListFont(), static_cast<int>(settings.NewsListFontSize())));
  fDescriptionFont = QFont(QString::fromStdString(settings.NewsListDescFont()));
  // The description font is given at least 1 point, so a stored size of 0 still gives a usable
  // font.
  fDescriptionFont.setPointSize(std::max(1, static_cast<int>(settings.NewsListDescFontSize())));
  fDescriptionColour = static_cast<int32_t>(settings.NewsListDescFontColor());
  // Reapplies the current on/off state so the delegate takes the new description font and colour.
  SetDescriptions(fRows->Descriptions());
}

bool TNewsListPane::Descriptions() const {
  return fRows->Descriptions();
}

void TNewsListPane::SetDescriptions(bool on) {
  fRows->SetDescriptions(on, fDescriptionFont, ColourOf(fDescriptionColour, palette()));
  // doItemsLayout makes rows take their new height at once, since descriptions change how tall a
  // row is.
  fView->doItemsLayout(); // the rows take their new height
  fView->viewport()->update();
}

void TNewsListPane::LoadState(const TSettingsStore& store) {
  fColumns.Load(store);
  fKeywordHistory = store.ReadList("View\\KeywordFilter");
  // At most 20 history entries are kept; a longer stored list loses its tail.
  fKeywordHistory.resize(std::min<size_t>(fKeywordHistory.size(), 20));
  {
    const QSignalBlocker quietKeyword(fKeyword);
    for (const std::string& entry : fKeywordHistory) {
      fKeyword->addItem(QString::fromStdString(entry));
    }
    // The history fills the drop-down, but no entry is chosen and the edit text is empty, so the
    // keyword filter starts off.
    fKeyword->setCurrentIndex(-1);
    fKeyword->setEditText({});
  }
  const QSignalBlocker quietStatus(fStatus);
  const QSignalBlocker quietAge(fAge);
  // Stored indexes are clamped to the five choices; for example a stored 7 becomes 4 and -1
  // becomes 0. The combos' signals are blocked, so no Refill runs here.
  fStatus->setCurrentIndex(std::clamp(store.ReadInteger("View", "ViewFilterStatusIndex", 0), 0, 4));
  fAge->setCurrentIndex(std::clamp(store.ReadInteger("View", "ViewFilterDateIndex", 0), 0, 4));
  fFilter.Status = fStatus->currentIndex();
  fFilter.Age = fAge->currentIndex();
  PaintFilterControls();
  ReloadHeader();
}

void TNewsListPane::SaveState(TSettingsStore& store) {
  fColumns.Save(store);
  store.WriteList("View\\KeywordFilter", fKeywordHistory);
  store.WriteInteger("View", "ViewFilterStatusIndex", fFilter.Status);
  store.WriteInteger("View", "ViewFilterDateIndex", fFilter.Age);
}

void TNewsListPane::ApplyHeader(const THeaderState& header) {
  // While the flag is set, HeaderChanged ignores the resize, move and sort signals this causes, so
  // loading a header does not write it back.
  fLoadingHeader = true;
  QHeaderView* view = fView->header();
  ApplyHeaderSections(*view, header.Sections);
  const int mode = header.SortMode();
  // Sort mode 1 is ascending and any other mode descending, on both the model and the header's
  // indicator.
  fModel->SetSort(static_cast<TNewsSection>(header.SortSection), mode != 1);
  view->setSortIndicator(header.SortSection, mode == 1 ? Qt::AscendingOrder : Qt::DescendingOrder);
  fLoadingHeader = false;
}

void TNewsListPane::ReloadHeader() {
  // The active set for the node is its private set, a named set, or the common set.
  ApplyHeader(ApplyColumns(fColumns.ActiveFor(fNode)));
}

THeaderState TNewsListPane::CaptureHeader() {
  const QHeaderView* view = fView->header();
  THeaderState header;
  // Hidden sections keep the widths the active set gave them.
  header.Sections = CaptureHeaderSections(*view, ApplyColumns(fColumns.ActiveFor(fNode)).Sections);
  // The order is written as mode 1 for ascending and 2 for descending, as ApplyHeader reads it.
  header.SortBy(view->sortIndicatorSection(),
                view->sortIndicatorOrder() == Qt::AscendingOrder ? 1 : 2);
  return header;
}

void TNewsListPane::HeaderChanged() {
  if (fLoadingHeader) {
    return; // a header being loaded is not written back
  }
  StoreHeader(CaptureHeader());
  // After a header click the focused row stays in view.
  QTimer::singleShot(0, this, [this] { fView->scrollTo(fView->currentIndex()); });
}

void TNewsListPane::StoreHeader(const THeaderState& header) {
  CaptureColumns(header, fColumns.ActiveFor(fNode));
  // The node is marked modified only when it keeps its own columns; a shared set changes without
  // touching the node.
  if (fNode != nullptr && fNode->UseOwnColumns) {
    fNode->SetModified(true);
  }
}

bool TNewsListPane::EditColumns(QWidget* parent) {
  THeaderState header = CaptureHeader();
  TfrmColumns dialog(header.Sections, HeaderCaptions(*fView->header()), parent);
  // A cancelled dialog leaves both the header and the stored set unchanged.
  if (RunDialog(dialog) != QDialog::Accepted) {
    return false;
  }
  header.Sections = dialog.Sections();
  for (THeaderSection& section : header.Sections) {
    // Widths from the dialog are fitted to the header before they are applied and stored.
    section.Width = FittedWidth(*fView->header(), section.Width);
  }
  ApplyHeader(header);
  StoreHeader(header);
  return true;
}

bool TNewsListPane::SaveColumnsAs(QWidget* parent) {
  // Cancelling the name prompt (no value) saves nothing.
  const std::optional<QString> name = AskName(parent, tr("Save Columns Settings as"), {});
  if (!name) {
    return false;
  }
  fColumns.SaveAs(name->toStdString(), CaptureHeader(), fNode);
  return true;
}

void TNewsListPane::ManageColumnSets(QWidget* parent) {
  std::vector<TFolder*> roots;
  // Every root is collected; returning true continues the walk to the next root.
  Roots().ForEachRoot(root_set::kAll, [&](TFolder& root) {
    roots.push_back(&root);
    return true;
  });
  TfrmManageColumns dialog(fColumns, roots, parent);
  // Rename prompts open over the manage dialog, not over the pane.
  dialog.AskName = [this, &dialog](const QString& name) {
    return AskName(&dialog, tr("New Name"), name);
  };
  RunDialog(dialog);
  // The header is reloaded whatever the dialog returned, since the sets may have been renamed,
  // deleted or reassigned in it.
  ReloadHeader();
}

void TNewsListPane::SetColumnCommands(QAction* edit, QAction* saveAs, QAction* manage) {
  fEditColumns = edit;
  fSaveColumnsAs = saveAs;
  fManageColumns = manage;
}

void TNewsListPane::PopulateHeaderMenu(QMenu& menu) {
  const QHeaderView* view = fView->header();
  // The action groups make each set of checkable actions exclusive, so only one sort order and one
  // column set are checked.
  auto* sorting = new QActionGroup(&menu);
  for (const auto& [text, order] : {std::pair{tr("Sort Ascending"), Qt::AscendingOrder},
                                    std::pair{tr("Sort Descending"), Qt::DescendingOrder}}) {
    QAction* sort = menu.addAction(text);
    sort->setCheckable(true);
    sort->setChecked(view->sortIndicatorOrder() == order);
    sorting->addAction(sort);
    // Sorting keeps the indicator's current section and changes only the order.
    connect(sort, &QAction::triggered, this,
            [this, order] { fView->sortByColumn(fView->header()->sortIndicatorSection(), order); });
  }
  menu.addSeparator();

  auto* choice = new QActionGroup(&menu);
  const TColumnsSettings* active = &fColumns.ActiveFor(fNode);
  // Each column-set choice is disabled while no node is shown. fNode is checked again when a
  // choice is triggered, and the choice applies to the node shown at that moment.
  auto addChoice = [&](const QString& text, bool checked, std::function<void(TNodeItem&)> use) {
    QAction* action = menu.addAction(text);
    action->setCheckable(true);
    action->setChecked(checked);
    action->setEnabled(fNode != nullptr);
    choice->addAction(action);
    connect(action, &QAction::triggered, this, [this, use = std::move(use)] {
      if (fNode != nullptr) {
        use(*fNode);
        ReloadHeader();
      }
    });
  };
  addChoice(tr("Private Columns Settings"), fNode != nullptr && fNode->UseOwnColumns,
            [this](TNodeItem& node) { fColumns.UsePrivate(node, CaptureHeader()); });
  addChoice(tr("Common Columns Settings"), active == &fColumns.Common(),
            [this](TNodeItem& node) { fColumns.UseShared(node, TGuid()); });
  for (const TColumnsSettings& set : fColumns.Named()) {
    addChoice(QString::fromStdString(set.Name), active == &set,
              [this, guid = set.Guid](TNodeItem& node) { fColumns.UseShared(node, guid); });
  }
  if (fColumns.Named().empty()) {
    // Without named sets, a disabled line explains why no named choices appear.
    menu.addAction(tr("No Global Columns Settings Defined"))->setEnabled(false);
  }

  if (fEditColumns || fSaveColumnsAs || fManageColumns) {
    menu.addSeparator();
  }
  // The command actions are held as guarded pointers; any unset or destroyed one is left out of
  // the menu.
  for (QAction* command : {fEditColumns.data(), fSaveColumnsAs.data(), fManageColumns.data()}) {
    if (command != nullptr) {
      menu.addAction(command);
    }
  }
}

void TNewsListPane::Show(TNodeItem* node, const INewsFilter* criterion) {
  TNodeItem* previous = fNode;
  // With catch-up on, leaving a news container for a different node marks its news read, under the
  // filter and criterion that were in force before the switch.
  if (fCatchUpWhenLeave && previous != nullptr && previous != node &&
      dynamic_cast<TNewsContainer*>(previous) != nullptr) {
    previous->SetAllRead(&fFilter, fCriterion, true);
  }
  // Showing the same node with the same criterion only refills, and keeps the mark-as-read timing
  // running.
  const bool sameList = node == previous && criterion == fCriterion;
  fNode = node;
  fCriterion = criterion;
  if (!sameList) {
    fMarkAsRead.Stop();
    fTimer->stop();
    if (node != nullptr) {
      node->MarkVisited();
    }
    // The header is reloaded only when the two nodes use different column settings.
    if (ColumnsNeedReload(previous, node)) {
      ReloadHeader();
    }
  }
  Refill();
  RefreshTitle();
  // Only on a real switch, and only when a row with the node's stored news GUID is visible, is
  // that row focused again.
  if (!sameList && fRetainLastFocused && node != nullptr && !node->NewsGuid.IsNull()) {
    for (const TNewsRow* row : fModel->Rows().VisibleRows()) {
      if (row->Item->Guid == node->NewsGuid) {
        Focus(row->Item.get());
        break;
      }
    }
  }
}

void TNewsListPane::Refill() {
  // A refill clears the stale mark that NewsAdded and NewsChanged set.
  fStale = false;
  // The focused item is copied by value, because Fill below replaces the rows that SelectedItem
  // points into.
  const TNewsItemPtr focused = SelectedItem();
  std::vector<TNewsItemPtr> items;
  // Only news containers and folders list news. Any other node shows an empty list.
  const bool lists = fNode != nullptr && (dynamic_cast<TNewsContainer*>(fNode) != nullptr ||
                                          dynamic_cast<TFolder*>(fNode) != nullptr);
  if (lists) {
    TNewsList news(false);
    fNode->CollectNews(news, fCriterion);
    // The recycler always lists deleted news, whatever the setting.
    const bool keepDeleted = fShowDeleted || fNode == &Roots().Recycler();
    items.reserve(news.Count());
    // A folder of views holds an item that several of its smart folders hold once.
    std::unordered_set<const TNewsItem*> seen;
    const bool folder = dynamic_cast<TFolder*>(fNode) != nullptr;
    for (TNewsItemPtr& item : news.Items()) {
      if (IsShownNews(*item, keepDeleted) && fFilter.Matches(*item) &&
          (!folder || seen.insert(item.get()).second)) {
        items.push_back(std::move(item));
      }
    }
  }
  // Selection signals are blocked during the reset, so Fill does not run FocusChanged. A focused
  // item still listed keeps its mark-as-read timing.
  const QSignalBlocker quiet(fView->selectionModel());
  fModel->Fill(items, fRowOptions);
  if (fRowOptions.AutoExpandThreads) {
    fView->expandAll();
  }
  if (focused != nullptr) {
    const QModelIndex index = fModel->IndexOf(focused.get());
    if (index.isValid()) {
      fView->setCurrentIndex(index);
      fView->scrollTo(index);
      return;
    }
  }
  // The focused item is gone from the list.
  fMarkAsRead.Stop();
  fTimer->stop();
  emit ItemSelected();
}

bool TNewsListPane::ShowsNewsOf(const TNodeItem* container) const {
  if (fNode == nullptr || container == nullptr) {
    return false;
  }
  // A smart folder asks its scope. A folder shows its own news and its descendants' news; any
  // other node shows only its own.
  if (const auto* smart = dynamic_cast<const TSmartFolder*>(fNode)) {
    return smart->InScope(*container, false);
  }
  const auto* folder = dynamic_cast<const TFolder*>(fNode);
  return container == fNode || (folder != nullptr && folder->IsAncestorOf(container, true));
}

bool TNewsListPane::Passes(const TNewsItem& item) const {
  const auto* smart = dynamic_cast<const TSmartFolder*>(fNode);
  // For a single item, these are the tests Refill applies, plus the criterion and the smart
  // folder's own match, since the item did not come through CollectNews.
  return IsShownNews(item, fShowDeleted || fNode == &Roots().Recycler()) && fFilter.Matches(item) &&
         (fCriterion == nullptr || fCriterion->Matches(item)) &&
         (smart == nullptr || smart->MatchesItem(item));
}

void TNewsListPane::NewsAdded(const TNodeItem* container, TNewsItem* item) {
  if (!ShowsNewsOf(container)) {
    return;
  }
  const TNewsItemPtr shared = item != nullptr ? item->Shared() : nullptr;
  // An item without a shared pointer cannot be held by a row, so the list is only marked stale and
  // is rebuilt at the next Resort.
  if (shared == nullptr) {
    fStale = true;
  } else if (Passes(*item)) {
    fModel->Add(shared);
  }
}

void TNewsListPane::NewsChanged(const TNodeItem* container, TNewsItem* item) {
  if (!ShowsNewsOf(container)) {
    return;
  }
  if (item == nullptr) {
    fStale = true;
    return;
  }
  // An item that no longer passes loses its row, except the focused one. Every other change
  // repaints all the rows.
  if (!Passes(*item) && fModel->Rows().Find(item) != nullptr && SelectedItem().get() != item) {
    fModel->Remove(item); // the focused row stays until the focus moves
    return;
  }
  fModel->Repaint();
}

void TNewsListPane::NewsRemoved(const TNodeItem* container, const TNewsItem* item) {
  if (!ShowsNewsOf(container)) {
    return;
  }
  // An unnamed removal rebuilds the list at once, unlike the stale mark used for additions and
  // changes.
  if (item == nullptr) {
    Refill();
    return;
  }
  // The focus test comes before Remove, because afterwards the row and its reference are gone.
  const bool focused = SelectedItem().get() == item;
  fModel->Remove(item);
  if (focused) {
    FocusChanged();
  }
}

void TNewsListPane::Resort() {
  // A stale list is rebuilt, and Fill sorts it, instead of re-sorting rows that may be out of
  // date.
  if (fStale) {
    Refill();
    return;
  }
  fModel->Resort();
}

void TNewsListPane::Repaint() {
  fModel->Repaint();
}

const TNewsItemPtr& TNewsListPane::SelectedItem() const {
  // An empty pointer with static lifetime lets the function return a reference even when there is
  // no current row. Any other result refers into a row and lasts only until the model changes.
  static const TNewsItemPtr kNone;
  const TNewsRow* row = fModel->RowOf(fView->currentIndex());
  return row != nullptr ? row->Item : kNone;
}

std::vector<TNewsItemPtr> TNewsListPane::SelectedItems(bool belowCollapsed) const {
  std::vector<TNewsItemPtr> items;
  for (const QModelIndex& index : fView->selectionModel()->selectedRows()) {
    if (TNewsRow* row = fModel->RowOf(index)) {
      items.push_back(row->Item);
      // A collapsed thread's hidden rows are added when belowCollapsed is set, so acting on a
      // collapsed thread reaches all of its news.
      if (belowCollapsed && !row->Children.empty() && !fView->isExpanded(index)) {
        std::vector<TNewsRow*> below;
        TNewsRows::AllBelow(*row, below);
        for (const TNewsRow* inner : below) {
          items.push_back(inner->Item);
        }
      }
    }
  }
  return items;
}

std::vector<TSelectedNews> TNewsListPane::SelectedRows() const {
  std::vector<TSelectedNews> rows;
  for (const QModelIndex& index : fView->selectionModel()->selectedRows()) {
    TNewsRow* row = fModel->RowOf(index);
    if (row == nullptr) {
      continue;
    }
    TSelectedNews selected{row->Item.get(), false};
    if (!row->Children.empty() && !fView->isExpanded(index)) {
      std::vector<TNewsRow*> below;
      TNewsRows::AllBelow(*row, below);
      // True when any row under a collapsed selected row is unread. Expanded or childless rows
      // keep false.
      selected.CollapsedHoldsUnread = std::any_of(
          below.begin(), below.end(), [](const TNewsRow* inner) { return !inner->Item->IsRead(); });
    }
    rows.push_back(selected);
  }
  return rows;
}

bool TNewsListPane::Focus(const TNewsItem* item) {
  const QModelIndex index = fModel->IndexOf(item);
  if (!index.isValid()) {
    return false;
  }
  // Every ancestor is expanded so the row is visible before it becomes the current and only
  // selected row.
  for (QModelIndex up = index.parent(); up.isValid(); up = up.parent()) {
    fView->expand(up);
  }
  fView->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect |
                                                      QItemSelectionModel::Rows);
  fView->scrollTo(index);
  return true;
}

bool TNewsListPane::StepToUnread(bool forward, bool fromStart) {
  const std::vector<TNewsRow*> rows = fModel->Rows().VisibleRows();
  std::optional<size_t> from;
  if (!fromStart) {
    if (const TNewsRow* current = fModel->RowOf(fView->currentIndex())) {
      // The search starts from the current row's place among the visible rows. Without a current
      // row, or with fromStart, it starts with no position.
      const auto at = std::find(rows.begin(), rows.end(), current);
      if (at != rows.end()) {
        from = static_cast<size_t>(at - rows.begin());
      }
    }
  }
  const std::optional<size_t> found = FindUnreadRow(rows, from, forward);
  return found && Focus(rows[*found]->Item.get());
}

void TNewsListPane::FocusChanged() {
  fMarkAsRead.Stop();
  fTimer->stop();
  const TNewsItemPtr& item = SelectedItem();
  if (item != nullptr && fNode != nullptr) {
    // The node records the current news whenever the focus lands on an item.
    fNode->SetCurrentNews(0, *item);
  }
  // Timing starts only when the current row is also selected; moving the focus with Ctrl leaves
  // items unread.
  if (item != nullptr && fView->selectionModel()->isSelected(fView->currentIndex())) {
    if (fMarkAsRead.Focus(item, Clock())) {
      ArmTimer();
    }
  }
  emit ItemSelected();
}

void TNewsListPane::ArmTimer() {
  const int64_t remaining = fMarkAsRead.RemainingMs(Clock());
  // A negative remainder leaves the timer stopped. Zero fires at the next turn of the event loop.
  if (remaining >= 0) {
    fTimer->start(static_cast<int>(remaining));
  }
}

void TNewsListPane::PollMarkAsRead() {
  const TNewsItemPtr& focused = SelectedItem();
  const int64_t now = Clock();
  if (fMarkAsRead.Running() && fMarkAsRead.RemainingMs(now) > 0) {
    ArmTimer(); // woken early (a test's clock, a timer's slack)
    return;
  }
  // TakeDue decides from the item still focused and the time; a null result marks nothing.
  const TNewsItemPtr target = fMarkAsRead.TakeDue(focused.get(), now);
  if (target == nullptr) {
    return;
  }
  target->SetRead(true);
  if (fMarkAsReadUrl) {
    // With marking by URL on, news with the same URL in all channels is marked read as well.
    MarkReadByUrl(Roots().Channels(), target->Url);
  }
  fModel->Repaint();
  emit ItemMarkedRead();
}

bool TNewsListPane::CellClicked(const QModelIndex& index) {
  const TNewsRow* row = fModel->RowOf(index);
  if (row == nullptr || row->Item == nullptr) {
    return false;
  }
  const char* command =
      CellClickCommand(static_cast<TNewsSection>(index.column()), TNewsRows::CountsUnread(*row));
  if (command == nullptr) {
    return false;
  }
  // Without the RunCommand hook, the command is dropped, but the click still counts as handled.
  if (RunCommand) {
    RunCommand(command);
  }
  return true;
}

void TNewsListPane::SetColorGroups(const TColorGroups* groups) {
  fModel->SetColorGroups(groups);
  fView->viewport()->update();
}

void TNewsListPane::SetShowDeleted(bool on) {
  // Setting the same value does not refill.
  if (fShowDeleted != on) {
    fShowDeleted = on;
    Refill();
  }
}

void TNewsListPane::DeleteSelected(bool undelete) {
  // The selection grows by every row below a selected row, then goes deepest first.
  std::vector<TNewsRow*> rows;
  for (const QModelIndex& index : fView->selectionModel()->selectedRows()) {
    if (TNewsRow* row = fModel->RowOf(index)) {
      rows.push_back(row);
      TNewsRows::AllBelow(*row, rows);
    }
  }
  // Sorting by pointer and removing repeats drops rows reached twice, for example a selected row
  // that is also below another selected row.
  std::sort(rows.begin(), rows.end());
  rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
  auto depth = [](const TNewsRow* row) {
    int d = 0;
    for (; row->Parent != nullptr; row = row->Parent) {
      ++d;
    }
    return d;
  };
  // Deepest rows go first, so a thread's replies are handled before the row they hang under. For
  // example, depths 0, 2, 1 are handled as 2, 1, 0.
  std::stable_sort(rows.begin(), rows.end(),
                   [&](const TNewsRow* a, const TNewsRow* b) { return depth(a) > depth(b); });
  // Holding the items by shared pointer keeps the loop independent of the rows that Remove takes
  // out of the model.
  std::vector<TNewsItemPtr> items;
  for (const TNewsRow* row : rows) {
    items.push_back(row->Item);
  }
  const bool keepDeleted = fShowDeleted || fNode == &Roots().Recycler();
  for (const TNewsItemPtr& item : items) {
    TNewsContainer* container = item->Container();
    if (undelete) {
      item->SetFlag(news_flag::kDeleted, false);
      if (container != nullptr) {
        container->NewsChanged(*item);
      }
      continue;
    }
    // An item already deleted is purged from the list and from its container.
    if (item->IsDeleted()) {
      fModel->Remove(item.get());
      if (container != nullptr) {
        container->RemoveNews(*item);
      }
      continue;
    }
    // A first delete marks the item read and deleted. It leaves the list unless deleted news is
    // shown or the node is the recycler.
    item->SetRead(true);
    item->SetFlag(news_flag::kDeleted, true);
    if (container != nullptr) {
      container->BeforeDeleteNews(*item);
      container->NewsChanged(*item);
    }
    if (!keepDeleted) {
      fModel->Remove(item.get());
    }
  }
  fModel->Repaint();
  // FocusChanged restarts the timing for whatever row is now current.
  FocusChanged();
}

bool TNewsListPane::eventFilter(QObject* watched, QEvent* event) {
  // A left click on a title that has a link is consumed and reported.
  if (watched == fTitle && event->type() == QEvent::MouseButtonRelease &&
      static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton && !fTitleLink.isEmpty()) {
    emit TitleLinkClicked(fTitleLink);
    return true;
  }
  if (watched == fView && event->type() == QEvent::KeyPress) {
    const auto* key = static_cast<QKeyEvent*>(event);
    // Space steps to the next unread row; when there is none, UnreadNotFound tells the window.
    // Delete and Enter act only without modifiers, and all three are consumed.
    if (key->key() == Qt::Key_Space && key->modifiers() == Qt::NoModifier) {
      if (!StepToUnread(true)) {
        emit UnreadNotFound();
      }
      return true;
    }
    if (key->key() == Qt::Key_Delete && key->modifiers() == Qt::NoModifier) {
      DeleteSelected(false);
      return true;
    }
    if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
        key->modifiers() == Qt::NoModifier && SelectedItem() != nullptr) {
      emit ItemActivated(SelectedItem());
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

} // namespace qs
