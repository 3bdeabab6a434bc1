// forms/startup_wizard.h: TStartupWizard, the wizard of a first start: which pages it shows,
// the layout and windows the user picks, the folder the user database goes to, and what
// Finish stores.
//
// Choosing a folder that already holds a database asks whether to switch to it; answering
// No only marks that database to be replaced: nothing is touched before Finish, and then
// only the program's own files are set aside (SetAsideDatabase of the data folder), never
// every file of the folder.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace qs {

class TSettingsStore;

enum class TStartupPage { Welcome, Introduction, Layout, Location, ThankYou };

// TBrowserLayout values are stored as View\BrowserLayout.
enum class TBrowserLayout { FullHeightTree = 1, FullWidthBrowser = 2, FullHeightBrowser = 3 };

class TStartupWizard {
public:
  static constexpr const char* kSwitchQuestion =
      "This folder already contains Quillstream database.\rDo you want to switch to the "
      "existing database?\rAnswer NO if you want to overwrite all files with the new ones.";

  explicit TStartupWizard(std::filesystem::path proposedFolder);

  static std::string Caption(); // "Welcome to Quillstream 1.9"

  // PageAfter is the page Next goes to from page (none after the last).
  static std::optional<TStartupPage> PageAfter(TStartupPage page);

  TStartupPage Page() const { return fPage; }
  bool CanGoBack() const { return fPage != TStartupPage::Welcome; }
  bool IsLastPage() const { return fPage == TStartupPage::ThankYou; }
  void Next();
  void Back();

  TBrowserLayout Layout = TBrowserLayout::FullHeightTree;
  bool ShowTicker = true;
  bool ShowAgent = false;

  const std::string& FolderText() const { return fFolderText; }
  // SetFolderText is what the user typed in the path field (it clears an earlier choice to
  // replace a database).
  void SetFolderText(std::string text);
  // ChooseFolder takes a folder from the folder browser; when it holds a database the
  // switch question must be asked and answered with AnswerSwitch.
  void ChooseFolder(const std::filesystem::path& folder);
  void AnswerSwitch(bool switchToExisting);
  // ReplacesDatabase: Finish sets the database in the chosen folder aside.
  bool ReplacesDatabase() const { return fReplace; }

  // Finish stores General\Database, View\BrowserLayout, Ticker\Visible and Agent\Visible
  // and returns the chosen data folder (the caller sets a replaced database aside).
  std::filesystem::path Finish(TSettingsStore& store) const;

private:
  TStartupPage fPage = TStartupPage::Welcome;
  std::string fFolderText;
  bool fReplace = false;
};

} // namespace qs
