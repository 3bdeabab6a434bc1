// shell/columns_dialog.cpp: the "Columns" window (see columns_dialog.h).
#include "shell/columns_dialog.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace qs {

TfrmColumns::TfrmColumns(std::vector<THeaderSection> sections, QStringList captions, QWidget* owner)
    : QDialog(owner), fEditor(std::move(sections)), fCaptions(std::move(captions)),
      fList(new QListWidget), fWidth(new QLineEdit), fUp(new QPushButton(tr("Move up"))),
      fDown(new QPushButton(tr("Move down"))) {
  setObjectName(QStringLiteral("frmColumns"));
  setWindowTitle(tr(TColumnsEditor::kCaption));
  fList->setObjectName(QStringLiteral("Sections"));
  fWidth->setObjectName(QStringLiteral("Width"));
  fWidth->setMaximumWidth(70);
  fUp->setObjectName(QStringLiteral("MoveUp"));
  fDown->setObjectName(QStringLiteral("MoveDown"));

  auto* prompt = new QLabel(tr(TColumnsEditor::kPrompt));
  prompt->setWordWrap(true);
  auto* moves = new QVBoxLayout;
  moves->addWidget(fUp);
  moves->addWidget(fDown);
  moves->addStretch();
  auto* body = new QHBoxLayout;
  body->addWidget(fList, 1);
  body->addLayout(moves);
  auto* width = new QHBoxLayout;
  width->addWidget(new QLabel(tr(TColumnsEditor::kWidthBefore)));
  width->addWidget(fWidth);
  width->addWidget(new QLabel(tr(TColumnsEditor::kWidthAfter)));
  width->addStretch();
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(prompt);
  layout->addLayout(body, 1);
  layout->addLayout(width);
  layout->addWidget(buttons);
  resize(360, 380);

  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  // FillList clears and refills the list, which makes Qt emit currentRowChanged (for example -1 on
  // clear). The fRefreshing guard keeps those rows from reaching the editor. A row of -1 becomes
  // no selection.
  connect(fList, &QListWidget::currentRowChanged, this, [this](int row) {
    if (!fRefreshing) {
      fEditor.Select(row >= 0 ? std::optional<size_t>(static_cast<size_t>(row)) : std::nullopt);
      ShowSelected();
    }
  });
  // Setting check states in FillList or on double-click also emits itemChanged, and the guard
  // filters those out. The item's row is its position in display order, which is the editor's
  // index.
  connect(fList, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
    if (!fRefreshing) {
      fEditor.SetVisible(static_cast<size_t>(fList->row(item)), item->checkState() == Qt::Checked);
    }
  });
  // The editor decides the new visibility, and the check box is then set from Sections().
  // fRefreshing is held around setCheckState so itemChanged does not pass the same change to
  // SetVisible a second time.
  connect(fList, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
    const auto position = static_cast<size_t>(fList->row(item));
    fEditor.Toggle(position);
    fRefreshing = true;
    item->setCheckState(fEditor.Sections()[position].Visible ? Qt::Checked : Qt::Unchecked);
    fRefreshing = false;
  });
  // textEdited fires only for typing, not for the setText in ShowSelected, so this handler needs
  // no fRefreshing guard.
  connect(fWidth, &QLineEdit::textEdited, this,
          [this](const QString& text) { fEditor.WidthTyped(text.toStdString()); });
  // A move changes the order of the sections, so the whole list is rebuilt and the current row is
  // taken again from the editor's Selected().
  connect(fUp, &QPushButton::clicked, this, [this] {
    fEditor.MoveUp();
    FillList();
  });
  connect(fDown, &QPushButton::clicked, this, [this] {
    fEditor.MoveDown();
    FillList();
  });
  FillList();
}

void TfrmColumns::FillList() {
  fRefreshing = true;
  fList->clear();
  for (const THeaderSection& section : fEditor.Sections()) {
    // Captions are looked up by the section's Index, not by its position. An Index of 5 with only
    // 3 captions gives an empty caption instead of reading past the list.
    auto* item = new QListWidgetItem(section.Index < fCaptions.size() ? fCaptions[section.Index]
                                                                      : QString());
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(section.Visible ? Qt::Checked : Qt::Unchecked);
    fList->addItem(item);
  }
  // The current row is set while fRefreshing is still true, so the row handler does not feed it
  // back into Select. ShowSelected is called afterwards because that handler skipped it.
  fList->setCurrentRow(fEditor.Selected() ? static_cast<int>(*fEditor.Selected()) : -1);
  fRefreshing = false;
  ShowSelected();
}

void TfrmColumns::ShowSelected() {
  fWidth->setText(QString::fromStdString(fEditor.WidthText()));
  // With no selected section the width box is disabled, so textEdited cannot reach WidthTyped.
  fWidth->setEnabled(fEditor.Selected().has_value());
  fUp->setEnabled(fEditor.MoveUpEnabled());
  fDown->setEnabled(fEditor.MoveDownEnabled());
}

} // namespace qs
