// presentation/popup_guard.h: the pop-up rule of the browser. A page may open a new window
// only shortly after the user clicked in it: within 4 seconds of a left click (or Enter), or
// between 0.5 and 5 seconds after a right click (time to choose "open in new window" from the
// menu). Shift with a click, or Ctrl, always allows it; so does switching the blocking off.
//
// Times are seconds of a steady clock given by the caller, so tests choose them.
#pragma once

#include <optional>

namespace qs {

// TPopupRequest is what is known when a page asks for a new window.
struct TPopupRequest {
  bool BlockingEnabled = true; // EnablePopupBlocking
  bool SystemManaged = false;  // the desktop's own pop-up management is on
  bool Shift = false;
  bool Ctrl = false;
};

// Where an allowed new window opens.
enum class TNewWindowPlace { SeparateWindow, ForegroundTab, BackgroundTab };

class TPopupGuard {
public:
  // Click records a left button press or Enter; ContextClick a right button press. Each
  // clears the other's mark.
  void Click(double now);
  void ContextClick(double now);

  // Allow decides a request at time now; the marks are cleared after the time check. A
  // refused request is counted.
  bool Allow(const TPopupRequest& request, double now);

  int BlockedCount() const { return fBlocked; }

private:
  std::optional<double> fClickTime;
  std::optional<double> fContextTime;
  bool fClickMark = false;
  bool fContextMark = false;
  int fBlocked = 0;
};

// NewWindowPlace: Shift or OpenNewWindowInTab off opens a separate window, else a tab that
// comes to the front unless LoadTabInBackground.
TNewWindowPlace NewWindowPlace(bool shift, bool openInTab, bool loadInBackground);

} // namespace qs
