// forms/common_wizard.cpp: page sequencing and button rules of the wizard frame.
#include "forms/common_wizard.h"

namespace qs {

int TfrmCommonWizard::AddPage(std::string caption) {
  fPages.push_back({std::move(caption), false});
  // The returned index is the new page's position; the page starts not skipped.
  return PageCount() - 1;
}

std::string TfrmCommonWizard::Title() const {
  if (fActive < 0) {
    return {};
  }
  std::string title;
  const std::string& caption = fPages[fActive].Caption;
  // A doubled ampersand becomes one, so a caption "A && B" gives "A & B"; a single ampersand stays
  // as it is.
  for (size_t i = 0; i < caption.size(); ++i) {
    title += caption[i];
    if (caption[i] == '&' && i + 1 < caption.size() && caption[i + 1] == '&') {
      ++i;
    }
  }
  return title;
}

void TfrmCommonWizard::SetSkip(int page, bool skip) {
  if (fPages.at(page).Skip != skip) {
    fPages[page].Skip = skip;
    Changed();
  }
}

void TfrmCommonWizard::SetHold(bool hold) {
  if (fHold != hold) {
    fHold = hold;
    Changed();
  }
}

void TfrmCommonWizard::SetPrevAllowed(bool allowed) {
  if (fPrevAllowed != allowed) {
    fPrevAllowed = allowed;
    Changed();
  }
}

void TfrmCommonWizard::SetNextAllowed(bool allowed) {
  if (fNextAllowed != allowed) {
    fNextAllowed = allowed;
    Changed();
  }
}

void TfrmCommonWizard::SetCancelAllowed(bool allowed) {
  if (fCancelAllowed != allowed) {
    fCancelAllowed = allowed;
    Changed();
  }
}

void TfrmCommonWizard::SetButtonsAllowed(bool allowed) {
  // The change test is taken before all three flags are assigned, so OnChanged fires once, and
  // only if any flag differed.
  const bool changed =
      fPrevAllowed != allowed || fNextAllowed != allowed || fCancelAllowed != allowed;
  fPrevAllowed = fNextAllowed = fCancelAllowed = allowed;
  if (changed) {
    Changed();
  }
}

void TfrmCommonWizard::Start() {
  fDirection = TWizardDirection::None;
  fHold = false;
  // Following(-1) is the first page not skipped. If every page is skipped, Activate gets -1 and
  // only signals a change.
  Activate(Following(-1));
}

void TfrmCommonWizard::Next() {
  fDirection = TWizardDirection::Forward;
  fPrevAllowed = fNextAllowed = true;
  // While held, Next stays on the page and shows it again instead of leaving it.
  if (fHold) {
    PageShow(fActive);
    Changed();
    return;
  }
  const int next = Following(fActive);
  // LeavePage can refuse to leave the page. On the last page, with no following page, Next also
  // only signals a change.
  if (next < 0 || !LeavePage(fActive)) {
    Changed();
    return;
  }
  Activate(next);
}

void TfrmCommonWizard::Prev() {
  fDirection = TWizardDirection::Back;
  // Going back releases a hold, so a held page can still be left backwards.
  fHold = false;
  fPrevAllowed = fNextAllowed = true;
  const int previous = Preceding(fActive);
  if (previous < 0) {
    Changed();
    return;
  }
  Activate(previous);
}

void TfrmCommonWizard::GoToPage(int page) {
  // Earlier pages become skipped, so Prev cannot return past the target. The target is unskipped,
  // and only Activate signals the change.
  for (int i = 0; i < page; ++i) {
    fPages.at(i).Skip = true;
  }
  fPages.at(page).Skip = false;
  Activate(page);
}

TWizardButtons TfrmCommonWizard::Buttons() const {
  TWizardButtons buttons;
  const bool later = Following(fActive) >= 0;
  buttons.PrevEnabled = Preceding(fActive) >= 0 && fPrevAllowed;
  buttons.NextEnabled = later && fNextAllowed;
  // On the last page that is not skipped, Cancel hides, Finish shows and Next is disabled.
  buttons.CancelVisible = later;
  buttons.CancelEnabled = fCancelAllowed;
  buttons.FinishVisible = !later;
  return buttons;
}

void TfrmCommonWizard::Changed() {
  if (OnChanged) {
    OnChanged();
  }
}

void TfrmCommonWizard::Activate(int page) {
  if (page < 0) {
    Changed();
    return;
  }
  // The old page is hidden only when it differs, so reactivating the same page shows it again
  // without hiding it first.
  if (fActive >= 0 && fActive != page) {
    PageHide(fActive);
  }
  fActive = page;
  PageShow(page);
  Changed();
}

int TfrmCommonWizard::Following(int page) const {
  for (int i = page + 1; i < PageCount(); ++i) {
    if (!fPages[i].Skip) {
      return i;
    }
  }
  return -1;
}

int TfrmCommonWizard::Preceding(int page) const {
  for (int i = page - 1; i >= 0; --i) {
    if (!fPages[i].Skip) {
      return i;
    }
  }
  return -1;
}

} // namespace qs
