// shell/preferences_dialog.cpp: the preferences window (see preferences_dialog.h), laid out
// from the rows of the window's table.
#include "shell/preferences_dialog.h"
#include "shell/colour_values.h"

#include "forms/preferences_form.h"
#include "foundation/base/notifier.h"
#include "foundation/base/program_paths.h"
#include "presentation/page_file.h"
#include "session/application_session.h"
#include "settings/settings_store.h"
#include "settings/system_environment.h"
#include "shell/category_pages.h"
#include "shell/window_placement.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFontDatabase>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPixmap>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QUrl>
#include <QVBoxLayout>

namespace qs {

namespace {

using K = TPreferenceControlKind;

// RestorePlacement and SavePlacement must use the same key, or the saved size and position are not
// found again.
constexpr char kWindowName[] = "PreferencesForm";

QString Text(const std::string& text) {
  return QString::fromStdString(text);
}

// A new store on the program's store file is opened for each save, so Apply always starts from
// what is on disk.
TSettingsStore ProgramSettingsStore() {
  return TSettingsStore(ProgramStoreLocation().File);
}

std::filesystem::path StylesFolder() {
  return ProgramDataFolder() / "Templates" / "Styles";
}

// Any failure to list the styles folder gives an empty list: the Style combo box then has no
// items, but the dialog still opens.
std::vector<std::string> Styles() {
  try {
    return ViewStyles(StylesFolder());
  } catch (const std::exception&) {
    return {}; // no styles folder: the list is empty
  }
}

// Only the file's stem is shown, so "Themes/Night.xsl" appears as "Night"; the index into the
// list, not the name, goes back to the form.
QString StyleName(const std::string& file) {
  return Text(std::filesystem::path(file).stem().string());
}

// Zero margins let a field's holder line up with the other fields of the form layout.
QHBoxLayout* RowLayout(QWidget* row) {
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  return layout;
}

} // namespace

// fForm is made before any page is built, because BuildField reads fForm->Styles() for the Style
// row; fPages gets its parent when the layout below takes it.
TPreferencesDialog::TPreferencesDialog(TApplicationSession& session, QWidget* owner)
    : QDialog(owner), fSession(session),
      fForm(std::make_unique<TPreferencesForm>(session.Settings(), Styles())),
      fPages(new TCategoryPages) {
  setObjectName(QStringLiteral("PreferencesDialog"));
  setWindowTitle(tr("Preferences"));
  ShowError = [this](const QString& caption, const QString& text) {
    QMessageBox::warning(this, caption, text);
  };

  // Each page collects the rows of TPreferencesForm::Controls whose Page is this page's name.
  for (const std::string& page : TPreferencesForm::Pages()) {
    fPages->AddPage(Text(page), BuildPage(page));
  }

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel |
                                       QDialogButtonBox::Apply);
  connect(buttons, &QDialogButtonBox::accepted, this, &TPreferencesDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &TPreferencesDialog::reject);
  // Apply keeps the window open; a refusal has already been shown by Apply itself, so the result
  // is dropped here.
  connect(buttons->button(QDialogButtonBox::Apply), &QPushButton::clicked, this,
          [this] { Apply(); });

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(fPages, 1);
  layout->addWidget(buttons);

  // An empty data folder setting stands for the folder in use.
  Field(TPreference::Database)
      ->findChild<QLineEdit*>()
      ->setPlaceholderText(QString::fromStdString(session.DataFolder().string()));
  // The values go in only after every page is built, since ShowValues finds each row's control
  // with fFields.at and the placeholder above needs the Database field to exist.
  ShowValues();
  RestorePlacement(*this, kWindowName, QSize(800, 660));
}

TPreferencesDialog::~TPreferencesDialog() = default;

