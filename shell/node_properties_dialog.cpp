// shell/node_properties_dialog.cpp: the node properties window (see node_properties_dialog.h).
#include "shell/node_properties_dialog.h"

#include "forms/node_properties.h"
#include "model/node_item.h"
#include "session/application_session.h"
#include "shell/category_pages.h"
#include "shell/window_placement.h"
#include "storage/database.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace qs {

namespace {

// Converts the model's std::string values to QString for the controls.
QString Text(const std::string& text) {
  return QString::fromStdString(text);
}

// A check box that may show Grey offers the third state, so that the user can go back to
// "leave each node as it is".
void Show(QCheckBox* box, TCheckState state) {
  // Tristate is never turned off, so a box that once showed Grey keeps offering that state after
  // the user picks a value.
  if (state == TCheckState::Grey) {
    box->setTristate(true);
  }
  box->setCheckState(state == TCheckState::Grey      ? Qt::PartiallyChecked
                     : state == TCheckState::Checked ? Qt::Checked
                                                     : Qt::Unchecked);
}

// Any state other than partially checked or checked reads as Unchecked.
TCheckState StateOf(const QCheckBox* box) {
  switch (box->checkState()) {
  case Qt::PartiallyChecked:
    return TCheckState::Grey;
  case Qt::Checked:
    return TCheckState::Checked;
  default:
    return TCheckState::Unchecked;
  }
}

void Show(QLineEdit* edit, const std::string& text) {
  // Text is set only when it differs: Refresh runs after every keystroke, and setText would
  // otherwise move the cursor to the end while the user types.
  if (edit->text().toStdString() != text) {
    edit->setText(Text(text));
  }
}

// A narrow numeric edit whose object name lets findChild locate it.
QLineEdit* NumberEdit(const char* name) {
  auto* edit = new QLineEdit;
  edit->setObjectName(QString::fromLatin1(name));
  edit->setMaximumWidth(80);
  return edit;
}

// Places the widgets left to right with no margins; the trailing stretch keeps them at the left
// edge.
QWidget* Row(std::initializer_list<QWidget*> widgets) {
  auto* row = new QWidget;
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  for (QWidget* widget : widgets) {
    layout->addWidget(widget);
  }
  layout->addStretch();
  return row;
}

} // namespace

