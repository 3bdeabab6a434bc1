// shell/smart_folder_dialog.cpp: the smart folder properties window (see smart_folder_dialog.h).
#include "shell/smart_folder_dialog.h"

#include "forms/node_properties.h"
#include "forms/smart_folder_editor.h"
#include "foundation/base/program_paths.h"
#include "model/model_roots.h"
#include "model/smart_folder.h"
#include "session/application_session.h"
#include "settings/settings_store.h"
#include "shell/category_pages.h"
#include "shell/condition_dialog.h"
#include "shell/node_properties_dialog.h"
#include "shell/window_placement.h"
#include "storage/database.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDropEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace qs {

namespace {

// Item data role that links a tree item to its source: in the Search Scope tree it holds the row's
// index into the editor's ScopeRows, and in the condition tree it holds the address of the
// TConditionRow, stored as a quintptr.
constexpr int kRowRole = Qt::UserRole;
// The window's placement is stored in the section "SmartFolderProps\Dimensions".
constexpr char kWindowName[] = "SmartFolderProps";

QString Text(const std::string& text) {
  return QString::fromStdString(text);
}

// Maps each kind of condition row to a standard style icon, so conditions of one kind share a
// picture; TConditionIcon::None falls through to a null icon, and the row shows no picture.
QIcon IconOf(TConditionIcon icon) {
  QStyle* style = QApplication::style();
  switch (icon) {
  case TConditionIcon::Text:
    return style->standardIcon(QStyle::SP_FileDialogDetailedView);
  case TConditionIcon::DateOrNumber:
    return style->standardIcon(QStyle::SP_FileDialogInfoView);
  case TConditionIcon::StatusOrColor:
    return style->standardIcon(QStyle::SP_DialogApplyButton);
  case TConditionIcon::Block:
    return style->standardIcon(QStyle::SP_DirOpenIcon);
  case TConditionIcon::None:
    break;
  }
  return {};
}

// TBlockEditor edits a block row in place: a drop-down of "Match any condition" (0) and
// "Match all conditions" (1); choosing an entry ends the edit.
class TBlockEditor : public QStyledItemDelegate {
public:
  // setMatchAll is called with the row and the chosen value when an edit is committed; the
  // delegate belongs to parent, which BuildCriteria sets to the condition view.
  TBlockEditor(std::function<void(TConditionRow&, bool)> setMatchAll, QObject* parent)
      : QStyledItemDelegate(parent), fSetMatchAll(std::move(setMatchAll)) {}

  // The entry order (0 = any, 1 = all) is the mapping that setEditorData and setModelData rely on.
  // Choosing any entry, even the current one, commits and closes the editor. The const_cast is
  // needed because createEditor is const but emitting these signals is not.
  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&,
                        const QModelIndex&) const override {
    auto* combo = new QComboBox(parent);
    combo->setObjectName(QStringLiteral("BlockChoice"));
    combo->addItem(TfrmCritEdit::Label(kMatchAny));
    combo->addItem(TfrmCritEdit::Label(kMatchAll));
    connect(combo, &QComboBox::activated, this, [this, combo] {
      auto* self = const_cast<TBlockEditor*>(this);
      emit self->commitData(combo);
      emit self->closeEditor(combo);
    });
    // The choice drops down at once, as the edit was asked for.
    QTimer::singleShot(0, combo, &QComboBox::showPopup);
    return combo;
  }

  void setEditorData(QWidget* editor, const QModelIndex& index) const override {
    static_cast<QComboBox*>(editor)->setCurrentIndex(Row(index)->MatchAll ? 1 : 0);
  }

  // The choice goes to the condition tree through setMatchAll first; the item's text is then
  // rebuilt from the changed row, so the label shows the new wording without rebuilding the whole
  // tree.
  void setModelData(QWidget* editor, QAbstractItemModel* model,
                    const QModelIndex& index) const override {
    TConditionRow& row = *Row(index);
    fSetMatchAll(row, static_cast<QComboBox*>(editor)->currentIndex() == 1);
    model->setData(index, Text(row.Text(TfrmCritEdit::LabelLookup())));
  }

private:
  // Reads back the address that ShowConditions stored under kRowRole for this item.
  static TConditionRow* Row(const QModelIndex& index) {
    return reinterpret_cast<TConditionRow*>(index.data(kRowRole).value<quintptr>());
  }

