// shell/startup_wizard_dialog.h: TStartupWizardDialog presents the first-start wizard
// (forms/startup_wizard.h): welcome, the three panes, layout and windows, where the user
// database goes, thank you.
#pragma once

#include "forms/startup_wizard.h"

#include <QWizard>

class QLineEdit;

namespace qs {

class TStartupWizardDialog : public QWizard {
  Q_OBJECT

public:
  TStartupWizardDialog(TStartupWizard& wizard, QWidget* parent = nullptr);

  // ChooseFolder answers "Change" (tests call it with the folder a browser would give).
  void ChooseFolder(const QString& folder);

  // Ask answers the switch question (tests replace it).
  std::function<bool(const QString& text)> AskSwitch;

  // nextId is the page the wizard's logic goes to from the shown one.
  int nextId() const override;

private:
  void accept() override;
  // Follow keeps the wizard's logic on the page the dialog shows.
  void Follow(int page);

  TStartupWizard& fWizard;
  QLineEdit* fFolder;
};

} // namespace qs
