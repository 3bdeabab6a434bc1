// forms/cleanup_wizard.cpp: the cleanup wizard's pages, the searches they start and the
// removal of the checked channels.
#include "forms/cleanup_wizard.h"

#include "forms/number_field.h"
#include "foundation/base/format.h"
#include "foundation/base/notifier.h"
#include "settings/configuration.h"

namespace qs {

TCleanupWizard::TCleanupWizard(TFolder& channels, TConfiguration& settings,
                               TCleanupFinder::TChannelTest isFeedChannel)
    : fChannels(channels), fSettings(settings), fIsFeedChannel(std::move(isFeedChannel)) {
  // A stored value the field would refuse starts as the default instead.
  const int lastDays = settings.DinosaursDays();
  DaysText = std::to_string(lastDays >= kMinDays && lastDays <= kMaxDays ? lastDays : 30);
}

std::string TCleanupWizard::PageTitle() const {
  switch (fPage) {
  case TCleanupPage::Options:
    return "Cleanup Options";
  case TCleanupPage::SearchOptions:
    return "Search Options";
  case TCleanupPage::Results:
    return "Search Results";
  case TCleanupPage::Finish:
    break;
  }
  return "Finish Cleanup";
}

std::string TCleanupWizard::ResultsText() const {
  return fRows.empty() ? "No channels found" : "Please check channels subject to cleanup.";
}

std::string TCleanupWizard::DateColumn() const {
  return Kind == TCleanupKind::DeadChannels && fSearchedBy == TDeadChannelDate::LastViewed
             ? "Last Viewed"
             : "Last Updated";
}

bool TCleanupWizard::CanGoNext() const {
  switch (fPage) {
  case TCleanupPage::Options:
  case TCleanupPage::SearchOptions:
    return true;
  case TCleanupPage::Results:
    return TCleanupFinder::AnyChecked(fRows);
  case TCleanupPage::Finish:
    break;
  }
  return false;
}

std::string TCleanupWizard::Next(TDateTime now) {
  switch (fPage) {
  case TCleanupPage::Options:
    if (Kind == TCleanupKind::Duplicates) {
      fRows = TCleanupFinder::FindDuplicates(fChannels, fIsFeedChannel);
      fPage = TCleanupPage::Results;
    } else {
      fPage = TCleanupPage::SearchOptions;
    }
    break;
  case TCleanupPage::SearchOptions: {
    const TNumberField days = ParseNumberField(DaysText, kMinDays, kMaxDays);
    if (days.Refused() || !days.Value) {
      return days.Refused() ? days.Error
                            : Format("Value must be between %d and %d", kMinDays, kMaxDays);
    }
    fSettings.SetDinosaursDays(*days.Value);
    fSearchedBy = By;
    fRows =
        TCleanupFinder::FindDeadChannels(fChannels, {By, *days.Value, IncludeNeverUpdated}, now);
    fPage = TCleanupPage::Results;
    break;
  }
  case TCleanupPage::Results:
    if (CanGoNext()) {
      fPage = TCleanupPage::Finish;
    }
    break;
  case TCleanupPage::Finish:
    break;
  }
  return {};
}

void TCleanupWizard::Back() {
  switch (fPage) {
  case TCleanupPage::Options:
    break;
  case TCleanupPage::SearchOptions:
    fPage = TCleanupPage::Options;
    break;
  case TCleanupPage::Results:
    fPage = Kind == TCleanupKind::Duplicates ? TCleanupPage::Options : TCleanupPage::SearchOptions;
    break;
  case TCleanupPage::Finish:
    fPage = TCleanupPage::Results;
    break;
  }
}

void TCleanupWizard::Follow(INotifier& window, const TCleanupRow& row) {
  window.Send(msg::kGoToItem, ToParam(row.Node), 0);
}

int TCleanupWizard::Finish() {
  if (!CanFinish()) {
    return 0;
  }
  const int removed = TCleanupFinder::RemoveChecked(fRows);
  fRows.clear();
  return removed;
}

} // namespace qs