TNodePropertiesDialog::TNodePropertiesDialog(TApplicationSession& session,
                                             std::vector<TNodeItem*> nodes,
                                             const TColorGroups& colorGroups, QWidget* owner)
    : QDialog(owner), fSession(session), fColorGroups(colorGroups),
      fProperties(std::make_unique<TNodeProperties>(std::move(nodes))) {
  setObjectName(QStringLiteral("NodePropertiesDialog"));
  setWindowTitle(Text(fProperties->Caption()));
  ShowError = [this](const QString& caption, const QString& text) {
    QMessageBox::warning(this, caption, text);
  };

  // Only the pages that the form lists are built, in the form's order; each Build call creates
  // that page's controls, so controls of pages not listed stay null.
  fPages = new TCategoryPages;
  for (const std::string& page : fProperties->Pages()) {
    const QString name = Text(page);
    if (page == TNodeProperties::kGeneralPage) {
      AddPage(name, BuildGeneral());
    } else if (page == TNodeProperties::kLocationPage) {
      AddPage(name, BuildLocation());
    } else if (page == TNodeProperties::kSchedulePage) {
      AddPage(name, BuildSchedule());
    } else if (page == TNodeProperties::kActionsPage) {
      AddPage(name, BuildActions());
    } else if (page == TNodeProperties::kNotificationsPage) {
      AddPage(name, BuildNotifications());
    } else {
      // Any page name other than the five matched above is built as the Maintenance page.
      AddPage(name, BuildMaintenance());
    }
  }

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel |
                                       QDialogButtonBox::Apply);
  fApply = buttons->button(QDialogButtonBox::Apply);
  connect(buttons, &QDialogButtonBox::accepted, this, &TNodePropertiesDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &TNodePropertiesDialog::reject);
  // The result of Apply is not used here: on a refusal the dialog stays open with the field
  // focused.
  connect(fApply, &QPushButton::clicked, this, [this] { Apply(); });

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(fPages, 1);
  layout->addWidget(buttons);
  // The placement is stored under the same name in done.
  RestorePlacement(*this, "NodeProperties", QSize(560, 380));

  // Every edit goes into the form at once, which may change what is enabled.
  for (QLineEdit* edit : findChildren<QLineEdit*>()) {
    // textEdited and clicked fire only on the user's actions, not on Refresh's setText or
    // setCheckState, so refreshing does not loop back into Take.
    connect(edit, &QLineEdit::textEdited, this, [this] { Take(); });
  }
  for (QCheckBox* box : findChildren<QCheckBox*>()) {
    connect(box, &QCheckBox::clicked, this, [this] { Take(); });
  }
  // The Location page's controls exist only when that page was built.
  if (fEqualName != nullptr) {
    connect(fEqualName, &QToolButton::clicked, this, [this] { Take(); });
  }
  if (fDeleteBy != nullptr) {
    // fPurgeDate is created together with fDeleteBy in BuildMaintenance, so this one null check
    // covers both.
    connect(fDeleteBy, &QButtonGroup::idClicked, this, [this] { Take(); });
    connect(fPurgeDate, &QComboBox::activated, this, [this] { Take(); });
  }
  if (fColorGroup != nullptr) {
    connect(fColorGroup, &QComboBox::activated, this, [this](int index) {
      // The last entry opens the colour groups window; the list then shows its groups.
      if (index == fColorGroup->count() - 1) {
        if (ManageColorGroups) {
          // The dialog's groups are replaced by the ones the manager leaves; without a manager,
          // the list is only rebuilt.
          fColorGroups = ManageColorGroups();
        }
        FillColorGroups();
        // Take is not called for the manage entry, so it is never stored as the group; Refresh
        // selects the node's group again.
        Refresh();
        return;
      }
      Take();
    });
    connect(fBrowseSound, &QToolButton::clicked, this, [this] {
      // The file chooser opens at the current text of the sound edit.
      const QString file = QFileDialog::getOpenFileName(this, tr("Sound File"), fSoundFile->text(),
                                                        tr("Waveform Audio Files (*.wav)"));
      if (!file.isEmpty()) {
        fSoundFile->setText(file);
        Take();
      }
    });
  }
  // Controls are filled only after every connection exists; this is when the first values appear.
  Refresh();
}

TNodePropertiesDialog::~TNodePropertiesDialog() = default;

void TNodePropertiesDialog::AddPage(const QString& name, QWidget* page) {
  fPages->AddPage(name, page);
}

void TNodePropertiesDialog::ShowPage(const QString& name) {
  fPages->ShowPage(name);
}

QString TNodePropertiesDialog::CurrentPage() const {
  return fPages->CurrentPage();
}

QWidget* TNodePropertiesDialog::BuildGeneral() {
  auto* page = new QWidget;
  auto* form = new QFormLayout(page);
  fName = new QLineEdit;
  fName->setObjectName(QStringLiteral("Name"));
  fKind = new QLabel;
  form->addRow(tr("Name:"), fName);
  form->addRow(tr("Type:"), fKind);
  return page;
}

QWidget* TNodePropertiesDialog::BuildLocation() {
  auto* page = new QWidget;
  auto* form = new QFormLayout(page);
  fUrl = new QLineEdit;
  fUrl->setObjectName(QStringLiteral("Url"));
  fFeedTitle = new QLineEdit;
  // The feed title is display only; Take never reads it back.
  fFeedTitle->setReadOnly(true);
  fEqualName = new QToolButton;
  fEqualName->setText(QStringLiteral("<>"));
  // Checked means the name follows the feed's title (see Refresh).
  fEqualName->setCheckable(true);
  fEqualName->setToolTip(Text(TNodeProperties::kEqualNameHint));
  auto* title = new QWidget;
  auto* titleRow = new QHBoxLayout(title);
  titleRow->setContentsMargins(0, 0, 0, 0);
  titleRow->addWidget(fFeedTitle, 1);
  titleRow->addWidget(fEqualName);
  fResolveUrls = new QCheckBox(tr("Resolve source URLs"));
  form->addRow(tr("URL:"), fUrl);
  form->addRow(tr("Feed Title:"), title);
  form->addRow(fResolveUrls);
  return page;
}

