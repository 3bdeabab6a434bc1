// shell/smart_folder_dialog.h: TfrmSmartFolderProps, the properties window of a smart folder
// ("Smart Folder Properties", or "New Smart Folder" for one being created), which presents
// forms/smart_folder_editor.h: the pages General, Search Scope and Search Criteria in a
// category tree, OK and Cancel.
//
// OK gives the folder what the pages show and saves it through the session (a new smart
// folder is only then added to its folder and the Views tree file written); Cancel changes
// nothing, and a new smart folder is dropped.
#pragma once

#include "settings/color_groups.h"

#include <QDialog>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class QButtonGroup;
class QCheckBox;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QTreeWidget;
class QTreeWidgetItem;

namespace qs {

class TCategoryPages;

class TApplicationSession;
class TConditionRow;
class TFolder;
class TSmartFolder;
class TSmartFolderEditor;
class TfrmCritEdit;

class TfrmSmartFolderProps : public QDialog {
  Q_OBJECT

public:
  // Edits an existing smart folder; colorGroups are offered by the conditions on the colour
  // group and by the folder's actions.
  TfrmSmartFolderProps(TApplicationSession& session, TSmartFolder& folder,
                       const TColorGroups& colorGroups, QWidget* owner);
  // Edits a new smart folder, which OK adds to parent.
  TfrmSmartFolderProps(TApplicationSession& session, std::unique_ptr<TSmartFolder> created,
                       TFolder& parent, const TColorGroups& colorGroups, QWidget* owner);
  ~TfrmSmartFolderProps() override;

  static constexpr const char* kGeneralPage = "General";
  static constexpr const char* kScopePage = "Search Scope";
  static constexpr const char* kCriteriaPage = "Search Criteria";

  TSmartFolder& Folder() const { return fFolder; }
  TSmartFolderEditor& Editor() { return *fEditor; }
  // ShowPage shows one of the pages by its name.
  void ShowPage(const QString& name);
  QString CurrentPage() const;
  QTreeWidget* ScopeTree() const { return fScope; }
  QTreeWidget* ConditionTree() const { return fConditions; }

  // Apply checks the pages, gives the folder their values and saves it; false when the
  // folder was left as it was (the message was shown).
  bool Apply();

  // ShowError defaults to a message box; tests replace it.
  std::function<void(const QString& caption, const QString& text)> ShowError;
  // RunConditionEditor shows the condition editor modally and tells whether OK closed it;
  // tests replace it to fill the editor in.
  std::function<bool(TfrmCritEdit& editor)> RunConditionEditor;
  // OnApplied is told of the folder after OK (or the window of its actions) changed and
  // saved it.
  std::function<void(TSmartFolder& folder)> OnApplied;

  void accept() override;
  // done also remembers where the window stood.
  void done(int result) override;

private:
  // Either existing or created is given.
  TfrmSmartFolderProps(TApplicationSession& session, TSmartFolder* existing,
                       std::unique_ptr<TSmartFolder> created, TFolder* parent,
                       const TColorGroups& colorGroups, QWidget* owner);
  QWidget* BuildGeneral();
  QWidget* BuildScope();
  QWidget* BuildCriteria();
  void AddPage(const QString& name, QWidget* page);
  // The condition tree: rows shown again from the editor, the selection passed to it, and
  // the commands on the selection.
  void ShowConditions();
  void ShowCommands();
  void TakeSelection();
  TConditionRow* RowOf(const QTreeWidgetItem* item) const;
  QTreeWidgetItem* ItemOf(const TConditionRow* row) const;
  void AddCondition();
  void AddBlock();
  void EditSelected();
  void ShowScopeChecks();
  // OpenActions opens the properties window of the folder's schedule, actions and
  // notifications, which applies them on its own.
  void OpenActions();
  // Take reads the General page and the check marks into the editor.
  void Take();

  TApplicationSession& fSession;
  std::unique_ptr<TSmartFolder> fCreated; // a new smart folder until OK adds it
  TSmartFolder& fFolder;
  TFolder* fParent;
  TColorGroups fColorGroups;
  std::vector<std::string> fColorGroupNames;
  std::unique_ptr<TSmartFolderEditor> fEditor;
  TCategoryPages* fPages;
  // General
  QLineEdit* fName = nullptr;
  QCheckBox* fSyndicate = nullptr;
  QCheckBox* fNoSync = nullptr;
  QButtonGroup* fPopulate = nullptr;
  // Search Scope
  QTreeWidget* fScope = nullptr;
  // Search Criteria
  QTreeWidget* fConditions = nullptr;
  bool fShowingConditions = false;
  QAction* fAdd = nullptr;
  QAction* fAddBlock = nullptr;
  QAction* fEdit = nullptr;
  QAction* fRemove = nullptr;
  QAction* fMoveUp = nullptr;
  QAction* fMoveDown = nullptr;
  QAction* fMoveIn = nullptr;
  QAction* fMoveOut = nullptr;
};

} // namespace qs
