// shell/shortcut_editor_dialog.cpp: the "Edit Shortcuts" window (see shortcut_editor_dialog.h).
#include "shell/shortcut_editor_dialog.h"

#include <QAction>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QKeySequenceEdit>
#include <QLabel>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <functional>

namespace qs {
namespace {

// Each cell stores its index into fEditor.Rows() under this role. All three columns carry it, so
// any cell maps back to its row.
constexpr int kRowRole = Qt::UserRole;

// Only the two shortcut columns map to a slot. The action column gives none, which stops both the
// delegate and the commit callback from editing it.
std::optional<TShortcutSlot> SlotOf(int column) {
  switch (column) {
  case TfrmShortcutEditor::PrimaryColumn:
    return TShortcutSlot::Primary;
  case TfrmShortcutEditor::SecondaryColumn:
    return TShortcutSlot::Secondary;
  default:
    return std::nullopt;
  }
}

// THotKeyEdit is a hot-key field: Taken runs as soon as a key combination was pressed,
// rather than after the second the plain field waits for further chords.
class THotKeyEdit : public QKeySequenceEdit {
public:
  using QKeySequenceEdit::QKeySequenceEdit;

  std::function<void()> Taken;

protected:
  // The base class records the chord first. Taken fires only once the sequence is non-empty, so a
  // press that leaves it empty does not end editing.
  void keyPressEvent(QKeyEvent* event) override {
    QKeySequenceEdit::keyPressEvent(event);
    if (!keySequence().isEmpty() && Taken) {
      Taken();
    }
  }
};

// TKeySequenceDelegate edits a shortcut cell in a hot-key field: the first key combination
// pressed is taken at once; the field's clear button and then Enter take "no shortcut";
// Escape leaves the cell as it was.
class TKeySequenceDelegate : public QStyledItemDelegate {
public:
  using TCommit = std::function<void(const QModelIndex& index, const QKeySequence& keys)>;

  TKeySequenceDelegate(TCommit commit, QObject* parent)
      : QStyledItemDelegate(parent), fCommit(std::move(commit)) {}

  // Returning nullptr means no editor opens, both for the action column and for rows without
  // ItemIsEditable.
  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&,
                        const QModelIndex& index) const override {
    if (!SlotOf(index.column()) || !index.flags().testFlag(Qt::ItemIsEditable)) {
      return nullptr;
    }
    auto* edit = new THotKeyEdit(parent);
    edit->setObjectName(QStringLiteral("ShortcutEdit"));
    edit->setClearButtonEnabled(true);
    // The const_cast is needed because createEditor is const and emitting signals is not.
    // commitData is emitted before closeEditor, so setModelData reads the keys before the field is
    // destroyed.
    auto* self = const_cast<TKeySequenceDelegate*>(this);
    edit->Taken = [self, edit] {
      emit self->commitData(edit);
      emit self->closeEditor(edit);
    };
    return edit;
  }

  void setEditorData(QWidget* editor, const QModelIndex& index) const override {
    static_cast<QKeySequenceEdit*>(editor)->setKeySequence(
        KeySequenceOf(index.data().toString().toStdString()));
  }

  void setModelData(QWidget* editor, QAbstractItemModel*, const QModelIndex& index) const override {
    // The sequence goes to the dialog's callback instead of into the item. The text shown in the
    // cell comes back from fEditor through Refresh.
    fCommit(index, static_cast<QKeySequenceEdit*>(editor)->keySequence());
  }

private:
  TCommit fCommit;
};

} // namespace

