// forms/cleanup_wizard.h: TfrmCleanupWizard, the logic of the "Cleanup Wizard" on the wizard
// frame: the choice between duplicate and dead channels, the dead-channel search options,
// the checked results and the removal on Finish.
//
// Leaving the options page forward (duplicates) or the search options page (dead channels)
// starts the search on a thread of the wizard's own, which reads a snapshot of the channels
// taken when it starts and never the tree itself; the page keeps the user on it, with a
// status line, progress and Stop, until the window's timer calls Poll after the search has
// ended, which moves on to the results as Next would. Nothing is removed before Finish.
//
//   TfrmCleanupWizard wizard(Roots().Channels(), settings.DinosaursDays());
//   wizard.OnChanged = [&] { window.Refresh(); };
//   every 100 ms while wizard.Searching():  wizard.Poll(); window.ShowProgress();
#pragma once

#include "forms/common_wizard.h"
#include "model/cleanup.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace qs {

class INotifier;

enum class TCleanupKind { Duplicates, DeadChannels };

class TfrmCleanupWizard : public TfrmCommonWizard {
public:
  // The pages, in order.
  enum TPage : int { kOptions, kSearchOptions, kResults, kFinish };

  static constexpr const char* kCaption = "Cleanup Wizard";
  static constexpr int kMinDays = 1;
  static constexpr int kMaxDays = 3650;
  static constexpr const char* kFinishText =
      "Now you are ready for removing selected channels.\r\n\r\nClick the Finish button to "
      "remove the channels and close this wizard.";

  // channels is the root searched; lastDays the days of the last dead-channel search
  // (General\DinosaursDays; a value the field would refuse starts as 30). Starts on the
  // options page with duplicates chosen.
  TfrmCleanupWizard(TFolder& channels, int lastDays,
                    TCleanupFinder::TChannelTest isFeedChannel = IsFeedChannelNode);
  ~TfrmCleanupWizard() override;

  // "Cleanup Options": choosing duplicates leaves out the search options page.
  TCleanupKind Kind() const { return fKind; }
  void SetKind(TCleanupKind kind);

  // "Search Options" (dead channels only).
  TDeadChannelDate By = TDeadChannelDate::LastUpdated;
  std::string DaysText;
  bool IncludeNeverUpdated = false;
  // DaysRefused: the last Next refused the days (the window gives the field the focus).
  bool DaysRefused() const { return fDaysRefused; }

  // ShowError shows a refused days field in a box captioned "Error".
  std::function<void(const std::string& caption, const std::string& text)> ShowError;
  // RememberDays is told the days of a dead-channel search as it starts, to be stored as
  // General\DinosaursDays.
  std::function<void(int days)> RememberDays;
  // Now is the clock the dead-channel search measures from.
  std::function<TDateTime()> Now;

  // The running search: its status line (empty: hidden), progress and Stop.
  bool Searching() const { return fSearch != nullptr; }
  const std::string& StatusText() const { return fStatusText; }
  int ProgressPosition() const;
  int ProgressMaximum() const;
  // Stop ends the running search; the page stays, and Next searches again.
  void Stop();
  // Poll takes the rows of a search that has ended and goes on to the results page; true
  // when it did.
  bool Poll();

  // "Search Results".
  const std::vector<TCleanupRow>& Rows() const { return fRows; }
  // ResultsText is "No channels found" or "Please check channels subject to cleanup.".
  std::string ResultsText() const;
  // NameColumn heads the first column: "Title" after a duplicate search (the channels'
  // titles), else "Name".
  std::string NameColumn() const;
  // DateColumn heads the third column: "Last Viewed" after a search by viewing, else "Last
  // Updated".
  std::string DateColumn() const;
  // The check boxes and the buttons "All", "None" and "Invert"; each enables "Next >" only
  // while a row is checked.
  void SetChecked(const TCleanupRow& row, bool checked);
  void CheckAll(bool checked);
  void InvertChecks();
  // Follow asks the main window to show the channel of a row (the pop-up menu's "Follow").
  static void Follow(INotifier& window, const TCleanupRow& row);

  // Finish (on the last page) removes the channels of the checked rows and returns them; the
  // caller saves the tree file of the searched root.
  std::vector<TNodeItem*> Finish();

protected:
  void PageShow(int page) override;
  bool LeavePage(int page) override;

private:
  struct TSearch;
  // SearchBeforeLeaving is LeavePage of a page whose Next searches: true once the search
  // for it has ended, otherwise it starts one (when the days are sound).
  bool SearchBeforeLeaving();
  void StartSearch();
  void RefreshNext();

  TFolder& fChannels;
  TCleanupFinder::TChannelTest fIsFeedChannel;
  TCleanupKind fKind = TCleanupKind::Duplicates;
  bool fDaysRefused = false;
  std::unique_ptr<TSearch> fSearch;
  bool fSearchDone = false;
  std::string fStatusText;
  TCleanupKind fSearchedKind = TCleanupKind::Duplicates;
  TDeadChannelDate fSearchedBy = TDeadChannelDate::LastUpdated;
  std::vector<TCleanupRow> fRows;
};

} // namespace qs