// Rows are taken in table order; each change of group opens a new group box, so groups A, A, B
// give two boxes and A, B, A three. The finished page is wrapped in a scroll area.
QWidget* TPreferencesDialog::BuildPage(const std::string& page) {
  auto* content = new QWidget;
  auto* layout = new QVBoxLayout(content);
  QFormLayout* form = nullptr;
  QHBoxLayout* lastRow = nullptr;
  std::string group;
  for (const TPreferenceControl& row : TPreferencesForm::Controls()) {
    if (row.Page != page) {
      continue;
    }
    // form is null for the first row of the page, so that row always opens a box even when its
    // group name equals the empty starting value.
    if (form == nullptr || row.Group != group) {
      group = row.Group;
      auto* box = new QGroupBox(tr(row.Group));
      form = new QFormLayout(box);
      form->setFieldGrowthPolicy(QFormLayout::ExpandingFieldsGrow);
      form->setVerticalSpacing(4);
      layout->addWidget(box);
    }
    QWidget* field = BuildField(row);
    field->setObjectName(QString::fromLatin1(Describe(row.Id).Ident));
    if (row.Hint != nullptr) {
      field->setToolTip(tr(row.Hint));
    }
    // fFields keeps one control per preference; Field, ShowValues, Take and ShowEnabling all look
    // controls up here.
    fFields[row.Id] = field;
    QLabel* label = nullptr;
    // A check box carries its caption itself, and an empty caption gets no label; the buddy lets
    // the label's shortcut focus the field, and fRows makes the label follow the field's enabled
    // state.
    if (row.Kind != K::Check && row.Caption[0] != '\0') {
      label = new QLabel(tr(row.Caption));
      label->setBuddy(field);
      fRows.emplace(row.Id, label);
    }
    // An inline row joins the line before it. Each line ends with a stretch, so inserting at
    // count() - 1 keeps the stretch last: [field, stretch] becomes [field, label, stretch], then
    // [field, label, field2, stretch]. An inline first row has no line to join and gets its own.
    if (row.Inline && lastRow != nullptr) {
      if (label != nullptr) {
        lastRow->insertWidget(lastRow->count() - 1, label);
      }
      lastRow->insertWidget(lastRow->count() - 1, field);
    } else {
      // Lines of text take the room there is; the others keep their size.
      const bool grows = row.Kind != K::Number && row.Kind != K::Check && row.Kind != K::Choice &&
                         row.Kind != K::Colour;
      auto* line = new QWidget;
      lastRow = RowLayout(line);
      lastRow->addWidget(field, grows ? 1 : 0);
      lastRow->addStretch();
      // A check box spans both columns; a row without a label gets empty label text so its field
      // stays in the field column.
      if (row.Kind == K::Check) {
        form->addRow(line);
      } else if (label != nullptr) {
        form->addRow(label, line);
      } else {
        form->addRow(QString(), line);
      }
    }
    // The unit goes after the field on the same line, before the stretch, and is enabled and
    // disabled with it.
    if (row.Kind == K::Number && row.Unit != nullptr) {
      auto* unit = new QLabel(tr(row.Unit));
      lastRow->insertWidget(lastRow->count() - 1, unit);
      fRows.emplace(row.Id, unit);
    }
  }
  // The stretch keeps the group boxes at the top; a resizable scroll area lets the content fill
  // the width and scroll when it is taller than the window.
  layout->addStretch();
  auto* scroll = new QScrollArea;
  scroll->setWidget(content);
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  return scroll;
}