// fEditor is built from shown.Sets, and the order of its Rows() decides the order of the tree and
// of fItems.
TfrmShortcutEditor::TfrmShortcutEditor(const TShownShortcuts& shown, QWidget* owner)
    : QDialog(owner), fEditor(shown.Sets) {
  setObjectName(QStringLiteral("frmShortcutEditor"));
  setWindowTitle(tr(TShortcutEditor::kCaption));

  fTree = new QTreeWidget;
  fTree->setObjectName(QStringLiteral("Shortcuts"));
  fTree->setColumnCount(3);
  fTree->setHeaderLabels({tr("Action"), tr("Primary"), tr("Secondary")});
  fTree->setAlternatingRowColors(true);
  fTree->setSelectionBehavior(QAbstractItemView::SelectRows);
  fTree->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
  // The delegate is parented to the tree, so it is deleted with it. Its callback turns the column
  // into a slot and reads the row from kRowRole; an edit in the action column is dropped.
  fTree->setItemDelegate(new TKeySequenceDelegate(
      [this](const QModelIndex& index, const QKeySequence& keys) {
        if (const auto slot = SlotOf(index.column())) {
          Commit(index.data(kRowRole).toULongLong(), *slot, keys);
        }
      },
      fTree));
  // The filter sees Enter, Delete and Backspace before the tree does. eventFilter below decides
  // which of them the tree still gets.
  fTree->installEventFilter(this);

  // parents[k] holds the latest item at level k, and a row of level k goes under the latest row of
  // level k-1. This relies on Rows() listing each child after its parent, with Kind values 0 to 2.
  // Example: levels 0, 1, 2, 2 give one set item, one category under it and two actions under the
  // category.
  std::vector<QTreeWidgetItem*> parents(3, nullptr);
  const std::vector<TShortcutRow>& rows = fEditor.Rows();
  for (size_t row = 0; row < rows.size(); ++row) {
    const auto level = static_cast<size_t>(rows[row].Kind);
    auto* item = level == 0 ? new QTreeWidgetItem(fTree) : new QTreeWidgetItem(parents[level - 1]);
    parents[level] = item;
    item->setText(ActionColumn, QString::fromStdString(rows[row].Text));
    for (int column : {ActionColumn, PrimaryColumn, SecondaryColumn}) {
      item->setData(column, kRowRole, QVariant::fromValue<qulonglong>(row));
    }
    // Only editable rows get the edit flag and, when a window action exists for the binding, its
    // icon; a null action gets no icon. The other rows are headers, and only sets are bold.
    if (fEditor.IsEditable(row)) {
      item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable);
      if (const QAction* action = shown.Actions[rows[row].Set][rows[row].Binding]) {
        item->setIcon(ActionColumn, action->icon());
      }
    } else {
      item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
      QFont font = item->font(ActionColumn);
      font.setBold(rows[row].Kind == TShortcutRowKind::Set);
      item->setFont(ActionColumn, font);
    }
    // Items are pushed in row order, which keeps fItems[i] matched to Rows()[i].
    fItems.push_back(item);
  }
  fTree->expandAll();
  fTree->header()->setSectionResizeMode(ActionColumn, QHeaderView::Stretch);
  fTree->header()->setStretchLastSection(false);
  fTree->header()->resizeSection(PrimaryColumn, 150);
  fTree->header()->resizeSection(SecondaryColumn, 150);

  fRestore = new QPushButton(tr("Restore &Default"));
  fRestore->setObjectName(QStringLiteral("RestoreDefault"));
  // With auto-default off, Enter in the dialog does not press Restore Default.
  fRestore->setAutoDefault(false);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
  auto* bottom = new QHBoxLayout;
  bottom->addWidget(fRestore);
  bottom->addStretch();
  bottom->addWidget(buttons);
  fConflict = new QLabel;
  fConflict->setObjectName(QStringLiteral("Conflict"));
  fConflict->setStyleSheet(QStringLiteral("color: red"));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(fTree, 1);
  layout->addWidget(fConflict);
  layout->addLayout(bottom);
  resize(620, 520);

  connect(buttons, &QDialogButtonBox::accepted, this, &TfrmShortcutEditor::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &TfrmShortcutEditor::reject);
  connect(fRestore, &QPushButton::clicked, this, &TfrmShortcutEditor::RestoreDefault);
  connect(fTree, &QTreeWidget::currentItemChanged, this, &TfrmShortcutEditor::ShowCurrent);
  // The first row is made current so ShowCurrent has a row to show. Refresh then fills the
  // shortcut columns and calls ShowCurrent.
  if (!fItems.empty()) {
    fTree->setCurrentItem(fItems.front());
  }
  Refresh();
}

void TfrmShortcutEditor::ShowCurrent() {
  const auto row = CurrentRow();
  // Restore Default is enabled only when the focused row is editable, and the conflict label is
  // cleared when no row is focused.
  fRestore->setEnabled(row && fEditor.IsEditable(*row));
  fConflict->setText(row ? QString::fromStdString(fEditor.ConflictText(*row)) : QString());
}

