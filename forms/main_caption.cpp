// forms/main_caption.cpp: the main window's caption.
#include "forms/main_caption.h"

#include "foundation/text/text_util.h"

namespace qs {

std::string MainCaption(const std::string* nodeName, bool offline) {
  // For nodeName "Inbox" with offline on, the result is "Quillstream - [Offline] - Inbox"; every
  // control character in it becomes a blank.
  std::string caption = "Quillstream";
  if (offline) {
    caption += " - [Offline]";
  }
  if (nodeName != nullptr) {
    caption += " - " + *nodeName;
  }
  return ReplaceControlChars(caption, U' ');
}

} // namespace qs
