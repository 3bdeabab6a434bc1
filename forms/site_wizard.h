// forms/site_wizard.h: TfrmSiteWizard, the base of the wizards that create channels: the
// properties page (the new channel's schedule, retention and notification options, with
// their defaults in the settings section "RSS wizard") and the folder page (the folder that
// receives the channel, and "Create folder").
//
// The two pages stand after the wizard's own pages and before its last one: a subclass adds
// its first pages, then calls AddBasePages, then adds its last page. On Finish it runs
// ApplyProperties on each channel it creates and adds it to TargetFolder.
#pragma once

#include "forms/common_wizard.h"
#include "settings/settings_store.h"

#include <string>

namespace qs {

class INotifier;
class TFolder;
class TNodeItem;

// The fields of the properties page that ValidateProperties checks, in its order.
enum class TPropertiesField { None, Days, Hours, Minutes, StoreDays, StoreNum };

// Which of "After … days" and "Store … latest news items" is chosen.
enum class TDeleteChoice { None, ByDays, ByNumber };

// TSiteProperties are the controls of the properties page.
struct TSiteProperties {
  bool ParentSchedule = false;
  bool CheckEnabled = true;
  std::string CheckD = "0";
  std::string CheckH = "1";
  std::string CheckM = "0";
  bool DeleteNews = false;
  TDeleteChoice DeleteBy = TDeleteChoice::ByNumber;
  std::string StoreDays = "7";
  std::string StoreNum = "50";
  bool ShowNewsPopup = true;
  bool ShowSummary = false;
  bool ShowNewsTicker = true;

  // Enabling of the controls.
  bool CheckEnabledEnabled() const { return !ParentSchedule; }
  bool PeriodEnabled() const { return CheckEnabled && CheckEnabledEnabled(); }
  bool StoreDaysEnabled() const { return DeleteNews && DeleteBy == TDeleteChoice::ByDays; }
  bool StoreNumEnabled() const { return DeleteNews && DeleteBy == TDeleteChoice::ByNumber; }
  bool ShowSummaryEnabled() const { return ShowNewsPopup; }
};

class TfrmSiteWizard : public TfrmCommonWizard {
public:
  static constexpr const char* kSection = "RSS wizard";
  static constexpr const char* kPropertiesCaption = "Channel maintenance && appearance";
  static constexpr const char* kFolderCaption = "Select Folder";
  static constexpr const char* kNewFolderName = "New Folder";

  // root is the tree shown on the folder page; target the folder preset by the caller (null:
  // none, and Finish then creates nothing); owner the main window's notifier (1139, 1174,
  // 1185); store holds the "RSS wizard" defaults.
  TfrmSiteWizard(TFolder& root, TFolder* target, INotifier* owner, TSettingsStore store);

  int PropertiesPage() const { return fPropertiesPage; }
  int FolderPage() const { return fFolderPage; }

  // --- Properties page -------------------------------------------------------------------
  TSiteProperties Properties;
  // LoadProperties fills the page from the "RSS wizard" section (the defaults where a key
  // is missing).
  void LoadProperties();
  // ValidateProperties checks the number fields; the first refused one is shown in a box
  // captioned "Error" (ShowError) and named by ErrorField, which gets the focus.
  bool ValidateProperties();
  TPropertiesField ErrorField() const { return fErrorField; }
  // SaveAsDefault validates and writes every control back to the "RSS wizard" section;
  // false when a field was refused. Raises Exception when the settings cannot be written.
  bool SaveAsDefault();
  // SaveAsDefaultVisible: "Save as Default" shows while the properties page does.
  bool SaveAsDefaultVisible() const { return ActivePage() == fPropertiesPage; }
  // ApplyProperties gives a new channel the options of the page (valid fields assumed).
  void ApplyProperties(TNodeItem& channel) const;

  // --- Folder page -----------------------------------------------------------------------
  TFolder& RootFolder() const { return fRoot; }
  TFolder* TargetFolder() const { return fTarget; }
  // FocusFolder is the user focusing a row of the folder tree (null: none, which keeps the
  // user on the page).
  void FocusFolder(TFolder* folder);
  // CreateFolder adds an expanded folder named name to the focused folder (marked expanded)
  // or, with none, to the root folder, focuses it and asks the owner to rebuild its tree.
  TFolder& CreateFolder(const std::string& name);

  // ShowError shows a message box (caption, text); the window sets it, tests record it.
  std::function<void(const std::string& caption, const std::string& text)> ShowError;
  // Ask asks a Yes/No question (caption, text); true for Yes.
  std::function<bool(const std::string& caption, const std::string& text)> Ask;

protected:
  // AddBasePages adds the properties and folder pages.
  void AddBasePages();
  void PageShow(int page) override;
  bool LeavePage(int page) override;
  INotifier* Owner() const { return fOwner; }
  void Error(const std::string& text);
  bool Question(const std::string& text);

private:
  TFolder& fRoot;
  TFolder* fTarget;
  INotifier* fOwner;
  TSettingsStore fStore;
  int fPropertiesPage = -1;
  int fFolderPage = -1;
  TPropertiesField fErrorField = TPropertiesField::None;
};

} // namespace qs
