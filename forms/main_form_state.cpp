// forms/main_form_state.cpp: dirty marks, status and tray texts, dropped text.
#include "forms/main_form_state.h"

#include "foundation/base/format.h"

namespace qs {
namespace {

// The front strips blanks, carriage returns and tabs; the back also strips line feeds, so a "\r\n"
// ending disappears.
std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\r' || text.front() == '\t')) {
    text.remove_prefix(1);
  }
  while (!text.empty() && (text.back() == ' ' || text.back() == '\r' || text.back() == '\t' ||
                           text.back() == '\n')) {
    text.remove_suffix(1);
  }
  return text;
}

} // namespace

bool TRefreshMarks::Take(TRefreshMark mark) {
  // While locked the mark stays set, so it is taken on the first tick after the last Unlock.
  if (Locked() || !Pending(mark)) {
    return false;
  }
  fMarks &= ~Bit(mark);
  return true;
}

void TRefreshMarks::Unlock() {
  // An unmatched Unlock leaves the count at zero, so a later Lock still locks.
  if (fLock > 0) {
    --fLock;
  }
}

std::string PaddedCount(size_t count) {
  return " " + std::to_string(count) + " ";
}

std::string TrayHint(size_t runningUpdates, size_t activeDownloads) {
  // Any running work, even one download with no channel updates, gives the active text with both
  // counts.
  if (runningUpdates == 0 && activeDownloads == 0) {
    return "Quillstream 1.9 (idle)";
  }
  return Format("Quillstream 1.9 (active: %zu channels, %zu download(s))", runningUpdates,
                activeDownloads);
}

bool TrayAnimates(bool animateTray, int animateKind, bool anyUnread, bool working,
                  bool unseenNews) {
  if (!animateTray) {
    return false;
  }
  switch (animateKind) {
  case 0:
    return anyUnread;
  case 1:
    return working;
  case 2:
    return unseenNews;
  // Kinds other than 0, 1 and 2 never animate.
  default:
    return false;
  }
}

TDroppedText SplitDroppedText(std::string_view text) {
  const size_t lineFeed = text.find('\n');
  if (lineFeed == std::string_view::npos) {
    const std::string whole(Trimmed(text));
    return {whole, whole};
  }
  return {std::string(Trimmed(text.substr(0, lineFeed))),
          std::string(Trimmed(text.substr(lineFeed + 1)))};
}

} // namespace qs