  std::function<void(TConditionRow&, bool)> fSetMatchAll;
};

// TConditionView is the condition tree's view: rows dragged within it are dropped only onto
// the blocks the condition tree accepts, and the tree itself moves them.
class TConditionView : public QTreeWidget {
public:
  // BuildCriteria sets both callbacks; the drag handlers call them without checking, so they must
  // be set before any drag reaches the view. CanDrop may be given null when the pointer is over
  // empty space.
  std::function<bool(QTreeWidgetItem* target)> CanDrop;
  std::function<void(QTreeWidgetItem* target)> Drop;

protected:
  // Enter edits the row (activation) and does not also close the window.
  void keyPressEvent(QKeyEvent* event) override {
    // The base class handles the key first, so Enter still activates the current item (and so
    // edits it). Accepting the event afterwards stops it from reaching the dialog, where it would
    // press OK.
    QTreeWidget::keyPressEvent(event);
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
      event->accept();
    }
  }

  // Only drags that started in this same view are accepted, and only over a target that CanDrop
  // allows; anything else shows the no-drop cursor.
  void dragMoveEvent(QDragMoveEvent* event) override {
    if (event->source() == this && CanDrop(itemAt(event->position().toPoint()))) {
      event->setDropAction(Qt::MoveAction);
      event->accept();
    } else {
      event->ignore();
    }
  }

  void dropEvent(QDropEvent* event) override {
    QTreeWidgetItem* target = itemAt(event->position().toPoint());
    if (event->source() != this || !CanDrop(target)) {
      event->ignore();
      return;
    }
    // The view's own move would remove the dragged items: the condition tree moves the rows.
    event->setDropAction(Qt::CopyAction);
    event->accept();
    Drop(target);
  }
};

// The button takes its text, enabled state and click from the action. Its width expands so that
// all buttons in the column line up.
QToolButton* CommandButton(QAction* action) {
  auto* button = new QToolButton;
  button->setDefaultAction(action);
  button->setToolButtonStyle(Qt::ToolButtonTextOnly);
  button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  return button;
}

} // namespace

// Editing an existing folder: nothing is owned, and there is no parent to add to.
TfrmSmartFolderProps::TfrmSmartFolderProps(TApplicationSession& session, TSmartFolder& folder,
                                           const TColorGroups& colorGroups, QWidget* owner)
    : TfrmSmartFolderProps(session, &folder, nullptr, nullptr, colorGroups, owner) {}

TfrmSmartFolderProps::TfrmSmartFolderProps(TApplicationSession& session,
                                           std::unique_ptr<TSmartFolder> created, TFolder& parent,
                                           const TColorGroups& colorGroups, QWidget* owner)
    : TfrmSmartFolderProps(session, nullptr, std::move(created), &parent, colorGroups, owner) {}

// fFolder binds either to existing or to the object owned by fCreated. This works because fCreated
// is declared, and so initialised, before fFolder. The editor learns through its last argument
// whether the folder is new, and the window caption comes from it.
TfrmSmartFolderProps::TfrmSmartFolderProps(TApplicationSession& session, TSmartFolder* existing,
                                           std::unique_ptr<TSmartFolder> created, TFolder* parent,
                                           const TColorGroups& colorGroups, QWidget* owner)
    : QDialog(owner), fSession(session), fCreated(std::move(created)),
      fFolder(existing != nullptr ? *existing : *fCreated), fParent(parent),
      fColorGroups(colorGroups),
      fEditor(std::make_unique<TSmartFolderEditor>(fFolder, session.Settings().DoNotSortFolders(),
                                                   fCreated != nullptr)) {
  setObjectName(QStringLiteral("SmartFolderProps"));
  for (const TColorGroup& group : fColorGroups) {
    fColorGroupNames.push_back(group.Name);
  }
  setWindowTitle(Text(fEditor->Caption()));
  // Defaults for the two replaceable hooks; they are set before the pages are built, and tests may
  // overwrite them after construction.
  ShowError = [this](const QString& caption, const QString& text) {
    QMessageBox::warning(this, caption, text);
  };
  RunConditionEditor = [](TfrmCritEdit& editor) {
    return editor.exec() == QDialog::Accepted;
  };

  fPages = new TCategoryPages;
  AddPage(tr(kGeneralPage), BuildGeneral());
  AddPage(tr(kScopePage), BuildScope());
  AddPage(tr(kCriteriaPage), BuildCriteria());

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
  connect(buttons, &QDialogButtonBox::accepted, this, &TfrmSmartFolderProps::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &TfrmSmartFolderProps::reject);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(fPages, 1);
  layout->addWidget(buttons);
  // A stored placement wins; 680 by 460 is used only when none has been saved under kWindowName.
  RestorePlacement(*this, kWindowName, QSize(680, 460));
  // Focus starts in the name with its text selected, so typing replaces the old name.
  fName->setFocus();
  fName->selectAll();
}

