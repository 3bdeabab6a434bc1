// shell/recycle_bin_properties_dialog.h: TRecycleBinPropertiesDialog, the recycle bin's
// properties window (File > Properties on the recycle bin), which presents
// forms/maintenance_settings.h's TRecycleBinProperties: one page "General" with the days
// deleted news is kept, OK, Cancel and Apply. Applying stores and saves the settings and
// puts the value in force.
#pragma once

#include <QDialog>

#include <functional>
#include <memory>

class QLineEdit;

namespace qs {

class TApplicationSession;
class TRecycleBinProperties;

class TRecycleBinPropertiesDialog : public QDialog {
  Q_OBJECT

public:
  TRecycleBinPropertiesDialog(TApplicationSession& session, QWidget* owner);
  ~TRecycleBinPropertiesDialog() override;

  QLineEdit* KeepDays() const { return fKeepDays; }

  // Apply checks and stores the days; false when the field was refused (the message was
  // shown, the field has the focus) or the settings could not be saved.
  bool Apply();

  // ShowError defaults to a message box; tests replace it.
  std::function<void(const QString& caption, const QString& text)> ShowError;

  void accept() override;

private:
  TApplicationSession& fSession;
  std::unique_ptr<TRecycleBinProperties> fProperties;
  QLineEdit* fKeepDays;
};

} // namespace qs
