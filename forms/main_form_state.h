// forms/main_form_state.h: the main window's state that is not widgets: the dirty marks its
// 250 ms refresh tick consumes, the update lock that holds them back during bulk work, and
// the texts of its status bar and tray icon.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace qs {

// TRefreshMark names a deferred refresh.
enum class TRefreshMark {
  TreeCounts,
  ListResort,
  ListRepaint,
  ChannelPage,
  Actions,
  Caption,
  TitlePanel,
};
inline constexpr int kRefreshMarkCount = 7;

class TRefreshMarks {
public:
  void Mark(TRefreshMark mark) { fMarks |= Bit(mark); }
  // Take is true once for each Mark while the update lock is zero (then it clears the mark);
  // while locked it is false and the mark stays for a later tick.
  bool Take(TRefreshMark mark);
  bool Pending(TRefreshMark mark) const { return (fMarks & Bit(mark)) != 0; }

  // The update lock counts nested bulk operations (catching up, clearing a list).
  void Lock() { ++fLock; }
  void Unlock();
  bool Locked() const { return fLock > 0; }

private:
  static unsigned Bit(TRefreshMark mark) { return 1u << static_cast<unsigned>(mark); }

  unsigned fMarks = 0;
  int fLock = 0;
};

// StatusHelp and StatusTerminating are the status bar's texts when nothing else is shown.
inline constexpr const char* kStatusHelp = "For Help, press F1";
inline constexpr const char* kStatusTerminating = "Terminating...";

// PaddedCount is a counter panel's text: the number with one blank on each side.
std::string PaddedCount(size_t count);

// TrayHint is the tray icon's hint: "Quillstream 1.9 (idle)" when no channel updates and no
// download runs, else "Quillstream 1.9 (active: N channels, M download(s))".
std::string TrayHint(size_t runningUpdates, size_t activeDownloads);

// TrayAnimates is whether the tray icon is animated now: kind 0 while any container has
// unread news, 1 while a download or a channel update runs, 2 while news arrived that the
// user has not seen yet.
bool TrayAnimates(bool animateTray, int animateKind, bool anyUnread, bool working, bool unseenNews);

// TDroppedText is text dropped on the window: the text before the first line feed is the
// address, the text after it the name (both the whole text when there is no line feed).
struct TDroppedText {
  std::string Url;
  std::string Name;
};
TDroppedText SplitDroppedText(std::string_view text);

} // namespace qs
