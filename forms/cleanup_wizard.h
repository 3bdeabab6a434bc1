// forms/cleanup_wizard.h: TCleanupWizard, the page flow of the cleanup wizard ("Cleanup
// Wizard"): the choice between duplicate and dead channels, the dead-channel search options,
// the checked results and the removal on Finish. The searches are TCleanupFinder's.
//
// The wizard window shows the current page and its texts, passes the user's input back and
// calls Next, Back and Finish.
#pragma once

#include "model/cleanup.h"

#include <string>
#include <vector>

namespace qs {

class INotifier;
class TConfiguration;

enum class TCleanupPage { Options, SearchOptions, Results, Finish };
enum class TCleanupKind { Duplicates, DeadChannels };

class TCleanupWizard {
public:
  static constexpr int kMinDays = 1;
  static constexpr int kMaxDays = 3650;

  // channels is the root searched; settings hold General\DinosaursDays, the days of the
  // last dead-channel search, which a new search replaces.
  TCleanupWizard(TFolder& channels, TConfiguration& settings,
                 TCleanupFinder::TChannelTest isFeedChannel = IsFeedChannelNode);

  static constexpr const char* kCaption = "Cleanup Wizard";
  TCleanupPage Page() const { return fPage; }
  // PageTitle is the current page's heading.
  std::string PageTitle() const;

  // "Cleanup Options": duplicates are chosen at first.
  TCleanupKind Kind = TCleanupKind::Duplicates;

  // "Search Options" (dead channels only).
  TDeadChannelDate By = TDeadChannelDate::LastUpdated;
  std::string DaysText;
  bool IncludeNeverUpdated = false;

  // "Search Results".
  std::vector<TCleanupRow>& Rows() { return fRows; }
  const std::vector<TCleanupRow>& Rows() const { return fRows; }
  // ResultsText is "No channels found" or "Please check channels subject to cleanup.".
  std::string ResultsText() const;
  // DateColumn heads the third column: "Last Viewed" after a search by viewing, else "Last
  // Updated".
  std::string DateColumn() const;

  bool CanGoBack() const { return fPage != TCleanupPage::Options; }
  // CanGoNext: on the results page only while a row is checked; never on the last page.
  bool CanGoNext() const;
  bool CanFinish() const { return fPage == TCleanupPage::Finish; }

  // Next leaves the page forward: from the options it searches duplicates (skipping the
  // search options) or goes on to the search options; from the search options it checks the
  // days and searches dead channels as of now. Returns the message of a refused days field
  // (the page then stays), else an empty text.
  std::string Next(TDateTime now);
  void Back();
  // Follow asks the main window to show the channel of a row (the pop-up menu's "Follow").
  static void Follow(INotifier& window, const TCleanupRow& row);
  // Finish removes the channels of the checked rows; returns how many were removed.
  int Finish();

private:
  TFolder& fChannels;
  TConfiguration& fSettings;
  TCleanupFinder::TChannelTest fIsFeedChannel;
  TCleanupPage fPage = TCleanupPage::Options;
  TDeadChannelDate fSearchedBy = TDeadChannelDate::LastUpdated;
  std::vector<TCleanupRow> fRows;
};

} // namespace qs