TfrmSmartFolderProps::~TfrmSmartFolderProps() = default;

void TfrmSmartFolderProps::AddPage(const QString& name, QWidget* page) {
  fPages->AddPage(name, page);
}

void TfrmSmartFolderProps::ShowPage(const QString& name) {
  fPages->ShowPage(name);
}

QString TfrmSmartFolderProps::CurrentPage() const {
  return fPages->CurrentPage();
}

// --- General ---------------------------------------------------------------------------------

QWidget* TfrmSmartFolderProps::BuildGeneral() {
  auto* page = new QWidget;
  auto* layout = new QVBoxLayout(page);
  auto* form = new QFormLayout;
  fName = new QLineEdit(Text(fEditor->Name));
  fName->setObjectName(QStringLiteral("Name"));
  form->addRow(tr("&Name:"), fName);
  layout->addLayout(form);
  fSyndicate = new QCheckBox(tr("Syndicate news for all underlying channels"));
  fSyndicate->setObjectName(QStringLiteral("Syndicate"));
  fSyndicate->setChecked(fEditor->Syndicate);
  fNoSync = new QCheckBox(tr("Do not synchronize"));
  fNoSync->setObjectName(QStringLiteral("NoSync"));
  fNoSync->setChecked(fEditor->NoSync);
  layout->addWidget(fSyndicate);
  layout->addWidget(fNoSync);

  auto* channels = new QGroupBox(tr(" Channels "));
  auto* choices = new QVBoxLayout(channels);
  // Each radio button's id is its index in PopulateChoices, which lets Take cast checkedId
  // straight to TPopulate. If the editor's Populate matches no id, no button starts checked.
  fPopulate = new QButtonGroup(page);
  const std::vector<std::string>& labels = TSmartFolderEditor::PopulateChoices();
  for (size_t i = 0; i < labels.size(); ++i) {
    auto* choice = new QRadioButton(tr(labels[i].c_str()));
    choice->setObjectName(QStringLiteral("Populate%1").arg(i));
    fPopulate->addButton(choice, static_cast<int>(i));
    choices->addWidget(choice);
  }
  if (QAbstractButton* chosen = fPopulate->button(static_cast<int>(fEditor->Populate))) {
    chosen->setChecked(true);
  }
  layout->addWidget(channels);

  auto* actions = new QPushButton(tr("Schedule, &Actions and Notifications..."));
  actions->setObjectName(QStringLiteral("Actions"));
  // A new smart folder gets them once it exists.
  actions->setEnabled(fCreated == nullptr);
  if (fCreated != nullptr) {
    actions->setToolTip(tr("Available once the smart folder has been created"));
  }
  connect(actions, &QPushButton::clicked, this, [this] { OpenActions(); });
  auto* row = new QHBoxLayout;
  row->addWidget(actions);
  row->addStretch();
  layout->addLayout(row);
  layout->addStretch();
  return page;
}

void TfrmSmartFolderProps::OpenActions() {
  // The actions window is opened with open() and deletes itself on close. Whatever it applies is
  // passed on to this window's OnApplied with the smart folder, even if this window is later
  // cancelled.
  auto* dialog = new TNodePropertiesDialog(fSession, {&fFolder}, fColorGroups, this);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->ShowPage(QString::fromUtf8(TNodeProperties::kActionsPage));
  dialog->OnApplied = [this](const std::vector<TNodeItem*>&) {
    if (OnApplied) {
      OnApplied(fFolder);
    }
  };
  dialog->open();
}

// --- Search Scope ----------------------------------------------------------------------------

