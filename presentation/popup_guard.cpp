// presentation/popup_guard.cpp: the pop-up rule.
#include "presentation/popup_guard.h"

namespace qs {

void TPopupGuard::Click(double now) {
  fClickTime = now;
  fClickMark = true;
  fContextMark = false;
}

void TPopupGuard::ContextClick(double now) {
  fContextTime = now;
  fContextMark = true;
  fClickMark = false;
}

bool TPopupGuard::Allow(const TPopupRequest& request, double now) {
  // Shift counts only together with a left-click mark, while Ctrl, blocking switched off or system
  // management each allow on their own. When one of these allows the request, the marks are left
  // in place.
  bool allowed = !request.BlockingEnabled || request.SystemManaged ||
                 (request.Shift && fClickMark) || request.Ctrl;
  if (!allowed) {
    // The marks are cleared after this check whatever its result, so one click lets at most one
    // window through by time. After a click at 10.0, a request at 13.9 is allowed, and a second
    // one at 14.0 is refused.
    if (fClickMark && fClickTime) {
      allowed = now - *fClickTime < 4.0;
    } else if (fContextMark && fContextTime) {
      const double since = now - *fContextTime;
      allowed = since > 0.5 && since < 5.0;
    }
    fClickMark = false;
    fContextMark = false;
  }
  if (!allowed) {
    ++fBlocked;
  }
  return allowed;
}

TNewWindowPlace NewWindowPlace(bool shift, bool openInTab, bool loadInBackground) {
  // Shift alone is enough to force a separate window, even when tabs are on.
  if (shift || !openInTab) {
    return TNewWindowPlace::SeparateWindow;
  }
  return loadInBackground ? TNewWindowPlace::BackgroundTab : TNewWindowPlace::ForegroundTab;
}

} // namespace qs