// Every control calls Take(id) when the user changes it. Some kinds return a holder widget with
// the control inside, which ShowValues and Take reach with findChild.
QWidget* TPreferencesDialog::BuildField(const TPreferenceControl& row) {
  const TPreference id = row.Id;
  switch (row.Kind) {
  case K::Check: {
    auto* box = new QCheckBox(tr(row.Caption));
    connect(box, &QCheckBox::toggled, this, [this, id] { Take(id); });
    return box;
  }
  case K::Number:
  case K::Text:
  case K::Password: {
    auto* edit = new QLineEdit;
    if (row.Kind == K::Number) {
      // Numbers whose maximum is above 99999 need six digits or more, so they get 90 pixels
      // instead of 60.
      edit->setMaximumWidth(row.Max > 99999 ? 90 : 60);
    } else if (row.Kind == K::Password) {
      edit->setEchoMode(QLineEdit::Password);
    }
    // textEdited fires only for typing, not for setText, so ShowValues does not feed its own
    // values back.
    connect(edit, &QLineEdit::textEdited, this, [this, id] { Take(id); });
    return edit;
  }
  case K::Choice: {
    auto* combo = new QComboBox;
    for (const std::string& choice : row.Choices) {
      combo->addItem(tr(choice.c_str()));
    }
    // currentIndexChanged also fires for setCurrentIndex in ShowValues; the fShowing flag in Take
    // ignores those.
    connect(combo, &QComboBox::currentIndexChanged, this, [this, id] { Take(id); });
    return combo;
  }
  case K::Font: {
    auto* combo = new QComboBox;
    combo->setEditable(true);
    combo->addItems(QFontDatabase::families());
    // NoInsert keeps a typed family name out of the list; the typed text still reaches the form
    // through editTextChanged.
    combo->setInsertPolicy(QComboBox::NoInsert);
    connect(combo, &QComboBox::editTextChanged, this, [this, id] { Take(id); });
    return combo;
  }
  case K::Style: {
    auto* combo = new QComboBox;
    for (const std::string& style : fForm->Styles()) {
      combo->addItem(StyleName(style));
    }
    connect(combo, &QComboBox::currentIndexChanged, this, [this, id] { Take(id); });
    auto* open = new QPushButton(tr("Open Styles Folder"));
    connect(open, &QPushButton::clicked, this, [] {
      QDesktopServices::openUrl(
          QUrl::fromLocalFile(QString::fromStdString(StylesFolder().string())));
    });
    auto* holder = new QWidget;
    QHBoxLayout* layout = RowLayout(holder);
    layout->addWidget(combo, 1);
    layout->addWidget(open);
    // The holder stands for the field; the combo box takes the focus.
    holder->setFocusProxy(combo);
    return holder;
  }
  case K::Folder:
  case K::File: {
    auto* edit = new QLineEdit;
    connect(edit, &QLineEdit::textEdited, this, [this, id] { Take(id); });
    auto* browse = new QPushButton(tr("Browse..."));
    const bool folder = row.Kind == K::Folder;
    // The chooser starts at the field's current text; a cancelled chooser returns an empty string
    // and leaves the field alone. setText does not emit textEdited, so Take is called here.
    connect(browse, &QPushButton::clicked, this, [this, edit, folder, id] {
      const QString chosen = folder ? QFileDialog::getExistingDirectory(this, {}, edit->text())
                                    : QFileDialog::getOpenFileName(this, {}, edit->text());
      if (!chosen.isEmpty()) {
        edit->setText(chosen);
        Take(id);
      }
    });
    auto* holder = new QWidget;
    QHBoxLayout* layout = RowLayout(holder);
    layout->addWidget(edit, 1);
    layout->addWidget(browse);
    holder->setFocusProxy(edit);
    return holder;
  }
  case K::Colour: {
    auto* choose = new QPushButton(tr("Choose..."));
    choose->setIconSize(QSize(32, 14));
    // The dialog starts at the current colour, resolved against this window's palette, with the
    // caption minus its colon as title ("Text colour:" gives "Text colour"). Cancel returns an
    // invalid colour and changes nothing.
    connect(choose, &QPushButton::clicked, this, [this, choose, id] {
      const QColor chosen = QColorDialog::getColor(
          ColourOf(fForm->Choice(id), palette()), this,
          tr(TPreferencesForm::Control(id).Caption).remove(QLatin1Char(':')));
      if (chosen.isValid()) {
        fForm->SetChoice(id, ColourValueOf(chosen));
        ShowColour(choose, id);
      }
    });
    // Default writes the form's default colour for this preference and redraws the swatch.
    auto* reset = new QPushButton(tr("Default"));
    connect(reset, &QPushButton::clicked, this, [this, choose, id] {
      fForm->SetChoice(id, TPreferencesForm::DefaultColour(id));
      ShowColour(choose, id);
    });
    auto* holder = new QWidget;
    QHBoxLayout* layout = RowLayout(holder);
    layout->addWidget(choose);
    layout->addWidget(reset);
    holder->setFocusProxy(choose);
    return holder;
  }
  case K::Bits: {
    auto* holder = new QWidget;
    auto* grid = new QGridLayout(holder);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(4);
    const int perLine = 12;
    for (size_t bit = 0; bit < row.Choices.size(); ++bit) {
      auto* box = new QCheckBox(tr(row.Choices[bit].c_str()));
      grid->addWidget(box, static_cast<int>(bit) / perLine, static_cast<int>(bit) % perLine);
      connect(box, &QCheckBox::toggled, this, [this, id] { Take(id); });
    }
    // Column 12 is past the last box, so its stretch takes the spare width.
    grid->setColumnStretch(perLine, 1); // the boxes stand together at the left
    return holder;
  }
  }
  // Reached only for a kind the switch does not handle; such a row shows an empty widget.
  return new QWidget;
}