QWidget* TNodePropertiesDialog::BuildSchedule() {
  auto* page = new QWidget;
  auto* layout = new QVBoxLayout(page);
  fInheritSchedule = new QCheckBox(tr("Use the folder's schedule"));
  fInheritSchedule->setObjectName(QStringLiteral("InheritSchedule"));
  fCheck = new QCheckBox(tr("Check for new items every"));
  fInterval = NumberEdit("CheckInterval");
  fCheckAtStart = new QCheckBox(tr("Check at startup"));
  fInheritBlackout = new QCheckBox(tr("Use the folder's blackout settings"));
  fBlackout = new QCheckBox(tr("Do not check for new items (blackout)"));
  fUserTtl = NumberEdit("UserTtl");
  layout->addWidget(fInheritSchedule);
  layout->addWidget(Row({fCheck, fInterval, new QLabel(tr("minutes"))}));
  layout->addWidget(fCheckAtStart);
  layout->addSpacing(12);
  layout->addWidget(fInheritBlackout);
  layout->addWidget(fBlackout);
  layout->addWidget(Row(
      {new QLabel(tr("Check not more often than every")), fUserTtl, new QLabel(tr("minutes"))}));
  layout->addStretch();
  // Hidden inherit boxes are still read by Take, so they keep the form's value.
  fInheritSchedule->setVisible(fProperties->InheritOffered());
  fInheritBlackout->setVisible(fProperties->InheritOffered());
  return page;
}

QWidget* TNodePropertiesDialog::BuildMaintenance() {
  TMaintenancePage& m = *fProperties->Maintenance();
  auto* page = new QWidget;
  auto* layout = new QVBoxLayout(page);
  fDeleteNews = new QCheckBox(tr("Delete news"));
  fDeleteBy = new QButtonGroup(page);
  auto* byAge = new QRadioButton(tr("Older than"));
  auto* byNumber = new QRadioButton(tr("Keep"));
  // The button ids are the form's DeleteBy values, so Take stores checkedId directly and Refresh
  // compares against it.
  fDeleteBy->addButton(byAge, TMaintenancePage::kByAge);
  fDeleteBy->addButton(byNumber, TMaintenancePage::kByNumber);
  fStoreDays = NumberEdit("StoreDays");
  fPurgeDate = new QComboBox;
  // The combo's index is the form's PurgeDate value; Refresh and Take pass it through unchanged.
  for (const std::string& choice : TMaintenancePage::DateChoices()) {
    fPurgeDate->addItem(Text(choice));
  }
  fStoreNumber = NumberEdit("StoreNumber");
  layout->addWidget(fDeleteNews);
  layout->addWidget(Row({byAge, fStoreDays, new QLabel(tr("days after")), fPurgeDate}));
  layout->addWidget(Row({byNumber, fStoreNumber, new QLabel(tr("latest news items"))}));
  // The third choice is added only when the form's maintenance part offers it.
  if (m.OffersLatestUpdateOnly()) {
    auto* latest = new QRadioButton(tr("Keep news for the latest update only"));
    fDeleteBy->addButton(latest, TMaintenancePage::kLatestUpdateOnly);
    layout->addWidget(latest);
  }
  fDeleteBy->setExclusive(true);
  fDeleteReadOnly = new QCheckBox(tr("Delete read items only"));
  fAutoRead = new QCheckBox(tr("Mark unread news as read"));
  fAutoReadDays = NumberEdit("AutoReadDays");
  layout->addWidget(fDeleteReadOnly);
  layout->addSpacing(12);
  layout->addWidget(fAutoRead);
  layout->addWidget(
      Row({new QLabel(tr("After")), fAutoReadDays, new QLabel(tr("days after being downloaded"))}));
  layout->addStretch();
  return page;
}

