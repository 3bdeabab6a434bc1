// forms/startup_wizard.cpp: the pages and stored choices of the first-start wizard.
#include "forms/startup_wizard.h"

#include "settings/settings_store.h"

namespace qs {

TStartupWizard::TStartupWizard(std::filesystem::path proposedFolder)
    : fFolderText(proposedFolder.string()) {}

std::string TStartupWizard::Caption() {
  return "Welcome to Quillstream 1.9";
}

// Relies on the enumerators running in order from Welcome with no gaps, so the page after one is
// the next value; ThankYou is the last page and has none after it.
std::optional<TStartupPage> TStartupWizard::PageAfter(TStartupPage page) {
  if (page == TStartupPage::ThankYou) {
    return std::nullopt;
  }
  return static_cast<TStartupPage>(static_cast<int>(page) + 1);
}

void TStartupWizard::Next() {
  // On ThankYou there is no following page, so Next leaves the wizard where it is.
  fPage = PageAfter(fPage).value_or(fPage);
}

void TStartupWizard::Back() {
  if (CanGoBack()) {
    fPage = static_cast<TStartupPage>(static_cast<int>(fPage) - 1);
  }
}

void TStartupWizard::SetFolderText(std::string text) {
  // Text that differs from the current folder drops an earlier No to the switch question, so a
  // replacement only applies to the folder it was answered for; setting the same text again keeps
  // it.
  if (text != fFolderText) {
    fReplace = false;
  }
  fFolderText = std::move(text);
}

void TStartupWizard::ChooseFolder(const std::filesystem::path& folder) {
  std::string text = folder.string();
  // A trailing '/' is added, so "/home/u/data" becomes "/home/u/data/", while "/home/u/data/"
  // stays as it is.
  if (!text.ends_with('/')) {
    text += '/';
  }
  // Going through SetFolderText means a chosen folder that differs from the current text also
  // clears fReplace.
  SetFolderText(std::move(text));
}

void TStartupWizard::AnswerSwitch(bool switchToExisting) {
  fReplace = !switchToExisting;
}

// Only writes the four settings and saves them; fReplace is read by the caller through
// ReplacesDatabase, and no file of the folder is touched here.
std::filesystem::path TStartupWizard::Finish(TSettingsStore& store) const {
  store.WriteString("General", "Database", fFolderText);
  store.WriteInteger("View", "BrowserLayout", static_cast<int32_t>(Layout));
  store.WriteBool("Ticker", "Visible", ShowTicker);
  store.WriteBool("Agent", "Visible", ShowAgent);
  store.Save();
  return fFolderText;
}

} // namespace qs
