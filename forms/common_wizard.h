// forms/common_wizard.h: TfrmCommonWizard, the page sequencing and button rules that every
// wizard of the program shares: one page at a time, pages left out by their Skip flag, and
// a page that holds the user on itself (Hold) while the work its Next started runs.
//
// A wizard adds its pages in order, then calls Start (or GoToPage). Its window presents the
// active page's caption and the buttons, and calls Next, Prev, Cancel and Finish:
//
//   class TMyWizard : public TfrmCommonWizard {
//     void PageShow(int page) override;  // runs on activation and on Next while Hold is on
//   };
//   wizard.OnChanged = [&] { window.Refresh(); };
//
// A page initialises its controls only when it was reached going forward, so going back and
// forth keeps what the user typed.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace qs {

// How the active page was reached.
enum class TWizardDirection { None, Forward, Back };

// TWizardButtons is what the window shows of its four buttons.
struct TWizardButtons {
  bool PrevEnabled = false;
  bool NextEnabled = false;
  bool CancelVisible = false;
  bool CancelEnabled = false;
  bool FinishVisible = false;

  bool operator==(const TWizardButtons&) const = default;
};

class TfrmCommonWizard {
public:
  TfrmCommonWizard() = default;
  virtual ~TfrmCommonWizard() = default;
  TfrmCommonWizard(const TfrmCommonWizard&) = delete;
  TfrmCommonWizard& operator=(const TfrmCommonWizard&) = delete;

  // AddPage appends a page and returns its index; the caption may hold "&&" for one "&".
  int AddPage(std::string caption);
  int PageCount() const { return static_cast<int>(fPages.size()); }
  const std::string& PageCaption(int page) const { return fPages.at(page).Caption; }
  // ActivePage is -1 before Start.
  int ActivePage() const { return fActive; }
  // Title is the active page's caption as the title label shows it ("&&" shown as "&").
  std::string Title() const;

  bool Skip(int page) const { return fPages.at(page).Skip; }
  void SetSkip(int page, bool skip);

  TWizardDirection Direction() const { return fDirection; }
  bool Hold() const { return fHold; }
  void SetHold(bool hold);
  bool PrevAllowed() const { return fPrevAllowed; }
  void SetPrevAllowed(bool allowed);
  bool NextAllowed() const { return fNextAllowed; }
  void SetNextAllowed(bool allowed);
  bool CancelAllowed() const { return fCancelAllowed; }
  void SetCancelAllowed(bool allowed);
  // SetButtonsAllowed sets PrevAllowed, NextAllowed and CancelAllowed together (a page
  // turns all three off while its download runs).
  void SetButtonsAllowed(bool allowed);

  // Start activates the first page whose Skip is off.
  void Start();
  // Next runs the active page's show handler again while Hold is on; otherwise it moves to
  // the next page whose Skip is off (when LeavePage lets it).
  void Next();
  // Prev moves to the nearest earlier page whose Skip is off.
  void Prev();
  // GoToPage skips every page before page and activates it.
  void GoToPage(int page);

  TWizardButtons Buttons() const;

  // OnChanged is told after every change of page or of a flag that the buttons show.
  std::function<void()> OnChanged;

protected:
  // PageShow is the show handler of a page: it runs when the page becomes active and again
  // on Next while Hold is on.
  virtual void PageShow(int /*page*/) {}
  // PageHide runs when a page stops being the active one.
  virtual void PageHide(int /*page*/) {}
  // LeavePage is asked before Next leaves a page forward; false keeps the user there.
  virtual bool LeavePage(int /*page*/) { return true; }
  // Changed refreshes the window.
  void Changed();

private:
  struct TPage {
    std::string Caption;
    bool Skip = false;
  };
  void Activate(int page);
  int Following(int page) const; // the next page with Skip off, or -1
  int Preceding(int page) const; // the nearest earlier page with Skip off, or -1

  std::vector<TPage> fPages;
  int fActive = -1;
  TWizardDirection fDirection = TWizardDirection::None;
  bool fHold = false;
  bool fPrevAllowed = true;
  bool fNextAllowed = true;
  bool fCancelAllowed = true;
};

} // namespace qs
