// foundation/base/notifier.h: how the core reports to the user interface.
//
// Nodes, update threads, job links and the download manager tell the front end what
// happened through numbered messages with two parameters, as the main window's table of
// notifications lists them. Send waits until the receiver has handled the message (so the
// node or item named in the parameters stays valid meanwhile) and returns its answer; Post
// queues the message and returns at once, so an object it names must outlive its handling
// (nodes qualify: deleted nodes are kept until exit; items do not). Neither is ever called while a
// news-list or queue lock is held.
#pragma once

#include <cstdint>

namespace qs {

using TMessageId = int;
using TMessageParam = std::intptr_t;

// The message numbers. WM_USER is 1024; the numbers are kept as the program has always
// used them because other processes (a second instance, the browser helper) send some.
namespace msg {
inline constexpr TMessageId kEndSession = 16;  // the session ends (log-off, shutdown)
inline constexpr TMessageId kCopyData = 74;    // discovered feed links from another process
inline constexpr TMessageId kPowerEvent = 536; // suspend or resume
inline constexpr TMessageId kNodeStateChanged = 1134;
inline constexpr TMessageId kNodeRepaint = 1135;
inline constexpr TMessageId kUpdateFinished = 1136;
inline constexpr TMessageId kNewsArrived = 1137;
inline constexpr TMessageId kContentChanged = 1139;
inline constexpr TMessageId kSyndicateChanged = 1140;
inline constexpr TMessageId kBrowserRefreshNewspaper = 1141;
inline constexpr TMessageId kNewsAdded = 1144;
inline constexpr TMessageId kNewsChanged = 1145;
inline constexpr TMessageId kNewsRemoved = 1146;
inline constexpr TMessageId kItemContentChanged = 1147; // broadcast to every window
inline constexpr TMessageId kNewsAddedOrChanged = 1148;
inline constexpr TMessageId kActionShowPopup = 1149;
inline constexpr TMessageId kActionShowSummary = 1150;
inline constexpr TMessageId kActionPronounce = 1151;
inline constexpr TMessageId kActionPlaySound = 1152;
inline constexpr TMessageId kDownloadAttachments = 1154;
inline constexpr TMessageId kActionPrint = 1155;
inline constexpr TMessageId kActionEmail = 1156;
inline constexpr TMessageId kActionRunProgram = 1157;
inline constexpr TMessageId kActionCopyTo = 1158;
inline constexpr TMessageId kGoToItem = 1164;
inline constexpr TMessageId kGoToNextItem = 1165;
inline constexpr TMessageId kGoToPreviousItem = 1166;
inline constexpr TMessageId kKeepFocusedRowVisible = 1167; // posted
inline constexpr TMessageId kRebuildTree = 1174;
inline constexpr TMessageId kApplySettings = 1175;
inline constexpr TMessageId kQueueNode = 1184;
inline constexpr TMessageId kStartWaiting = 1185; // posted
inline constexpr TMessageId kShowYourself = 1194;
inline constexpr TMessageId kDiscoveredFeeds = 1196;
inline constexpr TMessageId kPageFeedsChanged = 1197;
inline constexpr TMessageId kItemChosen = 1198;
inline constexpr TMessageId kCommandLineChar = 1204;
inline constexpr TMessageId kDownloadStarted = 1214;
inline constexpr TMessageId kDownloadFinished = 1215;
inline constexpr TMessageId kDownloadAborted = 1216;
inline constexpr TMessageId kCloseSilently = 1224;
inline constexpr TMessageId kCloseForRestart = 1225;
inline constexpr TMessageId kTreeSelectionChanged = 1324;
inline constexpr TMessageId kTextDropped = 1325;        // posted
inline constexpr TMessageId kRunCommandLine = 1326;     // posted
inline constexpr TMessageId kOpenTicker = 1327;         // posted
inline constexpr TMessageId kStartupSynchronize = 1328; // posted
} // namespace msg

// INotifier is implemented by the front end (the desktop program's adapter delivers Send as
// a blocking call on the main thread and Post as a queued call; the headless front end
// handles both in place).
class INotifier {
public:
  virtual ~INotifier() = default;

  // Send delivers the message and returns the receiver's answer once it has been handled.
  virtual TMessageParam Send(TMessageId id, TMessageParam wParam, TMessageParam lParam) = 0;

  // Post queues the message for later handling; it never names a news item.
  virtual void Post(TMessageId id, TMessageParam wParam, TMessageParam lParam) = 0;
};

// ToParam passes an object reference as a message parameter; FromParam takes it back.
template <typename T> TMessageParam ToParam(T* object) {
  return reinterpret_cast<TMessageParam>(object);
}
template <typename T> T* FromParam(TMessageParam param) {
  return reinterpret_cast<T*>(param);
}

} // namespace qs
