// shell/color_groups_dialog.cpp: the "Color groups" window (see color_groups_dialog.h).
#include "shell/color_groups_dialog.h"
#include "shell/colour_values.h"

#include "shell/window_placement.h"

#include <QButtonGroup>
#include <QColorDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace qs {
TfrmColorGroups::TfrmColorGroups(const TColorGroups& groups, QWidget* owner)
    : QDialog(owner), fEditor(groups) {
  setObjectName(QStringLiteral("frmColorGroups"));
  setWindowTitle(tr(TColorGroupsEditor::kCaption));
  AskName = [this](const QString& suggested) {
    bool ok = false;
    const QString name = QInputDialog::getText(this, tr(TColorGroupsEditor::kNewTitle),
                                               tr(TColorGroupsEditor::kNewPrompt),
                                               QLineEdit::Normal, suggested, &ok);
    // A cancelled prompt returns an empty string, which Add takes as giving up.
    return ok ? name : QString();
  };
  ChooseColor = [this](const QColor& current) {
    return QColorDialog::getColor(current, this, tr("Color"));
  };
  ShowError = [this](const QString& text) {
    QMessageBox::critical(this, tr("Error"), text);
  };

  fList = new QListWidget;
  fList->setObjectName(QStringLiteral("Groups"));
  auto* add = new QPushButton(tr("&Add..."));
  add->setObjectName(QStringLiteral("Add"));
  fRemove = new QPushButton(tr("&Remove..."));
  fRemove->setObjectName(QStringLiteral("Remove"));

  fProperties = new QGroupBox(tr("Properties"));
  fName = new QLabel;
  fName->setObjectName(QStringLiteral("Name"));
  fColor = new QPushButton;
  fColor->setObjectName(QStringLiteral("Color"));
  fColor->setMinimumWidth(90);
  fKind = new QButtonGroup(this);
  auto* foreground = new QRadioButton(tr("Foreground"));
  auto* background = new QRadioButton(tr("Background"));
  // The button ids are the TColorGroupKind values, so idClicked's id casts straight back to a
  // kind, and Refresh finds the button by the shown kind.
  fKind->addButton(foreground, static_cast<int>(TColorGroupKind::Foreground));
  fKind->addButton(background, static_cast<int>(TColorGroupKind::Background));
  auto* displayAs = new QGroupBox(tr(" Display as "));
  auto* kindLayout = new QVBoxLayout(displayAs);
  kindLayout->addWidget(foreground);
  kindLayout->addWidget(background);
  auto* form = new QFormLayout(fProperties);
  form->addRow(tr("Name:"), fName);
  form->addRow(tr("Color:"), fColor);
  form->addRow(displayAs);
  // fNoSelection takes the place of the Properties box; Refresh shows exactly one of the two,
  // following PropertiesVisible.
  fNoSelection = new QLabel(tr(TColorGroupsEditor::kNoSelection));
  fNoSelection->setAlignment(Qt::AlignCenter);

  auto* listButtons = new QHBoxLayout;
  listButtons->addWidget(add);
  listButtons->addWidget(fRemove);
  listButtons->addStretch();
  auto* left = new QVBoxLayout;
  left->addWidget(fList, 1);
  left->addLayout(listButtons);
  auto* right = new QVBoxLayout;
  right->addWidget(fProperties);
  right->addWidget(fNoSelection);
  right->addStretch();
  auto* body = new QHBoxLayout;
  body->addLayout(left, 1);
  body->addLayout(right, 1);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(body, 1);
  layout->addWidget(buttons);
  RestorePlacement(*this, "ColorGroups", QSize(460, 300));

  connect(buttons, &QDialogButtonBox::accepted, this, &TfrmColorGroups::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &TfrmColorGroups::reject);
  connect(add, &QPushButton::clicked, this, &TfrmColorGroups::Add);
  connect(fRemove, &QPushButton::clicked, this, [this] {
    fEditor.Remove();
    Refresh();
  });
  // Refresh clears and refills the list, which also fires currentRowChanged; fRefreshing skips
  // those calls so the editor's selection is not overwritten. Row -1 means no row and becomes
  // nullopt.
  connect(fList, &QListWidget::currentRowChanged, this, [this](int row) {
    if (!fRefreshing) {
      fEditor.Select(row >= 0 ? std::optional<size_t>(static_cast<size_t>(row)) : std::nullopt);
      Refresh();
    }
  });
  connect(fColor, &QPushButton::clicked, this, [this] {
    const QColor chosen = ChooseColor(ColourOf(fEditor.ShownColor, palette()));
    // An invalid colour, which the colour dialog returns when cancelled, leaves ShownColor as it
    // was. Otherwise only the button is repainted and the list is not rebuilt.
    if (chosen.isValid()) {
      fEditor.ShownColor = ColourValueOf(chosen);
      ShowColor();
    }
  });
  connect(fKind, &QButtonGroup::idClicked, this,
          [this](int id) { fEditor.ShownKind = static_cast<TColorGroupKind>(id); });
  Refresh();
}

// Add keeps asking until a name is accepted or the prompt is cancelled. A refused name shows the
// editor's reason, and the prompt then reopens filled with that name so it can be corrected.
void TfrmColorGroups::Add() {
  QString name = tr(TColorGroupsEditor::kDefaultName);
  for (;;) {
    name = AskName(name);
    if (name.isEmpty()) {
      return;
    }
    const auto refused = fEditor.Add(name.toStdString());
    if (!refused) {
      Refresh();
      return;
    }
    ShowError(QString::fromStdString(*refused));
  }
}

void TfrmColorGroups::accept() {
  // The editor commits its changes before QDialog::accept closes the window.
  fEditor.Accept();
  QDialog::accept();
}

void TfrmColorGroups::done(int result) {
  // Both OK and Cancel end in done, so the placement is saved either way.
  SavePlacement(*this, "ColorGroups");
  QDialog::done(result);
}

void TfrmColorGroups::Refresh() {
  fRefreshing = true;
  fList->clear();
  for (const TColorGroup& group : fEditor.Groups()) {
    fList->addItem(QString::fromStdString(group.Name));
  }
  const auto selected = fEditor.Selected();
  fList->setCurrentRow(selected ? static_cast<int>(*selected) : -1);
  fProperties->setVisible(fEditor.PropertiesVisible());
  fNoSelection->setVisible(!fEditor.PropertiesVisible());
  fRemove->setEnabled(fEditor.RemoveEnabled());
  fName->setText(QString::fromStdString(fEditor.SelectedName()));
  fKind->button(static_cast<int>(fEditor.ShownKind))->setChecked(true);
  ShowColor();
  fRefreshing = false;
}

void TfrmColorGroups::ShowColor() {
  const QColor color = ColourOf(fEditor.ShownColor, palette());
  fColor->setText(color.name());
  // The text is white on a colour whose lightness is below 128 and black otherwise; for example,
  // #000080 has a lightness of 64, so its text is white.
  fColor->setStyleSheet(QStringLiteral("background-color: %1; color: %2")
                            .arg(color.name(), color.lightness() < 128 ? QStringLiteral("white")
                                                                       : QStringLiteral("black")));
}

} // namespace qs
