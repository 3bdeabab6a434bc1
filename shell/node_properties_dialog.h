// shell/node_properties_dialog.h: TNodePropertiesDialog, the properties window of one or
// several nodes of the channel trees, which presents forms/node_properties.h: its pages in a
// category tree, OK, Cancel and Apply. Applying saves the changed nodes' files.
#pragma once

#include "settings/color_groups.h"

#include <QDialog>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class QToolButton;
class QTreeWidget;

namespace qs {

class TApplicationSession;
class TCategoryPages;
class TNodeItem;
class TNodeProperties;
struct TActionSwitch;
struct TNewsActions;

class TNodePropertiesDialog : public QDialog {
  Q_OBJECT

public:
  // colorGroups are offered by the "Set message color group to" action.
  TNodePropertiesDialog(TApplicationSession& session, std::vector<TNodeItem*> nodes,
                        const TColorGroups& colorGroups, QWidget* owner);
  ~TNodePropertiesDialog() override;

  TNodeProperties& Properties() { return *fProperties; }
  // ShowPage shows the named page ("General", "Location", "Schedule", "Actions",
  // "Notifications", "Maintenance").
  void ShowPage(const QString& name);
  QString CurrentPage() const;

  // Apply checks and writes the pages and saves the changed nodes; false when a field was
  // refused (its page is shown, the field has the focus, the message was shown).
  bool Apply();

  // ShowError defaults to a message box; tests replace it.
  std::function<void(const QString& caption, const QString& text)> ShowError;
  // ManageColorGroups opens the colour groups window from the colour group list's last entry
  // and returns the groups it leaves.
  std::function<TColorGroups()> ManageColorGroups;
  // OnApplied is told of the nodes an Apply changed.
  std::function<void(const std::vector<TNodeItem*>& changed)> OnApplied;

  void accept() override;
  void done(int result) override;

private:
  QWidget* BuildGeneral();
  QWidget* BuildLocation();
  QWidget* BuildSchedule();
  QWidget* BuildMaintenance();
  void FillColorGroups();
  QWidget* BuildSwitches(std::vector<TActionSwitch>& switches);
  QWidget* BuildActions();
  QWidget* BuildNotifications();
  void AddPage(const QString& name, QWidget* page);
  // Refresh shows the form's values and enabling; Take reads the controls into the form.
  void Refresh();
  void Take();

  TApplicationSession& fSession;
  TColorGroups fColorGroups;
  std::unique_ptr<TNodeProperties> fProperties;
  bool fRefreshing = false;
  TCategoryPages* fPages;
  QPushButton* fApply = nullptr;
  // General
  QLineEdit* fName = nullptr;
  QLabel* fKind = nullptr;
  // Location
  QLineEdit* fUrl = nullptr;
  QLineEdit* fFeedTitle = nullptr;
  QCheckBox* fResolveUrls = nullptr;
  QToolButton* fEqualName = nullptr;
  // Schedule
  QCheckBox* fInheritSchedule = nullptr;
  QCheckBox* fCheck = nullptr;
  QLineEdit* fInterval = nullptr;
  QCheckBox* fCheckAtStart = nullptr;
  QCheckBox* fInheritBlackout = nullptr;
  QCheckBox* fBlackout = nullptr;
  QLineEdit* fUserTtl = nullptr;
  // Actions and Notifications: one box per switch, in the form's order.
  std::vector<std::pair<QCheckBox*, bool TNewsActions::*>> fSwitches;
  QComboBox* fColorGroup = nullptr;
  QLineEdit* fSoundFile = nullptr;
  QToolButton* fBrowseSound = nullptr;
  // Maintenance
  QCheckBox* fDeleteNews = nullptr;
  QButtonGroup* fDeleteBy = nullptr;
  QLineEdit* fStoreDays = nullptr;
  QComboBox* fPurgeDate = nullptr;
  QLineEdit* fStoreNumber = nullptr;
  QCheckBox* fDeleteReadOnly = nullptr;
  QCheckBox* fAutoRead = nullptr;
  QLineEdit* fAutoReadDays = nullptr;
};

} // namespace qs