QWidget* TfrmSmartFolderProps::BuildScope() {
  auto* page = new QWidget;
  fScope = new QTreeWidget;
  fScope->setObjectName(QStringLiteral("Scope"));
  fScope->header()->hide();
  QStyle* style = QApplication::style();
  // ScopeRows is a pre-order listing with depths. Resizing parents to the row's depth keeps only
  // its ancestors. For depths 0,1,2,1: row 0 is top level; row 1 goes under row 0; row 2 goes
  // under row 1; row 3 trims parents back to [row 0] and goes under it. Each depth may exceed the
  // previous one by at most one.
  std::vector<QTreeWidgetItem*> parents; // the last item of each depth
  const std::vector<TScopeRow>& rows = fEditor->ScopeRows();
  for (size_t i = 0; i < rows.size(); ++i) {
    const TScopeRow& row = rows[i];
    parents.resize(static_cast<size_t>(row.Depth));
    auto* item =
        parents.empty() ? new QTreeWidgetItem(fScope) : new QTreeWidgetItem(parents.back());
    item->setText(0, Text(row.Node->Name));
    item->setIcon(0, style->standardIcon(row.IsFolder ? QStyle::SP_DirIcon : QStyle::SP_FileIcon));
    // The row's index is stored rather than a pointer; ShowScopeChecks and Take use it to find the
    // row again.
    item->setData(0, kRowRole, static_cast<qulonglong>(i));
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setExpanded(row.Expanded);
    parents.push_back(item);
  }
  // Check states are set only after the whole tree exists, so that every item's index already
  // resolves.
  ShowScopeChecks();

  auto* selectAll = new QPushButton(tr("Select &All"));
  auto* unselectAll = new QPushButton(tr("&Unselect All"));
  selectAll->setObjectName(QStringLiteral("SelectAll"));
  unselectAll->setObjectName(QStringLiteral("UnselectAll"));
  connect(selectAll, &QPushButton::clicked, this, [this] {
    // Both buttons change the editor's rows and then copy them back onto the items. Any check the
    // user set by hand but that Take has not yet read is overwritten.
    fEditor->SelectAll();
    ShowScopeChecks();
  });
  connect(unselectAll, &QPushButton::clicked, this, [this] {
    fEditor->UnselectAll();
    ShowScopeChecks();
  });
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(selectAll);
  buttons->addWidget(unselectAll);
  buttons->addStretch();
  auto* layout = new QVBoxLayout(page);
  layout->addWidget(new QLabel(tr("Show the news of the checked channels and folders:")));
  layout->addWidget(fScope, 1);
  layout->addLayout(buttons);
  return page;
}

// Copies each row's Checked flag onto its item. Until Take runs, the user's clicks live only in
// the items.
void TfrmSmartFolderProps::ShowScopeChecks() {
  const std::vector<TScopeRow>& rows = fEditor->ScopeRows();
  for (QTreeWidgetItemIterator it(fScope); *it != nullptr; ++it) {
    const auto index = (*it)->data(0, kRowRole).toULongLong();
    (*it)->setCheckState(0, rows[index].Checked ? Qt::Checked : Qt::Unchecked);
  }
}

// --- Search Criteria -------------------------------------------------------------------------

