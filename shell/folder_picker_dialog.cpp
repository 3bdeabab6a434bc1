// shell/folder_picker_dialog.cpp: the folder tree of the picker and its answer.
#include "shell/folder_picker_dialog.h"

#include "model/folder.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <functional>

namespace qs {
namespace {

// The role under which each item keeps its TFolder pointer, so Folder() can map the current item
// back to its folder.
constexpr int kFolderRole = Qt::UserRole + 1;

} // namespace

// The tree holds raw pointers to root and its subfolders, so they must outlive the dialog and its
// answer.
TFolderPickerDialog::TFolderPickerDialog(const QString& prompt, TFolder& root, TFolder* current,
                                         QWidget* parent)
    : QDialog(parent), fFolders(new QTreeWidget) {
  setObjectName("FolderPicker");
  setWindowTitle(tr("Select Folder"));
  auto* layout = new QVBoxLayout(this);
  auto* label = new QLabel(prompt);
  label->setWordWrap(true);
  layout->addWidget(label);
  fFolders->setObjectName("Folders");
  fFolders->setHeaderHidden(true);
  layout->addWidget(fFolders, 1);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
  layout->addWidget(buttons);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  connect(fFolders, &QTreeWidget::itemDoubleClicked, this, &QDialog::accept);

  QTreeWidgetItem* selected = nullptr;
  // add is recursive, so it is a std::function that captures itself by reference. It makes one
  // item per folder under parentItem, or at the top when parentItem is null.
  const std::function<void(TFolder&, QTreeWidgetItem*)> add = [&](TFolder& folder,
                                                                  QTreeWidgetItem* parentItem) {
    auto* item =
        parentItem == nullptr ? new QTreeWidgetItem(fFolders) : new QTreeWidgetItem(parentItem);
    item->setText(0, QString::fromStdString(folder.Name));
    item->setData(0, kFolderRole, QVariant::fromValue(static_cast<void*>(&folder)));
    // The first item made (root) is chosen until the item of current turns up, so an unknown
    // current leaves root selected.
    if (&folder == current || selected == nullptr) {
      selected = item;
    }
    for (size_t i = 0; i < folder.Children().Count(); ++i) {
      auto* child = dynamic_cast<TFolder*>(folder.Children().At(i));
      // Only children whose ClassIdent is exactly "Folder" are listed, along with their own
      // subfolders.
      if (child != nullptr && child->ClassIdent() == "Folder") {
        add(*child, item);
      }
    }
    // The root is always expanded; deeper folders keep their saved Expanded state.
    item->setExpanded(parentItem == nullptr || folder.Expanded);
  };
  add(root, nullptr);
  fFolders->setCurrentItem(selected);
  fFolders->scrollToItem(selected);
  // OK is usable only while an item is current, so accept never returns an empty choice from a
  // selected tree.
  buttons->button(QDialogButtonBox::Ok)->setEnabled(selected != nullptr);
  connect(fFolders, &QTreeWidget::currentItemChanged, this, [buttons](QTreeWidgetItem* item) {
    buttons->button(QDialogButtonBox::Ok)->setEnabled(item != nullptr);
  });
  resize(360, 420);
}

// Returns null when nothing is current, for example after exec was cancelled with no selection.
TFolder* TFolderPickerDialog::Folder() const {
  const QTreeWidgetItem* item = fFolders->currentItem();
  return item != nullptr ? static_cast<TFolder*>(item->data(0, kFolderRole).value<void*>())
                         : nullptr;
}

TFolder* TFolderPickerDialog::PickFolder(QWidget* parent, const QString& prompt, TFolder& root,
                                         TFolder* current) {
  TFolderPickerDialog dialog(prompt, root, current, parent);
  return dialog.exec() == QDialog::Accepted ? dialog.Folder() : nullptr;
}

} // namespace qs