// Both Actions and Notifications add to the same fSwitches list, pairing each box with its member
// pointer, so Refresh and Take reach each switch through p.Switch(field).
QWidget* TNodePropertiesDialog::BuildSwitches(std::vector<TActionSwitch>& switches) {
  auto* page = new QWidget;
  auto* layout = new QVBoxLayout(page);
  for (const TActionSwitch& action : switches) {
    auto* box = new QCheckBox(Text(action.Caption));
    fSwitches.emplace_back(box, action.Field);
    if (action.Field == &TNewsActions::ColorUse) {
      fColorGroup = new QComboBox;
      fColorGroup->setObjectName(QStringLiteral("ColorGroup"));
      // FillColorGroups fills fColorGroup, so it runs only after the combo exists.
      FillColorGroups();
      layout->addWidget(Row({box, fColorGroup}));
    } else if (action.Field == &TNewsActions::PlaySound) {
      fSoundFile = new QLineEdit;
      fSoundFile->setObjectName(QStringLiteral("SoundFile"));
      fBrowseSound = new QToolButton;
      fBrowseSound->setText(QStringLiteral("..."));
      fBrowseSound->setToolTip(tr("Choose the sound file"));
      auto* row = new QWidget;
      auto* rowLayout = new QHBoxLayout(row);
      // The left margin of 24 indents the sound row under its check box.
      rowLayout->setContentsMargins(24, 0, 0, 0);
      rowLayout->addWidget(fSoundFile, 1);
      rowLayout->addWidget(fBrowseSound);
      layout->addWidget(box);
      layout->addWidget(row);
    } else if (action.Field == &TNewsActions::ShowSummary) {
      auto* row = Row({box});
      row->layout()->setContentsMargins(24, 0, 0, 0);
      layout->addWidget(row);
    } else {
      layout->addWidget(box);
    }
  }
  layout->addStretch();
  return page;
}

// The list holds the groups, then the node's group if it is no longer among them, then the manage
// entry; for example, groups A and B with node group C give A, B, C, manage, and index 3 opens the
// manager.
void TNodePropertiesDialog::FillColorGroups() {
  fColorGroup->clear();
  for (const TColorGroup& group : fColorGroups) {
    fColorGroup->addItem(Text(group.Name));
  }
  // A group removed since the node was given it is still shown under its name.
  const std::string& current = fProperties->ColorGroup;
  if (!current.empty() && FindColorGroup(fColorGroups, current) == nullptr) {
    fColorGroup->addItem(Text(current));
  }
  // This entry must stay last, because the activated handler tests for the last index.
  fColorGroup->addItem(tr("<Manage Color Groups...>"));
}

QWidget* TNodePropertiesDialog::BuildActions() {
  return BuildSwitches(fProperties->ActionSwitches);
}

QWidget* TNodePropertiesDialog::BuildNotifications() {
  return BuildSwitches(fProperties->NotificationSwitches);
}

