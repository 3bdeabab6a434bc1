// shell/manage_columns_dialog.cpp: the "Manage Columns Settings" window (see
// manage_columns_dialog.h).
#include "shell/manage_columns_dialog.h"

#include "forms/columns_settings_list.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace qs {

// Whitespace-only input counts as blank, and the returned name is trimmed, so "  Wide " comes back
// as "Wide".
std::optional<QString> AskNameBox(QWidget* parent, const QString& title, const QString& text) {
  bool ok = false;
  const QString name =
      QInputDialog::getText(parent, title, QObject::tr("Name:"), QLineEdit::Normal, text, &ok);
  if (!ok || name.trimmed().isEmpty()) {
    return std::nullopt;
  }
  return name.trimmed();
}

TfrmManageColumns::TfrmManageColumns(TColumnsSettingsList& sets, std::vector<TFolder*> roots,
                                     QWidget* owner)
    : QDialog(owner), fSets(sets), fRoots(std::move(roots)), fList(new QListWidget),
      fRename(new QPushButton(tr("Rename"))), fDelete(new QPushButton(tr("Delete"))) {
  setObjectName(QStringLiteral("frmManageColumns"));
  setWindowTitle(tr("Manage Columns Settings"));
  // AskName gets its default here, so a replacement assigned after construction is used by the
  // next Rename.
  AskName = [this](const QString& name) {
    return AskNameBox(this, tr("New Name"), name);
  };
  fList->setObjectName(QStringLiteral("Sets"));
  fRename->setObjectName(QStringLiteral("Rename"));
  fDelete->setObjectName(QStringLiteral("Delete"));

  auto* side = new QVBoxLayout;
  side->addWidget(fRename);
  side->addWidget(fDelete);
  side->addStretch();
  auto* body = new QHBoxLayout;
  body->addWidget(fList, 1);
  body->addLayout(side);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(body, 1);
  layout->addWidget(buttons);
  resize(360, 260);

  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  connect(fRename, &QPushButton::clicked, this, &TfrmManageColumns::Rename);
  connect(fDelete, &QPushButton::clicked, this, &TfrmManageColumns::Delete);
  // Both buttons follow the selection; a row of -1 (empty list or no selection) disables them.
  connect(fList, &QListWidget::currentRowChanged, this, [this](int row) {
    fRename->setEnabled(row >= 0);
    fDelete->setEnabled(row >= 0);
  });
  FillList();
  // Selecting row 0 enables the buttons at once; with no named sets the row stays -1 and both stay
  // disabled.
  fList->setCurrentRow(fList->count() > 0 ? 0 : -1);
}

// The list is rebuilt in Named() order, which Rename and Delete rely on to map a row back to its
// set. The old row is clamped to the new count: deleting row 2 of 3 leaves 2 items, so min(2, 1)
// selects the new last row.
void TfrmManageColumns::FillList() {
  const int row = fList->currentRow();
  fList->clear();
  for (const TColumnsSettings& set : fSets.Named()) {
    fList->addItem(QString::fromStdString(set.Name));
  }
  fList->setCurrentRow(std::min(row, fList->count() - 1));
  fRename->setEnabled(fList->currentRow() >= 0);
  fDelete->setEnabled(fList->currentRow() >= 0);
}

void TfrmManageColumns::Rename() {
  const int row = fList->currentRow();
  // Rejects no selection and a row beyond Named(), so the index below stays in range.
  if (row < 0 || static_cast<size_t>(row) >= fSets.Named().size()) {
    return;
  }
  // A copy, so the Guid and the shown name do not depend on the list after the input box.
  const TColumnsSettings set = fSets.Named()[static_cast<size_t>(row)];
  const std::optional<QString> name = AskName(QString::fromStdString(set.Name));
  if (name) {
    // The set is found by its Guid, not by row; FillList then keeps the same row selected.
    fSets.Rename(set.Guid, name->toStdString());
    FillList();
  }
}

void TfrmManageColumns::Delete() {
  const int row = fList->currentRow();
  if (row < 0 || static_cast<size_t>(row) >= fSets.Named().size()) {
    return;
  }
  const TGuid guid = fSets.Named()[static_cast<size_t>(row)].Guid; // a copy: the set goes
  fSets.Delete(guid, fRoots);
  // The refill clamps the selection, so the next set (or the new last one) becomes current.
  FillList();
}

} // namespace qs