QWidget* TfrmSmartFolderProps::BuildCriteria() {
  auto* page = new QWidget;
  auto* view = new TConditionView;
  fConditions = view;
  fConditions->setObjectName(QStringLiteral("Conditions"));
  fConditions->header()->hide();
  fConditions->setSelectionMode(QAbstractItemView::ExtendedSelection);
  // With no edit triggers, a block is edited in place only through the editItem calls in
  // EditSelected and AddBlock.
  fConditions->setEditTriggers(QAbstractItemView::NoEditTriggers);
  fConditions->setDragDropMode(QAbstractItemView::DragDrop);
  fConditions->setDefaultDropAction(Qt::MoveAction);
  fConditions->setItemDelegate(
      new TBlockEditor([this](TConditionRow& row,
                              bool matchAll) { fEditor->Conditions().SetMatchAll(row, matchAll); },
                       fConditions));
  // A null target or a row without a TConditionRow is refused before the tree is asked.
  view->CanDrop = [this](QTreeWidgetItem* target) {
    const TConditionRow* row = RowOf(target);
    return row != nullptr && fEditor->Conditions().CanDropOn(*row);
  };
  view->Drop = [this](QTreeWidgetItem* target) {
    if (TConditionRow* row = RowOf(target)) {
      fEditor->Conditions().DropOn(*row);
    }
    // The items are shown again once the drag has ended.
    QTimer::singleShot(0, this, [this] { ShowConditions(); });
  };

  // Each action is added to the condition view, so its WidgetShortcut key works only while that
  // view has focus, and it appears in the view's context menu. The same action also drives its
  // button in the column.
  const auto command = [this](const QString& text, const char* name, const QKeySequence& key,
                              auto handler) {
    auto* action = new QAction(text, this);
    action->setIconText(text); // the buttons keep the ellipsis and the accelerator
    action->setObjectName(QString::fromLatin1(name));
    action->setShortcut(key);
    action->setShortcutContext(Qt::WidgetShortcut);
    connect(action, &QAction::triggered, this, handler);
    fConditions->addAction(action);
    return action;
  };
  TConditionTree& tree = fEditor->Conditions();
  fAdd = command(tr("&Add..."), "actAdd", QKeySequence(Qt::Key_Insert), [this] { AddCondition(); });
  fAddBlock = command(tr("Add &Block"), "actAddBlock", QKeySequence(Qt::CTRL | Qt::Key_Insert),
                      [this] { AddBlock(); });
  fEdit = command(tr("&Edit..."), "actEdit", QKeySequence(Qt::Key_F2), [this] { EditSelected(); });
  // Every structural command is followed by a full rebuild, because rows may have moved or been
  // destroyed and the stored item addresses would no longer hold.
  fRemove = command(tr("&Remove"), "actRemove", QKeySequence::Delete, [this, &tree] {
    tree.RemoveSelected();
    ShowConditions();
  });
  fMoveUp =
      command(tr("Move &Up"), "actMoveUp", QKeySequence(Qt::CTRL | Qt::Key_Up), [this, &tree] {
        tree.MoveUp();
        ShowConditions();
      });
  fMoveDown = command(tr("Move &Down"), "actMoveDown", QKeySequence(Qt::CTRL | Qt::Key_Down),
                      [this, &tree] {
                        tree.MoveDown();
                        ShowConditions();
                      });
  fMoveIn =
      command(tr("Move &In"), "actMoveIn", QKeySequence(Qt::CTRL | Qt::Key_Right), [this, &tree] {
        tree.MoveIn();
        ShowConditions();
      });
  fMoveOut =
      command(tr("Move &Out"), "actMoveOut", QKeySequence(Qt::CTRL | Qt::Key_Left), [this, &tree] {
        tree.MoveOut();
        ShowConditions();
      });
  fConditions->setContextMenuPolicy(Qt::ActionsContextMenu);
  // Each selection change is handed to the tree, which decides the enabled commands. During
  // ShowConditions the view's signals are blocked, so restoring the selection does not feed back
  // here.
  connect(fConditions, &QTreeWidget::itemSelectionChanged, this, [this] { TakeSelection(); });
  connect(fConditions, &QTreeWidget::itemActivated, this, [this] { EditSelected(); });
  // The row remembers whether the user expanded it, so the next rebuild opens it again.
  connect(fConditions, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem* item) {
    if (TConditionRow* row = RowOf(item); row != nullptr && !fShowingConditions) {
      row->Expanded = true;
    }
  });
  connect(fConditions, &QTreeWidget::itemCollapsed, this, [this](QTreeWidgetItem* item) {
    if (TConditionRow* row = RowOf(item); row != nullptr && !fShowingConditions) {
      row->Expanded = false;
    }
  });

  auto* buttons = new QVBoxLayout;
  for (QAction* action : {fAdd, fAddBlock, fEdit, fRemove}) {
    buttons->addWidget(CommandButton(action));
  }
  // The gap separates the add, edit and remove commands from the move commands.
  buttons->addSpacing(12);
  for (QAction* action : {fMoveUp, fMoveDown, fMoveIn, fMoveOut}) {
    buttons->addWidget(CommandButton(action));
  }
  buttons->addStretch();
  auto* body = new QHBoxLayout;
  body->addWidget(fConditions, 1);
  body->addLayout(buttons);
  auto* layout = new QVBoxLayout(page);
  auto* hint = new QLabel(tr("Show the news items that meet these conditions (double-click a "
                             "block to choose between any and all):"));
  hint->setWordWrap(true);
  layout->addWidget(hint);
  layout->addLayout(body, 1);
  // The first fill comes last because ShowConditions ends in ShowCommands, which needs every
  // action pointer set.
  ShowConditions();
  return page;
}