std::optional<size_t> TfrmShortcutEditor::CurrentRow() const {
  const QTreeWidgetItem* item = fTree->currentItem();
  if (item == nullptr) {
    return std::nullopt;
  }
  // The row is read from the action column; the other columns hold the same value.
  return item->data(ActionColumn, kRowRole).toULongLong();
}

void TfrmShortcutEditor::RestoreDefault() {
  if (const auto row = CurrentRow()) {
    fEditor.RestoreDefault(*row);
    Refresh();
  }
}

void TfrmShortcutEditor::Commit(size_t row, TShortcutSlot slot, const QKeySequence& keys) {
  // The key sequence is stored as text. Every row is then repainted, because one change can create
  // or resolve conflicts on other rows.
  fEditor.SetShortcut(row, slot, ShortcutText(keys));
  Refresh();
}

bool TfrmShortcutEditor::eventFilter(QObject* watched, QEvent* event) {
  // While a cell is edited its hot-key field has the keys; the tree sees none of them.
  if (watched != fTree || event->type() != QEvent::KeyPress) {
    return QDialog::eventFilter(watched, event);
  }
  const auto row = CurrentRow();
  if (!row) {
    return QDialog::eventFilter(watched, event);
  }
  QTreeWidgetItem* item = fItems[*row];
  const bool editable = fEditor.IsEditable(*row);
  // slot is none when the action column is current.
  const auto slot = SlotOf(fTree->currentColumn());
  switch (static_cast<QKeyEvent*>(event)->key()) {
  case Qt::Key_Return:
  case Qt::Key_Enter:
    // Enter edits the focused action row (its primary shortcut unless the secondary column
    // is current) and opens or closes a set or category, rather than closing the window.
    if (editable) {
      fTree->editItem(item, slot == TShortcutSlot::Secondary ? SecondaryColumn : PrimaryColumn);
    } else {
      item->setExpanded(!item->isExpanded());
    }
    return true;
  case Qt::Key_Delete:
  case Qt::Key_Backspace:
    if (!editable) {
      return QDialog::eventFilter(watched, event);
    }
    // This clears the shortcut of the current column, or the primary one when the action column is
    // current. On non-editable rows the key is passed on to the tree instead.
    fEditor.SetShortcut(*row, slot.value_or(TShortcutSlot::Primary), std::string());
    Refresh();
    return true;
  default:
    return QDialog::eventFilter(watched, event);
  }
}

void TfrmShortcutEditor::Refresh() {
  for (size_t row = 0; row < fItems.size(); ++row) {
    QTreeWidgetItem* item = fItems[row];
    // Set and category rows have no shortcut cells, so they are skipped.
    if (!fEditor.IsEditable(row)) {
      continue;
    }
    item->setText(PrimaryColumn,
                  QString::fromStdString(fEditor.Shortcut(row, TShortcutSlot::Primary)));
    item->setText(SecondaryColumn,
                  QString::fromStdString(fEditor.Shortcut(row, TShortcutSlot::Secondary)));
    const QString conflict = QString::fromStdString(fEditor.ConflictText(row));
    for (int column : {ActionColumn, PrimaryColumn, SecondaryColumn}) {
      item->setToolTip(column, conflict);
      // An empty QVariant resets the foreground, so a row whose conflict is gone loses its red.
      item->setData(column, Qt::ForegroundRole,
                    fEditor.IsConflicting(row) ? QVariant(QBrush(Qt::red)) : QVariant());
    }
  }
  ShowCurrent();
}

bool EditShortcuts(QWidget* parent, TSettingsStore& store) {
  TActionShortcuts& shortcuts = ProgramShortcuts();
  // The same snapshot is passed to the dialog and to Apply, so the new shortcuts go to exactly the
  // actions the dialog showed. The store is written only on OK.
  const TShownShortcuts shown = shortcuts.Shown();
  TfrmShortcutEditor dialog(shown, parent);
  if (dialog.exec() != QDialog::Accepted) {
    return false;
  }
  shortcuts.Apply(shown, dialog.Editor().Sets(), store);
  return true;
}

} // namespace qs
