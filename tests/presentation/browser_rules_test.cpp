// Tests of the browser's rules that need no browser: the pop-up rule with chosen click
// times, where allowed windows open, and the limits of the address history.
#include "presentation/address_history.h"
#include "presentation/popup_guard.h"

#include <gtest/gtest.h>

namespace qs {
namespace {

TEST(PopupGuardTest, AllowsWindowsShortlyAfterTheUsersClick) {
  // Whether there was a left click, a right click or no click before the request.
  enum TClick { kNone, kLeft, kRight };
  const struct {
    const char* Case;
    TClick Click;
    double ClickAt;
    double AskAt;
    TPopupRequest Request;
    // After a left click a window is allowed 3 s later but not at exactly 4 s or later; after a
    // right click 2 s is allowed but 0.3 s and 6 s are not; blocking off, desktop management and
    // Ctrl allow without a click; Shift allows a late request only after a left click.
    bool Allowed;
  } cases[] = {
      {"3 s after a click", kLeft, 10.0, 13.0, {}, true},
      {"10 s after a click", kLeft, 10.0, 20.0, {}, false},
      {"exactly 4 s after a click", kLeft, 10.0, 14.0, {}, false},
      {"without any click", kNone, 0.0, 5.0, {}, false},
      {"2 s after a right click", kRight, 10.0, 12.0, {}, true},
      {"0.3 s after a right click", kRight, 10.0, 10.3, {}, false},
      {"6 s after a right click", kRight, 10.0, 16.0, {}, false},
      {"blocking off", kNone, 0.0, 50.0, {.BlockingEnabled = false}, true},
      {"the desktop manages pop-ups", kNone, 0.0, 50.0, {.SystemManaged = true}, true},
      {"Ctrl held", kNone, 0.0, 50.0, {.Ctrl = true}, true},
      {"Shift after a click, late", kLeft, 10.0, 60.0, {.Shift = true}, true},
      {"Shift after a right click, late", kRight, 10.0, 60.0, {.Shift = true}, false},
  };
  for (const auto& c : cases) {
    // A fresh guard for each case, so click marks and the blocked count never carry over.
    TPopupGuard guard;
    if (c.Click == kLeft) {
      guard.Click(c.ClickAt);
    } else if (c.Click == kRight) {
      guard.ContextClick(c.ClickAt);
    }
    EXPECT_EQ(guard.Allow(c.Request, c.AskAt), c.Allowed) << c.Case;
    // Each refused request adds one to the blocked count.
    EXPECT_EQ(guard.BlockedCount(), c.Allowed ? 0 : 1) << c.Case;
  }
}

TEST(PopupGuardTest, OneClickAllowsOneWindow) {
  TPopupGuard guard;
  guard.Click(1.0);
  EXPECT_TRUE(guard.Allow({}, 2.0));
  EXPECT_FALSE(guard.Allow({}, 2.5)) << "the mark went with the first window";
  guard.Click(3.0);
  guard.ContextClick(3.1); // the right click takes the place of the left one
  // Only 0.2 s after the right click that replaced the left mark, too early like the 0.3 s case
  // above.
  EXPECT_FALSE(guard.Allow({}, 3.3));
  EXPECT_EQ(guard.BlockedCount(), 2);
}

TEST(PopupGuardTest, WhereAllowedWindowsOpen) {
  EXPECT_EQ(NewWindowPlace(false, true, false), TNewWindowPlace::ForegroundTab);
  EXPECT_EQ(NewWindowPlace(false, true, true), TNewWindowPlace::BackgroundTab);
  EXPECT_EQ(NewWindowPlace(true, true, true), TNewWindowPlace::SeparateWindow);
  EXPECT_EQ(NewWindowPlace(false, false, false), TNewWindowPlace::SeparateWindow);
}

TEST(AddressHistoryTest, KeepsTypedAddressesNewestFirstUpToTheLimit) {
  TAddressHistory history(
      [](const std::string& address) { return address.starts_with("quillstream-page:"); });
  for (int i = 0; i < 40; ++i) {
    EXPECT_TRUE(history.Add("https://example.org/" + std::to_string(i)));
  }
  // Of 40 addresses the 32 newest are kept, 39 down to 8.
  ASSERT_EQ(history.Addresses().size(), 32u);
  EXPECT_EQ(history.Addresses().front(), "https://example.org/39");
  EXPECT_EQ(history.Addresses().back(), "https://example.org/8");

  EXPECT_TRUE(history.Add("https://example.org/20"));
  EXPECT_EQ(history.Addresses().front(), "https://example.org/20");
  EXPECT_EQ(history.Addresses().size(), 32u) << "moved, not doubled";

  // Blank, internal and empty addresses are refused and leave the newest entry as it was.
  for (const char* never : {"about:blank", "quillstream-page:/fra123456.html", ""}) {
    EXPECT_FALSE(history.Add(never)) << never;
  }
  EXPECT_EQ(history.Addresses().front(), "https://example.org/20");

  // Loading drops the blank address and the repeated entry and keeps the rest in their order.
  history.Load({"about:blank", "https://a.example/", "https://a.example/", "https://b.example/"});
  EXPECT_EQ(history.Addresses(),
            (std::vector<std::string>{"https://a.example/", "https://b.example/"}));
}

} // namespace
} // namespace qs
