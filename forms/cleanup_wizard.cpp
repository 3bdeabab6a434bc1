// forms/cleanup_wizard.cpp: the cleanup wizard's pages, the searches they run on the
// wizard's thread and the removal of the checked channels.
#include "forms/cleanup_wizard.h"

#include "forms/number_field.h"
#include "foundation/base/format.h"
#include "foundation/base/notifier.h"
#include "model/clock.h"

#include <atomic>
#include <thread>

namespace qs {
namespace {

// Matches by address, not by value, searching each row's children depth-first. It returns null for
// a row that is not in rows, for example one from earlier results that have since been replaced.
TCleanupRow* FindRow(std::vector<TCleanupRow>& rows, const TCleanupRow& wanted) {
  for (TCleanupRow& row : rows) {
    if (&row == &wanted) {
      return &row;
    }
    if (TCleanupRow* found = FindRow(row.Children, wanted)) {
      return found;
    }
  }
  return nullptr;
}

} // namespace

// TSearch is one search on the wizard's thread: it owns the snapshot it reads and the rows
// it finds; Finished is set (last) when the rows are complete.
struct TfrmCleanupWizard::TSearch {
  std::vector<TCleanupChannel> Channels;
  TCleanupProgress Progress;
  std::vector<TCleanupRow> Rows;
  // Stored with release after Rows is written, so Poll's acquire load that sees true also sees the
  // finished rows.
  std::atomic<bool> Finished{false};
  std::jthread Thread; // declared last: stopped and joined before the rest goes
};

TfrmCleanupWizard::TfrmCleanupWizard(TFolder& channels, int lastDays,
                                     TCleanupFinder::TChannelTest isFeedChannel)
    : Now([] { return ModelNow(); }), fChannels(channels),
      fIsFeedChannel(std::move(isFeedChannel)) {
  // Out-of-range days start as 30. Example: lastDays 0 or 4000 gives "30".
  DaysText = std::to_string(lastDays >= kMinDays && lastDays <= kMaxDays ? lastDays : 30);
  AddPage("Cleanup Options");
  AddPage("Search Options");
  AddPage("Search Results");
  AddPage("Finish Cleanup");
  // The search options page is skipped at first because duplicates is the initial kind.
  SetSkip(kSearchOptions, true);
  Start();
}

TfrmCleanupWizard::~TfrmCleanupWizard() = default;

void TfrmCleanupWizard::SetKind(TCleanupKind kind) {
  fKind = kind;
  SetSkip(kSearchOptions, kind == TCleanupKind::Duplicates);
  Changed();
}

// Reads the search thread's counters atomically; shows 0 while no search runs.
int TfrmCleanupWizard::ProgressPosition() const {
  return fSearch != nullptr ? static_cast<int>(fSearch->Progress.Done.load()) : 0;
}

int TfrmCleanupWizard::ProgressMaximum() const {
  return fSearch != nullptr ? static_cast<int>(fSearch->Progress.Total.load()) : 0;
}

std::string TfrmCleanupWizard::ResultsText() const {
  return fRows.empty() ? "No channels found" : "Please check channels subject to cleanup.";
}

// Uses the kind at search time rather than the current choice, so the heading matches the rows on
// show.
std::string TfrmCleanupWizard::NameColumn() const {
  return fSearchedKind == TCleanupKind::Duplicates ? "Title" : "Name";
}

std::string TfrmCleanupWizard::DateColumn() const {
  return fSearchedKind == TCleanupKind::DeadChannels && fSearchedBy == TDeadChannelDate::LastViewed
             ? "Last Viewed"
             : "Last Updated";
}

void TfrmCleanupWizard::PageShow(int page) {
  if (page == kResults) {
    RefreshNext();
  }
}

bool TfrmCleanupWizard::LeavePage(int page) {
  switch (page) {
  case kOptions:
    // Leaving the options page with dead channels chosen moves on to the search options without
    // searching.
    return fKind == TCleanupKind::DeadChannels || SearchBeforeLeaving();
  case kSearchOptions:
    return SearchBeforeLeaving();
  case kResults:
    RefreshNext();
    // The results page cannot be left while no row is checked.
    return TCleanupFinder::AnyChecked(fRows);
  default:
    return true;
  }
}

// Works in two steps. The first call starts a search and refuses to leave. Poll then sets
// fSearchDone and calls Next, which lands here again and passes. Clearing the flag makes a later
// visit search afresh. While a search runs, the call just refuses.
bool TfrmCleanupWizard::SearchBeforeLeaving() {
  if (fSearchDone) {
    fSearchDone = false;
    return true;
  }
  if (fSearch == nullptr) {
    StartSearch();
  }
  return false;
}

void TfrmCleanupWizard::StartSearch() {
  fDaysRefused = false;
  // Days stays 0 for a duplicate search, which does not use it.
  TDeadChannelSearch dead{By, 0, IncludeNeverUpdated};
  if (fKind == TCleanupKind::DeadChannels) {
    const TNumberField days = ParseNumberField(DaysText, kMinDays, kMaxDays);
    // A refused or empty days field starts no search; the page stays and fDaysRefused is set.
    if (days.Refused() || !days.Value) {
      fDaysRefused = true;
      if (ShowError) {
        ShowError("Error", days.Refused()
                               ? days.Error
                               : Format("Value must be between %d and %d", kMinDays, kMaxDays));
      }
      return;
    }
    dead.Days = *days.Value;
    if (RememberDays) {
      RememberDays(dead.Days);
    }
  }
  fSearchedKind = fKind;
  fSearchedBy = By;
  fSearch = std::make_unique<TSearch>();
  fSearch->Channels = TCleanupFinder::Snapshot(fChannels, fIsFeedChannel);
  fSearch->Progress.Total = fSearch->Channels.size();
  fStatusText = fKind == TCleanupKind::Duplicates ? "Searching for duplicate channels..."
                                                  : "Searching for \"dead\" channels...";
  TSearch* search = fSearch.get();
  const TCleanupKind kind = fKind;
  // Read on this thread before the search starts. The thread gets copies of kind, dead and now,
  // plus a raw pointer that outlives it because Thread is destroyed, and so joined, first.
  const TDateTime now = Now();
  search->Thread = std::jthread([search, kind, dead, now](std::stop_token stop) {
    // Passes the stop token to the finders through Progress.
    search->Progress.Stop = stop;
    search->Rows =
        kind == TCleanupKind::Duplicates
            ? TCleanupFinder::FindDuplicates(search->Channels, &search->Progress)
            : TCleanupFinder::FindDeadChannels(search->Channels, dead, now, &search->Progress);
    search->Finished.store(true, std::memory_order_release);
  });
  // The page keeps the user on it until the search has ended; Cancel stays available.
  SetPrevAllowed(false);
  SetNextAllowed(false);
}

void TfrmCleanupWizard::Stop() {
  if (fSearch == nullptr) {
    return;
  }
  // The found rows are discarded and fSearchDone stays false, so the next Next starts a new
  // search.
  fSearch.reset(); // asks the thread to stop and waits for it
  fStatusText = "Search stopped.";
  SetPrevAllowed(true);
  SetNextAllowed(true);
}

bool TfrmCleanupWizard::Poll() {
  // Returns quickly until the thread has published Finished, so the join below does not wait on an
  // unfinished search.
  if (fSearch == nullptr || !fSearch->Finished.load(std::memory_order_acquire)) {
    return false;
  }
  fSearch->Thread.join();
  fRows = std::move(fSearch->Rows);
  fSearch.reset();
  fStatusText.clear();
  // Must be set before Next, whose LeavePage call passes only because of it.
  fSearchDone = true;
  Next();
  return true;
}

void TfrmCleanupWizard::RefreshNext() {
  SetNextAllowed(TCleanupFinder::AnyChecked(fRows));
}

void TfrmCleanupWizard::SetChecked(const TCleanupRow& row, bool checked) {
  // Does nothing for a row that is not in the current results.
  if (TCleanupRow* found = FindRow(fRows, row)) {
    found->Checked = checked;
    RefreshNext();
  }
}

void TfrmCleanupWizard::CheckAll(bool checked) {
  TCleanupFinder::CheckAll(fRows, checked);
  RefreshNext();
  Changed();
}

void TfrmCleanupWizard::InvertChecks() {
  TCleanupFinder::InvertChecks(fRows);
  RefreshNext();
  Changed();
}

void TfrmCleanupWizard::Follow(INotifier& window, const TCleanupRow& row) {
  window.Send(msg::kGoToItem, ToParam(row.Node), 0);
}

std::vector<TNodeItem*> TfrmCleanupWizard::Finish() {
  // Anywhere but the last page, nothing is removed and the list is empty.
  if (ActivePage() != kFinish) {
    return {};
  }
  std::vector<TNodeItem*> removed = TCleanupFinder::RemoveChecked(fChannels, fRows);
  // The rows refer to channels that were just removed, so they are dropped.
  fRows.clear();
  return removed;
}

} // namespace qs