// Null in gives null out; this covers a view with no current item and a drop over empty space.
TConditionRow* TfrmSmartFolderProps::RowOf(const QTreeWidgetItem* item) const {
  return item != nullptr
             ? reinterpret_cast<TConditionRow*>(item->data(0, kRowRole).value<quintptr>())
             : nullptr;
}

// Linear search over all items, comparing stored addresses. It returns null for a null row or a
// row with no item, for example when the tree has no focused row.
QTreeWidgetItem* TfrmSmartFolderProps::ItemOf(const TConditionRow* row) const {
  for (QTreeWidgetItemIterator it(fConditions); *it != nullptr; ++it) {
    if (RowOf(*it) == row) {
      return *it;
    }
  }
  return nullptr;
}

// Discards every item and rebuilds from tree.Top() down. The top row is always expanded and never
// draggable, and only blocks take drops and in-place edits. The tree's selection and focused row
// are then restored; NoUpdate keeps setting the current item from changing that selection.
void TfrmSmartFolderProps::ShowConditions() {
  fShowingConditions = true;
  const QSignalBlocker quiet(fConditions);
  fConditions->clear();
  const TLabelLookup lookup = TfrmCritEdit::LabelLookup();
  // The recursive lambda is held in a std::function so that it can call itself for each child.
  const std::function<void(TConditionRow&, QTreeWidgetItem*)> add = [&](TConditionRow& row,
                                                                        QTreeWidgetItem* parent) {
    auto* item = parent == nullptr ? new QTreeWidgetItem(fConditions) : new QTreeWidgetItem(parent);
    item->setText(0, Text(row.Text(lookup)));
    item->setIcon(0, IconOf(row.Icon()));
    item->setData(0, kRowRole, QVariant::fromValue(reinterpret_cast<quintptr>(&row)));
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (row.IsBlock()) {
      flags |= Qt::ItemIsEditable | Qt::ItemIsDropEnabled;
    }
    if (!row.IsTop()) {
      flags |= Qt::ItemIsDragEnabled;
    }
    item->setFlags(flags);
    for (const auto& child : row.Children()) {
      add(*child, item);
    }
    item->setExpanded(row.IsTop() || row.Expanded);
  };
  TConditionTree& tree = fEditor->Conditions();
  add(tree.Top(), nullptr);
  for (TConditionRow* row : tree.Selection()) {
    if (QTreeWidgetItem* item = ItemOf(row)) {
      item->setSelected(true);
    }
  }
  if (QTreeWidgetItem* focused = ItemOf(tree.Focused())) {
    fConditions->setCurrentItem(focused, 0, QItemSelectionModel::NoUpdate);
    fConditions->scrollToItem(focused);
  }
  fShowingConditions = false;
  ShowCommands();
}

void TfrmSmartFolderProps::ShowCommands() {
  const TConditionCommands commands = fEditor->Conditions().Commands();
  fAdd->setEnabled(commands.Add);
  fAddBlock->setEnabled(commands.AddBlock);
  fEdit->setEnabled(commands.Edit);
  fRemove->setEnabled(commands.Remove);
  fMoveUp->setEnabled(commands.MoveUp);
  fMoveDown->setEnabled(commands.MoveDown);
  fMoveIn->setEnabled(commands.MoveIn);
  fMoveOut->setEnabled(commands.MoveOut);
}

// Selected rows are collected in the iterator's order, which is tree order, and the current item
// becomes the focused row; the tree then recomputes the enabled commands.
void TfrmSmartFolderProps::TakeSelection() {
  std::vector<TConditionRow*> rows;
  for (QTreeWidgetItemIterator it(fConditions, QTreeWidgetItemIterator::Selected); *it != nullptr;
       ++it) {
    rows.push_back(RowOf(*it));
  }
  fEditor->Conditions().Select(std::move(rows), RowOf(fConditions->currentItem()));
  ShowCommands();
}

void TfrmSmartFolderProps::AddCondition() {
  // A null starting condition opens an empty editor. Cancelling it leaves the tree unchanged.
  TfrmCritEdit editor(nullptr, fColorGroupNames, this);
  if (!RunConditionEditor(editor)) {
    return;
  }
  fEditor->Conditions().AddCondition(editor.Condition());
  ShowConditions();
}