// nullptr for a preference with no control on any page.
QWidget* TPreferencesDialog::Field(TPreference id) const {
  const auto found = fFields.find(id);
  return found != fFields.end() ? found->second : nullptr;
}

void TPreferencesDialog::ShowValues() {
  // fShowing makes Take ignore the signals that setting the controls sends, so the form is not
  // rewritten with the values it just gave.
  fShowing = true;
  for (const TPreferenceControl& row : TPreferencesForm::Controls()) {
    // The static_casts below rely on BuildField having made the control type that belongs to each
    // kind.
    QWidget* field = fFields.at(row.Id);
    switch (row.Kind) {
    case K::Check:
      static_cast<QCheckBox*>(field)->setChecked(fForm->Checked(row.Id));
      break;
    case K::Number:
    case K::Text:
    case K::Password:
      static_cast<QLineEdit*>(field)->setText(Text(fForm->Text(row.Id)));
      break;
    case K::Choice:
      static_cast<QComboBox*>(field)->setCurrentIndex(fForm->Choice(row.Id));
      break;
    case K::Font:
      static_cast<QComboBox*>(field)->setEditText(Text(fForm->Text(row.Id)));
      break;
    case K::Style:
      field->findChild<QComboBox*>()->setCurrentIndex(fForm->StyleIndex());
      break;
    case K::Folder:
    case K::File:
      field->findChild<QLineEdit*>()->setText(Text(fForm->Text(row.Id)));
      break;
    case K::Bits: {
      // findChildren returns the boxes in the order they were made, which is bit order.
      const QList<QCheckBox*> boxes = field->findChildren<QCheckBox*>();
      for (qsizetype bit = 0; bit < boxes.size(); ++bit) {
        // Box n is ticked when bit n of the stored value is set: 5 (binary 101) ticks boxes 0 and
        // 2.
        boxes[bit]->setChecked((fForm->Choice(row.Id) >> bit & 1) != 0);
      }
      break;
    }
    case K::Colour:
      ShowColour(field->findChild<QPushButton*>(), row.Id);
      break;
    }
  }
  fShowing = false;
  ShowEnabling();
}

void TPreferencesDialog::ShowColour(QPushButton* button, TPreference id) {
  // The swatch has the button's icon size, 32 by 14, filled with the colour the form holds.
  QPixmap swatch(button->iconSize());
  swatch.fill(ColourOf(fForm->Choice(id), palette()));
  button->setIcon(QIcon(swatch));
}

// Each field, and every label, unit or button filed under its id in fRows, takes the form's
// enabled state for that preference.
void TPreferencesDialog::ShowEnabling() {
  for (const auto& [id, field] : fFields) {
    const bool enabled = fForm->Enabled(id);
    field->setEnabled(enabled);
    const auto [first, last] = fRows.equal_range(id);
    for (auto row = first; row != last; ++row) {
      row->second->setEnabled(enabled);
    }
  }
}