void TNodePropertiesDialog::Refresh() {
  // The flag makes Take return at once while the controls are being set.
  fRefreshing = true;
  TNodeProperties& p = *fProperties;
  Show(fName, p.Name);
  fName->setReadOnly(!p.NameEnabled());
  fName->setEnabled(!p.Multiple());
  fKind->setText(Text(p.KindText));
  // Location controls are touched only when the form has a location.
  if (p.HasLocation()) {
    Show(fUrl, p.Url);
    fUrl->setEnabled(!p.Multiple());
    Show(fFeedTitle, p.FeedTitle);
    fFeedTitle->setEnabled(!p.Multiple());
    Show(fResolveUrls, p.ResolveUrls);
    fEqualName->setChecked(p.EqualName);
    fEqualName->setEnabled(p.EqualNameEnabled());
    // While the name follows the feed's title it is read-only and painted as a button face.
    fName->setBackgroundRole(p.NameEnabled() ? QPalette::Base : QPalette::Button);
    fName->setAutoFillBackground(!p.NameEnabled());
  }
  Show(fInheritSchedule, p.InheritSchedule);
  Show(fCheck, p.Check);
  Show(fInterval, p.CheckIntervalText);
  Show(fCheckAtStart, p.CheckAtStart);
  // The check interval row is enabled only while the form's schedule allows it.
  for (QWidget* w : std::initializer_list<QWidget*>{fCheck, fInterval, fCheckAtStart}) {
    w->setEnabled(p.ScheduleEnabled());
  }
  Show(fInheritBlackout, p.InheritBlackout);
  Show(fBlackout, p.Blackout);
  Show(fUserTtl, p.UserTtlText);
  fBlackout->setEnabled(p.BlackoutEnabled());
  fUserTtl->setEnabled(p.BlackoutEnabled());
  for (const auto& [box, field] : fSwitches) {
    Show(box, p.Switch(field).State);
    // Only the ShowSummary box has its own enabling rule.
    if (field == &TNewsActions::ShowSummary) {
      box->setEnabled(p.ShowSummaryEnabled());
    }
  }
  if (fColorGroup != nullptr) {
    // An empty group selects nothing (index -1); FillColorGroups adds any group missing from the
    // list, so findText finds the node's group.
    fColorGroup->setCurrentIndex(p.ColorGroup.empty() ? -1
                                                      : fColorGroup->findText(Text(p.ColorGroup)));
    fColorGroup->setEnabled(p.ColorGroupEnabled());
    Show(fSoundFile, p.PlaySoundFileName);
    fSoundFile->setEnabled(p.PlaySoundFileNameEnabled());
    fBrowseSound->setEnabled(p.PlaySoundFileNameEnabled());
  }
  if (TMaintenancePage* m = p.Maintenance()) {
    Show(fDeleteNews, m->DeleteNews);
    // An exclusive Qt button group does not let the checked button be unchecked, so exclusivity is
    // dropped when DeleteBy is empty (for example, nodes that differ) so all buttons can be
    // cleared; it is then restored.
    fDeleteBy->setExclusive(m->DeleteBy.has_value());
    for (QAbstractButton* button : fDeleteBy->buttons()) {
      button->setChecked(m->DeleteBy && fDeleteBy->id(button) == *m->DeleteBy);
      button->setEnabled(m->DeleteChoicesEnabled());
    }
    fDeleteBy->setExclusive(true);
    Show(fStoreDays, m->StoreDaysText);
    // An empty PurgeDate shows no selection.
    fPurgeDate->setCurrentIndex(m->PurgeDate ? *m->PurgeDate : -1);
    Show(fStoreNumber, m->StoreNumberText);
    for (QWidget* w : std::initializer_list<QWidget*>{fStoreDays, fPurgeDate, fStoreNumber}) {
      w->setEnabled(m->DeleteChoicesEnabled());
    }
    Show(fDeleteReadOnly, m->DeleteReadOnly);
    fDeleteReadOnly->setEnabled(m->DeleteReadOnlyEnabled());
    Show(fAutoRead, m->AutoRead);
    Show(fAutoReadDays, m->AutoReadDaysText);
    fAutoReadDays->setEnabled(m->AutoReadDaysEnabled());
  }
  fRefreshing = false;
}

