// shell/preferences_dialog.h: TPreferencesDialog, the preferences window, which presents
// forms/preferences_form.h: a category list on the left, the chosen page on the right, OK,
// Cancel and Apply. OK and Apply write every preference to the settings store, put them in
// force in the session and send message 1175 so that every window takes them; Cancel
// changes nothing. OpenPreferences opens it (at a page another window asks for).
#pragma once

#include "settings/configuration.h"

#include <QDialog>

#include <functional>
#include <map>
#include <memory>

class QListWidget;
class QPushButton;
class QStackedWidget;
class QWidget;

namespace qs {

class TCategoryPages;

class TApplicationSession;
class TPreferencesForm;
struct TPreferenceControl;

class TPreferencesDialog : public QDialog {
  Q_OBJECT

public:
  TPreferencesDialog(TApplicationSession& session, QWidget* owner);
  ~TPreferencesDialog() override;

  TPreferencesForm& Form() { return *fForm; }
  // ShowPage shows the named page (one of TPreferencesForm::Pages); an unknown name changes
  // nothing.
  void ShowPage(const QString& name);
  QString CurrentPage() const;
  // Field is the control that shows a preference (for tests and for the focus).
  QWidget* Field(TPreference id) const;

  // Apply checks every field, saves the settings, puts them in force and sends message
  // 1175; false when a field was refused (its page is shown, the field has the focus and
  // the message was shown) or the settings could not be saved.
  bool Apply();

  // ShowError defaults to a message box; tests replace it.
  std::function<void(const QString& caption, const QString& text)> ShowError;

  void accept() override;
  void done(int result) override;

private:
  QWidget* BuildPage(const std::string& page);
  QWidget* BuildField(const TPreferenceControl& row);
  // ShowValues puts the form's values into the controls; ShowEnabling their enabled state.
  void ShowValues();
  void ShowEnabling();
  void Take(TPreference id);
  void ShowColour(QPushButton* button, TPreference id);

  TApplicationSession& fSession;
  std::unique_ptr<TPreferencesForm> fForm;
  TCategoryPages* fPages;
  std::map<TPreference, QWidget*> fFields;
  // fRows are the widgets enabled and disabled with a field (its label, unit, button).
  std::multimap<TPreference, QWidget*> fRows;
  bool fShowing = false;
};

// OpenPreferences opens the preferences window of `owner` (or brings the open one forward)
// at `page` (its first page when empty); returns the window.
TPreferencesDialog* OpenPreferences(QWidget* owner, TApplicationSession& session,
                                    const QString& page = {});

} // namespace qs