// After the tree adds the block, the rebuilt view opens the in-place any/all choice on the row the
// tree now reports as focused.
void TfrmSmartFolderProps::AddBlock() {
  fEditor->Conditions().AddBlock();
  ShowConditions();
  if (QTreeWidgetItem* item = ItemOf(fEditor->Conditions().Focused())) {
    fConditions->editItem(item, 0);
  }
}

// Acts only on the focused row, and only while the tree allows Edit. A block gets the in-place
// drop-down. A condition is edited through a pointer to its data, and the tree takes the result
// only if the editor closes with OK.
void TfrmSmartFolderProps::EditSelected() {
  TConditionTree& tree = fEditor->Conditions();
  TConditionRow* row = tree.Focused();
  if (row == nullptr || !tree.Commands().Edit) {
    return;
  }
  if (row->IsBlock()) {
    fConditions->editItem(ItemOf(row), 0);
    return;
  }
  TfrmCritEdit editor(&row->Data, fColorGroupNames, this);
  if (!RunConditionEditor(editor)) {
    return;
  }
  tree.SetCondition(*row, editor.Condition());
  ShowConditions();
}

// --- OK --------------------------------------------------------------------------------------

void TfrmSmartFolderProps::Take() {
  fEditor->Name = fName->text().toStdString();
  fEditor->Syndicate = fSyndicate->isChecked();
  fEditor->NoSync = fNoSync->isChecked();
  // checkedId is -1 when no button is checked; the editor's Populate is then left as it was.
  if (fPopulate->checkedId() >= 0) {
    fEditor->Populate = static_cast<TPopulate>(fPopulate->checkedId());
  }
  std::vector<TScopeRow>& rows = fEditor->ScopeRows();
  for (QTreeWidgetItemIterator it(fScope); *it != nullptr; ++it) {
    // Copies each item's check mark back into the row whose index BuildScope stored.
    rows[(*it)->data(0, kRowRole).toULongLong()].Checked = (*it)->checkState(0) == Qt::Checked;
  }
}

bool TfrmSmartFolderProps::Apply() {
  // An in-place edit of a block still open takes effect first.
  if (QWidget* open = fConditions->indexWidget(fConditions->currentIndex())) {
    fConditions->itemDelegate()->setModelData(open, fConditions->model(),
                                              fConditions->currentIndex());
  }
  Take();
  // A save reads the node's properties on a worker thread: none may run while they change.
  fSession.WaitForSaves();
  // The rebuilt channel tree is asked for by the folder's message.
  fFolder.SetNotifier(fSession.Window());
  // The editor validates and applies only after the notifier is set. A non-empty message means
  // nothing was applied: the General page is shown, the message displayed, and the name refocused.
  if (const std::string error = fEditor->Accept(); !error.empty()) {
    ShowPage(tr(kGeneralPage));
    ShowError(windowTitle(), Text(error));
    fName->setFocus();
    fName->selectAll();
    return false;
  }
  TDatabase& database = fSession.Database();
  try {
    // A new folder first joins its parent's children; then its own node file and the Views tree's
    // database file are written. An existing folder only rewrites its node file.
    if (fCreated != nullptr) {
      fParent->Children().Add(std::move(fCreated));
      database.SaveNodeFile(fFolder);
      TFolder& root = Roots().Views();
      database.SaveDatabase(root, database.DatabaseFileOf(root), false, false);
    } else {
      database.SaveNodeFile(fFolder);
    }
  } catch (const std::exception& failure) {
    // The folder stays modified and is written again when the program saves at the end.
    ShowError(tr("Error"), QString::fromUtf8(failure.what()));
  }
  // A failed save was reported above, but the folder has already changed, so Apply still reports
  // success and OnApplied still runs.
  if (OnApplied) {
    OnApplied(fFolder);
  }
  return true;
}

// The window closes only when Apply succeeds. Cancel goes through reject and never applies; a new
// folder still held in fCreated is destroyed with the window.
void TfrmSmartFolderProps::accept() {
  if (Apply()) {
    QDialog::accept();
  }
}

// Runs for OK and Cancel alike, so the placement is saved however the window closes.
void TfrmSmartFolderProps::done(int result) {
  SavePlacement(*this, kWindowName);
  QDialog::done(result);
}

} // namespace qs
