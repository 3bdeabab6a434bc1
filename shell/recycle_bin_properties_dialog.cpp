// shell/recycle_bin_properties_dialog.cpp: the recycle bin's properties window (see
// recycle_bin_properties_dialog.h).
#include "shell/recycle_bin_properties_dialog.h"

#include "forms/maintenance_settings.h"
#include "model/model_roots.h"
#include "session/application_session.h"
#include "settings/configuration.h"
#include "settings/settings_store.h"
#include "settings/system_environment.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace qs {

// The properties are built from the recycler root and a copy of the session settings; they give
// the caption and the starting text of the days field.
TRecycleBinPropertiesDialog::TRecycleBinPropertiesDialog(TApplicationSession& session,
                                                         QWidget* owner)
    : QDialog(owner), fSession(session),
      fProperties(std::make_unique<TRecycleBinProperties>(Roots().Recycler(), session.Settings())),
      fKeepDays(new QLineEdit) {
  setObjectName(QStringLiteral("RecycleBinPropertiesDialog"));
  setWindowTitle(QString::fromStdString(fProperties->Caption()));
  ShowError = [this](const QString& caption, const QString& text) {
    QMessageBox::warning(this, caption, text);
  };

  fKeepDays->setObjectName(QStringLiteral("KeepDays"));
  fKeepDays->setMaximumWidth(90);
  fKeepDays->setText(QString::fromStdString(fProperties->KeepDaysText));
  auto* general = new QWidget;
  auto* row = new QHBoxLayout;
  auto* label = new QLabel(tr("&Keep deleted news"));
  label->setBuddy(fKeepDays);
  row->addWidget(label);
  row->addWidget(fKeepDays);
  row->addWidget(new QLabel(tr("days")));
  row->addStretch(1);
  auto* page = new QVBoxLayout(general);
  page->addLayout(row);
  auto* note = new QLabel(tr("Deleted news stays in the Recycle Bin this many days after its "
                             "channel last delivered it; then it is removed for good."));
  note->setWordWrap(true);
  page->addWidget(note);
  page->addStretch(1);
  auto* tabs = new QTabWidget;
  tabs->addTab(general, QString::fromUtf8(TRecycleBinProperties::kPage));

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel |
                                       QDialogButtonBox::Apply);
  connect(buttons, &QDialogButtonBox::accepted, this, &TRecycleBinPropertiesDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &TRecycleBinPropertiesDialog::reject);
  connect(buttons->button(QDialogButtonBox::Apply), &QPushButton::clicked, this,
          [this] { Apply(); });
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(tabs, 1);
  layout->addWidget(buttons);
  resize(400, 200);
  // The field has the focus with its text selected, so typing replaces the number at once.
  fKeepDays->setFocus();
  fKeepDays->selectAll();
}

TRecycleBinPropertiesDialog::~TRecycleBinPropertiesDialog() = default;

// The typed text goes into the properties first; Accept then checks it against a copy of the
// settings in force and writes to a store opened on the program's store file.
bool TRecycleBinPropertiesDialog::Apply() {
  fProperties->KeepDaysText = fKeepDays->text().toStdString();
  TConfiguration settings = fSession.Settings();
  std::string refused;
  try {
    TSettingsStore store(ProgramStoreLocation().File);
    refused = fProperties->Accept(settings, store);
  } catch (const std::exception& error) {
    ShowError(tr("Error"), QString::fromUtf8(error.what()));
    return false;
  }
  // A non-empty string is Accept's refusal message: it is shown and the field is selected for
  // retyping, again without touching the session.
  if (!refused.empty()) {
    ShowError(tr("Error"), QString::fromStdString(refused));
    fKeepDays->setFocus();
    fKeepDays->selectAll();
    return false;
  }
  // The session takes the settings only after Accept succeeded.
  fSession.ApplySettings(std::move(settings));
  return true;
}

// OK closes the window only when Apply succeeds; Cancel goes through reject and changes nothing.
void TRecycleBinPropertiesDialog::accept() {
  if (Apply()) {
    QDialog::accept();
  }
}

} // namespace qs
