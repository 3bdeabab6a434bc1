// forms/site_wizard.cpp: the properties and folder pages of the channel wizards.
#include "forms/site_wizard.h"

#include "foundation/base/exception.h"
#include "foundation/base/notifier.h"
#include "model/clock.h"
#include "model/folder.h"
#include "model/site.h"

#include <charconv>
#include <optional>

namespace qs {
namespace {

// WholeNumber reads a field holding an integer (blanks around it allowed).
std::optional<long long> WholeNumber(const std::string& text) {
  // Only blanks and tabs are trimmed. from_chars takes a leading "-" but not "+", and the whole
  // trimmed text must be consumed. So " 7 " gives 7, while "7a", "+7", an empty field and values
  // beyond long long give nothing.
  const size_t first = text.find_first_not_of(" \t");
  if (first == std::string::npos) {
    return std::nullopt;
  }
  const size_t last = text.find_last_not_of(" \t");
  long long value = 0;
  const char* begin = text.data() + first;
  const char* end = text.data() + last + 1;
  const auto [stop, error] = std::from_chars(begin, end, value);
  if (error != std::errc() || stop != end) {
    return std::nullopt;
  }
  return value;
}

// Unreadable text becomes 0 and values above INT32_MAX become INT32_MAX. The lower end is left to
// ValidateProperties.
int32_t Clamped(const std::string& text) {
  const long long value = WholeNumber(text).value_or(0);
  return static_cast<int32_t>(std::min<long long>(value, INT32_MAX));
}

} // namespace

TfrmSiteWizard::TfrmSiteWizard(TFolder& root, TFolder* target, INotifier* owner,
                               TSettingsStore store)
    : fRoot(root), fTarget(target), fOwner(owner), fStore(std::move(store)) {}

void TfrmSiteWizard::AddBasePages() {
  fPropertiesPage = AddPage(kPropertiesCaption);
  fFolderPage = AddPage(kFolderCaption);
}

void TfrmSiteWizard::LoadProperties() {
  const TSiteProperties defaults;
  TSiteProperties& p = Properties;
  // A key missing from the section takes the TSiteProperties default.
  p.ParentSchedule = fStore.ReadBool(kSection, "ParentSchedule", defaults.ParentSchedule);
  p.CheckEnabled = fStore.ReadBool(kSection, "CheckEnabled", defaults.CheckEnabled);
  p.CheckD = fStore.ReadString(kSection, "CheckD", defaults.CheckD);
  p.CheckH = fStore.ReadString(kSection, "CheckH", defaults.CheckH);
  p.CheckM = fStore.ReadString(kSection, "CheckM", defaults.CheckM);
  p.DeleteNews = fStore.ReadBool(kSection, "DeleteNews", defaults.DeleteNews);
  // "After" and "Store" exclude each other and are set in this order: Store wins a tie.
  p.DeleteBy = TDeleteChoice::None;
  // Both keys default to true, so a section lacking them gives ByNumber, and one with both false
  // gives None.
  if (fStore.ReadBool(kSection, "ByDays", true)) {
    p.DeleteBy = TDeleteChoice::ByDays;
  }
  if (fStore.ReadBool(kSection, "ByNum", true)) {
    p.DeleteBy = TDeleteChoice::ByNumber;
  }
  p.StoreDays = fStore.ReadString(kSection, "StoreDays", defaults.StoreDays);
  p.StoreNum = fStore.ReadString(kSection, "StoreNum", defaults.StoreNum);
  p.ShowNewsPopup = fStore.ReadBool(kSection, "ShowNewsPopup", defaults.ShowNewsPopup);
  p.ShowSummary = fStore.ReadBool(kSection, "ShowSummary", defaults.ShowSummary);
  p.ShowNewsTicker = fStore.ReadBool(kSection, "ShowNewsTicker", defaults.ShowNewsTicker);
}

bool TfrmSiteWizard::ValidateProperties() {
  struct TCheck {
    TPropertiesField Field;
    // The checks hold references to the Properties strings, so each call tests their current
    // contents.
    const std::string& Text;
    long long Max;
    const char* RangeMessage;
  };
  // The order follows TPropertiesField, so the first refused field is the one focused. Days,
  // StoreDays and StoreNum accept 0 up to INT32_MAX.
  const TCheck checks[] = {
      {TPropertiesField::Days, Properties.CheckD, INT32_MAX, "Value should be positive"},
      {TPropertiesField::Hours, Properties.CheckH, 23, "Value should be between 0 and 23"},
      {TPropertiesField::Minutes, Properties.CheckM, 59, "Value should be between 0 and 59"},
      {TPropertiesField::StoreDays, Properties.StoreDays, INT32_MAX, "Value should be positive"},
      {TPropertiesField::StoreNum, Properties.StoreNum, INT32_MAX, "Value should be positive"},
  };
  for (const TCheck& check : checks) {
    const std::optional<long long> value = WholeNumber(check.Text);
    const char* message = nullptr;
    // For example, Hours "24" parses but exceeds 23 and gets the range message, while "abc" gets
    // the number message.
    if (!value) {
      message = "You should enter valid number";
    } else if (*value < 0 || *value > check.Max) {
      message = check.RangeMessage;
    }
    if (message != nullptr) {
      fErrorField = check.Field;
      Error(message);
      return false;
    }
  }
  // Reset on success so a field refused earlier no longer takes the focus.
  fErrorField = TPropertiesField::None;
  return true;
}

bool TfrmSiteWizard::SaveAsDefault() {
  if (!ValidateProperties()) {
    return false;
  }
  const TSiteProperties& p = Properties;
  fStore.WriteBool(kSection, "ParentSchedule", p.ParentSchedule);
  fStore.WriteBool(kSection, "CheckEnabled", p.CheckEnabled);
  fStore.WriteString(kSection, "CheckD", p.CheckD);
  fStore.WriteString(kSection, "CheckH", p.CheckH);
  fStore.WriteString(kSection, "CheckM", p.CheckM);
  fStore.WriteBool(kSection, "DeleteNews", p.DeleteNews);
  // The choice is written as two flags with at most one true, which LoadProperties reads back as
  // the same choice, None included.
  fStore.WriteBool(kSection, "ByDays", p.DeleteBy == TDeleteChoice::ByDays);
  fStore.WriteBool(kSection, "ByNum", p.DeleteBy == TDeleteChoice::ByNumber);
  fStore.WriteString(kSection, "StoreDays", p.StoreDays);
  fStore.WriteString(kSection, "StoreNum", p.StoreNum);
  fStore.WriteBool(kSection, "ShowNewsPopup", p.ShowNewsPopup);
  fStore.WriteBool(kSection, "ShowSummary", p.ShowSummary);
  fStore.WriteBool(kSection, "ShowNewsTicker", p.ShowNewsTicker);
  // Reached only when every field passed validation.
  fStore.Save();
  return true;
}

void TfrmSiteWizard::ApplyProperties(TNodeItem& channel) const {
  const TSiteProperties& p = Properties;
  channel.SetNotifier(fOwner);
  channel.AddDate = ModelNow();
  channel.InheritSchedule = p.ParentSchedule;
  channel.Schedule.Check = p.CheckEnabled;
  // The interval is in days: D "1", H "6", M "30" give 1 + 6/24 + 30/1440 ≈ 1.271.
  channel.Schedule.CheckInterval =
      Clamped(p.CheckD) + Clamped(p.CheckH) / 24.0 + Clamped(p.CheckM) / 1440.0;
  // The retention fields are set only on a TSite; other channel kinds get just the schedule and
  // display options.
  if (auto* site = dynamic_cast<TSite*>(&channel)) {
    site->DeleteNews = p.DeleteNews;
    // Any choice but ByDays, None included, is stored as 1.
    site->DeleteBy = p.DeleteBy == TDeleteChoice::ByDays ? 0 : 1;
    site->StoreDays = Clamped(p.StoreDays);
    site->StoreNumber = Clamped(p.StoreNum);
  }
  channel.Actions.ShowPopup = p.ShowNewsPopup;
  channel.Actions.ShowSummary = p.ShowSummary;
  channel.Actions.ShowTicker = p.ShowNewsTicker;
}

void TfrmSiteWizard::FocusFolder(TFolder* folder) {
  fTarget = folder;
  // The hold is adjusted here only while the folder page shows; PageShow sets it when the page
  // appears.
  if (ActivePage() == fFolderPage) {
    SetHold(folder == nullptr);
  }
  Changed();
}

TFolder& TfrmSiteWizard::CreateFolder(const std::string& name) {
  auto folder = std::make_unique<TFolder>();
  folder->Guid = TGuid::NewGuid();
  folder->Name = name;
  folder->Expanded = true;
  folder->AddDate = ModelNow();
  folder->SetModified(true);
  // With no focused folder the new folder goes under the root, and its parent is expanded to show
  // it.
  TFolder* parent = fTarget != nullptr ? fTarget : &fRoot;
  parent->Expanded = true;
  TFolder& added = *parent->Children().Add(std::move(folder));
  // Focusing the new folder makes it the target, which releases the folder page's hold.
  FocusFolder(&added);
  if (fOwner != nullptr) {
    // No rebuild message is sent when the wizard has no owner.
    fOwner->Send(msg::kRebuildTree, 0, 0);
  }
  return added;
}

void TfrmSiteWizard::PageShow(int page) {
  // Loading only on a forward move that is not held keeps the user's edits when the page is
  // reached again with Back.
  if (page == fPropertiesPage && Direction() == TWizardDirection::Forward && !Hold()) {
    LoadProperties();
  }
  if (page == fFolderPage) {
    // Without a target folder the user cannot move past this page.
    SetHold(fTarget == nullptr);
  }
}

bool TfrmSiteWizard::LeavePage(int page) {
  // Only the properties page is validated; every other page can always be left.
  return page != fPropertiesPage || ValidateProperties();
}

void TfrmSiteWizard::Error(const std::string& text) {
  // With no ShowError set, the message is dropped.
  if (ShowError) {
    ShowError("Error", text);
  }
}

bool TfrmSiteWizard::Question(const std::string& text) {
  // Without Ask, the answer counts as No.
  return Ask ? Ask("Error", text) : false;
}

} // namespace qs