void TNodePropertiesDialog::Take() {
  if (fRefreshing) {
    return;
  }
  TNodeProperties& p = *fProperties;
  if (!p.Multiple()) {
    // With several nodes, Name and Url are not read; their edits are disabled in that case.
    p.Name = fName->text().toStdString();
  }
  if (p.HasLocation()) {
    if (!p.Multiple()) {
      p.Url = fUrl->text().toStdString();
    }
    p.ResolveUrls = StateOf(fResolveUrls);
    p.EqualName = fEqualName->isChecked();
  }
  // When the inherit box changed, only SetInheritSchedule is applied. Reading the other schedule
  // controls here would write back the values shown before the switch; the Refresh at the end then
  // shows what the form set.
  if (StateOf(fInheritSchedule) != p.InheritSchedule) {
    p.SetInheritSchedule(StateOf(fInheritSchedule));
  } else {
    p.Check = StateOf(fCheck);
    p.CheckIntervalText = fInterval->text().toStdString();
    p.CheckAtStart = StateOf(fCheckAtStart);
  }
  if (StateOf(fInheritBlackout) != p.InheritBlackout) {
    p.SetInheritBlackout(StateOf(fInheritBlackout));
  } else {
    p.Blackout = StateOf(fBlackout);
    p.UserTtlText = fUserTtl->text().toStdString();
  }
  for (const auto& [box, field] : fSwitches) {
    p.Switch(field).State = StateOf(box);
  }
  if (fColorGroup != nullptr) {
    // Index -1 (no selection) leaves the form's group as it is.
    if (fColorGroup->currentIndex() >= 0) {
      p.ColorGroup = fColorGroup->currentText().toStdString();
    }
    p.PlaySoundFileName = fSoundFile->text().toStdString();
  }
  if (TMaintenancePage* m = p.Maintenance()) {
    m->DeleteNews = StateOf(fDeleteNews);
    // checkedId is -1 when no button is checked; DeleteBy is then left as it is.
    if (fDeleteBy->checkedId() >= 0) {
      m->DeleteBy = fDeleteBy->checkedId();
    }
    m->StoreDaysText = fStoreDays->text().toStdString();
    if (fPurgeDate->currentIndex() >= 0) {
      m->PurgeDate = fPurgeDate->currentIndex();
    }
    m->StoreNumberText = fStoreNumber->text().toStdString();
    m->DeleteReadOnly = StateOf(fDeleteReadOnly);
    m->AutoRead = StateOf(fAutoRead);
    m->AutoReadDaysText = fAutoReadDays->text().toStdString();
  }
  // Refresh shows any enabling that the new values change.
  Refresh();
}

bool TNodePropertiesDialog::Apply() {
  Take();
  // A save reads the node's properties on a worker thread: none may run while they change.
  fSession.WaitForSaves();
  // A refused field picks the control to focus and the page to show; the default Schedule page
  // fits CheckInterval and UserTtl.
  if (const auto error = fProperties->Accept()) {
    QWidget* field = nullptr;
    QString page = Text(TNodeProperties::kSchedulePage);
    switch (error->Field) {
    case TNodePropertiesField::Name:
      field = fName, page = Text(TNodeProperties::kGeneralPage);
      break;
    case TNodePropertiesField::Url:
      field = fUrl, page = Text(TNodeProperties::kLocationPage);
      break;
    case TNodePropertiesField::CheckInterval:
      field = fInterval;
      break;
    case TNodePropertiesField::UserTtl:
      field = fUserTtl;
      break;
    case TNodePropertiesField::Maintenance:
      page = Text(TMaintenancePage::kCaption);
      field = error->MaintenanceField == TMaintenanceField::StoreDays     ? fStoreDays
              : error->MaintenanceField == TMaintenanceField::StoreNumber ? fStoreNumber
                                                                          : fAutoReadDays;
      break;
    }
    // The page is shown before the message and the focus, so the focus lands on a visible control.
    ShowPage(page);
    ShowError(windowTitle(), Text(error->Message));
    field->setFocus();
    if (auto* edit = qobject_cast<QLineEdit*>(field)) {
      edit->selectAll();
    }
    return false;
  }
  const std::vector<TNodeItem*>& changed = fProperties->Changed();
  // Each changed node is saved on its own; a failure shows its message and the loop goes on to the
  // next node.
  for (TNodeItem* node : changed) {
    try {
      fSession.Database().SaveNodeFile(*node);
    } catch (const std::exception& failure) {
      // The node stays modified and is written again when the program saves at the end.
      ShowError(tr("Error"), QString::fromUtf8(failure.what()));
    }
  }
  // OnApplied is called whenever nodes changed, even if some of their saves failed.
  if (OnApplied && !changed.empty()) {
    OnApplied(changed);
  }
  // After the form accepts, the controls show its values again.
  Refresh();
  return true;
}

void TNodePropertiesDialog::accept() {
  // OK closes the dialog only when Apply succeeded; a refused field keeps it open.
  if (Apply()) {
    QDialog::accept();
  }
}

// done is reached by accept, reject and closing alike, so the placement is saved however the
// dialog ends.
void TNodePropertiesDialog::done(int result) {
  SavePlacement(*this, "NodeProperties");
  QDialog::done(result);
}

} // namespace qs