// Copies one control's value into the form, then refreshes enabling, since one preference can
// switch others on or off.
void TPreferencesDialog::Take(TPreference id) {
  if (fShowing) {
    return;
  }
  QWidget* field = fFields.at(id);
  switch (TPreferencesForm::Control(id).Kind) {
  case K::Check:
    fForm->SetChecked(id, static_cast<QCheckBox*>(field)->isChecked());
    break;
  case K::Number:
  case K::Text:
  case K::Password:
    fForm->SetText(id, static_cast<QLineEdit*>(field)->text().toStdString());
    break;
  case K::Choice:
    fForm->SetChoice(id, static_cast<QComboBox*>(field)->currentIndex());
    break;
  case K::Font:
    fForm->SetText(id, static_cast<QComboBox*>(field)->currentText().toStdString());
    break;
  case K::Style:
    fForm->SetStyleIndex(field->findChild<QComboBox*>()->currentIndex());
    break;
  case K::Folder:
  case K::File:
    fForm->SetText(id, field->findChild<QLineEdit*>()->text().toStdString());
    break;
  case K::Bits: {
    int32_t mask = 0;
    const QList<QCheckBox*> boxes = field->findChildren<QCheckBox*>();
    for (qsizetype bit = 0; bit < boxes.size(); ++bit) {
      // The mask sets bit n for each ticked box n: boxes 0 and 3 ticked give 1 | 8 = 9.
      mask |= boxes[bit]->isChecked() ? int32_t{1} << bit : 0;
    }
    fForm->SetChoice(id, mask);
    break;
  }
  case K::Colour: // the buttons set the form themselves
    break;
  }
  ShowEnabling();
}

void TPreferencesDialog::ShowPage(const QString& name) {
  fPages->ShowPage(name);
}

QString TPreferencesDialog::CurrentPage() const {
  return fPages->CurrentPage();
}

// The form checks its values into a copy of the settings in force; a refusal names the page,
// message and field to show. The field's own line edit or its focus proxy gets its text selected.
bool TPreferencesDialog::Apply() {
  TConfiguration settings = fSession.Settings();
  if (const auto error = fForm->Accept(settings)) {
    ShowPage(Text(error->Page));
    ShowError(windowTitle(), Text(error->Message));
    QWidget* field = Field(error->Field);
    field->setFocus();
    if (auto* edit = qobject_cast<QLineEdit*>(field->focusProxy() ? field->focusProxy() : field)) {
      edit->selectAll();
    }
    return false;
  }
  // The settings are saved before they are put in force, so a failed save leaves the session
  // unchanged.
  try {
    TSettingsStore store = ProgramSettingsStore();
    SaveSettings(store, settings);
    store.Save();
  } catch (const std::exception& failure) {
    // Nothing is put in force that would be lost at the next start.
    ShowError(tr("Error"), QString::fromUtf8(failure.what()));
    return false;
  }
  // Compared with the session settings before ApplySettings replaces them: a change to any of the
  // five Hide settings asks the window for a rebuild.
  const bool rebuild = settings.HideOutgoing() != fSession.Settings().HideOutgoing() ||
                       settings.HideBlogs() != fSession.Settings().HideBlogs() ||
                       settings.HideSearches() != fSession.Settings().HideSearches() ||
                       settings.HideFavourites() != fSession.Settings().HideFavourites() ||
                       settings.HideRecycler() != fSession.Settings().HideRecycler();
  fSession.ApplySettings(settings);
  // The third argument is 1 for a rebuild and 0 otherwise; without a window no message is sent.
  if (INotifier* window = fSession.Window()) {
    window->Send(msg::kApplySettings, 0, rebuild ? 1 : 0);
  }
  // The window now shows the settings in force; a later Apply starts from them.
  fForm = std::make_unique<TPreferencesForm>(fSession.Settings(), fForm->Styles());
  ShowValues();
  return true;
}

void TPreferencesDialog::accept() {
  if (Apply()) {
    QDialog::accept();
  }
}

// done runs for OK, Cancel and closing alike, so the placement is saved however the window closes.
void TPreferencesDialog::done(int result) {
  SavePlacement(*this, kWindowName);
  QDialog::done(result);
}

TPreferencesDialog* OpenPreferences(QWidget* owner, TApplicationSession& session,
                                    const QString& page) {
  // An open dialog among owner's children is reused; WA_DeleteOnClose deletes a closed one, so the
  // next call builds a fresh dialog from the current settings.
  auto* dialog = owner != nullptr ? owner->findChild<TPreferencesDialog*>() : nullptr;
  if (dialog == nullptr) {
    dialog = new TPreferencesDialog(session, owner);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
  }
  if (!page.isEmpty()) {
    dialog->ShowPage(page);
  }
  // open() shows the dialog window-modal and returns at once; raise and activateWindow bring a
  // dialog that is already open to the front.
  dialog->open();
  dialog->raise();
  dialog->activateWindow();
  return dialog;
}

} // namespace qs
